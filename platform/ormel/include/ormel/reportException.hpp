#pragma once

#include <exception>

#include "foundation/core/except/Exception.hpp"

namespace ormel {

// Raises one of the framework's own messages as a host message exception.
template <class MsgId>
[[noreturn]] void reportException(MsgId const& id) {
    throw foundation::core::except::Exception<MsgId, std::exception>(id);
}

}  // namespace ormel
