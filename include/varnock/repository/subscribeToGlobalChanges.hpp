#pragma once

#include "varnock/Api.hpp"

#include <functional>
#include <memory>

namespace varnock::repository::subscribe {
class ISubscription;
}

namespace varnock::repository {

// Calls callback after each committed add or remove of any process-wide layer that added,
// promoted or removed at least one object: once per layer told, on the thread that made the
// change, while that thread holds the repositories' lock and the layer's lock exclusively, so the
// callback must not call a repository of the process. Restores and edits call nothing. An
// exception from the callback passes out of the change, which stays committed. Nothing is called
// once the last owner of the subscription has released it. Builds the layers on first use, as
// createTargetRepository does.
VARNOCK_REPOSITORY_API std::shared_ptr<subscribe::ISubscription> subscribeToGlobalChanges(
    std::function<void()> const& callback);

}  // namespace varnock::repository
