#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct zxArray_tag;

namespace kelvo::factory {

// The whole text (nulls included) of a char row, the empty char array or a string scalar; the
// host's NoMatchingSignature error for anything else.
std::u16string extractString(zxArray_tag const* array);
// True for a string array of any shape.
bool isStringVector(zxArray_tag const* array);
std::vector<std::u16string> extractFromStringVector(zxArray_tag const* array);
[[noreturn]] void errorMustBeCellArray();
[[noreturn]] void errorMustBeString(std::size_t index);

namespace detail {
// Sets up the host types the string marshalers use; idempotent.
void initStringDataTypes();
}  // namespace detail

}  // namespace kelvo::factory
