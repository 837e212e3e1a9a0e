#pragma once

#include <memory>
#include <string>

#include "rhu/RHU.hpp"
#include "zx/Array.hpp"

namespace varnock::repository::internal::kx {

// How the binding calls the host: one request to the virtual machine, then a wait for its future.
struct HostCall {
    // The calling thread's current machine; the internal runtime error when there is none, so
    // that no request goes to an absent machine.
    static std::shared_ptr<rhu::RHU> currentMachine();

    // Waits until the machine's request is done without looking at its outcome;
    // boost::future_uninitialized when the future has no shared state. What the request's host
    // code may do while the caller waits is told by the lending the request carries
    // (HostCodeForRepository).
    static void awaitDone(rhu::Future<rhu::Result>& future);
    // Waits and fetches the outputs; the host's invalid-array-type failure becomes
    // InvalidTypeForReturnArgument with the function's name, every other failure passes unchanged.
    static rhu::Outputs awaitOutputs(rhu::Future<rhu::Result>& future, std::string const& function);

    // The handle's number of inputs ("nargin") or outputs ("nargout") as the host reports it; a
    // missing, empty or non-double answer is InvalidTypeForReturnArgument with that name.
    static double evaluateHandleCount(rhu::RHU& machine, std::string const& function,
                                      zxArray_tag* handle);

    // InvalidTypeForReturnArgument with the function's name.
    [[noreturn]] static void wrongResult(std::string const& function);
};

}  // namespace varnock::repository::internal::kx
