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
    constexpr int rounds = 300;
    std::vector<std::shared_ptr<subscribe::ISubscription>> made(rounds);
    std::atomic<int> published{0};
    std::atomic<int> told{0};
    auto listener =
        std::make_shared<subscribe::FunctionListener>([&told] { told.fetch_add(1); });
    for (auto& subscription : made) {
        subscription = layer.subscribe(listener);
    }
    std::vector<std::shared_ptr<subscribe::ISubscription>> toRelease = made;
    made.clear();

    std::thread releaser([&] {
        for (auto& subscription : toRelease) {
            while (published.load() == 0) {
                std::this_thread::yield();
            }
            subscription.reset();
        }
    });
    for (int i = 0; i < 20; ++i) {
        auto p = scratch.make(target::Processor::metaClass(), u"P" + std::u16string(1, u'a' + i));
        published.store(1);
        EXPECT_NO_THROW(layers.addTo(DataSource::Session, {p}));
    }
    releaser.join();
    EXPECT_GT(told.load(), 0);
}

}  // namespace
}  // namespace varnock::repository::testing
