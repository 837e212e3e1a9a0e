/*
 * Translates between class handles and host names; the lookup helper answers an empty handle for
 * no match, so that a second spelling can be tried before an error is raised.
 */
#include "varnock/utilities/ormel/Conversions.hpp"

#include <string_view>

#include "ormel/detail/Raise.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "target/ModelClasses.hpp"

namespace varnock::utilities::ormel {
namespace {

constexpr std::u16string_view modelPrefix = u"target.";

::ormel::meta::Class findClass(std::u16string const& qualifiedName) {
    ::ormel::meta::Type const type = ::ormel::meta::MetaRegistry::findType(qualifiedName);
    if (!type || !type->isClass() || type->isEnum()) {
        return {};
    }
    return ::ormel::meta::Class::narrow(type);
}

}  // namespace

std::u16string Conversions::getPartiallyQualifiedName(::ormel::meta::Class const& cls) {
    std::u16string const& name = cls->getQualifiedName();
    if (name.starts_with(modelPrefix)) {
        // Drops 7 code units here: "target.Processor" becomes "Processor".
        return name.substr(modelPrefix.size());
    }
    return name;
}

::ormel::meta::Class Conversions::getMetaClassFromString(std::u16string const& name,
                                                         std::u16string const& prefix) {
    // Defines the model's classes, so that the registry knows them.
    target::getModelClasses();
    ::ormel::meta::Class found;
    if (!name.empty()) {
        // With prefix "target.", the name "target.Processor" is tried as it stands, while
        // "Processor", or a prefixed name not found that way, is tried with the prefix put in
        // front.
        if (!prefix.empty() && name.starts_with(prefix)) {
            found = findClass(name);
        }
        if (!found) {
            found = findClass(prefix + name);
        }
    }
    if (!found) {
        ::ormel::detail::raiseInvalidArgument("No model class has the name given.");
    }
    return found;
}

}  // namespace varnock::utilities::ormel
