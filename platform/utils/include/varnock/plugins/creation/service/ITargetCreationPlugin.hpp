#pragma once

#include "target/Data.hpp"

namespace varnock::plugins::creation::service {

// Works on a newly created object, for arguments that are neither properties nor options.
class ITargetCreationPlugin {
public:
    virtual bool apply(target::Data& object) = 0;

    virtual ~ITargetCreationPlugin() = default;
};

}  // namespace varnock::plugins::creation::service
