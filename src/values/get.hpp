#pragma once

#include <string>
#include <vector>

#include "varnock/values/Variant.hpp"

namespace varnock::utilities::types {

namespace detail {

template <class R>
inline constexpr bool isReadableVector = false;
template <class E>
inline constexpr bool isReadableVector<std::vector<E>> = isElementType<E>;

}  // namespace detail

// Reads value as a whole list of one of the twelve element types (R = std::vector<E>) with the
// strict vector reader, naming argumentName and E's display name in InvalidTypeCollection. It
// returns the list or throws, never a part of it. A valueless variant raises
// std::bad_variant_access ("Unexpected index").
template <class R>
requires detail::isReadableVector<R> R get(Variant const& value,
                                           std::u16string const& argumentName);

}  // namespace varnock::utilities::types
