#pragma once

#include <cstddef>
#include <cstdint>

namespace ormel {

// The root of every collection object a value can hold.
class CollectionBase {
public:
    virtual ~CollectionBase();

    virtual std::size_t size() const noexcept = 0;
    bool empty() const noexcept { return size() == 0; }
    // Item by item, in order.
    virtual bool equals(CollectionBase const& other) const = 0;
    virtual std::uint64_t hash() const = 0;

protected:
    CollectionBase() = default;
    CollectionBase(CollectionBase const&) = default;
    CollectionBase& operator=(CollectionBase const&) = default;
};

}  // namespace ormel
