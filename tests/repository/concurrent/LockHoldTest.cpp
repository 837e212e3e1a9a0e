#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

#include "repository/LockHold.hpp"
#include "support/Watchdog.hpp"

namespace {

using namespace std::chrono_literals;
using varnock::repository::internal::LockHold;
using varnock::repository::internal::LockMode;
using varnock::repository::internal::ReaderWriterLock;

// Who holds the lock when the asking thread asks for it.
enum class Holder {
    Nobody,
    Asker,
    // Another thread that lends its holds to the asker while its piece of work is pending.
    Lender,
    // The same, but its piece has ended.
    LenderDone,
    // A thread that lends to some other worker.
    LenderElsewhere,
    // A thread that starts lending to the asker only once the asker waits.
    LenderLater,
};

enum class Outcome { Proceeds, Refused, Waits, ProceedsOnceLent, RefusedOnceLent };

char const* name(Outcome outcome) {
    switch (outcome) {
        case Outcome::Proceeds:
            return "proceeds";
        case Outcome::Refused:
            return "refused";
        case Outcome::Waits:
            return "waits";
        case Outcome::ProceedsOnceLent:
            return "proceeds once lent";
        case Outcome::RefusedOnceLent:
            return "refused once lent";
    }
    return "?";
}

struct Rule {
    char const* what;
    Holder holder;
    LockMode held;
    LockMode asked;
    // A writer waits for the lock when the asker asks: a second lock_shared would wait behind it.
    bool writerWaits;
    Outcome expected;
};

enum class Result { None, Proceeded, Refused };

template <class Done>
bool waitFor(Done done, std::chrono::milliseconds limit) {
    auto const until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

Outcome play(Rule const& rule) {
    ReaderWriterLock lock;
    std::atomic<bool> go{false};
    std::atomic<Result> result{Result::None};
    std::atomic<bool> askerHolds{false};
    std::thread asker([&] {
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

    std::atomic<bool> pieceDone{rule.holder == Holder::LenderDone};
    std::atomic<bool> lenderHolds{false};
    std::atomic<bool> startLending{false};
    std::atomic<bool> finish{false};
    std::thread lender;
    bool const lends = rule.holder == Holder::Lender || rule.holder == Holder::LenderDone ||
                       rule.holder == Holder::LenderElsewhere || rule.holder == Holder::LenderLater;
    std::thread elsewhere([&] {
        while (!finish.load()) {
            std::this_thread::sleep_for(1ms);
        }
    });
    if (lends) {
        std::thread::id const worker =
            rule.holder == Holder::LenderElsewhere ? elsewhere.get_id() : asker.get_id();
        lender = std::thread([&, worker] {
            LockHold const hold(lock, rule.held);
            std::optional<LockHold::Lending> lending;
            auto const pending = [&] { return !pieceDone.load(); };
            if (rule.holder != Holder::LenderLater) {
                lending.emplace(worker, pending);
            }
            lenderHolds = true;
            while (!finish.load()) {
                if (startLending.load() && !lending) {
                    lending.emplace(worker, pending);
                }
                std::this_thread::sleep_for(1ms);
            }
        });
        EXPECT_TRUE(waitFor([&] { return lenderHolds.load(); }, 10s));
    }
    if (rule.holder == Holder::Asker) {
        EXPECT_TRUE(waitFor([&] { return askerHolds.load(); }, 10s));
    }

    std::thread writer;
    if (rule.writerWaits) {
        writer = std::thread([&] {
            lock.lock();
            lock.unlock();
        });
        // Once the writer has announced itself, no new reader gets in.
        EXPECT_TRUE(waitFor(
            [&] {
                if (lock.try_lock_shared()) {
                    lock.unlock_shared();
                    return false;
                }
                return true;
            },
            10s));
    }

    go = true;
    Outcome outcome = Outcome::Waits;
    // An answer expected at once may take long on a loaded machine; a wait is watched briefly.
    bool const waitExpected = rule.expected == Outcome::Waits ||
                              rule.expected == Outcome::ProceedsOnceLent ||
                              rule.expected == Outcome::RefusedOnceLent;
    if (waitFor([&] { return result.load() != Result::None; }, waitExpected ? 200ms : 10s)) {
        outcome = result.load() == Result::Proceeded ? Outcome::Proceeds : Outcome::Refused;
    } else if (rule.holder == Holder::LenderLater) {
        startLending = true;
        if (waitFor([&] { return result.load() != Result::None; }, 10s)) {
            outcome = result.load() == Result::Proceeded ? Outcome::ProceedsOnceLent
                                                         : Outcome::RefusedOnceLent;
        }
    }
    finish = true;
    if (lender.joinable()) {
        lender.join();
    }
    asker.join();
    if (writer.joinable()) {
        writer.join();
    }
    elsewhere.join();
    return outcome;
}

TEST(LockHoldThreadsTest, HoldRules) {
    support::Watchdog const watchdog(120s, "lock hold rules");
    constexpr auto S = LockMode::Shared;
    constexpr auto X = LockMode::Exclusive;
    Rule const rules[] = {
        {"free lock, shared", Holder::Nobody, S, S, false, Outcome::Proceeds},
        {"free lock, exclusive", Holder::Nobody, S, X, false, Outcome::Proceeds},
        {"own shared again behind a writer", Holder::Asker, S, S, true, Outcome::Proceeds},
        {"own shared, then exclusive", Holder::Asker, S, X, false, Outcome::Refused},
        {"own exclusive, then shared", Holder::Asker, X, S, false, Outcome::Refused},
        {"own exclusive, then exclusive", Holder::Asker, X, X, false, Outcome::Refused},
        {"lent shared, shared behind a writer", Holder::Lender, S, S, true, Outcome::Proceeds},
        {"lent shared, exclusive", Holder::Lender, S, X, false, Outcome::Refused},
        {"lent exclusive, shared", Holder::Lender, X, S, false, Outcome::Refused},
        {"lent exclusive, exclusive", Holder::Lender, X, X, false, Outcome::Refused},
        {"lent for a piece that ended", Holder::LenderDone, S, S, true, Outcome::Waits},
        {"lent to another worker", Holder::LenderElsewhere, S, S, true, Outcome::Waits},
        {"another thread's shared hold", Holder::LenderElsewhere, S, S, false, Outcome::Proceeds},
        {"lent while waiting shared", Holder::LenderLater, S, S, true, Outcome::ProceedsOnceLent},
        {"lent while waiting exclusive", Holder::LenderLater, S, X, false,
         Outcome::RefusedOnceLent},
    };
    for (Rule const& rule : rules) {
        Outcome const outcome = play(rule);
        EXPECT_EQ(outcome, rule.expected)
            << rule.what << ": " << name(outcome) << ", expected " << name(rule.expected);
    }
}

}  // namespace
