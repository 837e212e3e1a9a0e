/*
 * Builds and inspects model elements for the repository tests without going through typed
 * accessors. Scratch creates initialised objects in a model of its own, and the free functions
 * read or write a property given by its name. They share one path: implOf reaches the
 * implementation, propertyOf finds the property in the element's own metaclass, and the value is
 * then moved with public access. PrintTo makes GoogleTest failure messages readable.
 */
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "ormel/Model.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/Value.hpp"
#include "ormel/meta/Class.hpp"
#include "target/Alias.hpp"
#include "target/Object.hpp"

#include "bq/i18n/String.hpp"

// Relative, since the benchmarks include this header without the test include path.
#include "../../support/Models.hpp"

namespace ormel {

// Failure messages name elements by class and identifier rather than by their bytes.
inline void PrintTo(ModelElement const& element, std::ostream* out) {
    // An empty element has no implementation to ask, so it is handled before getImpl.
    if (!element) {
        *out << "<empty>";
        return;
    }
    *out << element.getImpl().getMetaClassImpl().getNarrowName();
    if (auto const* object = element.implIf<target::Object::Impl>()) {
        *out << " '" << bq::i18n::to_string(object->getId()) << "'";
    }
}

}  // namespace ormel

// Small helpers that build the caller-side object graphs of the repository tests.
namespace varnock::repository::testing {

// Passed to the reflective get, set and isSet calls below.
inline constexpr auto publicAccess = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

using support::newModel;

// Makes no check for an empty element; callers pass one that refers to something.
inline ormel::ModelElementImpl& implOf(ormel::ModelElement const& element) {
    return element.getImpl();
}

// The lookup starts from the element's actual class, so a handle of a base type still reaches
// properties of the derived class.
inline ormel::meta::Property propertyOf(ormel::ModelElement const& owner,
                                        std::u16string_view name) {
    return implOf(owner).getMetaClassImpl().getProperty(name);
}

// A scratch model for the objects a test hands to a layer.
class Scratch {
public:
    ormel::Model model = newModel();

    // A new, initialised object of cls, named when name is given.
    template <class H = target::Object>
    H make(ormel::meta::Class const& cls, std::u16string const& name = {}) const {
        auto element = cls->instantiate(model, boost::uuids::nil_uuid());
        implOf(element).initialize();
        // An empty name counts as none given and leaves the name unset. Naming goes through
        // target::Object, so an element of a class outside that hierarchy has to be made without a
        // name.
        if (!name.empty()) {
            target::Object(element)->setName(name);
        }
        return H(element);
    }

    // Gives an alias called name that stands for the given object, made in the same scratch model.
    target::Alias alias(std::u16string const& name, target::Object const& standsFor) const {
        auto alias = make<target::Alias>(target::Alias::metaClass(), name);
        alias->setFor(standsFor);
        return alias;
    }
};

inline void setRef(ormel::ModelElement const& owner, std::u16string_view name,
                   ormel::ModelElement const& target) {
    auto property = propertyOf(owner, name);
    // The value carries the property's declared type, not the class of the target, which may be a
    // subclass.
    implOf(owner).set(property, ormel::Value::createElement(target, property->getType()),
                      publicAccess);
}

inline ormel::ModelElement getRef(ormel::ModelElement const& owner, std::u16string_view name) {
    return implOf(owner).get(propertyOf(owner, name), publicAccess).getElement();
}

// For many-valued references: appends through the live collection, where setRef replaces a single
// value.
inline void addItem(ormel::ModelElement const& owner, std::u16string_view name,
                    ormel::ModelElement const& item) {
    implOf(owner).getReferences(propertyOf(owner, name)).add(item);
}

inline std::vector<ormel::ModelElement> items(ormel::ModelElement const& owner,
                                              std::u16string_view name) {
    return implOf(owner).getReferences(propertyOf(owner, name)).getItems();
}

inline void setText(ormel::ModelElement const& owner, std::u16string_view name,
                    std::u16string const& text) {
    auto property = propertyOf(owner, name);
    implOf(owner).set(property, ormel::Value::create(property->getType(), text), publicAccess);
}

inline bool isSet(ormel::ModelElement const& owner, std::u16string_view name) {
    return implOf(owner).isSet(propertyOf(owner, name), publicAccess);
}

}  // namespace varnock::repository::testing
