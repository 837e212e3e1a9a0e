#include "values/setProperties.hpp"

#include <utility>

#include "ormel/AbstractOwnedCollection.hpp"
#include "ormel/PrimitiveSequence.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/Value.hpp"
#include "values/VariantTypeVisitor.hpp"

namespace varnock::repository::internal {

namespace {

constexpr auto publicAccess = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

struct Target {
    ormel::ModelElementImpl& element;
    ormel::meta::Property property;
    ormel::Value current;
};

Target lookUp(SetPropertyVisitor const& visitor) {
    auto& element = static_cast<ormel::ModelElement const&>(visitor.object).getImpl();
    auto property = visitor.objectClass.getImpl().getProperty(visitor.propertyName);
    auto current = element.get(property, publicAccess);
    return {element, std::move(property), std::move(current)};
}

template <class T>
void appendAsOneChange(ormel::PrimitiveSequence<T>& sequence, std::vector<T> const& items) {
    ormel::AbstractOwnedCollection::Operation operation(sequence);
    sequence.modifying();
    sequence.append(items);
    operation.commit();
}

template <class T>
void writePrimitive(SetPropertyVisitor const& visitor, std::vector<T> const& values) {
    auto target = lookUp(visitor);
    if (target.property->isMany()) {
        target.current.template checkCompatible<ormel::PrimitiveSequence<T>&>();
        auto* sequence = target.current.template getPrimitiveSequence<T>();
        if (sequence == nullptr) {
            target.current.raiseIncompatible();
        }
        sequence->clear();
        if (sequence->isUnique()) {
            auto const kept = ormel::PrimitiveSequence<T>::getUniqueItems(
                sequence->getItems(), values.begin(), values.end());
            if (!kept.empty()) {
                appendAsOneChange(*sequence, kept);
            }
        } else {
            appendAsOneChange(*sequence, values);
        }
        return;
    }
    if (values.empty()) {
        target.element.set(target.property, ormel::Value::createEmptyValue(target.property),
                           publicAccess);
        return;
    }
    auto const value = ormel::Value::create(target.property->getType(), T(values.front()));
    value.template checkCompatible<T>();
    target.element.set(target.property, value, publicAccess);
}

}  // namespace

void SetPropertyVisitor::operator()(std::monostate) const {
    utilities::types::detail::raiseEmptyVariant();
}

#define VARNOCK_PRIMITIVE_CASE(T)                                             \
    void SetPropertyVisitor::operator()(std::vector<T> const& values) const { \
        writePrimitive<T>(*this, values);                                     \
    }
VARNOCK_FOR_EACH_NUMERIC_ELEMENT(VARNOCK_PRIMITIVE_CASE)
VARNOCK_PRIMITIVE_CASE(std::u16string)
#undef VARNOCK_PRIMITIVE_CASE

void SetPropertyVisitor::operator()(std::vector<ormel::ModelElement> const& values) const {
    auto target = lookUp(*this);
    if (target.property->isMany()) {
        target.current.checkCompatible<ormel::ReferenceCollection&>();
        auto* collection = target.current.getReferenceCollection();
        if (collection == nullptr) {
            target.current.raiseIncompatible();
        }
        auto& generic = collection->getGenericInterface();
        generic.clear();
        for (auto const& element : values) {
            generic.add(element);
        }
        return;
    }
    if (values.empty()) {
        target.element.set(target.property, ormel::Value::createEmptyValue(target.property),
                           publicAccess);
        return;
    }
    auto const value = ormel::Value::createElement(values.front(), target.property->getType());
    value.checkCompatible<ormel::ModelElement>();
    target.element.set(target.property, value, publicAccess);
}

void setProperties::operator()(target::Data& object,
                               utilities::types::PropertyMap const& properties) const {
    auto const objectClass =
        static_cast<ormel::ModelElement const&>(object).getImpl().getMetaClass();
    for (auto const& [name, value] : properties) {
        std::visit(SetPropertyVisitor{object, objectClass, name}, value);
    }
}

}  // namespace varnock::repository::internal
