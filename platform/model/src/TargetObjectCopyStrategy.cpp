/*
 * Builds a copy of a graph of target objects inside the target model, driven by a traversal that
 * reports the originals. copies_ maps each original met to one copy, so shared objects stay shared
 * and cycles close. The top of stack_ is the copy now being filled, so begin and end calls must
 * bracket the properties of an object. For references, the returned bool tells the traversal
 * whether to enter the original, which happens once.
 */
#include "varnock/model/foundation/TargetObjectCopyStrategy.hpp"

#include <boost/uuid/nil_generator.hpp>

#include "ormel/ReferenceCollection.hpp"
#include "ormel/detail/Raise.hpp"
#include "ormel/meta/Class.hpp"
#include "ormel/meta/PrimitiveType.hpp"
#include "target/detail/ElementOperations.hpp"

namespace varnock::model::foundation {
namespace {

using ormel::ModelElement;
using ormel::ModelElementImpl;
using ormel::Value;
using ormel::meta::Property;
using ormel::meta::PropertyImpl;

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// Derived and read-only properties are not copied, and target objects reachable only through them
// are neither copied nor entered.
bool writable(Property const& property) {
    return !property->isDerived() && !property->isReadOnly();
}

// Copies the items of a primitive or enumeration collection value into target's sequence.
void copyItems(ModelElementImpl& target, Property const& property, Value const& value) {
    auto const& type = property->getType().getImpl();
    auto const copy = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        auto& sequence = target.getSequence<T>(property);
        // The items may come as a sequence object or as a plain vector; a value that offers
        // neither leaves the target empty.
        if (auto const* items = value.getPrimitiveSequence<T>()) {
            sequence.assign(items->getItems());
        } else if (value.isCompatible<std::vector<T>>()) {
            sequence.assign(value.getSequence<T>());
        } else {
            sequence.clear();
        }
    };
    if (type.isEnum()) {
        copy(static_cast<int*>(nullptr));
    } else {
        auto const& primitive = static_cast<ormel::meta::PrimitiveTypeImpl const&>(type);
        ormel::detail::visitPrimitiveKind(primitive.getPrimitiveKind(), copy);
    }
}

}  // namespace

// Copies already recorded stay in copies_ and still belong to the earlier model, so call reset
// before copying into another one.
void TargetObjectCopyStrategy::setTargetModel(ormel::Model const& model) {
    targetModel_ = model;
}

void TargetObjectCopyStrategy::reset() {
    rootCopy_ = target::Data();
    stack_.clear();
    copies_.clear();
}

target::Data TargetObjectCopyStrategy::getCurrentObjectCopy() const {
    return stack_.empty() ? target::Data() : stack_.back();
}

target::Data TargetObjectCopyStrategy::getObjectCopy() const {
    return rootCopy_;
}

std::pair<ModelElement, bool> TargetObjectCopyStrategy::copyOf(ModelElement const& original) {
    auto const found = copies_.find(original.get());
    if (found != copies_.end()) {
        return {found->second.second, false};
    }
    if (!targetModel_) {
        ormel::detail::raiseLogicError("The copy strategy has no target model.");
    }
    ModelElement copy =
        original->getMetaClassImpl().instantiate(targetModel_, boost::uuids::nil_uuid());
    // Recorded before any property is filled, so that a reference leading back to the original
    // finds this copy instead of making another. The handle stored beside it keeps the original
    // alive, so its address cannot be reused as a key.
    copies_.emplace(original.get(), std::make_pair(original, copy));
    return {copy, true};
}

ModelElementImpl& TargetObjectCopyStrategy::current() const {
    if (stack_.empty()) {
        ormel::detail::raiseLogicError("A property was reported outside an object.");
    }
    // The cast selects the untyped getImpl of ModelElement, which the typed handle hides.
    return static_cast<ModelElement const&>(stack_.back()).getImpl();
}

bool TargetObjectCopyStrategy::visitTargetObject(target::Data const& object) {
    auto const [copy, isNew] = copyOf(object);
    // For an original copied earlier, this names the existing copy and the false result ends the
    // traversal before any property is reported.
    rootCopy_ = target::Data(copy);
    return isNew;
}

bool TargetObjectCopyStrategy::beginTargetObject(target::Data const& object) {
    stack_.emplace_back(copyOf(object).first);
    return true;
}

bool TargetObjectCopyStrategy::endTargetObject(target::Data const& /*object*/) {
    if (!stack_.empty()) {
        stack_.pop_back();
    }
    return true;
}

bool TargetObjectCopyStrategy::foundPrimitiveProperty(Property const& property,
                                                      Value const& value) {
    if (!writable(property)) {
        return false;
    }
    // A value without a datum is replaced by an empty value made for this property.
    current().set(property, value.hasDatum() ? value : Value::createEmptyValue(property),
                  publicAccess);
    return true;
}

bool TargetObjectCopyStrategy::foundPrimitiveCollectionProperty(Property const& property,
                                                                Value const& value) {
    if (!writable(property)) {
        return false;
    }
    copyItems(current(), property, value);
    return true;
}

bool TargetObjectCopyStrategy::foundTargetObjectProperty(Property const& property,
                                                         Value const& value) {
    ModelElement const held = value.getElement();
    if (!held || !writable(property)) {
        return false;
    }
    ModelElementImpl& owner = current();
    auto const [copy, isNew] = copyOf(held);
    // The link is set even when the copy already exists. If a refers to b and b back to a, the
    // copy of b receives the existing copy of a, and false keeps a from being entered again.
    owner.set(property, Value::createElement(copy, property->getType()), publicAccess);
    return isNew;
}

bool TargetObjectCopyStrategy::foundTargetObjectCollectionElement(Property const& property,
                                                                  Value const& /*collection*/,
                                                                  target::Data const& element,
                                                                  std::uint64_t /*index*/) {
    if (!element || !writable(property)) {
        return false;
    }
    ormel::ReferenceCollection& copies = current().getReferences(property);
    auto const [copy, isNew] = copyOf(element);
    // Elements are appended as they are reported, with empty ones left out: x, empty, y gives two
    // copies, and that of y moves to index 1.
    copies.add(copy);
    return isNew;
}

bool TargetObjectCopyStrategy::foundNonTargetObjectCollectionProperty(Property const& property,
                                                                      Value const& value) {
    if (!writable(property)) {
        return false;
    }
    ModelElementImpl& owner = current();
    auto const& type = property->getType().getImpl();
    if (!type.isClass() || type.isEnum()) {
        copyItems(owner, property, value);
        return true;
    }
    ormel::ReferenceCollection& copies = owner.getReferences(property);
    copies.clear();
    if (ormel::ReferenceCollection const* items = value.getReferenceCollection()) {
        for (ModelElement const& item : items->getItems()) {
            if (item) {
                // These copies are not entered in copies_, so an element held by two such
                // collections is passed to copyElement once for each.
                copies.add(target::detail::copyElement(item, targetModel_));
            }
        }
    }
    return true;
}

}  // namespace varnock::model::foundation
