#pragma once

#include "target/Data.hpp"

namespace varnock::plugins::creation::service {

// Works on a newly created object, for arguments that are neither properties nor options.
class ITargetCreationPlugin {
public:
    // Runs inside a change of the sandbox: it may create or copy in the sandbox, but must not
    // wait for a repository or a host machine (ISandboxModel::edit).
    virtual bool apply(target::Data& object) = 0;

    virtual ~ITargetCreationPlugin() = default;
};

}  // namespace varnock::plugins::creation::service
