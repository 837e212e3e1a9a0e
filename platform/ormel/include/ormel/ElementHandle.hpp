#pragma once

#include "ormel/ModelElement.hpp"

namespace ormel {

// Base of typed element handles:
//   class Data : public ormel::ElementHandle<DataImpl> { ... };
//   class Object : public ormel::ElementHandle<ObjectImpl, Data> { ... };
// Making one from any ModelElement shares the element without a class test;
// reaching the implementation is checked (an internal failure when the
// element's implementation is not an ImplT).
template <class ImplT, class Base = ModelElement>
class ElementHandle : public Base {
public:
    ElementHandle() noexcept = default;
    explicit ElementHandle(ModelElementImpl* impl, bool addReference = true) noexcept
        : Base(impl, addReference) {}
    explicit ElementHandle(ModelElement const& element) noexcept : Base(element) {}

    ImplT* operator->() const { return &getImpl(); }
    ImplT& getImpl() const { return this->template implAs<ImplT>(); }
};

}  // namespace ormel
