/*
 * Implements a value that either owns a datum or refers to a collection. With ops_ set, ops_
 * copies, moves, compares, hashes and destroys the datum, and copies and moves place it in the new
 * value's own buffer_. With ops_ null, datum_ is null or a collection that the value does not own,
 * and owner_ is a handle to the element it belongs to. kind_ tells single values, sequences and
 * sets apart, also when there is no datum.
 */
#include "Internal.hpp"

namespace ormel {

Value::Value(Value const& other)
    : meta_(other.meta_), kind_(other.kind_), collection_(other.collection_), owner_(other.owner_) {
    // datum_ must point at this object's own buffer_; taking over the other pointer would leave it
    // dangling once other is gone. Without ops_ the collection pointer is simply shared.
    if (other.ops_ != nullptr) {
        other.ops_->copyTo(other.datum_, buffer_);
        datum_ = buffer_;
        ops_ = other.ops_;
    } else {
        datum_ = other.datum_;
    }
}

Value::Value(Value&& other) noexcept
    : meta_(std::move(other.meta_)),
      kind_(other.kind_),
      collection_(other.collection_),
      owner_(std::move(other.owner_)) {
    if (other.ops_ != nullptr) {
        other.ops_->moveTo(other.datum_, buffer_);
        datum_ = buffer_;
        ops_ = other.ops_;
    } else {
        datum_ = other.datum_;
    }
    // Destroys the moved-from datum and leaves other as a value of no kind without datum.
    other.clear();
}

Value& Value::operator=(Value const& other) {
    if (this != &other) {
        // The copy is made first, so if copying the datum throws, this value is unchanged; the
        // move after it is noexcept.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    // If both were the same object, clear() would destroy the datum before it could be moved.
    if (this != &other) {
        clear();
        meta_ = std::move(other.meta_);
        kind_ = other.kind_;
        collection_ = other.collection_;
        owner_ = std::move(other.owner_);
        if (other.ops_ != nullptr) {
            other.ops_->moveTo(other.datum_, buffer_);
            datum_ = buffer_;
            ops_ = other.ops_;
        } else {
            datum_ = other.datum_;
        }
        other.clear();
    }
    return *this;
}

void Value::clear() noexcept {
    // Without ops_ the datum is a collection owned elsewhere, so it is only forgotten.
    if (ops_ != nullptr) {
        ops_->destroyAt(datum_);
        ops_ = nullptr;
    }
    datum_ = nullptr;
    kind_ = noValueKind;
    collection_ = false;
    owner_.reset();
    meta_ = ValueMeta();
}

Value Value::createEmpty(meta::Type const& type) {
    Value v;
    v.meta_ = ValueMeta(type, type, {});
    v.kind_ = singleKind;
    return v;
}

Value Value::createEmptyValue(meta::Property const& property) {
    auto const& p = property.getImpl();
    Value v;
    v.meta_ = ValueMeta(p.getType(), p.getType(), property);
    // An ordered many-valued property gives an empty sequence, an unordered one an empty set.
    v.kind_ = !p.isMany() ? singleKind : p.isOrdered() ? sequenceKind : setKind;
    return v;
}

Value Value::createCollection(meta::Type const& type, std::int32_t kind, CollectionBase* collection,
                              ModelElement owner, meta::Property property) {
    Value v;
    v.meta_ = ValueMeta(type, type, std::move(property));
    v.kind_ = kind;
    v.collection_ = true;
    v.datum_ = collection;
    v.owner_ = std::move(owner);
    return v;
}

ModelElement Value::getElement() const {
    if (kind_ != singleKind || ops_ == nullptr || ops_->element == nullptr) {
        return {};
    }
    return *ops_->element(datum_);
}

CollectionBase* Value::getCollection() const noexcept {
    if (!collection_ || ops_ != nullptr || datum_ == nullptr) {
        return nullptr;
    }
    return static_cast<CollectionBase*>(datum_);
}

AbstractPrimitiveCollection* Value::getPrimitiveCollection() const noexcept {
    // The cast of a null pointer gives null, so values without a collection need no test of their
    // own.
    return dynamic_cast<AbstractPrimitiveCollection*>(getCollection());
}

ReferenceCollection* Value::getReferenceCollection() const noexcept {
    return dynamic_cast<ReferenceCollection*>(getCollection());
}

bool Value::operator==(Value const& other) const {
    if (kind_ != other.kind_ || collection_ != other.collection_ ||
        typeImpl() != other.typeImpl()) {
        return false;
    }
    // Two values without datum are equal once kind and type match.
    if (datum_ == nullptr || other.datum_ == nullptr) {
        return datum_ == other.datum_;
    }
    if (ops_ != nullptr && other.ops_ != nullptr) {
        if (ops_->element != nullptr && other.ops_->element != nullptr) {
            // Element data compare by identity, whatever handle type holds them.
            return ops_->element(datum_)->get() == other.ops_->element(other.datum_)->get();
        }
        // The types are compared first because compare reads both data as the same type.
        return *ops_->type == *other.ops_->type && ops_->compare(datum_, other.datum_);
    }
    auto const* a = getCollection();
    auto const* b = other.getCollection();
    return a != nullptr && b != nullptr && (a == b || a->equals(*b));
}

std::uint64_t Value::hash() const {
    if (datum_ == nullptr) {
        return 0;
    }
    if (ops_ != nullptr) {
        return ops_->hash(datum_);
    }
    auto const* c = getCollection();
    return c != nullptr ? c->hash() : 0;
}

void Value::raiseIncompatible() const {
    auto const* type = typeImpl();
    reportException(messages::CannotCastIncompatibleTypes(type != nullptr ? type->getQualifiedName()
                                                                          : std::u16string()));
}

namespace detail {

Value ElementAccess::singleValue(meta::Property const& property,
                                 ModelElementImpl::Slot const& slot) {
    auto const& type = property.get()->getType();
    Value v;
    v.meta_ = ValueMeta(type, type, property);
    v.kind_ = Value::singleKind;
    // Copies the datum out, so the Value does not follow later writes to the slot. An unset
    // primitive leaves the value without a datum.
    std::visit(
        [&](auto const& datum) {
            using T = std::remove_cvref_t<decltype(datum)>;
            if constexpr (!std::is_same_v<T, std::monostate>) {
                v.emplace(T(datum));
            } else if (type.get()->isClass() && !type.get()->isEnum()) {
                // An unset reference reads as an empty handle, like any other
                // element value without element.
                v.emplace(ModelElement());
            }
        },
        slot);
    return v;
}

}  // namespace detail

}  // namespace ormel
