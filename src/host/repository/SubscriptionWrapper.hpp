#pragma once

#include <memory>

#include "kelvo/KvsValue.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"
#include "varnock/utilities/kx/IFunctionWrapper.hpp"

namespace varnock::repository::subscribe::kx {

// The native side of a host Subscription object: the object is the subscription's only owner in
// the binding, so deleting it ends the subscription.
class ISubscriptionWrapper : public kelvo::factory::full::Wrappable {
public:
    virtual std::shared_ptr<ISubscription> getSubscription() const = 0;
};

class SubscriptionWrapper : public ISubscriptionWrapper {
public:
    explicit SubscriptionWrapper(std::shared_ptr<ISubscription> const& subscription)
        : subscription(subscription) {}
    ~SubscriptionWrapper() override;

    std::shared_ptr<ISubscription> getSubscription() const override { return subscription; }

private:
    std::shared_ptr<ISubscription> subscription;
};

// The package function subscribeToGlobalChanges: runs a host function handle that takes no inputs
// and returns no outputs after every change of the repositories' data, until the Subscription
// object it returns is deleted. Needs a current virtual machine.
class SubscribeToGlobalChanges : public utilities::kx::IFunctionWrapper {
public:
    void defineSignature(kelvo::KvsMethodSignature* signature) override;
    void invoke(int& nlhs, kelvo::KvsValue* out, int nrhs,
                kelvo::KvsValue const* in) const override;
};

}  // namespace varnock::repository::subscribe::kx

template <>
struct kelvo::factory::HandleTraits<varnock::repository::subscribe::kx::ISubscriptionWrapper> {
    static char const* className() { return "varnock.internal.repository.Subscription"; }
};
