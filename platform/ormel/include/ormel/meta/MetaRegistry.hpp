#pragma once

#include <string_view>
#include <vector>

#include "ormel/meta/Class.hpp"
#include "ormel/meta/PrimitiveType.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel::meta {

// Every type of the process by qualified name. Safe for concurrent use.
class MetaRegistry {
public:
    // Empty when no type has that qualified name.
    static Type findType(std::u16string_view qualifiedName);
    // Every class defined so far (enumerations and the framework's own meta
    // classes included), in definition order.
    static std::vector<Class> getClasses();
    // The standard primitive type of a kind.
    static PrimitiveType getPrimitiveType(PrimitiveKind kind);
};

namespace internal {

// The primitive type of a registry name ("Boolean", "Integer8", "Integer16",
// "Integer", "Integer64", "UInteger8", "UInteger16", "UnlimitedNatural",
// "UInteger64", "Real", "String"); the same object on every call. Raises an
// internal invalid_argument for any other name.
Type getPrimitiveTypeFromMetaRegistry(char16_t const* registryName);

}  // namespace internal

}  // namespace ormel::meta
