#pragma once

#include <memory>

#include "repository/subscribe/IListener.hpp"

namespace varnock::repository::subscribe {

// A layer's record of one subscription and its listener.
class ISubscriber {
public:
    virtual ~ISubscriber() = default;
    // True while the subscription still has an owner.
    virtual bool alive() const = 0;
    // The listener; raises a logic_error when the subscriber is no longer alive.
    virtual std::shared_ptr<IListener> getListener() const = 0;
};

}  // namespace varnock::repository::subscribe
