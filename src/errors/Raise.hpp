#pragma once

#include <exception>
#include <stdexcept>

#include "foundation/core/except/AnonymousInternalException.hpp"
#include "foundation/core/except/Exception.hpp"

namespace varnock::repository {

// Raises a message of the "varnock" catalogs as the host's message exception.
template <class MsgId, class... Args>
[[noreturn]] void raise(Args const&... args) {
    throw ::foundation::core::except::Exception<MsgId, std::exception>(MsgId(args...));
}

// Raises an internal failure with a fixed text, wrapped so that it is both
// an E and a foundation::core::except::IException.
template <class E>
[[noreturn]] void raiseInternal(char const* text) {
    throw ::foundation::core::except::detail::AnonymousInternalException<E>(E(text));
}

}  // namespace varnock::repository
