#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RegistrySupport.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "repository/internal/ConcurrentRepository.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"
#include "varnock/repository/subscribeToGlobalChanges.hpp"

namespace {

using namespace registry;
using varnock::repository::ConcurrentRepository;
using varnock::repository::createTargetRepository;
using varnock::repository::ITargetRepository;
using varnock::repository::subscribeToGlobalChanges;
using varnock::repository::subscribe::ISubscription;

constexpr std::size_t racers = 8;

thread_local bool onChangingThread = false;

// Starts one thread per index, all released at once, and waits for them.
template <class Work>
void race(Work const& work) {
    std::latch start(racers);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < racers; ++i) {
        threads.emplace_back([&start, &work, i] {
            start.arrive_and_wait();
            work(i);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

TEST(RegistryFirstUseThreadsTest, RacingFirstCallsBuildTheRegistryOnce) {
    support::Watchdog const watchdog(std::chrono::seconds(120),
                                     "RacingFirstCallsBuildTheRegistryOnce");
    auto const& locations = Locations::get();

    // Every racer builds in turn while the file cannot be read, and each fails.
    writeText(locations.installFile(), "<ormel-model");
    std::atomic<std::size_t> parseErrors{0};
    race([&parseErrors](std::size_t i) {
        try {
            if (i % 2 == 0) {
                createTargetRepository(i % 4 == 0);
            } else {
                subscribeToGlobalChanges([] {});
            }
        } catch (varnock::repository::IException const& e) {
            if (e.GetBaseMsgIDObj().messageName() == "ParseError") {
                ++parseErrors;
            }
        }
    });
    EXPECT_EQ(parseErrors.load(), racers);

    writeDataFiles({u"P0"}, {});
    std::vector<std::shared_ptr<ITargetRepository>> repositories(racers);
    std::vector<std::shared_ptr<ISubscription>> subscriptions(racers);
    std::atomic<int> calls{0};
    std::atomic<int> callsElsewhere{0};
    race([&](std::size_t i) {
        if (i % 2 == 1) {
            subscriptions[i] = subscribeToGlobalChanges(
                [&calls, &callsElsewhere] { ++(onChangingThread ? calls : callsElsewhere); });
        }
        repositories[i] = createTargetRepository(false);
    });

    // One registry: one lock, one set of layers.
    auto const* first = dynamic_cast<ConcurrentRepository*>(repositories[0].get());
    ASSERT_NE(first, nullptr);
    auto const p0 = repositories[0]->get(target::Processor::metaClass(), u"P0");
    ASSERT_TRUE(p0);
    for (auto const& repository : repositories) {
        auto const* locking = dynamic_cast<ConcurrentRepository*>(repository.get());
        ASSERT_NE(locking, nullptr);
        EXPECT_EQ(locking->getDataProtectionProvider(), first->getDataProtectionProvider());
        EXPECT_EQ(ormel::ModelElement(repository->get(target::Processor::metaClass(), u"P0")),
                  ormel::ModelElement(p0));
    }

    // Every subscription made in the race is told once of one add, on the adding thread.
    auto const scratch = newModel();
    std::thread adder([&repositories, &scratch] {
        onChangingThread = true;
        repositories[1]->add({make<target::Processor>(scratch, u"Raced-1")},
                             quietTo(DataSource::Session));
    });
    adder.join();
    EXPECT_EQ(calls.load(), static_cast<int>(racers / 2));
    EXPECT_EQ(callsElsewhere.load(), 0);
}

}  // namespace
