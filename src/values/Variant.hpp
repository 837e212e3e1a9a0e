#pragma once

// The property value and the property map are shared with the family utilities (the argument
// dispatcher hands them out), so they are defined there once; this header pins the layout that
// visit tables and the host binding rely on.

#include <cstddef>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "ormel/ModelElement.hpp"
#include "varnock/utilities/types/Variant.hpp"

// Applies M to each logical and numeric element type of the variant, in alternative order, for
// visitors whose cases for these types differ only in the type.
#define VARNOCK_FOR_EACH_NUMERIC_ELEMENT(M)                                                   \
    M(bool)                                                                                   \
    M(signed char) M(short) M(int) M(long) M(unsigned char) M(unsigned short) M(unsigned int) \
        M(unsigned long) M(double)

namespace varnock::utilities::types {

namespace detail {

template <std::size_t I, class A>
inline constexpr bool alternativeIs = std::is_same_v<std::variant_alternative_t<I, Variant>, A>;

}  // namespace detail

static_assert(std::variant_size_v<Variant> == 13);
static_assert(detail::alternativeIs<0, std::monostate>);
static_assert(detail::alternativeIs<1, std::vector<bool>>);
static_assert(detail::alternativeIs<2, std::vector<signed char>>);
static_assert(detail::alternativeIs<3, std::vector<short>>);
static_assert(detail::alternativeIs<4, std::vector<int>>);
static_assert(detail::alternativeIs<5, std::vector<long>>);
static_assert(detail::alternativeIs<6, std::vector<unsigned char>>);
static_assert(detail::alternativeIs<7, std::vector<unsigned short>>);
static_assert(detail::alternativeIs<8, std::vector<unsigned int>>);
static_assert(detail::alternativeIs<9, std::vector<unsigned long>>);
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
