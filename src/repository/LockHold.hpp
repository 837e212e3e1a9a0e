#pragma once

#include <atomic>
#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <memory>
#include <thread>

#include "repository/ReaderWriterLock.hpp"
#include "rhu/RHU.hpp"

namespace varnock::repository::internal {

// How the system's reader/writer locks are held: the repositories' lock and each layer's lock.
enum class LockMode : std::uint8_t { Shared, Exclusive };

// Holds a reader/writer lock for one scope and records, for the calling thread, which locks it
// holds and how. None of the locks is recursive, and asking again for one a thread holds would
// wait for itself, so a thread is answered from that record, never from the lock:
// - asking for a lock it holds exclusively, in either mode, or exclusively for one it holds
//   shared, raises std::system_error with resource_deadlock_would_occur and locks nothing (it
//   would otherwise wait for ever);
// - asking again shared for one it holds shared keeps the hold it has, without a second
//   lock_shared that a waiting writer could block.
// The record is the thread's own, so holding a lock shared writes nothing that other readers share.
//
// A thread that hands work to another thread and waits for it lends that work its holds
// (Lending). The lending reaches the thread that runs the work in two ways:
// - as the work's request context (rhu::RequestContext), so that the thread acts for it while it
//   runs the work, and work it hands on in turn carries a lending of its own that leads on to it;
// - through the wait (Wait): while a thread waits for a machine's thread, everything that thread
//   runs before the work is done is work the waiter waits for, so it acts for the waiter's
//   lending, and for what the waiter acts for itself, whatever it runs, and so does every thread
//   it waits for in turn.
// Every hold is a real one. A lock that cannot be had at once, asked for by a thread that acts for
// a lending, is answered from the lenders' holds:
// - one a lender holds exclusively, or one asked exclusively that a lender holds at all, is
//   refused as above;
// - any other one asked shared is taken ahead of waiting writers: the lenders wait for this
//   thread, and a writer may be waiting for them (where a lender holds it shared no writer can
//   hold it, so nothing delays it). Threads that act for no lending queue behind waiting
//   writers, so readers cannot starve writers.
// A machine's thread that waits for a lock looks at its wait again when a thread starts waiting
// for it, or for a thread that waits for it: the wait then goes ahead, or is refused.
class LockHold {
public:
    LockHold(ReaderWriterLock& lock, LockMode mode);
    ~LockHold();
    LockHold(LockHold const&) = delete;
    LockHold& operator=(LockHold const&) = delete;

    // Sound only while the lender waits, without a time limit, for the work it lends to, and
    // keeps its holds until then; the lender ends the lending when its wait ends, and from then on
    // it lends nothing, neither its holds nor what was lent on through it.
    class Lending : public rhu::RequestContext {
    public:
        enum class Lends : std::uint8_t {
            // The calling thread's holds as they stand.
            TheseHolds,
            // None of them: the lender lets them go before it waits.
            NoHolds,
        };

        // Leads on to the lending the calling thread acts for.
        explicit Lending(Lends what);
        void end() const noexcept;

        // The lending the calling thread acts for (its request context), if any, ended or not.
        static std::shared_ptr<Lending const> actedFor();
        // Whether the calling thread acts for a lending: the one its request brought, ended or
        // not, or an open one of a thread that waits for it.
        static bool anyActedFor();

        // Ends a lending when a scope is left, on every path.
        class Ending {
        public:
            explicit Ending(Lending const& lending) noexcept : lending(lending) {}
            ~Ending() { lending.end(); }
            Ending(Ending const&) = delete;
            Ending& operator=(Ending const&) = delete;

        private:
            Lending const& lending;
        };

    private:
        friend class LockHold;

        struct Hold {
            ReaderWriterLock const* lock;
            LockMode mode;
        };

        boost::container::small_vector<Hold, 4> holds;
        std::shared_ptr<Lending const> onward;
        mutable std::atomic<bool> ended{false};
    };

    // The calling thread's wait for a request that a machine's thread (the runner) runs, recorded
    // from before the request is made until the waiter has seen it done. Machines run one request
    // at a time, so a runner that already waits, directly or through other runners, for the
    // calling thread would never run it: the wait is then refused (std::system_error with
    // resource_deadlock_would_occur) and nothing is recorded, so no request may be made. Of two
    // waits that would close a cycle at once, exactly one is refused. A runner that is the calling
    // thread itself, or none (a machine that runs requests inside the call), records nothing.
    class Wait {
    public:
        Wait(std::thread::id runner, std::shared_ptr<Lending const> lending);
        ~Wait();
        Wait(Wait const&) = delete;
        Wait& operator=(Wait const&) = delete;

        // The request is made: once its future is ready, the wait lends nothing and closes no
        // cycle. The future must outlive the wait.
        void requested(rhu::Future<rhu::Result> const& future);

    private:
        friend class LockHold;
        friend class Lending;
        struct Graph;
        enum class State : std::uint8_t { Unmade, Open, Done };
        State state() const;

        std::thread::id const waiter;
        std::thread::id const runner;
        std::shared_ptr<Lending const> const lending;
        bool recorded = false;
        // Guarded by the graph's mutex.
        rhu::Future<rhu::Result> const* future = nullptr;
    };

private:
    struct Answer;
    static void lentBy(Lending const* lending, ReaderWriterLock const* lock, Answer& answer);

    ReaderWriterLock& lock;
};

}  // namespace varnock::repository::internal
