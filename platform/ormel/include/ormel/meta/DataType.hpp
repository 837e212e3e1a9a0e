#pragma once

#include "ormel/meta/Type.hpp"

namespace ormel::meta {

class DataTypeImpl;

// A type whose values have no identity.
class DataType : public Type {
public:
    using Impl = DataTypeImpl;

    DataType() noexcept = default;
    explicit DataType(DataTypeImpl* impl, bool addReference = true) noexcept;
    // Raises an internal failure when the element is not a data type.
    explicit DataType(ModelElement const& element);

    DataTypeImpl* get() const noexcept;
    DataTypeImpl* operator->() const { return &getImpl(); }
    DataTypeImpl& getImpl() const;

    static Class metaClass();
};

class DataTypeImpl : public TypeImpl {
protected:
    DataTypeImpl(std::u16string qualifiedName, TypeCategory category)
        : TypeImpl(std::move(qualifiedName), category) {}
};

inline DataType::DataType(DataTypeImpl* impl, bool addReference) noexcept
    : Type(impl, addReference) {}

inline DataTypeImpl* DataType::get() const noexcept {
    return static_cast<DataTypeImpl*>(ModelElement::get());
}

inline DataTypeImpl& DataType::getImpl() const {
    return static_cast<DataTypeImpl&>(ModelElement::getImpl());
}

}  // namespace ormel::meta
