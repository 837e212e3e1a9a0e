#pragma once

#include <string>

namespace ormel::detail {

// Internal failures of the framework: a broken invariant or a misuse by the
// caller, raised as the host's anonymous internal exception.
[[noreturn]] void raiseLogicError(std::string const& text);
[[noreturn]] void raiseInvalidArgument(std::string const& text);

}  // namespace ormel::detail
