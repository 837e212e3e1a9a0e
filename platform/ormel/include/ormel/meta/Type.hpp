#pragma once

#include <cstdint>
#include <string>

#include "ormel/ModelElement.hpp"

namespace ormel::meta {

class TypeImpl;
class Class;
class ClassImpl;

enum class TypeCategory : std::uint8_t { Primitive, DataType, Class, Enum };

// The handle of any type: primitive, data type, class or enumeration. Type
// objects are elements too; they live for the whole process.
class Type : public ModelElement {
public:
    using Impl = TypeImpl;

    Type() noexcept = default;
    explicit Type(TypeImpl* impl, bool addReference = true) noexcept;
    // Raises an internal failure when the element is not a type.
    explicit Type(ModelElement const& element);

    TypeImpl* get() const noexcept;
    TypeImpl* operator->() const { return &getImpl(); }
    TypeImpl& getImpl() const;

    static Class metaClass();
};

class TypeImpl : public ModelElementImpl {
public:
    // The framework's full name: the dotted package path, then the simple
    // name ("target.physical.Component"; primitives are "ormel.Boolean", ...).
    std::u16string const& getQualifiedName() const noexcept { return qualifiedName_; }
    // The simple name, without package ("Component").
    std::u16string const& getName() const noexcept { return name_; }
    // The package path ("target.physical"); empty without package.
    std::u16string const& getPackage() const noexcept { return package_; }
    // The qualified name as UTF-8, used as the host class name.
    std::string const& getNarrowName() const noexcept { return narrowName_; }

    TypeCategory getCategory() const noexcept { return category_; }
    bool isEnum() const noexcept { return category_ == TypeCategory::Enum; }
    // The type object is a meta::Class (enumerations included).
    bool isClass() const noexcept {
        return category_ == TypeCategory::Class || category_ == TypeCategory::Enum;
    }
    // The type object's meta class conforms to meta::Class::metaClass().
    bool hasClassMetaClass() const noexcept { return classMetaClass_; }

    // Same type, or for classes a subclass of it.
    virtual bool conformsTo(Type const& other) const;

protected:
    TypeImpl(std::u16string qualifiedName, TypeCategory category);

private:
    friend struct ormel::detail::ElementAccess;

    std::u16string qualifiedName_;
    std::u16string name_;
    std::u16string package_;
    std::string narrowName_;
    TypeCategory category_;
    bool classMetaClass_ = false;
};

inline Type::Type(TypeImpl* impl, bool addReference) noexcept : ModelElement(impl, addReference) {}

inline TypeImpl* Type::get() const noexcept {
    return static_cast<TypeImpl*>(ModelElement::get());
}

inline TypeImpl& Type::getImpl() const {
    return static_cast<TypeImpl&>(ModelElement::getImpl());
}

}  // namespace ormel::meta
