#pragma once

// Host function handles run on the host's virtual machine: the predicate of a get, the argument
// counts of a handle, and the callback of a global subscription. Every call is one request to the
// machine and a wait for its future.

#include <memory>
#include <string>

#include "ormel/ModelElement.hpp"
#include "rhu/RHU.hpp"
#include "zx/Array.hpp"

namespace varnock::repository::internal::kx {

// The calling thread's current machine; the internal runtime error when there is none, so that no
// request goes to an absent machine.
std::shared_ptr<rhu::RHU> currentMachine();

// Waits until the request is done without looking at its outcome; boost::future_uninitialized
// when the future has no shared state.
void awaitDone(rhu::Future<rhu::Result>& future);
// Waits and fetches the outputs; the host's invalid-array-type failure becomes
// InvalidTypeForReturnArgument with the function's name, every other failure passes unchanged.
rhu::Outputs awaitOutputs(rhu::Future<rhu::Result>& future, std::string const& function);

// The handle's number of inputs ("nargin") or outputs ("nargout") as the host reports it; a
// missing, empty or non-double answer is InvalidTypeForReturnArgument with that name.
double evaluateHandleCount(rhu::RHU& machine, std::string const& function, zxArray_tag* handle);

// Asks a handle about one element: one request {handle, element's host object} for one output,
// which must be a non-empty logical array; its first value is the answer. The handle is borrowed
// and must outlive the predicate.
class FunctionHandlePredicate {
public:
    FunctionHandlePredicate(std::shared_ptr<rhu::RHU> machine, zxArray_tag* handle)
        : machine(std::move(machine)), handle(handle) {}

    bool operator()(ormel::ModelElement element) const;

private:
    std::shared_ptr<rhu::RHU> machine;
    zxArray_tag* handle;
};

// Runs a handle with no outputs after each change it is told of. The request is made at once, on
// the thread that made the change; the wait for it comes after that thread has released the
// repositories' lock, so host code that the handle runs can read repositories. Its outputs and
// failures reach nobody; a request the machine refuses passes to the change.
class GlobalChangeCallback {
public:
    // Holds a host reference to the handle for as long as the callback (or a copy) lives.
    GlobalChangeCallback(std::shared_ptr<rhu::RHU> machine, zxArray_tag* handle);
    GlobalChangeCallback(GlobalChangeCallback const& other);
    GlobalChangeCallback& operator=(GlobalChangeCallback const&) = delete;
    ~GlobalChangeCallback();

    void operator()() const;

private:
    std::shared_ptr<rhu::RHU> machine;
    zxArray_tag* handle;
};

// What host code run for a predicate or a change callback is: it acts for the thread that holds
// the repositories' lock, shared for a predicate and exclusively for a change, and that thread
// waits for it. Such code must not change a repository: the change would wait for the lock for
// ever, or, after a change, notify its own callback again.
class HostCodeForRepository : public rhu::RequestContext {
public:
    enum class Caller { Predicate, ChangeCallback };
    explicit HostCodeForRepository(Caller caller) : caller(caller) {}
    Caller const caller;
};

// std::system_error with resource_deadlock_would_occur when the calling thread runs host code for
// a predicate or a change callback, or acts for one; nothing otherwise.
void refuseChangeFromHostCodeForRepository();
// The same for host code run for a predicate only: a subscription waits for every layer's lock
// exclusively, which the predicate's get holds shared.
void refuseSubscriptionFromHostCodeForPredicate();

}  // namespace varnock::repository::internal::kx
