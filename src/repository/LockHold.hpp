#pragma once

#include <atomic>
#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <memory>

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
// (Lending). The lending travels as the work's request context (rhu::RequestContext), so the
// thread that runs the work acts for the lender, and work it hands on in turn carries a lending
// of its own holds that leads on to what was lent to it: down a chain of such threads, each acts
// for every lender above it. A lock that cannot be had at once, asked for by a thread that acts
// for a lending, is answered from the lenders' holds:
// - one a lender holds shared, asked shared, is held without locking;
// - one a lender holds exclusively, or one asked exclusively that a lender holds at all, is
//   refused as above;
// - any other one asked shared is taken ahead of waiting writers: the lenders wait for this
//   thread, and a writer may be waiting for them. Threads that act for no lending queue behind
//   waiting writers, so readers cannot starve writers.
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

private:
    ReaderWriterLock& lock;
};

}  // namespace varnock::repository::internal
