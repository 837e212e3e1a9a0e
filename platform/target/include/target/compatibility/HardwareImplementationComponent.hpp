#pragma once

#include <string>

#include "target/compatibility/HardwareImplementationPlatform.hpp"
#include "target/physical/Component.hpp"

namespace target::compatibility {

// The base of processors and FPGAs: hardware a build can be made for.
class HardwareImplementationComponent : public physical::Component {
public:
    class Impl;

    HardwareImplementationComponent() noexcept = default;
    explicit HardwareImplementationComponent(ormel::ModelElement const& element) noexcept
        : physical::Component(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.internal.compatibility.HardwareImplementationComponent", abstract.
    static ormel::meta::Class metaClass();
};

class HardwareImplementationComponent::Impl : public physical::Component::Impl {
public:
    HardwareImplementationPlatform getPlatform() const;
    void setPlatform(HardwareImplementationPlatform platform);

    // Excluded components are left out of the vendor and device lists.
    bool isExcluded() const;
    void setExcluded(bool excluded);

    // The vendor as stored; empty when none was given.
    std::u16string getVendor() const;
    void setVendor(std::u16string const& vendor);

    // The vendor to show when none is stored: the manufacturer.
    virtual std::u16string getFallbackVendor() const;

    // The text components are ordered by: the identifier.
    std::u16string getOrderingText() const;
};

inline HardwareImplementationComponent::Impl& HardwareImplementationComponent::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target::compatibility
