#pragma once

#include <cstdint>

#include "repository/ReaderWriterLock.hpp"

namespace varnock::repository::internal {

// How the system's reader/writer locks are held: the repositories' lock and each layer's lock.
enum class LockMode : std::uint8_t { Shared, Exclusive };
enum class LockKind : std::uint8_t { Repositories, Layer };

// Holds a reader/writer lock for one scope and records, for the calling thread, which locks it
// holds and how. None of the locks is recursive, and asking again for one a thread holds would
// wait for itself, so a thread is answered from that record, never from the lock:
// - asking for a lock it holds exclusively, in either mode, or exclusively for one it holds
//   shared, raises std::system_error with resource_deadlock_would_occur and locks nothing (it
//   would otherwise wait for itself for ever);
// - asking again shared for one it holds shared keeps the hold it has, without a second
//   lock_shared that a waiting writer could block.
// The record is the thread's own, so holding a lock shared writes nothing that other readers share.
class LockHold {
public:
    LockHold(ReaderWriterLock& lock, LockMode mode, LockKind kind);
    ~LockHold();
    LockHold(LockHold const&) = delete;
    LockHold& operator=(LockHold const&) = delete;

private:
    ReaderWriterLock& lock;
};

}  // namespace varnock::repository::internal
