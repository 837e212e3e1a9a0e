/*
 * Implements the many-valued properties of an element, chiefly the collections that hold handles
 * to other elements. An edit of items_ has to keep three other records in step: the optional
 * membership counts in members_, the incoming references noted on each target, and, for composite
 * properties, the container link of each child. Public edits validate first, then call
 * beforeChange ahead of the first write to items_, and finish through added, removed and unlink.
 * Undo works on whole snapshots: modifying stores a copy of the items once per transaction, and
 * restoreItems puts it back without recording anything.
 */
#include <algorithm>
#include <memory>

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

// Must run before the contents change, because makeRestorer copies them as they are at that
// moment. Outside a recorded transaction only the destroyed check applies.
void AbstractOwnedCollection::modifying() {
    if (owner_->isDestroyed()) {
        detail::raiseLogicError("Cannot change an element that is destroyed.");
    }
    auto* t = ElementAccess::recordingFor(*owner_);
    if (t == nullptr) {
        return;
    }
    auto const id = ElementAccess::transactionId(*t);
    // One snapshot per transaction is enough. After three adds in one transaction, the single
    // restorer still returns the collection to its state before the first add.
    if (recordedTransaction_ == id) {
        return;
    }
    recordedTransaction_ = id;
    // The restorer holds a bare pointer to this collection, so the owner's handle is captured
    // beside it to keep the owner for as long as the undo entry exists.
    ElementAccess::record(
        *t, [owner = ModelElement(owner_), restore = makeRestorer()]() { restore(); });
}

// --- ReferenceCollection -----------------------------------------------------

namespace {

// Up to this size a unique collection finds its items by a linear search.
constexpr std::size_t membersFrom = 16;

// Gives the key under which targets count references from this collection. Index 3 becomes
// 0x80000003, which cannot be confused with single-value slot 3. Composite properties get
// noLocation, since containment is tracked by the container link instead.
std::uint32_t locationOf(ModelElementImpl const& owner, meta::PropertyImpl const& property) {
    if (property.isComposite()) {
        return detail::noLocation;
    }
    auto const access = ElementAccess::layout(owner.getMetaClassImpl()).find(property);
    return access.where == meta::PropertyAccess::Where::Many ? access.index | detail::manyBit
                                                             : detail::noLocation;
}

}  // namespace

ReferenceCollection::ReferenceCollection(ModelElementImpl& owner,
                                         meta::PropertyImpl const& property)
    : AbstractOwnedCollection(owner, property), location_(locationOf(owner, property)) {}

ReferenceCollection::~ReferenceCollection() = default;

meta::Type const& ReferenceCollection::getElementType() const noexcept {
    return getPropertyImpl().getType();
}

bool ReferenceCollection::isComposite() const noexcept {
    return getPropertyImpl().isComposite();
}

// Composite collections are unique whatever the property declares, because an element has only one
// container.
bool ReferenceCollection::isUnique() const noexcept {
    return getPropertyImpl().isUnique() || getPropertyImpl().isComposite();
}

bool ReferenceCollection::isSequence() const noexcept {
    return getPropertyImpl().isOrdered();
}

// Relies on members_ having an entry only for elements currently held; removed erases an entry
// when its count reaches zero to keep this true.
bool ReferenceCollection::contains(ModelElement const& element) const noexcept {
    if (members_) {
        return members_->find(element.get()) != members_->end();
    }
    return std::find(items_.begin(), items_.end(), element) != items_.end();
}

void ReferenceCollection::buildMembers() {
    auto members = std::make_unique<std::unordered_map<ModelElementImpl const*, std::uint32_t>>();
    members->reserve(items_.size() * 2);
    for (auto const& item : items_) {
        ++(*members)[item.get()];
    }
    members_ = std::move(members);
}

// Call after the element is already in items_. When the 16th item of a unique collection arrives,
// buildMembers counts it with the other 15, so it must not be incremented again here.
void ReferenceCollection::added(ModelElementImpl* element) {
    if (members_) {
        ++(*members_)[element];
    } else if (items_.size() >= membersFrom && isUnique()) {
        buildMembers();
    }
    if (location_ != detail::noLocation) {
        ElementAccess::linkReference(getOwner(), location_, element);
    }
}

// Shrinking below membersFrom does not discard members_; it stays in use until the items are
// cleared, dropped or restored as a whole.
void ReferenceCollection::removed(ModelElementImpl* element) {
    if (members_) {
        if (auto it = members_->find(element); it != members_->end() && --it->second == 0) {
            members_->erase(it);
        }
    }
    if (location_ != detail::noLocation) {
        ElementAccess::unlinkReference(getOwner(), location_, element);
    }
}

