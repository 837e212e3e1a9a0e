/*
 * Stores primitive items in a container of type C and offers them both as plain T and, through the
 * type-free base, as single values. Its public methods only read; changing items_ is left to
 * derived classes.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "ormel/AbstractPrimitiveCollection.hpp"
#include "ormel/detail/Raise.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel {

class Value;

// The primitive collection of element type T whose items form a C.
template <class T, class C>
class PrimitiveCollection : public AbstractPrimitiveCollection {
public:
    using value_type = T;
    using const_iterator = typename C::const_iterator;

    C const& getItems() const noexcept { return items_; }
    std::size_t size() const noexcept override { return items_.size(); }
    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }
    T operator[](std::size_t index) const { return items_[index]; }

    meta::Type const& getElementType() const noexcept override { return elementType_; }
    Value getValue(std::size_t index) const override;

    // The cast demands the same T and C, so int items never equal short items with the same
    // numbers. elementType_ is not compared.
    bool equals(CollectionBase const& other) const override {
        auto const* o = dynamic_cast<PrimitiveCollection const*>(&other);
        return o != nullptr && o->items_ == items_;
    }
    std::uint64_t hash() const override;

protected:
    explicit PrimitiveCollection(meta::Type elementType) : elementType_(std::move(elementType)) {}

    C items_;

private:
    meta::Type elementType_;
};

}  // namespace ormel

#include "ormel/Value.hpp"

namespace ormel {

// Defined after the include because Value must be a complete type here.
template <class T, class C>
Value PrimitiveCollection<T, C>::getValue(std::size_t index) const {
    if (index >= items_.size()) {
        detail::raiseLogicError("Collection index out of range.");
    }
    // The conversion to T turns the proxy that std::vector<bool> yields into a real bool.
    return Value::create(elementType_, T(items_[index]));
}

template <class T, class C>
std::uint64_t PrimitiveCollection<T, C>::hash() const {
    return Value::genericHasher<C>(&items_);
}

}  // namespace ormel
