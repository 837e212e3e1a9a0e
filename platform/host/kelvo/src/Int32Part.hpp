#pragma once

#include <cstdint>

#include "bq/numeric/IntegerFromDouble.hpp"
#include "kelvo/Errors.hpp"
#include "zx/Array.hpp"

namespace kelvo::detail {

// The int32 part of a builtin-based object made from a host number: rounded toward zero and held
// at int32's bounds beyond them, as the host's int32 does, so that a value out of an
// enumeration's range stays out of it. A NaN stands for no number and is refused as the first
// argument.
inline zxArray_tag* makeInt32Part(double value) {
    auto const whole = bq::numeric::saturatedIntegerFromDouble<std::int32_t>(value);
    if (!whole) {
        raiseHostError<Invoke::InvalidArgument>(1L);
    }
    return zxCreateInt32Scalar(*whole);
}

}  // namespace kelvo::detail
