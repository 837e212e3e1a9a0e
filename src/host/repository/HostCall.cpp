/*
 * Sends function calls to the virtual machine and checks what comes back. A Request sets up its
 * wait, issues the call and records the future; awaitOutputs waits for that future and unpacks it,
 * and evaluateHandleCount uses both to get one number. Replies of the wrong type end in
 * wrongResult, which raises an error naming the function.
 */
#include "host/repository/HostCall.hpp"

#include <optional>
#include <stdexcept>
#include <utility>

#include "bq/i18n/String.hpp"
#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "foundation/zorbeldata/InvalidArrayTypeException.hpp"
#include "varnock/errors/TypeManagementMessages.hpp"

namespace varnock::repository::internal::kx {

std::shared_ptr<rhu::RHU> HostCall::currentMachine() {
    std::shared_ptr<rhu::RHU> machine = rhu::Factory::getCurrentLocalRHU();
    if (!machine) {
        raiseInternal<std::runtime_error>(internal_errors::NoCurrentMachine);
    }
    return machine;
}

HostCall::Request::Request(rhu::RHU& machine, std::string const& function,
                           rhu::RHU::Arguments const& arguments, std::uint64_t nargout,
                           std::shared_ptr<LockHold::Lending const> const& lending)
    : wait(machine.workerThread(), lending) {
    {
        // The inner block ends this scope as soon as feval returns, so it covers this one request.
        // With a null lending the optional stays empty and no scope is opened.
        std::optional<rhu::RequestContext::Scope> onBehalf;
        if (lending) {
            onBehalf.emplace(lending);
        }
        made = machine.feval(function, arguments, nargout, cmddistributor::RunOptions(),
                             machine.createRequestID());
    }
    wait.requested(made);
}

void HostCall::awaitDone(rhu::Future<rhu::Result>& future) {
    if (!future.valid()) {
        throw boost::future_uninitialized();
    }
    // Waits without calling get, so a failure stored in the future is not thrown here but by the
    // get in awaitOutputs.
    future.wait();
}

rhu::Outputs HostCall::awaitOutputs(rhu::Future<rhu::Result>& future, std::string const& function) {
    awaitDone(future);
    rhu::Result result;
    try {
        result = future.get();
    } catch (foundation::zorbeldata::InvalidArrayTypeException const&) {
        wrongResult(function);
    }
    // An empty result becomes an empty list, which the caller must test before using front.
    return result ? std::move(*result) : rhu::Outputs();
}

double HostCall::evaluateHandleCount(rhu::RHU& machine, std::string const& function,
                                     zxArray_tag* handle) {
    Request request(machine, function, {handle}, 1, nullptr);
    rhu::Outputs const outputs = awaitOutputs(request.future(), function);
    // The order matters: each test makes the next one possible, and together they ensure there is
    // a first double to read.
    if (outputs.empty() || !outputs.front() || zxIsEmpty(outputs.front().get()) ||
        zxGetClassID(outputs.front().get()) != zxDOUBLE_CLASS) {
        wrongResult(function);
    }
    // Later elements are ignored: an answer of [3 7] gives 3.
    return static_cast<double const*>(zxGetData(outputs.front().get()))[0];
}

void HostCall::wrongResult(std::string const& function) {
    raise<TypeManagement::InvalidTypeForReturnArgument>(bq::i18n::to_ustring(function));
}

}  // namespace varnock::repository::internal::kx
