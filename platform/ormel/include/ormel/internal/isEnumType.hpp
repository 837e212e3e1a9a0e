#pragma once

#include "ormel/meta/Type.hpp"

namespace ormel::internal {

// True for enumeration types; false for an empty handle.
inline bool isEnumType(meta::Type const& type) noexcept {
    return type && type.get()->isEnum();
}

}  // namespace ormel::internal
