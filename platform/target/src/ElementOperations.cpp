#include "target/detail/ElementOperations.hpp"

#include <set>
#include <utility>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "ormel/Model.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/Value.hpp"
#include "ormel/detail/Raise.hpp"
#include "ormel/meta/Class.hpp"
#include "target/Object.hpp"

namespace target::detail {
namespace {

using ormel::ModelElement;
using ormel::ModelElementImpl;
using ormel::Value;
using ormel::meta::Property;
using ormel::meta::PropertyImpl;
using ormel::meta::TypeImpl;

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// An element-valued property: its type is a class that is not an enumeration.
bool holdsElements(PropertyImpl const& property) {
    TypeImpl const& type = property.getType().getImpl();
    return type.isClass() && !type.isEnum();
}

// Calls f with a null pointer of the C++ type that stores items of the property's type.
template <class F>
void withItemType(PropertyImpl const& property, F&& f) {
    TypeImpl const& type = property.getType().getImpl();
    if (type.isEnum()) {
        f(static_cast<int*>(nullptr));
        return;
    }
    auto const& primitive = static_cast<ormel::meta::PrimitiveTypeImpl const&>(type);
    ormel::detail::visitPrimitiveKind(primitive.getPrimitiveKind(), std::forward<F>(f));
}

class Comparator {
public:
    bool equal(ModelElement const& a, ModelElement const& b) {
        if (a.get() == b.get()) {
            return true;
        }
        if (!a || !b || &a->getMetaClassImpl() != &b->getMetaClassImpl()) {
            return false;
        }
        if (!visiting_.insert({a.get(), b.get()}).second) {
            return true;
        }
        for (Property const& property : a->getMetaClassImpl().getAllAttributes()) {
            PropertyImpl const& p = property.getImpl();
            if (p.isHidden() || p.isDerived() || p.isReadOnly()) {
                continue;
            }
            if (!equalProperty(property, a.getImpl(), b.getImpl())) {
                return false;
            }
        }
        return true;
    }

private:
    bool equalProperty(Property const& property, ModelElementImpl const& a,
                       ModelElementImpl const& b) {
        PropertyImpl const& p = property.getImpl();
        Value const va = a.get(property, publicAccess);
        Value const vb = b.get(property, publicAccess);
        if (!holdsElements(p)) {
            if (p.isMany()) {
                auto const* ca = va.getPrimitiveCollection();
                auto const* cb = vb.getPrimitiveCollection();
                return ca == nullptr || cb == nullptr ? ca == cb : ca->equals(*cb);
            }
            return va == vb;
        }
        if (!p.isMany()) {
            return equalItems(p, va.getElement(), vb.getElement());
        }
        auto const* ra = va.getReferenceCollection();
        auto const* rb = vb.getReferenceCollection();
        if (ra == nullptr || rb == nullptr) {
            return ra == rb;
        }
        if (ra->size() != rb->size()) {
            return false;
        }
        if (p.isOrdered()) {
            for (std::size_t i = 0; i < ra->size(); ++i) {
                if (!equalItems(p, (*ra)[i], (*rb)[i])) {
                    return false;
                }
            }
            return true;
        }
        // Unordered: every item of a pairs with a distinct item of b.
        std::vector<bool> used(rb->size(), false);
        for (ModelElement const& item : *ra) {
            bool matched = false;
            for (std::size_t j = 0; j < rb->size() && !matched; ++j) {
                if (!used[j] && equalItems(p, item, (*rb)[j])) {
                    used[j] = matched = true;
                }
            }
            if (!matched) {
                return false;
            }
        }
        return true;
    }

    bool equalItems(PropertyImpl const& property, ModelElement const& a, ModelElement const& b) {
        if (property.isComposite()) {
            return equal(a, b);
        }
        if (a.get() == b.get()) {
            return true;
        }
        if (!a || !b || &a->getMetaClassImpl() != &b->getMetaClassImpl()) {
            return false;
        }
        auto const* objectA = a.implIf<Object::Impl>();
        auto const* objectB = b.implIf<Object::Impl>();
        if (objectA != nullptr && objectB != nullptr) {
            return objectA->getId() == objectB->getId();
        }
        return equal(a, b);
    }

