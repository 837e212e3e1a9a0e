#pragma once

#include <utility>

#include "ormel/meta/Property.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel {

// The descriptive part of a value: its type, the declared type of the
// property it was read from, and that property. Empty handles where unknown.
class ValueMeta {
public:
    ValueMeta() = default;
    ValueMeta(meta::Type type, meta::Type declaredType, meta::Property property) noexcept
        : type_(std::move(type)),
          declaredType_(std::move(declaredType)),
          property_(std::move(property)) {}

    meta::Type const& getType() const noexcept { return type_; }
    meta::Type const& getDeclaredType() const noexcept { return declaredType_; }
    meta::Property const& getProperty() const noexcept { return property_; }

private:
    meta::Type type_;
    meta::Type declaredType_;
    meta::Property property_;
};

}  // namespace ormel
