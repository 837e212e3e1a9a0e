#pragma once

#include <cstdint>

#include "ormel/meta/DataType.hpp"

namespace ormel::meta {

// The eleven standard primitive types, in the order of their registry names
// "Boolean", "Integer8", "Integer16", "Integer", "Integer64", "UInteger8",
// "UInteger16", "UnlimitedNatural", "UInteger64", "Real", "String".
enum class PrimitiveKind : std::uint8_t {
    Boolean,
    Integer8,
    Integer16,
    Integer,
    Integer64,
    UInteger8,
    UInteger16,
    UnlimitedNatural,
    UInteger64,
    Real,
    String,
};
inline constexpr int primitiveKindCount = 11;

class PrimitiveTypeImpl;

class PrimitiveType : public DataType {
public:
    using Impl = PrimitiveTypeImpl;

    PrimitiveType() noexcept = default;
    explicit PrimitiveType(PrimitiveTypeImpl* impl, bool addReference = true) noexcept;
    // Raises an internal failure when the element is not a primitive type.
    explicit PrimitiveType(ModelElement const& element);

    PrimitiveTypeImpl* get() const noexcept;
    PrimitiveTypeImpl* operator->() const { return &getImpl(); }
    PrimitiveTypeImpl& getImpl() const;

    static Class metaClass();
};

class PrimitiveTypeImpl : public DataTypeImpl {
public:
    PrimitiveKind getPrimitiveKind() const noexcept { return kind_; }
    // The registry name ("Integer", ...).
    std::u16string const& getRegistryName() const noexcept { return getName(); }

private:
    friend struct detail::ElementAccess;
    PrimitiveTypeImpl(std::u16string qualifiedName, PrimitiveKind kind)
        : DataTypeImpl(std::move(qualifiedName), TypeCategory::Primitive), kind_(kind) {}

    PrimitiveKind kind_;
};

inline PrimitiveType::PrimitiveType(PrimitiveTypeImpl* impl, bool addReference) noexcept
    : DataType(impl, addReference) {}

inline PrimitiveTypeImpl* PrimitiveType::get() const noexcept {
    return static_cast<PrimitiveTypeImpl*>(ModelElement::get());
}

inline PrimitiveTypeImpl& PrimitiveType::getImpl() const {
    return static_cast<PrimitiveTypeImpl&>(ModelElement::getImpl());
}

}  // namespace ormel::meta
