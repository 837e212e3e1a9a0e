#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "varnock/repository/subscribe/ISubscription.hpp"

namespace varnock::repository::subscribe {

// Several subscriptions ended together, for instance one per layer of a repository.
class CompositeSubscription : public ISubscription {
public:
    explicit CompositeSubscription(std::vector<std::shared_ptr<ISubscription>> subscriptions)
        : subscriptions(std::move(subscriptions)) {}

    // Releases them in the order given.
    ~CompositeSubscription() override {
        for (auto& subscription : subscriptions) {
            subscription.reset();
        }
    }

private:
    std::vector<std::shared_ptr<ISubscription>> subscriptions;
};

}  // namespace varnock::repository::subscribe
