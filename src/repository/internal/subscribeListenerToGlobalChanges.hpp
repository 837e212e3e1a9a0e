#pragma once

#include <memory>

namespace varnock::repository::subscribe {
class IListener;
class ISubscription;
}  // namespace varnock::repository::subscribe

namespace varnock::repository {

// As subscribeToGlobalChanges, for any listener, told of the whole results of each change of
// each layer.
std::shared_ptr<subscribe::ISubscription> subscribeListenerToGlobalChanges(
    std::shared_ptr<subscribe::IListener> const& listener);

}  // namespace varnock::repository
