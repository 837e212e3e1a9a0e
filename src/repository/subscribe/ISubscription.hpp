#pragma once

namespace varnock::repository::subscribe {

// A subscription handle, owned through std::shared_ptr: the subscription ends when its last owner
// releases it.
class ISubscription {
public:
    virtual ~ISubscription() = default;
};

}  // namespace varnock::repository::subscribe
