#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"

namespace ormel::meta {

// What Class::create needs to define a class.
struct ClassDefinition {
    // Dotted: package path, then the simple name ("target.physical.Component").
    std::u16string qualifiedName;
    // Empty: the class derives from ormel::ModelElement directly.
    std::vector<Class> superclasses;
    bool isAbstract = false;
    bool isHidden = false;
    // Makes the implementation object of a new instance. Empty: the first
    // superclass's factory (a plain ModelElementImpl at the root).
    std::function<std::unique_ptr<ModelElementImpl>()> factory;
};

}  // namespace ormel::meta
