#include <algorithm>

#include "Internal.hpp"

namespace ormel {

using detail::ElementAccess;

CollectionBase::~CollectionBase() = default;

std::vector<Value> AbstractPrimitiveCollection::getValues() const {
    std::vector<Value> values;
    values.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        values.push_back(getValue(i));
    }
    return values;
}

// --- AbstractOwnedCollection -------------------------------------------------

AbstractOwnedCollection::Operation::Operation(AbstractOwnedCollection& collection) noexcept
    : collection_(&collection), outer_(collection.operation_) {
    collection.operation_ = this;
}

AbstractOwnedCollection::Operation::~Operation() {
    collection_->operation_ = outer_;
}

void AbstractOwnedCollection::Operation::commit() noexcept {
    committed_ = true;
}

AbstractOwnedCollection::~AbstractOwnedCollection() = default;

meta::Property AbstractOwnedCollection::getProperty() const {
    return meta::Property(const_cast<meta::PropertyImpl*>(property_));
}

void AbstractOwnedCollection::modifying() {
    if (owner_->isDestroyed()) {
        detail::raiseLogicError("Cannot change an element that is destroyed.");
    }
    auto* t = ElementAccess::recording(*owner_);
    if (t == nullptr) {
        return;
    }
    auto const id = ElementAccess::transactionId(*t);
    if (recordedTransaction_ == id) {
        return;
    }
    recordedTransaction_ = id;
    ElementAccess::record(
        *t, [owner = ModelElement(owner_), restore = makeRestorer()]() { restore(); });
}

// --- ReferenceCollection -----------------------------------------------------

ReferenceCollection::ReferenceCollection(ModelElementImpl& owner,
                                         meta::PropertyImpl const& property)
    : AbstractOwnedCollection(owner, property) {}

ReferenceCollection::~ReferenceCollection() = default;

meta::Type const& ReferenceCollection::getElementType() const noexcept {
    return getPropertyImpl().getType();
}

bool ReferenceCollection::isComposite() const noexcept {
    return getPropertyImpl().isComposite();
}

bool ReferenceCollection::isUnique() const noexcept {
    return getPropertyImpl().isUnique() || getPropertyImpl().isComposite();
}

bool ReferenceCollection::isSequence() const noexcept {
    return getPropertyImpl().isOrdered();
}

bool ReferenceCollection::contains(ModelElement const& element) const noexcept {
    return std::find(items_.begin(), items_.end(), element) != items_.end();
}

ModelElement ReferenceCollection::get(std::size_t index) const {
    if (index >= items_.size()) {
        detail::raiseLogicError("Collection index out of range.");
    }
    return items_[index];
}

void ReferenceCollection::checkItem(ModelElement const& element) const {
    if (!element) {
        detail::raiseLogicError("A collection of elements cannot hold an empty handle.");
    }
    auto const& e = *element.get();
    if (!e.getMetaClassImpl().conformsTo(getElementType())) {
        reportException(
            messages::CannotCastIncompatibleTypes(e.getMetaClassImpl().getQualifiedName()));
    }
    if (e.isDestroyed()) {
        detail::raiseLogicError("Cannot refer to a destroyed element.");
    }
}

void ReferenceCollection::link(ModelElement const& element) {
    if (isComposite()) {
        ElementAccess::adopt(getOwner(), getPropertyImpl(), *element.get());
    }
}

void ReferenceCollection::unlink(ModelElement const& element) {
    if (isComposite() && element && ElementAccess::container(*element.get()) == &getOwner()) {
        ElementAccess::setContainer(*element.get(), nullptr, nullptr);
    }
}

void ReferenceCollection::add(ModelElement const& element) {
    insert(items_.size(), element);
}

void ReferenceCollection::insert(std::size_t index, ModelElement const& element) {
    checkItem(element);
    if (index > items_.size()) {
        detail::raiseLogicError("Collection index out of range.");
    }
    if (isUnique() && contains(element)) {
        return;
    }
    ModelElement keep(element);
    link(keep);  // may take the element out of this owner's other properties
    beforeChange();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())),
                  keep);
}

