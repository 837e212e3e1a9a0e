#pragma once

#include "varnock/Api.hpp"

namespace varnock::repository::subscribe {

// A subscription handle, owned through std::shared_ptr: the subscription ends when its last owner
// releases it.
class VARNOCK_REPOSITORY_API ISubscription {
public:
    virtual ~ISubscription() = default;
};

}  // namespace varnock::repository::subscribe
