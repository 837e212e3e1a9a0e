#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "repository/LockHold.hpp"
#include "support/Waiting.hpp"
#include "support/Watchdog.hpp"

namespace {

using namespace std::chrono_literals;
using varnock::repository::internal::LockHold;
using varnock::repository::internal::LockMode;
using varnock::repository::internal::ReaderWriterLock;
using Lending = LockHold::Lending;

// Who holds the lock when the asking thread asks for it, and what the asker acts for.
enum class Holder {
    Nobody,
    Asker,
    // Another thread, which lends the asker nothing; the asker acts for nothing.
    Stranger,
    // Another thread, which lends the asker its holds.
    Lender,
    // The same, but the lender has stopped waiting.
    LenderDone,
    // The holder lends to a thread that holds nothing and lends on to the asker.
    LentOnce,
    // The same through two such threads.
    LentTwice,
    // Lent on twice, but the middle thread has stopped waiting.
    EndedInTheMiddle,
    // The holder lends to another request; the asker runs an unrelated one, of a thread that
    // holds nothing.
    Unrelated,
};

enum class Outcome { Proceeds, Refused, Waits };

char const* name(Outcome outcome) {
    switch (outcome) {
        case Outcome::Proceeds:
            return "proceeds";
        case Outcome::Refused:
            return "refused";
        case Outcome::Waits:
            return "waits";
    }
    return "?";
}

struct Rule {
    char const* what;
    Holder holder;
    LockMode held;
    LockMode asked;
    // A writer waits for the lock when the asker asks: a lock_shared would queue behind it.
    bool writerWaits;
    Outcome expected;
};

using support::waitFor;

enum class Result { None, Proceeded, Refused };

// What the asker's result says, waited for: an answer expected at once may take long on a loaded
// machine, a wait is watched briefly.
Outcome outcomeOf(std::atomic<Result> const& result, Outcome expected) {
    if (!waitFor([&] { return result.load() != Result::None; },
                 expected == Outcome::Waits ? 200ms : 10s)) {
        return Outcome::Waits;
    }
    return result.load() == Result::Proceeded ? Outcome::Proceeds : Outcome::Refused;
}

// A lending made on this thread, which holds nothing, while it acts for what.
std::shared_ptr<Lending const> lendingOnward(std::shared_ptr<Lending const> const& what) {
    rhu::RequestContext::Scope const actingFor(what);
    return std::make_shared<Lending const>(Lending::Lends::TheseHolds);
}

// A thread that holds a lock and lends its holds, as a thread that waits for host code does, until
// it is destroyed: it ends the lending, then lets go.
class Lender {
public:
    Lender(ReaderWriterLock& lock, LockMode mode)
        : thread([this, &lock, mode] {
              LockHold const hold(lock, mode);
              lent = std::make_shared<Lending const>(Lending::Lends::TheseHolds);
              lends = true;
              while (!finish.load()) {
                  std::this_thread::sleep_for(1ms);
              }
              lent->end();
          }) {
        EXPECT_TRUE(waitFor([this] { return lends.load(); }, 10s));
    }
    ~Lender() {
        finish = true;
        thread.join();
    }
    Lender(Lender const&) = delete;
    Lender& operator=(Lender const&) = delete;

