#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "MachineSupport.hpp"
#include "support/Watchdog.hpp"
#include "target/Board.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"

// What a machine runs while a thread waits for it, and waits between machines: host code that
// outlives the get it ran for, code run for no repository call while a get's predicate is queued
// behind it, and chains of machines that lead back to one that waits.

namespace {

using namespace host;
using namespace std::chrono_literals;
using support::waitFor;
using support::waitUntil;
using varnock::repository::DataSource;

// A get of every object of the class with the handle as predicate, from the machine.
std::size_t getThrough(std::shared_ptr<RHU> const& machine, zxArray_tag* repo,
                       std::u16string const& cls, char const* function) {
    rhu::CurrentRHUGuard const current(machine);
    Array const handle(zxCreateFunctionHandle(function));
    return count(driver::call(repo, "get", {text(cls).get(), handle.get()}));
}

// The only board is in the legacy layer, processors are in the session.
struct Layers {
    Array repo = repository();
    Layers() {
        addNatively<target::Board>(u"MwBoard", DataSource::TargetRepositoryLegacy);
        addNatively<target::Processor>(u"MwProcessor", DataSource::Session);
    }
};

// Predicate code starts a request on another machine and returns without waiting for it. That
// request's get reads while a writer waits; the get it ran for ends, and the writer must still
// wait until the late get is done, also to change a layer the late get does not hold right then.
TEST(MachineWaitsThreadsTest, AGetOutlivingTheGetItRanForKeepsAWriterOut) {
    support::Watchdog const watchdog(120s, "a get outliving its lender");
    Machine a;
    auto const b = RHU::create();
    Layers layers;
    std::atomic<bool> outerDone{false};
    std::atomic<bool> addDone{false};
    std::atomic<bool> predicateRuns{false};
    std::atomic<bool> addDuringWalk{false};
    std::atomic<bool> walking{false};
    std::size_t lateCount = 0;
    // A request's arguments live until it is done.
    Array const walk(zxCreateFunctionHandle("walksLate"));
    std::optional<rhu::Future<rhu::Result>> late;
    b->define("holdsOn", 1, 1, [&](RHU::Arguments const&, std::size_t) {
        if (!walking.exchange(true)) {
            waitUntil([&] { return outerDone.load(); });
            // The writer would be done at once if nothing held the lock.
            addDuringWalk = waitFor([&] { return addDone.load(); }, 500ms);
        }
        return outputs(zxCreateLogicalScalar(true));
    });
    b->define("walksLate", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        lateCount = getThrough(b, layers.repo.get(), u"Processor", "holdsOn");
        return Outputs{};
    });
    Array const startsWork =
        a.function("startsWork", 1, 1, [&](RHU::Arguments const&, std::size_t) {
            predicateRuns = true;
            waitForAWriter();
            Array const walk(zxCreateFunctionHandle("walksLate"));
            late.emplace(b->feval("feval", {walk.get()}, 0, {}, b->createRequestID()));
            waitUntil([&] { return walking.load(); });
            return outputs(zxCreateLogicalScalar(true));
        });
    // Made first: making a repository waits for every layer.
    auto const native = varnock::repository::createTargetRepository(false);
    std::thread writer([&] {
        waitUntil([&] { return predicateRuns.load(); });
        addNatively<target::Processor>(*native, u"MwWriter", DataSource::TargetRepositoryLegacy);
        addDone = true;
    });
    Array const boards =
        driver::call(layers.repo.get(), "get", {text(u"Board").get(), startsWork.get()});
    outerDone = true;
    writer.join();
    late->wait();
    EXPECT_EQ(count(boards), 1u);
    EXPECT_FALSE(addDuringWalk) << "the writer changed the layers while the late get walked them";
    EXPECT_GE(lateCount, 1u);
}

// Code that a machine runs for no repository call, with a get's predicate queued behind it: the
// get holds the layers and a writer waits for them. The code reads ahead of the writer.
TEST(MachineWaitsThreadsTest, UnrelatedCodeReadsAheadOfAWriterWhileAGetWaitsBehindIt) {
    support::Watchdog const watchdog(120s, "unrelated code reads while a get waits behind it");
    Machine a;
    Layers layers;
    Array const yes = a.function("yesLate", 1, 1, answering(true));
    std::atomic<bool> sawBoard{false};
    Array const unrelated = a.function("readsFirst", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        waitUntil([&] { return asked(*a.vm, "yesLate"); });
        waitForAWriter();
        sawBoard = found(layers.repo.get(), u"Board", u"MwBoard");
        return Outputs{};
    });
    auto const first = a.vm->feval("feval", {unrelated.get()}, 0, {}, a.vm->createRequestID());
    std::size_t boards = 0;
    std::thread getter([&] { boards = getThrough(a.vm, layers.repo.get(), u"Board", "yesLate"); });
    std::thread writer([&] {
        waitUntil([&] { return asked(*a.vm, "yesLate"); });
        addNatively<target::Board>(u"MwWaiting", DataSource::TargetRepositoryLegacy);
    });
    getter.join();
    writer.join();
    first.wait();
    EXPECT_TRUE(sawBoard);
    EXPECT_GE(boards, 1u);
}

