#pragma once

// Integers from doubles, defined for every double. A cast of a NaN, an infinity or a value outside
// the integer type's range is undefined; these answer instead. Both round toward zero, as a cast
// does.

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace bq::numeric {

template <class I>
concept Integer = std::integral<I> && !std::same_as<I, bool>;

namespace detail {

// I's lowest value and the power of two just past its highest, both exact as doubles.
template <Integer I>
constexpr double lowest = static_cast<double>(std::numeric_limits<I>::min());
template <Integer I>
constexpr double pastHighest = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;

}  // namespace detail

// The value as an I, or nothing when I does not hold it: NaN, an infinity, or out of range.
template <Integer I>
std::optional<I> integerFromDouble(double value) {
    if (std::isnan(value)) {
        return std::nullopt;
    }
    double const whole = std::trunc(value);
    if (whole < detail::lowest<I> || whole >= detail::pastHighest<I>) {
        return std::nullopt;
    }
    return static_cast<I>(whole);
}

// The value as an I, a value beyond I's range (an infinity included) giving the nearer bound; only
// NaN, which stands for no number, gives nothing.
template <Integer I>
std::optional<I> saturatedIntegerFromDouble(double value) {
    if (std::isnan(value)) {
        return std::nullopt;
    }
    if (value < detail::lowest<I>) {
        return std::numeric_limits<I>::min();
    }
    if (value >= detail::pastHighest<I>) {
        return std::numeric_limits<I>::max();
    }
    return static_cast<I>(std::trunc(value));
}

}  // namespace bq::numeric
