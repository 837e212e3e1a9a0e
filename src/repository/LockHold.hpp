#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "repository/ReaderWriterLock.hpp"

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
// A thread that waits for work it handed to a worker thread lends its record to that worker
// (Lending): the worker then counts as that thread too. A lock the lender holds shared, the
// worker holds shared without locking; a lock the lender holds exclusively, or one the worker
// asks exclusively for that the lender holds at all, is refused as above. A worker already
// waiting for such a lock when the lending starts stops waiting and is answered the same way.
class LockHold {
public:
    LockHold(ReaderWriterLock& lock, LockMode mode);
    ~LockHold();
    LockHold(LockHold const&) = delete;
    LockHold& operator=(LockHold const&) = delete;

    // Lends the calling thread's holds to a worker for a scope. Sound only where the worker runs
    // work one piece at a time in the order handed to it, and the lender waits, without a time
    // limit, for a piece it handed over: everything the worker runs before that piece ends then
    // ends before the lender goes on, so what it lends cannot go away under the worker. pending
    // says whether the piece waited for has not ended yet; once it has, nothing is lent. A worker
    // that is the calling thread, or no thread, is lent nothing.
    class Lending {
    public:
        Lending(std::thread::id worker, std::function<bool()> pending);
        ~Lending();
        Lending(Lending const&) = delete;
        Lending& operator=(Lending const&) = delete;

    private:
        std::function<bool()> const pending;
        bool lent = false;
    };

private:
    ReaderWriterLock& lock;
};

}  // namespace varnock::repository::internal
