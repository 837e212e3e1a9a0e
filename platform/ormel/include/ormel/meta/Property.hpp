#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "ormel/ModelElement.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel::meta {

class PropertyImpl;
class ClassImpl;

// The upper multiplicity of a property without bound.
inline constexpr std::uint32_t unbounded = std::numeric_limits<std::uint32_t>::max();

// The handle of a property of a class. Equality is identity.
class Property : public ModelElement {
public:
    using Impl = PropertyImpl;

    Property() noexcept = default;
    explicit Property(PropertyImpl* impl, bool addReference = true) noexcept;
    // Raises an internal failure when the element is not a property.
    explicit Property(ModelElement const& element);

    PropertyImpl* get() const noexcept;
    PropertyImpl* operator->() const { return &getImpl(); }
    PropertyImpl& getImpl() const;

    static Class metaClass();
};

class PropertyImpl : public ModelElementImpl {
public:
    ~PropertyImpl() override;

    // The name the property is declared with.
    std::u16string const& getName() const noexcept { return name_; }
    // The declared type: a primitive, an enumeration or a class.
    Type const& getType() const noexcept { return type_; }
    // The class that declares the property.
    Class getOwner() const;
    ClassImpl const& getOwnerImpl() const noexcept { return *owner_; }
    // Owner's qualified name, ".", name.
    std::u16string getQualifiedName() const;

    std::uint32_t getLower() const noexcept { return lower_; }
    // Greater than 1: many-valued; `unbounded` without bound.
    std::uint32_t getUpper() const noexcept { return upper_; }
    bool isMany() const noexcept { return upper_ > 1; }

    bool isHidden() const noexcept { return hidden_; }
    bool isComposite() const noexcept { return composite_; }
    // Computed by a getter (or, with a composite opposite, the container);
    // never stored. Derived properties are read-only.
    bool isDerived() const noexcept { return derived_; }
    bool isReadOnly() const noexcept { return readOnly_; }
    // Assignable through the public API when not read-only and settable.
    bool isSettable() const noexcept { return settable_; }
    bool isUnique() const noexcept { return unique_; }
    bool isOrdered() const noexcept { return ordered_; }

    bool hasOpposite() const noexcept { return opposite_ != nullptr; }
    // Empty without opposite.
    Property getOpposite() const;
    // Pairs this property and other as opposites of each other. Only while
    // the classes are being defined.
    void setOpposite(Property const& other);

    // The default the initializer sets; a kind-0 value when there is none.
    Value const& getDefaultValue() const;
    bool hasDefaultValue() const noexcept;

    // A dense process-wide number, for tables indexed by property.
    std::uint32_t getIndex() const noexcept { return index_; }

private:
    friend struct detail::ElementAccess;
    struct Details;

    PropertyImpl() noexcept;

    std::u16string name_;
    Type type_;
    ClassImpl* owner_ = nullptr;
    PropertyImpl* opposite_ = nullptr;
    std::uint32_t lower_ = 0;
    std::uint32_t upper_ = 1;
    std::uint32_t index_ = 0;
    bool hidden_ = false;
    bool composite_ = false;
    bool derived_ = false;
    bool readOnly_ = false;
    bool settable_ = true;
    bool unique_ = false;
    bool ordered_ = true;
    std::unique_ptr<Details> details_;
};

inline Property::Property(PropertyImpl* impl, bool addReference) noexcept
    : ModelElement(impl, addReference) {}

inline PropertyImpl* Property::get() const noexcept {
    return static_cast<PropertyImpl*>(ModelElement::get());
}

inline PropertyImpl& Property::getImpl() const {
    return static_cast<PropertyImpl&>(ModelElement::getImpl());
}

}  // namespace ormel::meta
