#pragma once

#include <cstdint>

namespace target::numerical {

// How integer division rounds: Undefined is neither of the other two.
enum class IntegerRounding : std::int32_t {
    Undefined = 1,
    Zero = 2,
    Floor = 3,
};

}  // namespace target::numerical
