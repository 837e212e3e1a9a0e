#pragma once

#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"

namespace target {

// Handle of any element of the target model. Constructing a handle from another element handle
// shares the element without a class test; operator-> checks the implementation and raises an
// internal failure on a mismatch.
class Data : public ormel::ModelElement {
public:
    class Impl;

    Data() noexcept = default;
    explicit Data(ormel::ModelElement const& element) noexcept : ormel::ModelElement(element) {}
    explicit Data(ormel::ModelElementImpl* impl, bool addReference = true) noexcept
        : ormel::ModelElement(impl, addReference) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.Data", abstract.
    static ormel::meta::Class metaClass();
};

class Data::Impl : public ormel::ModelElementImpl {
public:
    Impl() noexcept = default;

    // Data equality, asked of this object and given the other: the same exact class, and equal
    // values of every property that is not hidden, derived or read-only. Primitive values and
    // sequences compare by value, references by the exact class and identifier of their targets
    // (other data recursively), composite children recursively. Unordered collections compare
    // regardless of order.
    virtual bool equalTo(Data const& other) const;

    // Raises an internal invalid_argument when the object is not valid.
    virtual void validate() const;

    // Makes this object a copy of source, which may be of another class and in another model:
    // every property that is neither derived nor read-only and that both classes have by name
    // (with a compatible type), hidden ones included, takes the source's value. Composite children
    // are deep-copied into this object's model; other references keep their targets.
    virtual void copyFrom(Data const& source);
};

inline Data::Impl& Data::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
