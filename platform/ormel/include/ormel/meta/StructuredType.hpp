#pragma once

#include <map>
#include <string>

#include "ormel/meta/Property.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel::meta {

class StructuredTypeImpl;

// A type with properties.
class StructuredType : public Type {
public:
    using Impl = StructuredTypeImpl;

    StructuredType() noexcept = default;
    explicit StructuredType(StructuredTypeImpl* impl, bool addReference = true) noexcept;
    // Raises an internal failure when the element is not a structured type.
    explicit StructuredType(ModelElement const& element);

    StructuredTypeImpl* get() const noexcept;
    StructuredTypeImpl* operator->() const { return &getImpl(); }
    StructuredTypeImpl& getImpl() const;

    static Class metaClass();
};

class StructuredTypeImpl : public TypeImpl {
public:
    // The properties this type declares itself (not inherited ones), ordered
    // by name.
    std::map<std::u16string, Property> const& getOwnedAttributes() const noexcept {
        return ownedAttributes_;
    }

protected:
    friend struct ormel::detail::ElementAccess;
    using TypeImpl::TypeImpl;

    std::map<std::u16string, Property> ownedAttributes_;
};

inline StructuredType::StructuredType(StructuredTypeImpl* impl, bool addReference) noexcept
    : Type(impl, addReference) {}

inline StructuredTypeImpl* StructuredType::get() const noexcept {
    return static_cast<StructuredTypeImpl*>(ModelElement::get());
}

inline StructuredTypeImpl& StructuredType::getImpl() const {
    return static_cast<StructuredTypeImpl&>(ModelElement::getImpl());
}

}  // namespace ormel::meta
