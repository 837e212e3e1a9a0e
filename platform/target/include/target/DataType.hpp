#pragma once

#include "target/Data.hpp"

namespace target {

// One data type of a language implementation: its size in bits and whether it is supported.
class DataType : public Data {
public:
    class Impl;

    DataType() noexcept = default;
    explicit DataType(ormel::ModelElement const& element) noexcept : Data(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.DataType".
    static ormel::meta::Class metaClass();
};

class DataType::Impl : public Data::Impl {
public:
    int getSize() const;
    void setSize(int bits);

    bool isSupported() const;
    void setIsSupported(bool supported);
};

inline DataType::Impl& DataType::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
