#pragma once

#include <exception>
#include <string>
#include <variant>

#include "varnock/errors/Exception.hpp"

namespace varnock::repository {

// The reason of a failed read or write, as a file-error message carries it:
// UTF-16 for host failures and for unknown ones, 8-bit for a plain
// std::exception.
using FailureReason = std::variant<std::string, std::u16string>;

// Classifies a caught failure: an IException gives its ToUstring(), any other
// std::exception its what(), anything else "Unknown error.".
FailureReason failureReason(std::exception_ptr const& failure);

// Throws Exception<MsgId>(reason, path) with the reason's own kind.
template <class MsgId>
[[noreturn]] void raiseFileError(FailureReason const& reason, std::u16string const& path) {
    std::visit([&](auto const& text) -> void { throw Exception<MsgId>(text, path); }, reason);
    std::terminate();  // unreachable: every alternative throws
}

}  // namespace varnock::repository
