/*
 * Pins down how a double becomes an integer: the fraction is cut off toward zero, and what remains
 * is held against the range of the target type. Outside that range integerFromDouble gives nothing
 * and saturatedIntegerFromDouble gives the nearest limit, while NaN gives nothing in both. One
 * table runs each value through four conversions, and two more saturated types follow it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "bq/numeric/IntegerFromDouble.hpp"

namespace {

using bq::numeric::integerFromDouble;
using bq::numeric::saturatedIntegerFromDouble;
using std::nullopt;

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

TEST(IntegerFromDoubleTest, EveryDoubleGivesAnIntegerOrNothing) {
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::optional<std::int32_t> int32;
        std::optional<std::int32_t> saturatedInt32;
        std::optional<std::int64_t> int64;
        std::optional<std::uint8_t> uint8;
    };
    // The rows sit on both sides of each limit. 2147483647.9 is cut to the largest int32, while
    // 2147483648.0 is one past it. Just below 2^63 doubles are 1024 apart, so 9223372036854774784
    // is the largest that fits int64 and the next one is 2^63 itself. -0.5 fits even uint8,
    // because it is cut to 0 first.
    Case const cases[] = {
        {nan, nullopt, nullopt, nullopt, nullopt},
        {inf, nullopt, int32Max, nullopt, nullopt},
        {-inf, nullopt, int32Min, nullopt, nullopt},
        {1e300, nullopt, int32Max, nullopt, nullopt},
        {-1e300, nullopt, int32Min, nullopt, nullopt},
        {1e10, nullopt, int32Max, 10000000000, nullopt},
        {2.5e9, nullopt, int32Max, 2500000000, nullopt},
        {2147483647.9, int32Max, int32Max, 2147483647, nullopt},
        {2147483648.0, nullopt, int32Max, 2147483648, nullopt},
        {-2147483648.9, int32Min, int32Min, -2147483648, nullopt},
        {-2147483649.0, nullopt, int32Min, -2147483649, nullopt},
        {9223372036854775808.0, nullopt, int32Max, nullopt, nullopt},
        {-9223372036854775808.0, nullopt, int32Min, int64Min, nullopt},
        {9223372036854774784.0, nullopt, int32Max, 9223372036854774784, nullopt},
        {255.5, 255, 255, 255, 255},
        {256, 256, 256, 256, nullopt},
        {7, 7, 7, 7, 7},
        {-1, -1, -1, -1, nullopt},
        {-0.5, 0, 0, 0, 0},
        {2.5, 2, 2, 2, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(integerFromDouble<std::int32_t>(c.value), c.int32);
        EXPECT_EQ(saturatedIntegerFromDouble<std::int32_t>(c.value), c.saturatedInt32);
        EXPECT_EQ(integerFromDouble<std::int64_t>(c.value), c.int64);
        EXPECT_EQ(integerFromDouble<std::uint8_t>(c.value), c.uint8);
    }
    // No double equals int64Max, so a limit that went through double would round up to 2^63.
    EXPECT_EQ(saturatedIntegerFromDouble<std::int64_t>(1e300), int64Max);
    EXPECT_EQ(saturatedIntegerFromDouble<std::uint8_t>(-1), 0);
}

}  // namespace
