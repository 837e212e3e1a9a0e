#pragma once

// Marks what the repository's shared library exports. The library is built with hidden
// visibility, so nothing else it defines is reachable from outside.
#define VARNOCK_REPOSITORY_API __attribute__((visibility("default")))