    std::shared_ptr<Lending const> const& lending() const { return lent; }

private:
    std::shared_ptr<Lending const> lent;
    std::atomic<bool> lends{false};
    std::atomic<bool> finish{false};
    std::thread thread;
};

Outcome play(Rule const& rule) {
    ReaderWriterLock lock;

    // The holder, when it is another thread.
    std::optional<Lender> holder;
    std::shared_ptr<Lending const> lent;
    if (rule.holder != Holder::Nobody && rule.holder != Holder::Asker) {
        lent = holder.emplace(lock, rule.held).lending();
    }

    std::shared_ptr<Lending const> actedFor;
    switch (rule.holder) {
        case Holder::Nobody:
        case Holder::Asker:
        case Holder::Stranger:
            break;
        case Holder::Lender:
            actedFor = lent;
            break;
        case Holder::LenderDone:
            actedFor = lent;
            actedFor->end();
            break;
        case Holder::LentOnce:
            actedFor = lendingOnward(lent);
            break;
        case Holder::LentTwice:
            actedFor = lendingOnward(lendingOnward(lent));
            break;
        case Holder::EndedInTheMiddle: {
            auto const middle = lendingOnward(lent);
            actedFor = lendingOnward(middle);
            middle->end();
            break;
        }
        case Holder::Unrelated:
            actedFor = std::make_shared<Lending const>(Lending::Lends::TheseHolds);
            break;
    }

    std::atomic<bool> go{false};
    std::atomic<Result> result{Result::None};
    std::atomic<bool> askerHolds{false};
    std::thread asker([&] {
        rhu::RequestContext::Scope const actingFor(actedFor);
        std::optional<LockHold> first;
        if (rule.holder == Holder::Asker) {
            first.emplace(lock, rule.held);
            askerHolds = true;
        }
        while (!go.load()) {
            std::this_thread::sleep_for(1ms);
        }
        try {
            LockHold const again(lock, rule.asked);
            result = Result::Proceeded;
        } catch (std::system_error const& e) {
            EXPECT_EQ(e.code(), std::make_error_code(std::errc::resource_deadlock_would_occur));
            result = Result::Refused;
        }
    });
    if (rule.holder == Holder::Asker) {
        EXPECT_TRUE(waitFor([&] { return askerHolds.load(); }, 10s));
    }

    std::thread writer;
    if (rule.writerWaits) {
        writer = std::thread([&] {
            lock.lock();
            lock.unlock();
        });
        // The writer turns new readers away once it waits.
        EXPECT_TRUE(waitFor([] { return ReaderWriterLock::waitingWriters() > 0; }, 10s));
    }

    go = true;
    Outcome const outcome = outcomeOf(result, rule.expected);
    holder.reset();
    asker.join();
    if (writer.joinable()) {
        writer.join();
    }
    return outcome;
}

TEST(LockHoldThreadsTest, HoldRules) {
    support::Watchdog const watchdog(120s, "lock hold rules");
    constexpr auto S = LockMode::Shared;
    constexpr auto X = LockMode::Exclusive;
    constexpr auto proceeds = Outcome::Proceeds;
    constexpr auto refused = Outcome::Refused;
    constexpr auto waits = Outcome::Waits;
    Rule const rules[] = {
        {"free lock, shared", Holder::Nobody, S, S, false, proceeds},
        {"free lock, exclusive", Holder::Nobody, S, X, false, proceeds},
        {"own shared again behind a writer", Holder::Asker, S, S, true, proceeds},
        {"own shared, then exclusive", Holder::Asker, S, X, false, refused},
        {"own exclusive, then shared", Holder::Asker, X, S, false, refused},
        {"own exclusive, then exclusive", Holder::Asker, X, X, false, refused},
        {"another thread's shared hold", Holder::Stranger, S, S, false, proceeds},
        {"another thread's, behind a writer", Holder::Stranger, S, S, true, waits},
        {"another thread's exclusive hold", Holder::Stranger, X, S, false, waits},
        {"lent shared, shared behind a writer", Holder::Lender, S, S, true, proceeds},
        {"lent shared, exclusive", Holder::Lender, S, X, false, refused},
        {"lent exclusive, shared", Holder::Lender, X, S, false, refused},
        {"lent exclusive, exclusive", Holder::Lender, X, X, false, refused},
        {"lent on once, shared behind a writer", Holder::LentOnce, S, S, true, proceeds},
        {"lent on once, exclusive", Holder::LentOnce, S, X, false, refused},
        {"lent on once exclusive, shared", Holder::LentOnce, X, S, false, refused},
        {"lent on twice, shared behind a writer", Holder::LentTwice, S, S, true, proceeds},
        {"lent on twice, exclusive", Holder::LentTwice, S, X, false, refused},
        {"lent on twice exclusive, shared", Holder::LentTwice, X, S, false, refused},
        {"lending ended, shared behind a writer", Holder::LenderDone, S, S, true, waits},
        {"lending ended, exclusive hold", Holder::LenderDone, X, S, false, waits},
        {"ended in the middle, exclusive hold", Holder::EndedInTheMiddle, X, S, false, waits},
        {"ended in the middle, exclusive ask", Holder::EndedInTheMiddle, S, X, false, waits},
        // Still acts for an open lending, so a shared ask goes ahead of the writer.
        {"ended in the middle, behind a writer", Holder::EndedInTheMiddle, S, S, true, proceeds},
        {"unrelated request, exclusive hold", Holder::Unrelated, X, S, false, waits},
        {"unrelated request, exclusive ask", Holder::Unrelated, S, X, false, waits},
        {"unrelated request, behind a writer", Holder::Unrelated, S, S, true, proceeds},
    };
    for (Rule const& rule : rules) {
        Outcome const outcome = play(rule);
        EXPECT_EQ(outcome, rule.expected)
            << rule.what << ": " << name(outcome) << ", expected " << name(rule.expected);
    }
}

// A thread acting for a lending takes a lock that no lender holds ahead of a waiting writer, and
// that writer still excludes it once it holds the lock: what the borrowed holds admit is checked
// against the writer's data like any reader.
TEST(LockHoldThreadsTest, ReadersActingForLendersNeverMeetAWriter) {
    support::Watchdog const watchdog(120s, "readers acting for lenders");
    ReaderWriterLock lock;
    ReaderWriterLock other;
    long first = 0;
    long second = 0;
    std::atomic<int> torn{0};
    std::atomic<bool> stop{false};
    // Readers act for a thread that holds another lock while they run, as host code for a get does.
    Lender const lender(other, LockMode::Shared);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                LockHold const hold(lock, LockMode::Exclusive);
                ++first;
                std::this_thread::yield();
                ++second;
            }
        });
    }
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            rhu::RequestContext::Scope const actingFor(lender.lending());
            while (!stop.load()) {
                LockHold const hold(lock, LockMode::Shared);
                if (first != second) {
                    ++torn;
                }
            }
        });
    }
    threads[0].join();
    threads[1].join();
    stop = true;
    for (std::size_t t = 2; t < threads.size(); ++t) {
        threads[t].join();
    }
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(first, 6000);
    EXPECT_EQ(second, 6000);
}

}  // namespace

