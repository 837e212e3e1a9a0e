#pragma once

#include <functional>

namespace ormel {

// Makes the work queue a model runs deferred work on. The stand-in runs
// everything on the calling thread, so the factory is only called for form.
using WorkQueueFactory = std::function<void()>;

struct DefaultWorkQueueFactory {
    void operator()() const noexcept {}
};

}  // namespace ormel
