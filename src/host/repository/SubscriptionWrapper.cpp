/*
 * Implements the host function that subscribes a function handle to repository changes. A call
 * passes through checks in a fixed order: argument counts, refusal of host code that acts for a
 * repository call, a current machine, then the handle's own input and output counts. Only then is
 * the callback registered and its subscription wrapped in a host object.
 */
#include "host/repository/SubscriptionWrapper.hpp"

#include <functional>
#include <stdexcept>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "host/repository/GlobalChangeCallback.hpp"
#include "host/repository/HostCall.hpp"
#include "host/repository/HostCodeForRepository.hpp"
#include "kelvo/BindingRegistry.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "varnock/repository/subscribeToGlobalChanges.hpp"
#include "zx/Matrix.hpp"

namespace varnock::repository::subscribe::kx {

using repository::internal::kx::GlobalChangeCallback;
using repository::internal::kx::HostCall;

SubscriptionWrapper::~SubscriptionWrapper() = default;

void SubscribeToGlobalChanges::defineSignature(kelvo::KvsMethodSignature* signature) {
    signature->setOutputType(
        kelvo::internal::makeInterned("varnock.internal.repository.Subscription scalar"));
    signature->addInputType(kelvo::internal::makeInterned("function_handle scalar"), false);
}

void SubscribeToGlobalChanges::invoke(int& nlhs, kelvo::KvsValue* out, int nrhs,
                                      kelvo::KvsValue const* in) const {
    // These tests come first because in[0] may be read only when there is exactly one input.
    if (nlhs > 1) {
        matrix::detail::error_maxlhs();
    }
    if (nrhs > 1) {
        matrix::detail::error_maxrhs();
    }
    if (nrhs < 1) {
        matrix::detail::error_minrhs();
    }
    nlhs = 1;
    // Stays null until the object is announced, so a failure on the way leaves no stale array.
    out[0].array = nullptr;
    // Before the counts: asking them waits for a machine, which may be waiting for this code.
    repository::internal::kx::HostCodeForRepository::refuseExclusive();
    std::shared_ptr<rhu::RHU> const machine = HostCall::currentMachine();
    zxArray_tag* handle = in[0].array;
    // A NaN or negative count (a variable number) passes both tests.
    if (HostCall::evaluateHandleCount(*machine, "nargin", handle) > 0) {
        raiseInternal<std::invalid_argument>(internal_errors::HandleTakesInputs);
    }
    if (HostCall::evaluateHandleCount(*machine, "nargout", handle) > 0) {
        raiseInternal<std::invalid_argument>(internal_errors::HandleReturnsOutputs);
    }
    // The callback takes its own reference to the handle, so the handle outlives this call's
    // arguments.
    std::shared_ptr<ISubscription> const subscription = repository::subscribeToGlobalChanges(
        std::function<void()>(GlobalChangeCallback(machine, handle)));
    std::unique_ptr<kelvo::factory::full::Wrappable> wrapper(new SubscriptionWrapper(subscription));
    out[0].array = kelvo::factory::basic::BindingRegistry::announce(
        wrapper.get(), kelvo::internal::makeInterned(
                           kelvo::factory::HandleTraits<ISubscriptionWrapper>::className()));
    // Given up only after announce has returned: if announce throws, the unique_ptr still deletes
    // the wrapper and its hold on the subscription.
    wrapper.release();
}

}  // namespace varnock::repository::subscribe::kx
