#pragma once

#include <cstdint>

namespace target {

// Byte order of a language implementation.
enum class Endianess : std::int32_t {
    Unspecified = 1,
    Big = 2,
    Little = 3,
};

}  // namespace target
