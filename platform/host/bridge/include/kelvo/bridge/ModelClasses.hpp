#pragma once

namespace kelvo::bridge {

// Lets the class system know every class and enumeration of the model by its host name (the
// narrow qualified name), with its superclasses; every model class derives from
// "ormel.ModelElement". A host object bound to a model element holds one reference of it.
// Installed once per process, before the module is loaded; installing again changes nothing.
void installModelClasses();

}  // namespace kelvo::bridge
