/*
 * Carries the wanted and the actual class name of an array and builds the message from them; clone
 * and rethrow copy the whole object, so both names survive.
 */
#include "foundation/zorbeldata/InvalidArrayTypeException.hpp"

#include <utility>

namespace foundation::zorbeldata {

InvalidArrayTypeException::InvalidArrayTypeException(std::string expected, std::string actual)
    : expected_(std::move(expected)), actual_(std::move(actual)) {}

InvalidArrayTypeException const* InvalidArrayTypeException::clone() const {
    return new InvalidArrayTypeException(*this);
}

void InvalidArrayTypeException::rethrow() const {
    throw *this;
}

char const* InvalidArrayTypeException::what() const noexcept {
    // Qualified because std::exception, the other base, has a what() too.
    return IException::what();
}

std::u16string InvalidArrayTypeException::ToUstringImpl() const {
    return convert_str("Expected an array of class " + expected_ + ", not of class " + actual_ +
                       ".");
}

}  // namespace foundation::zorbeldata
