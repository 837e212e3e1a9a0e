#pragma once

#include <string>

#include "foundation/core/except/IException.hpp"

namespace support {

// The message id a call raised, or "no error" when it returned.
std::string messageIdOf(auto&& call) {
    try {
        call();
    } catch (foundation::core::except::IMsgIDException const& e) {
        return e.GetID();
    }
    return "no error";
}

}  // namespace support
