#pragma once

#include <string>

#include "target/Data.hpp"

namespace target {

// A target object: data with a name and an identifier.
class Object : public Data {
public:
    class Impl;

    Object() noexcept = default;
    explicit Object(ormel::ModelElement const& element) noexcept : Data(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.Object", abstract.
    static ormel::meta::Class metaClass();
};

class Object::Impl : public Data::Impl {
public:
    // The identifier, empty when the object has none. It is what the derived "Id" property reads;
    // an object's identifier is its name.
    std::u16string getId() const;
    // Appends the identifier to out: lookups that check many objects reuse one buffer.
    virtual void appendId(std::u16string& out) const;

    std::u16string getName() const;
    void setName(std::u16string const& name);
};

inline Object::Impl& Object::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
