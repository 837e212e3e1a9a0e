#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "repository/LockHold.hpp"
#include "rhu/RHU.hpp"
#include "zx/Array.hpp"

namespace varnock::repository::internal::kx {

// How the binding calls the host: one request to the virtual machine, then a wait for its future.
struct HostCall {
    // The calling thread's current machine; the internal runtime error when there is none, so
    // that no request goes to an absent machine.
    static std::shared_ptr<rhu::RHU> currentMachine();

    // One request, made on behalf of the lending (none: of what the calling thread acts for) and
    // recorded, until it is destroyed, as the calling thread's wait for the machine's thread
    // (LockHold::Wait): a wait that would close a cycle of machines is refused before the request
    // is made.
    class Request {
    public:
        Request(rhu::RHU& machine, std::string const& function,
                rhu::RHU::Arguments const& arguments, std::uint64_t nargout,
                std::shared_ptr<LockHold::Lending const> const& lending);
        Request(Request const&) = delete;
        Request& operator=(Request const&) = delete;

        rhu::Future<rhu::Result>& future() { return made; }

    private:
        // Outlives the wait, which looks at it.
        rhu::Future<rhu::Result> made;
        LockHold::Wait wait;
    };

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
