#pragma once

#include <string>

#include "target/Object.hpp"

namespace target::physical {

// A piece of hardware.
class Component : public Object {
public:
    class Impl;

    Component() noexcept = default;
    explicit Component(ormel::ModelElement const& element) noexcept : Object(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.physical.Component", abstract.
    static ormel::meta::Class metaClass();
};

class Component::Impl : public Object::Impl {
public:
    // Empty without a name, the name without a manufacturer, else manufacturer "->" name.
    void appendId(std::u16string& out) const override;

    std::u16string getManufacturer() const;
    void setManufacturer(std::u16string const& manufacturer);
};

inline Component::Impl& Component::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target::physical