// The same code changing a repository, subscribing or making one instead: each would wait for the
// get, which waits for the code. Refused; once no get waits for the machine, the same works.
TEST(MachineWaitsThreadsTest, UnrelatedCodeIsRefusedChangesWhileAGetWaitsBehindIt) {
    support::Watchdog const watchdog(120s, "unrelated code changes while a get waits behind it");
    Machine a;
    Layers layers;
    zxArray_tag* const repo = layers.repo.get();
    Array const quiet = a.function("quietOnA", 0, 0, doingNothing());
    Array const yes = a.function("yesLater", 1, 1, answering(true));
    struct Change {
        char const* what;
        std::function<void()> run;
    };
    Change const changes[] = {
        {"add",
         [&] {
             Array const made = driver::call(
                 repo, "create",
                 {text(u"Processor").get(), text(u"Name").get(), text(u"MwUnrelated").get()});
             Array const options = addOptions();
             driver::call(repo, "add", {made.get(), options.get()});
         }},
        {"remove",
         [&] {
             Array const stored =
                 driver::call(repo, "get", {text(u"Processor").get(), text(u"MwUnrelated").get()});
             Array const options = removeOptions();
             driver::call(repo, "remove", {stored.get(), options.get()});
         }},
        {"subscribe", [&] { subscribe(quiet.get()); }},
        {"create a repository", [] { repository(); }},
        // Last: restoring drops what the rounds need.
        {"restore", [&] { driver::call(repo, "restore", {}); }},
    };
    for (Change const& change : changes) {
        a.vm->clearRequests();
        std::error_code seen;
        Array const unrelated =
            a.function("changesFirst", 0, 0, [&](RHU::Arguments const&, std::size_t) {
                waitUntil([&] { return asked(*a.vm, "yesLater"); });
                seen = systemError(change.run);
                return Outputs{};
            });
        auto const first = a.vm->feval("feval", {unrelated.get()}, 0, {}, a.vm->createRequestID());
        std::size_t const boards = getThrough(a.vm, repo, u"Board", "yesLater");
        first.wait();
        EXPECT_EQ(seen, deadlock) << change.what;
        EXPECT_GE(boards, 1u) << change.what;
        // With no get waiting, the machine's code makes the change.
        Array const alone =
            a.function("changesAlone", 0, 0, [&](RHU::Arguments const&, std::size_t) {
                seen = systemError(change.run);
                return Outputs{};
            });
        a.vm->feval("feval", {alone.get()}, 0, {}, a.vm->createRequestID()).wait();
        EXPECT_EQ(seen, std::error_code()) << change.what << " alone";
    }
}

// A's code, for a get's predicate, runs a get whose predicate is on B; B's code runs one whose
// predicate is on A, which waits for B: refused before anything is asked of A.
TEST(MachineWaitsThreadsTest, AChainLeadingBackToAWaitingMachineIsRefused) {
    support::Watchdog const watchdog(120s, "a chain back to a waiting machine");
    Machine a;
    auto const b = RHU::create();
    Layers layers;
    std::error_code seen;
    std::size_t throughB = 0;
    a.vm->define("yesOnA", 1, 1, answering(true));
    b->define("asksA", 1, 1, [&](RHU::Arguments const&, std::size_t) {
        a.vm->clearRequests();
        seen = systemError([&] { getThrough(a.vm, layers.repo.get(), u"Board", "yesOnA"); });
        EXPECT_FALSE(asked(*a.vm, "yesOnA"));
        return outputs(zxCreateLogicalScalar(true));
    });
    Array const asksB = a.function("asksB", 1, 1, [&](RHU::Arguments const&, std::size_t) {
        throughB = getThrough(b, layers.repo.get(), u"Processor", "asksA");
        return outputs(zxCreateLogicalScalar(true));
    });
    Array const boards =
        driver::call(layers.repo.get(), "get", {text(u"Board").get(), asksB.get()});
    EXPECT_EQ(count(boards), 1u);
    EXPECT_GE(throughB, 1u);
    EXPECT_EQ(seen, deadlock);
}

// Two threads' chains, each without a cycle, that cross: thread 1's predicate on A asks B while
// thread 2's on B asks A. Exactly one of the two waits is refused, and the other chain completes.
TEST(MachineWaitsThreadsTest, TwoCrossingChainsEndWithExactlyOneRefusal) {
    support::Watchdog const watchdog(120s, "two crossing chains");
    Layers layers;
    auto const a = RHU::create();
    auto const b = RHU::create();
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> running{0};
        std::atomic<int> refused{0};
        std::atomic<int> completed{0};
        auto const crossing = [&](std::shared_ptr<RHU> const& other) {
            return [&, other](RHU::Arguments const&, std::size_t) {
                ++running;
                waitUntil([&] { return running.load() == 2; });
                std::error_code const code = systemError(
                    [&] { getThrough(other, layers.repo.get(), u"Processor", "yesThere"); });
                if (code == deadlock) {
                    ++refused;
                } else if (!code) {
                    ++completed;
                }
                return outputs(zxCreateLogicalScalar(true));
            };
        };
        a->define("crosses", 1, 1, crossing(b));
        b->define("crosses", 1, 1, crossing(a));
        a->define("yesThere", 1, 1, answering(true));
        b->define("yesThere", 1, 1, answering(true));
        std::size_t boards[2] = {0, 0};
        std::thread first(
            [&] { boards[0] = getThrough(a, layers.repo.get(), u"Board", "crosses"); });
        std::thread second(
            [&] { boards[1] = getThrough(b, layers.repo.get(), u"Board", "crosses"); });
        first.join();
        second.join();
        ASSERT_EQ(refused.load(), 1) << "round " << round;
        ASSERT_EQ(completed.load(), 1) << "round " << round;
        EXPECT_EQ(boards[0], 1u);
        EXPECT_EQ(boards[1], 1u);
    }
}

}  // namespace
