#pragma once

#include <cstddef>

#include "ormel/ModelElement.hpp"

namespace ormel {

// Type-free access to a collection of elements.
class GenericCollectionInterface {
public:
    virtual std::size_t size() const noexcept = 0;
    virtual ModelElement get(std::size_t index) const = 0;
    // True for ordered collections, which support replace.
    virtual bool isSequence() const noexcept = 0;
    // Sequences only; raises an internal failure otherwise.
    virtual void replace(std::size_t index, ModelElement const& element) = 0;
    // Removes the first occurrence; false when absent.
    virtual bool remove(ModelElement const& element) = 0;
    // Appends at the end; a unique collection ignores an element it holds.
    virtual void add(ModelElement const& element) = 0;
    virtual void clear() = 0;

protected:
    ~GenericCollectionInterface() = default;
};

}  // namespace ormel
