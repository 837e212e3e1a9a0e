#pragma once

#include <memory>

#include "rhu/RHU.hpp"

namespace varnock::repository::internal::kx {

// What host code run for a predicate or a change callback is: it acts for the thread that holds
// the repositories' lock, shared for a predicate and exclusively for a change, and that thread
// waits for it. Such code must not change a repository: the change would wait for the lock for
// ever, or, after a change, notify its own callback again. Requests for predicates and callbacks
// carry it, so the machine's thread sees it while it runs them.
class HostCodeForRepository : public rhu::RequestContext {
public:
    enum class Caller { Predicate, ChangeCallback };

    explicit HostCodeForRepository(Caller caller) : caller(caller) {}

    // The context of requests made for that caller.
    static std::shared_ptr<HostCodeForRepository const> const& of(Caller caller);

    // std::system_error with resource_deadlock_would_occur when the calling thread runs host code
    // for a predicate or a change callback, or acts for one; nothing otherwise.
    static void refuseChange();
    // The same for host code run for a predicate only: a subscription and a new repository wait
    // for locks exclusively (every layer's, the repositories'), which the predicate's get holds
    // shared; refused before anything waits.
    static void refuseExclusiveWait();

    Caller const caller;
};

}  // namespace varnock::repository::internal::kx
