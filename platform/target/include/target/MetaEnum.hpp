#pragma once

#include "ormel/meta/Enum.hpp"
#include "target/Endianess.hpp"
#include "target/compatibility/HardwareImplementationPlatform.hpp"
#include "target/numerical/IntegerRounding.hpp"

namespace target {

// The framework's enumeration type of one of the model's C++ enumerations.
template <class E>
ormel::meta::Enum metaEnum();

template <>
ormel::meta::Enum metaEnum<compatibility::HardwareImplementationPlatform>();
template <>
ormel::meta::Enum metaEnum<Endianess>();
template <>
ormel::meta::Enum metaEnum<numerical::IntegerRounding>();

}  // namespace target
