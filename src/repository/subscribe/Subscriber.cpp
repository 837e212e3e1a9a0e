#include "repository/subscribe/Subscriber.hpp"

#include <stdexcept>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"

namespace varnock::repository::subscribe {

Subscriber::Subscriber(std::weak_ptr<ISubscription> const& subscription,
                       std::shared_ptr<IListener> const& listener)
    : subscription(subscription), listener(listener) {}

bool Subscriber::alive() const {
    return !subscription.expired();
}

std::shared_ptr<IListener> Subscriber::getListener() const {
    if (!alive()) {
        raiseInternal<std::logic_error>(internal_errors::SubscriberNotAlive);
    }
    return listener;
}

}  // namespace varnock::repository::subscribe
