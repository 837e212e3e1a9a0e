#pragma once

#include <cstddef>
#include <vector>

#include "ormel/ReferenceCollection.hpp"

namespace ormel {

// A view of a reference collection whose items are read as handles of type
// H (no class test). Reading an item resolves it when it is a proxy. The view
// keeps the owner element alive.
template <class H>
class TypedReferenceCollection {
public:
    explicit TypedReferenceCollection(ReferenceCollection& collection)
        : collection_(&collection), owner_(&collection.getOwner()) {}

    bool empty() const noexcept { return collection_->size() == 0; }
    std::size_t size() const noexcept { return collection_->size(); }
    H operator[](std::size_t index) const { return H(collection_->resolveProxy(index)); }
    H front() const { return (*this)[0]; }
    void append(H const& element) const { collection_->add(element); }
    std::vector<H> toVector() const {
        std::vector<H> result;
        result.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) {
            result.push_back((*this)[i]);
        }
        return result;
    }
    ReferenceCollection& getCollection() const noexcept { return *collection_; }

private:
    ReferenceCollection* collection_;
    ModelElement owner_;
};

}  // namespace ormel
