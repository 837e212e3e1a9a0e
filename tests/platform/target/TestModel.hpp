#pragma once

#include <boost/uuid/nil_generator.hpp>

#include "ormel/Model.hpp"
#include "ormel/Value.hpp"
#include "ormel/meta/Class.hpp"
#include "support/Models.hpp"

namespace target::test {

inline constexpr auto publicAccess = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

using support::newModel;

// An initialised instance of cls in model, as the sandbox makes one.
template <class H = ormel::ModelElement>
H make(ormel::Model const& model, ormel::meta::Class const& cls) {
    ormel::ModelElement element = cls->instantiate(model, boost::uuids::nil_uuid());
    element->initialize();
    return H(element);
}

inline ormel::meta::Property property(ormel::ModelElement const& element, char16_t const* name) {
    return element->getMetaClassImpl().getProperty(name);
}

inline ormel::Value get(ormel::ModelElement const& element, char16_t const* name) {
    return element->get(property(element, name), publicAccess);
}

template <class T>
void set(ormel::ModelElement const& element, char16_t const* name, T const& datum) {
    ormel::meta::Property p = property(element, name);
    element->set(p, ormel::Value::create(p->getType(), datum), publicAccess);
}

inline void setRef(ormel::ModelElement const& element, char16_t const* name,
                   ormel::ModelElement const& target) {
    ormel::meta::Property p = property(element, name);
    element->set(p, ormel::Value::createElement(target, p->getType()), publicAccess);
}

inline ormel::ReferenceCollection& refs(ormel::ModelElement const& element, char16_t const* name) {
    return element->getReferences(property(element, name));
}

}  // namespace target::test
