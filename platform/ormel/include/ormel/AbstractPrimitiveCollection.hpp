#pragma once

#include <cstddef>
#include <vector>

#include "ormel/CollectionBase.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel {

class Value;

// The base of every collection of primitive or enumeration values.
class AbstractPrimitiveCollection : public virtual CollectionBase {
public:
    // The type of each item.
    virtual meta::Type const& getElementType() const noexcept = 0;
    // One item as a single value (kind 1, typed by the element type).
    virtual Value getValue(std::size_t index) const = 0;
    // Every item as a value, in order.
    std::vector<Value> getValues() const;
};

}  // namespace ormel
