#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ormel/meta/Class.hpp"

namespace ormel::meta {

class EnumImpl;

struct EnumLiteral {
    std::u16string name;
    std::int32_t value = 0;
};

// An enumeration type. It specialises meta::Class, so its type object counts
// as a class, but it never conforms to ormel::ModelElement and has no
// instances; its values are 32-bit integers.
class Enum : public Class {
public:
    using Impl = EnumImpl;

    Enum() noexcept = default;
    explicit Enum(EnumImpl* impl, bool addReference = true) noexcept;
    // Raises an internal failure when the element is not an enumeration.
    explicit Enum(ModelElement const& element);

    EnumImpl* get() const noexcept;
    EnumImpl* operator->() const { return &getImpl(); }
    EnumImpl& getImpl() const;

    // The enumeration when the type is one, else empty.
    static Enum narrow(Type const& type) noexcept;

    // Defines an enumeration and registers it under its qualified name.
    static Enum create(std::u16string qualifiedName, std::vector<EnumLiteral> literals);

    // "ormel.meta.Enum"; it conforms to Class::metaClass().
    static Class metaClass();
};

class EnumImpl : public ClassImpl {
public:
    // In declaration order.
    std::vector<EnumLiteral> const& getLiterals() const noexcept { return literals_; }
    // Null when no literal has that value or name.
    EnumLiteral const* findLiteral(std::int32_t value) const noexcept;
    EnumLiteral const* findLiteral(std::u16string_view name) const noexcept;

private:
    friend struct ormel::detail::ElementAccess;
    EnumImpl(std::u16string qualifiedName, std::vector<EnumLiteral> literals);

    std::vector<EnumLiteral> literals_;
};

inline Enum::Enum(EnumImpl* impl, bool addReference) noexcept : Class(impl, addReference) {}

inline EnumImpl* Enum::get() const noexcept {
    return static_cast<EnumImpl*>(ModelElement::get());
}

inline EnumImpl& Enum::getImpl() const {
    return static_cast<EnumImpl&>(ModelElement::getImpl());
}

}  // namespace ormel::meta
