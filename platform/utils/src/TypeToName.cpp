/*
 * Picks the display name by object identity: a primitive type gives its registry name only if it
 * is the very object the registry holds for its kind.
 */
#include "varnock/utilities/types/TypeToName.hpp"

#include "ormel/meta/MetaRegistry.hpp"
#include "ormel/meta/PrimitiveType.hpp"

namespace varnock::utilities::types {

std::u16string TypeToName::get(::ormel::meta::Type const& type) {
    if (!type) {
        return {};
    }
    auto const& impl = type.getImpl();
    // The category test must come first, as the cast below is unchecked.
    if (impl.getCategory() == ::ormel::meta::TypeCategory::Primitive) {
        auto const& primitive = static_cast<::ormel::meta::PrimitiveTypeImpl const&>(impl);
        // Only the registry's own object is a standard type.
        if (::ormel::meta::MetaRegistry::getPrimitiveType(primitive.getPrimitiveKind()).get() ==
            &primitive) {
            return primitive.getRegistryName();
        }
    }
    return impl.getQualifiedName();
}

}  // namespace varnock::utilities::types
