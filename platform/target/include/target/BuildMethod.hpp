#pragma once

#include "ormel/TypedReferenceCollection.hpp"
#include "target/Object.hpp"
#include "target/physical/Component.hpp"

namespace target {

// A way of building for a set of hardware components.
class BuildMethod : public Object {
public:
    class Impl;

    BuildMethod() noexcept = default;
    explicit BuildMethod(ormel::ModelElement const& element) noexcept : Object(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.BuildMethod".
    static ormel::meta::Class metaClass();
};

class BuildMethod::Impl : public Object::Impl {
public:
    // The components the build method names, each once.
    ormel::TypedReferenceCollection<physical::Component> getSupportedHardware() const;
    ormel::TypedReferenceCollection<physical::Component> getSupportedHardwareMutable();
};

inline BuildMethod::Impl& BuildMethod::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
