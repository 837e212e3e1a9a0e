#pragma once

#include <exception>
#include <string>

#include "foundation/core/except/IException.hpp"

namespace foundation::zorbeldata {

// The host's failure when an array is read as a class it is not, as when a host function's result
// has the wrong type. It is an IException, so a future that carries it rethrows it as itself.
class InvalidArrayTypeException : public core::except::IException, public std::exception {
public:
    // (the class the reader wanted, the class the array has)
    InvalidArrayTypeException(std::string expected, std::string actual);

    InvalidArrayTypeException const* clone() const override;
    [[noreturn]] void rethrow() const override;
    char const* what() const noexcept override;

    std::string const& expected() const { return expected_; }
    std::string const& actual() const { return actual_; }

protected:
    std::u16string ToUstringImpl() const override;

private:
    std::string expected_;
    std::string actual_;
};

}  // namespace foundation::zorbeldata