// Runs as an undo step, so it neither calls beforeChange nor touches container links, which
// setContainer records separately.
void ReferenceCollection::restoreItems(std::vector<ModelElement> const& items) {
    if (location_ != detail::noLocation) {
        // Linking the restored items before unlinking the current ones lets the count of an
        // element in both lists go from 1 to 2 and back to 1, rather than losing its holder entry
        // at zero.
        for (auto const& item : items) {
            ElementAccess::linkReference(getOwner(), location_, item.get());
        }
        for (auto const& item : items_) {
            ElementAccess::unlinkReference(getOwner(), location_, item.get());
        }
    }
    items_ = items;
    members_.reset();
    if (items_.size() >= membersFrom && isUnique()) {
        buildMembers();
    }
}

void ReferenceCollection::dropItems() noexcept {
    items_.clear();
    members_.reset();
}

void ReferenceCollection::removeItems(std::unordered_set<ModelElementImpl const*> const& gone) {
    auto const held = [&](ModelElement const& item) { return gone.count(item.get()) != 0; };
    // Leaves an unaffected collection before beforeChange, so it adds nothing to the transaction.
    if (std::none_of(items_.begin(), items_.end(), held)) {
        return;
    }
    beforeChange();
    // The copied handles keep the erased elements available for the bookkeeping, which runs only
    // once items_ has its final contents.
    std::vector<ModelElement> taken;
    std::erase_if(items_, [&](ModelElement const& item) {
        if (!held(item)) {
            return false;
        }
        taken.push_back(item);
        return true;
    });
    for (auto const& item : taken) {
        removed(item.get());
        unlink(item);
    }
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

// The container is compared first so that an element already moved to another owner keeps its new
// container.
void ReferenceCollection::unlink(ModelElement const& element) {
    if (isComposite() && element && ElementAccess::container(*element.get()) == &getOwner()) {
        ElementAccess::setContainer(*element.get(), nullptr, nullptr);
    }
}

void ReferenceCollection::add(ModelElement const& element) {
    insert(items_.size(), element);
}

// Adding an element that a unique collection already holds is a silent no-op and does not move it
// to the new index. An invalid index raises even then.
void ReferenceCollection::insert(std::size_t index, ModelElement const& element) {
    checkItem(element);
    if (index > items_.size()) {
        detail::raiseLogicError("Collection index out of range.");
    }
    if (isUnique() && contains(element)) {
        return;
    }
    // The argument may refer to a handle stored in a collection that link or the insertion
    // changes, so a copy is used from here on.
    ModelElement keep(element);
    link(keep);  // may take the element out of this owner's other properties
    beforeChange();
    // The index is bounded again because link can run removal code after the range check above.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())),
                  keep);
    added(keep.get());
}

// Takes out the first occurrence only: removing A from [A, B, A] leaves [B, A]. The search is
// linear even with members_, which knows counts but not positions.
bool ReferenceCollection::remove(ModelElement const& element) {
    auto it = std::find(items_.begin(), items_.end(), element);
    if (it == items_.end()) {
        return false;
    }
    ModelElement keep(element);
    beforeChange();
    items_.erase(it);
    removed(keep.get());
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
    // The new element is already present elsewhere, so the old item is just dropped to preserve
    // uniqueness. Replacing index 0 of [A, B, C] with C gives [B, C], one item shorter.
    if (isUnique() && contains(element)) {
        beforeChange();
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        removed(old.get());
        unlink(old);
        return;
    }
    ModelElement keep(element);
    link(keep);
    beforeChange();
    auto it = std::find(items_.begin(), items_.end(), old);
    *it = keep;
    removed(old.get());
    added(keep.get());
    unlink(old);
}

void ReferenceCollection::clear() {
    if (items_.empty()) {
        return;
    }
    beforeChange();
    // The items are moved out first, so the collection is already empty while the targets and
    // children are unlinked. The explicit clear is needed because a moved-from vector has no
    // guaranteed contents.
    auto old = std::move(items_);
    items_.clear();
    members_.reset();
    for (auto const& item : old) {
        if (location_ != detail::noLocation) {
            ElementAccess::unlinkReference(getOwner(), location_, item.get());
        }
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
    // Works on a copy because adding to a composite collection can take each child out of the
    // source while the loop runs. Duplicates collapse if this collection is unique: [A, A, B]
    // arrives as [A, B].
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

// Swaps the proxy for its target in place. If resolving yields nothing or another proxy, the
// stored proxy is returned and nothing is changed or recorded.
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
    removed(item.get());
    added(resolved.get());
    return resolved;
}

// Compares handles position by position, so [A, B] differs from [B, A]. A collection of another
// kind is unequal rather than an error.
bool ReferenceCollection::equals(CollectionBase const& other) const {
    auto const* refs = dynamic_cast<ReferenceCollection const*>(&other);
    return refs != nullptr && refs->items_ == items_;
}

std::uint64_t ReferenceCollection::hash() const {
    return Value::genericHasher<std::vector<ModelElement>>(&items_);
}

// The lambda owns a full copy of the handles, so its cost grows with the collection's size, and
// removed elements stay referenced until the undo entry is discarded.
std::function<void()> ReferenceCollection::makeRestorer() {
    return [this, items = items_]() { restoreItems(items); };
}

// Explicit instantiations emit the template members here for each supported item type; a type
// outside this list gets no definitions from this source.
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
