#pragma once

#include "target/Object.hpp"

namespace target {

// Another name for a target object.
class Alias : public Object {
public:
    class Impl;

    Alias() noexcept = default;
    explicit Alias(ormel::ModelElement const& element) noexcept : Object(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.Alias".
    static ormel::meta::Class metaClass();
};

class Alias::Impl : public Object::Impl {
public:
    // The object the alias stands for; empty when it stands for none.
    Object getFor() const;
    void setFor(Object const& object);

    // An alias that stands for no object is not valid.
    void validate() const override;
};

inline Alias::Impl& Alias::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
