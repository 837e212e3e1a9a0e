#pragma once

#include "target/Data.hpp"
#include "target/DataType.hpp"

namespace target {

class LanguageImplementation;

// The eleven data types of a language implementation, each a composite child made by the
// initialiser.
class DataTypes : public Data {
public:
    class Impl;

    DataTypes() noexcept = default;
    explicit DataTypes(ormel::ModelElement const& element) noexcept : Data(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.DataTypes".
    static ormel::meta::Class metaClass();
};

class DataTypes::Impl : public Data::Impl {
public:
    DataType getChar() const;
    DataType getShort() const;
    DataType getInt() const;
    DataType getLong() const;
    DataType getSizeT() const;
    DataType getPtrDiffT() const;
    DataType getPointer() const;
    DataType getHalf() const;
    DataType getFloat() const;
    DataType getDouble() const;
    DataType getLongLong() const;

    // The language implementation that contains these data types; empty when none does.
    LanguageImplementation getLanguageImplementation() const;

    // Creates the eleven data types with their defaults.
    void initialize() override;
};

inline DataTypes::Impl& DataTypes::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