    std::set<std::pair<ModelElementImpl const*, ModelElementImpl const*>> visiting_;
};

bool conforms(ModelElement const& element, PropertyImpl const& property) {
    return element->getMetaClassImpl().conformsTo(property.getType());
}

void copyMatching(ModelElementImpl& target, ModelElementImpl const& source);

void copyProperty(ModelElementImpl& target, Property const& targetProperty,
                  ModelElementImpl const& source, Property const& sourceProperty) {
    PropertyImpl const& tp = targetProperty.getImpl();
    PropertyImpl const& sp = sourceProperty.getImpl();
    if (tp.isMany() != sp.isMany() || holdsElements(tp) != holdsElements(sp)) {
        return;
    }
    Value const value = source.get(sourceProperty, publicAccess);
    if (!holdsElements(tp)) {
        if (&tp.getType().getImpl() != &sp.getType().getImpl()) {
            return;
        }
        if (!tp.isMany()) {
            target.set(targetProperty,
                       value.hasDatum() ? value : Value::createEmptyValue(targetProperty),
                       publicAccess);
            return;
        }
        withItemType(tp, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            target.getSequence<T>(targetProperty)
                .assign(source.getSequence<T>(sourceProperty).getItems());
        });
        return;
    }
    ormel::Model const model = target.getModel();
    auto const take = [&](ModelElement const& item) {
        return tp.isComposite() ? copyElement(item, model) : item;
    };
    if (!tp.isMany()) {
        ModelElement const item = value.getElement();
        if (item && !conforms(item, tp)) {
            return;
        }
        ModelElement const previous = tp.isComposite()
                                          ? target.get(targetProperty, publicAccess).getElement()
                                          : ModelElement();
        if (item && previous && previous != item &&
            &previous->getMetaClassImpl() == &item->getMetaClassImpl()) {
            // Fill the child the target already has (a default child, say) instead of
            // replacing it.
            copyMatching(previous.getImpl(), item.getImpl());
            return;
        }
        target.set(targetProperty,
                   item ? Value::createElement(take(item), tp.getType())
                        : Value::createEmptyValue(targetProperty),
                   publicAccess);
        if (previous && previous != item) {
            previous->destroy();  // it would stay behind as a stray top-level element
        }
        return;
    }
    ormel::ReferenceCollection const* items = value.getReferenceCollection();
    ormel::ReferenceCollection& copies = target.getReferences(targetProperty);
    std::vector<ModelElement> const previous =
        tp.isComposite() ? copies.getItems() : std::vector<ModelElement>();
    copies.clear();
    if (items != nullptr) {
        for (ModelElement const& item : *items) {
            if (item && conforms(item, tp)) {
                copies.add(take(item));
            }
        }
    }
    for (ModelElement const& child : previous) {
        if (!copies.contains(child)) {
            child->destroy();
        }
    }
}

void copyMatching(ModelElementImpl& target, ModelElementImpl const& source) {
    auto const& targetClass = target.getMetaClassImpl();
    auto const& sourceClass = source.getMetaClassImpl();
    for (Property const& property : targetClass.getAllAttributes()) {
        if (property->isDerived() || property->isReadOnly()) {
            continue;
        }
        Property const sourceProperty =
            &targetClass == &sourceClass ? property : sourceClass.findProperty(property->getName());
        if (sourceProperty && !sourceProperty->isDerived()) {
            copyProperty(target, property, source, sourceProperty);
        }
    }
}

}  // namespace

bool equalElements(ModelElement const& a, ModelElement const& b) {
    return Comparator().equal(a, b);
}

void copyProperties(ModelElementImpl& target, ModelElementImpl const& source) {
    if (&target == &source) {
        return;
    }
    copyMatching(target, source);
}

ModelElement copyElement(ModelElement const& source, ormel::Model const& model) {
    if (!source) {
        return {};
    }
    ModelElement copy = source->getMetaClassImpl().instantiate(model, boost::uuids::nil_uuid());
    copyMatching(copy.getImpl(), source.getImpl());
    return copy;
}

}  // namespace target::detail
