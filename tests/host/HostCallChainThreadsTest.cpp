#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "MachineSupport.hpp"
#include "support/Watchdog.hpp"
#include "target/Board.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"
#include "varnock/repository/subscribeToGlobalChanges.hpp"

// Host code that reads, reached through a chain of machines: each machine's code waits for the
// next one, and a writer waits for a lock that a thread at the top of the chain holds.

namespace {

using namespace host;
using namespace std::chrono_literals;
using varnock::repository::DataSource;
using varnock::repository::internal::ReaderWriterLock;

using support::waitUntil;

struct Chain {
    Machine a;
    std::shared_ptr<RHU> b = RHU::create();
    Array repo = repository();
    std::atomic<int> missed{0};

    // The only board is in the legacy layer, the only processor in the session.
    Chain() {
        addNatively<target::Board>(u"ChBoard", DataSource::TargetRepositoryLegacy);
        addNatively<target::Processor>(u"ChProcessor", DataSource::Session);
        b->define("readsTheBoard", 1, 1, [this](RHU::Arguments const&, std::size_t) {
            bool const seen = found(repo.get(), u"Board", u"ChBoard");
            missed += !seen;
            return outputs(zxCreateLogicalScalar(seen));
        });
    }

    // On machine B, a get of the processors whose predicate reads the board: the get holds the
    // session layer while B's code reads the legacy layer.
    std::size_t processorsThroughB() {
        rhu::CurrentRHUGuard const current(b);
        Array const handle(zxCreateFunctionHandle("readsTheBoard"));
        return count(driver::call(repo.get(), "get", {text(u"Processor").get(), handle.get()}));
    }
};

// G's get holds the legacy layer while its predicate runs on A; a subscriber waits for that layer
// exclusively; A's code runs a get whose predicate, on B, reads the board.
TEST(HostCallChainThreadsTest, APredicateOnASecondMachineReadsWhileASubscriberWaits) {
    support::Watchdog const watchdog(120s, "a predicate's predicate reads behind a subscriber");
    Chain chain;
    std::atomic<bool> predicateRuns{false};
    std::size_t throughB = 0;
    Array const onA = chain.a.function("asksB", 1, 1, [&](RHU::Arguments const&, std::size_t) {
        predicateRuns = true;
        waitForAWriter();
        throughB = chain.processorsThroughB();
        return outputs(zxCreateLogicalScalar(true));
    });
    std::thread subscriber([&] {
        waitUntil([&] { return predicateRuns.load(); });
        auto const subscription = varnock::repository::subscribeToGlobalChanges([] {});
    });
    Array const boards = driver::call(chain.repo.get(), "get", {text(u"Board").get(), onA.get()});
    subscriber.join();
    EXPECT_EQ(count(boards), 1u);
    EXPECT_GE(throughB, 1u);
    EXPECT_EQ(chain.missed.load(), 0);
}

// The same from a change callback's code on A: G's get holds the legacy layer and its predicate is
// queued on A behind the callback, so G waits for the callback without lending it anything.
TEST(HostCallChainThreadsTest, ACallbacksPredicateOnASecondMachineReadsWhileASubscriberWaits) {
    support::Watchdog const watchdog(120s, "a callback's predicate reads behind a subscriber");
    Chain chain;
    std::atomic<bool> callbackRuns{false};
    std::atomic<bool> first{true};
    std::size_t throughB = 0;
    Array const onChange =
        chain.a.function("asksBOnChange", 0, 0, [&](RHU::Arguments const&, std::size_t) {
            if (first.exchange(false)) {
                callbackRuns = true;
                waitUntil([&] { return asked(*chain.a.vm, "yes"); });
                waitForAWriter();
                throughB = chain.processorsThroughB();
            }
            return Outputs{};
        });
    Array const yes = chain.a.function("yes", 1, 1, answering(true));
    Array const subscription = subscribe(onChange.get());

    std::thread changer([] { addNatively<target::Processor>(u"ChChanged", DataSource::Session); });
    std::size_t boards = 0;
    std::thread getter([&] {
        rhu::CurrentRHUGuard const current(chain.a.vm);
        waitUntil([&] { return callbackRuns.load(); });
        boards = count(driver::call(chain.repo.get(), "get", {text(u"Board").get(), yes.get()}));
    });
    std::thread subscriber([&] {
        waitUntil([&] { return asked(*chain.a.vm, "yes"); });
        auto const other = varnock::repository::subscribeToGlobalChanges([] {});
    });
    changer.join();
    getter.join();
    subscriber.join();
    EXPECT_EQ(boards, 1u);
    EXPECT_GE(throughB, 2u);
    EXPECT_EQ(chain.missed.load(), 0);
}

// A predicate's code subscribes with B current while B runs other host code that reads behind a
// waiting add: the subscription is refused before it asks B anything.
TEST(HostCallChainThreadsTest, APredicateSubscribingThroughABusyMachineIsRefusedAtOnce) {
    support::Watchdog const watchdog(120s, "a predicate subscribes through a busy machine");
    Chain chain;
    Array const quiet(zxCreateFunctionHandle("quietOnB"));
    chain.b->define("quietOnB", 0, 0, doingNothing());
    std::atomic<bool> busy{false};
    std::atomic<bool> writerDone{false};
    bool readThere = false;
    chain.b->define("readsLate", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        busy = true;
        // Behind the writer while it waits; once refused, the get may end before this looks.
        waitUntil([&] { return ReaderWriterLock::waitingWriters() > 0 || writerDone.load(); });
        readThere = found(chain.repo.get(), u"Processor", u"ChProcessor");
        return Outputs{};
    });
    Array const late(zxCreateFunctionHandle("readsLate"));
    auto const other = chain.b->feval("feval", {late.get()}, 0, {}, chain.b->createRequestID());
    waitUntil([&] { return busy.load(); });

    std::atomic<bool> predicateRuns{false};
    std::error_code seen;
    Array const subscribing =
        chain.a.function("subscribesOnB", 1, 1, [&](RHU::Arguments const&, std::size_t) {
            predicateRuns = true;
            waitForAWriter();
            rhu::CurrentRHUGuard const current(chain.b);
            try {
                subscribe(quiet.get());
            } catch (std::system_error const& e) {
                seen = e.code();
            }
            return outputs(zxCreateLogicalScalar(true));
        });
    std::thread writer([&] {
        waitUntil([&] { return predicateRuns.load(); });
        addNatively<target::Processor>(u"ChWaited", DataSource::Session);
        writerDone = true;
    });
    Array const processors =
        driver::call(chain.repo.get(), "get", {text(u"Processor").get(), subscribing.get()});
    writer.join();
    other.wait();
    EXPECT_EQ(seen, deadlock);
    EXPECT_GE(count(processors), 1u);
    EXPECT_TRUE(readThere);
    EXPECT_TRUE(chain.b->requests().size() == 1u) << "the subscription asked machine B";
}

}  // namespace