namespace {

// A thread holds the lock once it is made; once told to arrive, it waits for a request on the
// machine's thread with a lending of its holds, as a get waits for its predicate.
class WaitingHolder {
public:
    WaitingHolder(ReaderWriterLock& lock, LockMode mode, std::shared_ptr<rhu::RHU> machine)
        : thread([this, &lock, mode, machine] {
              LockHold const hold(lock, mode);
              holds = true;
              while (!arriving.load() && !finish.load()) {
                  std::this_thread::sleep_for(1ms);
              }
              if (arriving.load()) {
                  waitOn(*machine, std::make_shared<Lending const>(Lending::Lends::TheseHolds),
                         [this] { arrived = true; });
              }
              while (!finish.load()) {
                  std::this_thread::sleep_for(1ms);
              }
          }) {
        EXPECT_TRUE(waitFor([this] { return holds.load(); }, 10s));
    }
    ~WaitingHolder() {
        finish = true;
        thread.join();
    }
    WaitingHolder(WaitingHolder const&) = delete;
    WaitingHolder& operator=(WaitingHolder const&) = delete;

    void arrive() {
        arriving = true;
        EXPECT_TRUE(waitFor([this] { return arrived.load(); }, 10s));
    }

    // Waits for a request on the machine's thread, lending what it is given (null: nothing).
    static void waitOn(rhu::RHU& machine, std::shared_ptr<Lending const> const& lending,
                       std::function<void()> const& made) {
        rhu::Future<rhu::Result> future;
        LockHold::Wait wait(machine.workerThread(), lending);
        {
            rhu::RequestContext::Scope const onBehalf(lending);
            future = machine.feval("nothing", {}, 0, {}, machine.createRequestID());
        }
        wait.requested(future);
        made();
        future.wait();
        if (lending) {
            lending->end();
        }
    }

private:
    std::atomic<bool> holds{false};
    std::atomic<bool> arriving{false};
    std::atomic<bool> arrived{false};
    std::atomic<bool> finish{false};
    std::thread thread;
};

// When the lending that reaches the asking machine's thread comes.
enum class Arrival {
    // None comes: the machine runs no request that a thread waits for.
    Never,
    // Before the machine's code asks.
    Before,
    // While that code waits for the lock.
    WhileBlocked,
    // While it waits, to a machine whose thread waits, lending nothing, for the asker's.
    WhileBlockedThroughAnother,
};

struct MachineRule {
    char const* what;
    Arrival arrival;
    LockMode held;
    LockMode asked;
    bool writerWaits;
    Outcome expected;
};

std::shared_ptr<rhu::RHU> machineDoingNothing() {
    auto machine = rhu::RHU::create();
    machine->define("nothing", 0, 0, [](rhu::RHU::Arguments const&, std::size_t) {
        return std::vector<matrix::unique_array>{};
    });
    return machine;
}

Outcome play(MachineRule const& rule) {
    ReaderWriterLock lock;
    auto const asking = machineDoingNothing();
    auto const relay = machineDoingNothing();
    // The lending comes to the asking machine's thread directly, or through the relay's.
    auto const reached = rule.arrival == Arrival::WhileBlockedThroughAnother ? relay : asking;
    std::optional<WaitingHolder> holder(std::in_place, lock, rule.held, reached);

    std::atomic<bool> go{false};
    std::atomic<Result> result{Result::None};
    asking->define("ask", 0, 0, [&](rhu::RHU::Arguments const&, std::size_t) {
        while (!go.load()) {
            std::this_thread::sleep_for(1ms);
        }
        try {
            LockHold const hold(lock, rule.asked);
            result = Result::Proceeded;
        } catch (std::system_error const& e) {
            EXPECT_EQ(e.code(), std::make_error_code(std::errc::resource_deadlock_would_occur));
            result = Result::Refused;
        }
        return std::vector<matrix::unique_array>{};
    });
    // Code run for no repository call: no lending comes with it.
    auto const asked = asking->feval("ask", {}, 0, {}, asking->createRequestID());
    std::thread relaying;
    if (rule.arrival == Arrival::WhileBlockedThroughAnother) {
        std::atomic<bool> made{false};
        relay->define("relays", 0, 0, [&](rhu::RHU::Arguments const&, std::size_t) {
            WaitingHolder::waitOn(*asking, nullptr, [&] { made = true; });
            return std::vector<matrix::unique_array>{};
        });
        relaying = std::thread([&] { relay->feval("relays", {}, 0, {}, 1).wait(); });
        EXPECT_TRUE(waitFor([&] { return made.load(); }, 10s));
    }
    if (rule.arrival == Arrival::Before) {
        holder->arrive();
    }

    std::thread writer;
    if (rule.writerWaits) {
        writer = std::thread([&] {
            lock.lock();
            lock.unlock();
        });
        EXPECT_TRUE(waitFor([] { return ReaderWriterLock::waitingWriters() > 0; }, 10s));
    }
    go = true;
    if (rule.arrival == Arrival::WhileBlocked ||
        rule.arrival == Arrival::WhileBlockedThroughAnother) {
        EXPECT_FALSE(waitFor([&] { return result.load() != Result::None; }, 200ms))
            << rule.what << ": answered before the lending came";
        holder->arrive();
    }
    Outcome const outcome = outcomeOf(result, rule.expected);
    // The holder lets go once its request is done, which is behind the asker's.
    holder.reset();
    asked.wait();
    if (writer.joinable()) {
        writer.join();
    }
    if (relaying.joinable()) {
        relaying.join();
    }
    return outcome;
}

// Code a machine's thread runs for no repository call, while a thread that holds the lock waits
// for a request on that machine, or does not.
TEST(LockHoldThreadsTest, MachineThreadRules) {
    support::Watchdog const watchdog(120s, "machine thread hold rules");
    constexpr auto S = LockMode::Shared;
    constexpr auto X = LockMode::Exclusive;
    constexpr auto proceeds = Outcome::Proceeds;
    constexpr auto refused = Outcome::Refused;
    constexpr auto waits = Outcome::Waits;
    MachineRule const rules[] = {
        {"idle machine, exclusive ask of a held lock", Arrival::Never, S, X, false, waits},
        {"idle machine, shared behind a writer", Arrival::Never, S, S, true, waits},
        {"idle machine, shared of an exclusive hold", Arrival::Never, X, S, false, waits},
        {"lending queued, shared behind a writer", Arrival::Before, S, S, true, proceeds},
        {"lending queued, exclusive ask of a lent lock", Arrival::Before, S, X, false, refused},
        {"lending queued, shared of a lent exclusive", Arrival::Before, X, S, false, refused},
        {"blocked when it comes, shared behind a writer", Arrival::WhileBlocked, S, S, true,
         proceeds},
        {"blocked when it comes, exclusive ask", Arrival::WhileBlocked, S, X, false, refused},
        {"blocked when it comes, shared of a lent exclusive", Arrival::WhileBlocked, X, S, false,
         refused},
        {"blocked when it comes through another, shared behind a writer",
         Arrival::WhileBlockedThroughAnother, S, S, true, proceeds},
        {"blocked when it comes through another, exclusive ask",
         Arrival::WhileBlockedThroughAnother, S, X, false, refused},
    };
    for (MachineRule const& rule : rules) {
        Outcome const outcome = play(rule);
        EXPECT_EQ(outcome, rule.expected)
            << rule.what << ": " << name(outcome) << ", expected " << name(rule.expected);
    }
}

// A hold taken for a lending is a real one: it keeps a writer out after the lender has stopped
// waiting and let go, as long as it lasts.
TEST(LockHoldThreadsTest, AHoldTakenForALendingOutlivesIt) {
    support::Watchdog const watchdog(60s, "a hold outliving its lending");
    ReaderWriterLock lock;
    std::optional<Lender> lender(std::in_place, lock, LockMode::Shared);
    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        lock.lock();
        writerIn = true;
        lock.unlock();
    });
    EXPECT_TRUE(waitFor([] { return ReaderWriterLock::waitingWriters() > 0; }, 10s));
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread asker([&, lending = lender->lending()] {
        rhu::RequestContext::Scope const actingFor(lending);
        LockHold const hold(lock, LockMode::Shared);
        holding = true;
        while (!release.load()) {
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_TRUE(waitFor([&] { return holding.load(); }, 10s));
    // The lender ends its lending and lets go.
    lender.reset();
    EXPECT_FALSE(waitFor([&] { return writerIn.load(); }, 300ms))
        << "the writer came in while a hold taken for the lending lasted";
    release = true;
    asker.join();
    writer.join();
    EXPECT_TRUE(writerIn);
}

}  // namespace
