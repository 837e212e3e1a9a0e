#pragma once

#include <memory>

#include "repository/subscribe/IListener.hpp"
#include "repository/subscribe/ISubscriber.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace varnock::repository::subscribe {

// Watches its subscription without owning it, so the subscription ends when its owners let go.
class Subscriber : public ISubscriber {
public:
    Subscriber(std::weak_ptr<ISubscription> const& subscription,
               std::shared_ptr<IListener> const& listener);

    bool alive() const override;
    std::shared_ptr<IListener> getListener() const override;

private:
    std::weak_ptr<ISubscription> subscription;
    std::shared_ptr<IListener> listener;
};

}  // namespace varnock::repository::subscribe
