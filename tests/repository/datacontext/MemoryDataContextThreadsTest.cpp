#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LayeredRepository.hpp"
#include "TestObjects.hpp"
#include "repository/subscribe/FunctionListener.hpp"
#include "repository/subscribe/ISubscription.hpp"
#include "target/Processor.hpp"

namespace varnock::repository::testing {
namespace {

// Subscriptions may be released on any thread while a change is being delivered; delivery never
// fails because of it.
TEST(MemoryDataContextThreadsTest, ReleasingSubscriptionsWhileChangesAreDeliveredIsSafe) {
    LayeredRepository layers;
    auto& layer = layers.addLayer(DataSource::Session);
    Scratch scratch;
    constexpr int subscriptionCount = 200;
    constexpr int maxAdds = 5000;
    std::atomic<long> told{0};
    std::atomic<bool> allReleased{false};
    auto listener = std::make_shared<subscribe::FunctionListener>([&told] { told.fetch_add(1); });
    std::vector<std::shared_ptr<subscribe::ISubscription>> subscriptions(subscriptionCount);
    for (auto& subscription : subscriptions) {
        subscription = layer.subscribe(listener);
    }

    // Each release waits for deliveries to be under way, so releases fall inside them.
    std::thread releaser([&] {
        for (int i = 0; i < subscriptionCount; ++i) {
            while (told.load() <= i) {
                std::this_thread::yield();
            }
            subscriptions[i].reset();
        }
        allReleased.store(true);
    });
    int adds = 0;
    int failures = 0;
    while (!allReleased.load() && adds < maxAdds) {
        auto const number = std::to_string(adds);
        auto const name = u"P" + std::u16string(number.begin(), number.end());
        try {
            layers.addTo(DataSource::Session, {scratch.make(target::Processor::metaClass(), name)});
        } catch (...) {
            ++failures;
        }
        ++adds;
    }
    releaser.join();

    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(allReleased.load());
    auto const before = told.load();
    layers.addTo(DataSource::Session, {scratch.make(target::Processor::metaClass(), u"Last")});
    EXPECT_EQ(told.load(), before);
}

}  // namespace
}  // namespace varnock::repository::testing
