#include "varnock/repository/subscribeToGlobalChanges.hpp"
#include "repository/internal/subscribeListenerToGlobalChanges.hpp"

#include "repository/internal/DataContextRegistry.hpp"
#include "repository/subscribe/FunctionListener.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace varnock::repository {

std::shared_ptr<subscribe::ISubscription> subscribeToGlobalChanges(
    std::function<void()> const& callback) {
    return subscribeListenerToGlobalChanges(
        std::make_shared<subscribe::FunctionListener>(callback));
}

std::shared_ptr<subscribe::ISubscription> subscribeListenerToGlobalChanges(
    std::shared_ptr<subscribe::IListener> const& listener) {
    // Each layer's subscribe takes that layer's lock; the registry lock is not needed.
    return internal::DataContextRegistry::getInstance().subscribe(listener);
}

}  // namespace varnock::repository
