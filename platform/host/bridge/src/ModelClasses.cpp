#include "kelvo/bridge/ModelClasses.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "bq/i18n/String.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"
#include "ormel/meta/MetaRegistry.hpp"

namespace kelvo::bridge {

namespace {

void releaseElement(void* native) {
    static_cast<ormel::ModelElementImpl*>(native)->releaseReference();
}

std::optional<ForeignClass> resolve(std::string const& name) {
    ormel::meta::Class const cls =
        ormel::meta::Class::narrow(ormel::meta::MetaRegistry::findType(bq::i18n::to_ustring(name)));
    if (!cls) {
        return std::nullopt;
    }
    ForeignClass foreign{name, {}, cls->isEnum(), &releaseElement};
    for (ormel::meta::Class const& super : cls->getSuperclasses()) {
        foreign.superclasses.push_back(super->getNarrowName());
    }
    std::string const root = ormel::ModelElement::metaClass()->getNarrowName();
    if (foreign.superclasses.empty() && name != root && !foreign.enumeration) {
        foreign.superclasses.push_back(root);
    }
    return foreign;
}

}  // namespace

void installModelClasses() {
    static std::once_flag installed;
    std::call_once(installed, [] { KvsDictionary::setForeignClassResolver(&resolve); });
}

}  // namespace kelvo::bridge
