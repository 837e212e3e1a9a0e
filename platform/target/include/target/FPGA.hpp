#pragma once

#include <string>

#include "target/compatibility/HardwareImplementationComponent.hpp"

namespace target {

class FPGA : public compatibility::HardwareImplementationComponent {
public:
    class Impl;

    FPGA() noexcept = default;
    explicit FPGA(ormel::ModelElement const& element) noexcept
        : compatibility::HardwareImplementationComponent(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.FPGA".
    static ormel::meta::Class metaClass();
};

class FPGA::Impl : public compatibility::HardwareImplementationComponent::Impl {
public:
    // FPGAs are listed under "ASIC/FPGA" when they name no vendor.
    std::u16string getFallbackVendor() const override;
};

inline FPGA::Impl& FPGA::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
