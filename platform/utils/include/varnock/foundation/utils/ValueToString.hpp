#pragma once

#include <string>

#include "ormel/Value.hpp"

namespace varnock::foundation::utils {

// The text of one primitive or enumeration value, as the host language reads it back: true or
// false; integers in decimal; reals in their shortest round-trip form, with NaN, Inf and -Inf;
// texts unchanged (the caller quotes them); enumeration values by literal name (the number when
// no literal has it). A value without datum gives the text of the zero value.
struct ValueToString {
    // Raises CannotCastIncompatibleTypes for a value that is no single primitive or enumeration.
    static std::u16string convert(ormel::Value const& value);
};

}  // namespace varnock::foundation::utils
