#pragma once

#include <string>

#include "resource_core/BaseMsgID.hpp"

// Catalog "zorbel:VM": the virtual machine's own errors, raised as the host's message exceptions.
namespace zorbel::VM {

// (function name)
struct UndefinedFunction : resource_core::BaseMsgID {
    explicit UndefinedFunction(std::string const& name)
        : BaseMsgID("zorbel:VM", "UndefinedFunction", 1) {
        setArgument(0, name);
    }
};
// (function name)
struct NotAFunctionHandle : resource_core::BaseMsgID {
    explicit NotAFunctionHandle(std::string const& name)
        : BaseMsgID("zorbel:VM", "NotAFunctionHandle", 1) {
        setArgument(0, name);
    }
};
// (function name): the machine refused the request before queueing it.
struct RequestRefused : resource_core::BaseMsgID {
    explicit RequestRefused(std::string const& name) : BaseMsgID("zorbel:VM", "RequestRefused", 1) {
        setArgument(0, name);
    }
};

}  // namespace zorbel::VM
