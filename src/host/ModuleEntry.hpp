#pragma once

// The entry points the host calls when it loads and unloads the module.

extern "C" {

// Registers the module's host packages, classes, enumerations, functions and class aliases.
// Creates no repository. Called once per process.
__attribute__((visibility("default"))) void ZBInitialize_varnock_repository();

// Does nothing: what was registered stays usable until the process ends.
__attribute__((visibility("default"))) void ZBTerminate_varnock_repository();
}
