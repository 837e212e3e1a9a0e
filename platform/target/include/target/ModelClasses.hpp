#pragma once

#include <vector>

#include "ormel/meta/Class.hpp"

namespace target {

// Every class and enumeration of the product model, defined (and so registered with the
// framework's meta registry) by the first call.
std::vector<ormel::meta::Class> const& getModelClasses();

}  // namespace target
