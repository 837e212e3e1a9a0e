#pragma once

#include <string>

#include "ormel/meta/Type.hpp"

namespace varnock::utilities::types {

// Display names of types for messages: a standard primitive type gives its registry name
// ("Boolean", "Integer8", ..., "UnlimitedNatural", ..., "String"); any other type its qualified
// name; an empty handle an empty text.
struct TypeToName {
    static std::u16string get(::ormel::meta::Type const& type);
};

}  // namespace varnock::utilities::types
