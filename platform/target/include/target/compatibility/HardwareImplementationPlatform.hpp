#pragma once

#include <cstdint>

namespace target::compatibility {

// The platforms a hardware implementation component is built for. Generic fits every platform;
// None is what an unreadable host argument gives.
enum class HardwareImplementationPlatform : std::uint32_t {
    None = 0,
    Generic = 1,
    Production = 2,
    Target = 3,
};

}  // namespace target::compatibility
