#pragma once

#include <string_view>

namespace varnock::repository::internal::sharing {

// Whether the text may name a host variable or function: an ASCII letter, then at most 62 ASCII
// letters, digits or underscores, and no keyword of the host language. Stands in for the name
// check of the host's array interface, which this library does not carry.
bool isValidZORBELName(std::u16string_view name);

}  // namespace varnock::repository::internal::sharing
