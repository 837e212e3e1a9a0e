#pragma once

// The property value and the property map are shared with the family utilities (the argument
// dispatcher hands them out), so they are defined there once; this header pins the layout that
// visit tables and the host binding rely on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "ormel/ModelElement.hpp"
#include "varnock/utilities/types/Variant.hpp"

// Applies M to each logical and numeric element type of the variant, in alternative order, for
// visitors whose cases for these types differ only in the type.
#define VARNOCK_FOR_EACH_NUMERIC_ELEMENT(M)                                           \
    M(bool)                                                                           \
    M(std::int8_t)                                                                    \
    M(std::int16_t)                                                                   \
    M(std::int32_t) M(std::int64_t) M(std::uint8_t) M(std::uint16_t) M(std::uint32_t) \
        M(std::uint64_t) M(double)

namespace varnock::utilities::types {

namespace detail {

template <std::size_t I, class A>
inline constexpr bool alternativeIs = std::is_same_v<std::variant_alternative_t<I, Variant>, A>;

}  // namespace detail

static_assert(std::variant_size_v<Variant> == 13);
static_assert(detail::alternativeIs<0, std::monostate>);
static_assert(detail::alternativeIs<1, std::vector<bool>>);
static_assert(detail::alternativeIs<2, std::vector<std::int8_t>>);
static_assert(detail::alternativeIs<3, std::vector<std::int16_t>>);
static_assert(detail::alternativeIs<4, std::vector<std::int32_t>>);
static_assert(detail::alternativeIs<5, std::vector<std::int64_t>>);
static_assert(detail::alternativeIs<6, std::vector<std::uint8_t>>);
static_assert(detail::alternativeIs<7, std::vector<std::uint16_t>>);
static_assert(detail::alternativeIs<8, std::vector<std::uint32_t>>);
static_assert(detail::alternativeIs<9, std::vector<std::uint64_t>>);
static_assert(detail::alternativeIs<10, std::vector<double>>);
static_assert(detail::alternativeIs<11, std::vector<std::u16string>>);
static_assert(detail::alternativeIs<12, std::vector<ormel::ModelElement>>);
static_assert(std::is_same_v<PropertyMap::key_type, std::u16string> &&
              std::is_same_v<PropertyMap::mapped_type, Variant> &&
              std::is_same_v<PropertyMap::hasher, std::hash<std::u16string>>);

// The element types a value can be read as, one per alternative after the first.
template <class E>
inline constexpr bool isElementType =
    std::is_same_v<E, bool> || std::is_same_v<E, signed char> || std::is_same_v<E, short> ||
    std::is_same_v<E, int> || std::is_same_v<E, long> || std::is_same_v<E, unsigned char> ||
    std::is_same_v<E, unsigned short> || std::is_same_v<E, unsigned int> ||
    std::is_same_v<E, unsigned long> || std::is_same_v<E, double> ||
    std::is_same_v<E, std::u16string> || std::is_same_v<E, ormel::ModelElement>;

// The eight integer element types.
template <class E>
inline constexpr bool isIntegerElementType =
    std::is_same_v<E, signed char> || std::is_same_v<E, short> || std::is_same_v<E, int> ||
    std::is_same_v<E, long> || std::is_same_v<E, unsigned char> ||
    std::is_same_v<E, unsigned short> || std::is_same_v<E, unsigned int> ||
    std::is_same_v<E, unsigned long>;

// The eleven element types that pair with a standard primitive type.
template <class E>
inline constexpr bool isPrimitiveElementType =
    isElementType<E> && !std::is_same_v<E, ormel::ModelElement>;

}  // namespace varnock::utilities::types