bool ReferenceCollection::remove(ModelElement const& element) {
    auto it = std::find(items_.begin(), items_.end(), element);
    if (it == items_.end()) {
        return false;
    }
    ModelElement keep(element);
    beforeChange();
    items_.erase(it);
    unlink(keep);
    return true;
}

void ReferenceCollection::replace(std::size_t index, ModelElement const& element) {
    if (!isSequence()) {
        detail::raiseLogicError("Only sequences can replace an item in place.");
    }
    if (index >= items_.size()) {
        detail::raiseLogicError("Collection index out of range.");
    }
    checkItem(element);
    if (items_[index] == element) {
        return;
    }
    ModelElement old = items_[index];
    if (isUnique() && contains(element)) {
        beforeChange();
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        unlink(old);
        return;
    }
    ModelElement keep(element);
    link(keep);
    beforeChange();
    auto it = std::find(items_.begin(), items_.end(), old);
    *it = keep;
    unlink(old);
}

void ReferenceCollection::clear() {
    if (items_.empty()) {
        return;
    }
    beforeChange();
    auto old = std::move(items_);
    items_.clear();
    for (auto const& item : old) {
        unlink(item);
    }
}

void ReferenceCollection::assignFrom(CollectionBase const& source) {
    auto const* refs = dynamic_cast<ReferenceCollection const*>(&source);
    if (refs == nullptr) {
        detail::raiseLogicError("Cannot copy items of another kind into a collection of elements.");
    }
    if (refs == this) {
        return;
    }
    auto const items = refs->items_;
    clear();
    for (auto const& item : items) {
        add(item);
    }
}

void ReferenceCollection::appendValue(Value const& value) {
    auto element = value.getElement();
    if (value.getKind() != Value::singleKind || !element) {
        value.raiseIncompatible();
    }
    add(element);
}

ModelElement ReferenceCollection::resolveProxy(std::size_t index) {
    if (index >= items_.size()) {
        detail::raiseLogicError("Collection index out of range.");
    }
    ModelElement item = items_[index];
    if (!item.get()->isProxy()) {
        return item;
    }
    ModelElement resolved = item.get()->resolveProxy();
    if (!resolved || resolved.get()->isProxy()) {
        return item;
    }
    checkItem(resolved);
    link(resolved);
    beforeChange();
    auto it = std::find(items_.begin(), items_.end(), item);
    *it = resolved;
    return resolved;
}

bool ReferenceCollection::equals(CollectionBase const& other) const {
    auto const* refs = dynamic_cast<ReferenceCollection const*>(&other);
    return refs != nullptr && refs->items_ == items_;
}

std::uint64_t ReferenceCollection::hash() const {
    return Value::genericHasher<std::vector<ModelElement>>(&items_);
}

std::function<void()> ReferenceCollection::makeRestorer() {
    return [this, items = items_]() { items_ = items; };
}

template class PrimitiveCollection<bool, std::vector<bool>>;
template class PrimitiveCollection<signed char, std::vector<signed char>>;
template class PrimitiveCollection<short, std::vector<short>>;
template class PrimitiveCollection<int, std::vector<int>>;
template class PrimitiveCollection<long, std::vector<long>>;
template class PrimitiveCollection<unsigned char, std::vector<unsigned char>>;
template class PrimitiveCollection<unsigned short, std::vector<unsigned short>>;
template class PrimitiveCollection<unsigned int, std::vector<unsigned int>>;
template class PrimitiveCollection<unsigned long, std::vector<unsigned long>>;
template class PrimitiveCollection<double, std::vector<double>>;
template class PrimitiveCollection<std::u16string, std::vector<std::u16string>>;
template class PrimitiveSequence<bool>;
template class PrimitiveSequence<signed char>;
template class PrimitiveSequence<short>;
template class PrimitiveSequence<int>;
template class PrimitiveSequence<long>;
template class PrimitiveSequence<unsigned char>;
template class PrimitiveSequence<unsigned short>;
template class PrimitiveSequence<unsigned int>;
template class PrimitiveSequence<unsigned long>;
template class PrimitiveSequence<double>;
template class PrimitiveSequence<std::u16string>;

}  // namespace ormel
