#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "resource_core/BaseMsgID.hpp"
#include "varnock/errors/IException.hpp"

namespace support {

// The message a failed repository operation carries.
struct RepositoryFailure {
    std::string catalog;
    std::string name;
    std::vector<resource_core::BaseMsgID::Argument> arguments;
};

// Runs action, which must fail with a repository message.
inline RepositoryFailure failureOf(std::function<void()> const& action) {
    try {
        action();
    } catch (varnock::repository::IException const& e) {
        auto const& id = e.GetBaseMsgIDObj();
        return {id.catalog(), id.messageName(), id.arguments()};
    }
    throw std::logic_error("the action did not fail with a repository message");
}

}  // namespace support
