/*
 * Stresses one Session layer from several threads. The first test adds objects on the main thread
 * while a second thread drops listener subscriptions, the two being coupled by the atomics told
 * and allReleased. The second fills a layer, then lets eight threads look up and walk it with no
 * writer. Threads are joined before the final checks, so what they wrote is visible there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LayeredRepository.hpp"
#include "TestObjects.hpp"
#include "repository/subscribe/FunctionListener.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace varnock::repository::testing {
namespace {

// Subscriptions may be released on any thread while a change is being delivered; delivery never
// fails because of it.
TEST(MemoryDataContextThreadsTest, ReleasingSubscriptionsWhileChangesAreDeliveredIsSafe) {
    support::Watchdog const watchdog(std::chrono::seconds(120),
                                     "ReleasingSubscriptionsWhileChangesAreDeliveredIsSafe");
    LayeredRepository layers;
    auto& layer = layers.addLayer(DataSource::Session);
    Scratch scratch;
    constexpr int subscriptionCount = 200;
    constexpr int maxAdds = 5000;
    std::atomic<long> told{0};
    std::atomic<bool> allReleased{false};
    // One listener serves all 200 subscriptions, so told counts calls, not changes: an add with n
    // live subscriptions can raise it by up to n.
    auto listener = std::make_shared<subscribe::FunctionListener>([&told] { told.fetch_add(1); });
    std::vector<std::shared_ptr<subscribe::ISubscription>> subscriptions(subscriptionCount);
    for (auto& subscription : subscriptions) {
        subscription = layer.subscribe(listener);
    }

    // Each release waits for deliveries to be under way, so releases fall inside them.
    std::thread releaser([&] {
        for (int i = 0; i < subscriptionCount; ++i) {
            // Release i needs more than i calls so far: the first waits for one call, the last (i
            // = 199) for 200. Until the main thread has added something, nothing is released.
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
        // An exception leaving this loop would destroy releaser while it is still joinable, which
        // ends the process, so failures are counted and checked after the join.
        try {
            layers.addTo(DataSource::Session, {scratch.make(target::Processor::metaClass(), name)});
        } catch (...) {
            ++failures;
        }
        ++adds;
    }
    releaser.join();

    EXPECT_EQ(failures, 0);
    // The loop above also stops after maxAdds, so this tells a finished release from an exhausted
    // budget.
    ASSERT_TRUE(allReleased.load());
    // With no subscription left, one more add must leave the count as it was.
    auto const before = told.load();
    layers.addTo(DataSource::Session, {scratch.make(target::Processor::metaClass(), u"Last")});
    EXPECT_EQ(told.load(), before);
}

// The concurrent wrapper lets readers of one layer run together: lookups, walks and contains on a
// layer nobody changes touch no shared state.
TEST(MemoryDataContextThreadsTest, ParallelReadersOfOneLayer) {
    support::Watchdog const watchdog(std::chrono::seconds(120), "ParallelReadersOfOneLayer");
    LayeredRepository layers;
    auto& layer = layers.addLayer(DataSource::Session);
    Scratch scratch;
    std::vector<target::Object> objects;
    for (int i = 0; i < 50; ++i) {
        auto const number = std::to_string(i);
        auto p = scratch.make(target::Processor::metaClass(),
                              u"P" + std::u16string(number.begin(), number.end()));
        objects.push_back(p);
        objects.push_back(
            scratch.alias(u"Alias " + std::u16string(number.begin(), number.end()), p));
    }
    // 50 processors and 50 aliases make the 100 objects that the walks below count.
    layers.addTo(DataSource::Session, objects);

    constexpr int threadCount = 8;
    std::vector<int> found(threadCount, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by copy because the loop changes it while earlier threads run.
        readers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Threads start at different objects: thread 3 begins at 3 and wraps to 0 at i =
                // 47. Each still visits all 50 once.
                auto const number = std::to_string((i + t) % 50);
                auto const id = std::u16string(number.begin(), number.end());
                // The names are stored as "P7" and "Alias 7"; asking for "p7" and "ALIAS 7" also
                // checks that lookups ignore case and that an alias yields its processor.
                auto byId = layer.getTargetObject(target::Processor::metaClass(), u"p" + id);
                auto byAlias =
                    layer.getTargetObject(target::Processor::metaClass(), u"ALIAS " + id);
                if (byId && byId == byAlias && layer.contains(byId)) {
                    // Each thread writes its own int element, so no atomic is needed.
                    ++found[t];
                }
                long count = 0;
                layer.forEach([&count](target::Object const&) {
                    ++count;
                    return true;
                });
                EXPECT_EQ(count, 100);
            }
        });
    }
    for (auto& reader : readers) {
        reader.join();
    }
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(found[t], 50);
    }
}

}  // namespace
}  // namespace varnock::repository::testing
