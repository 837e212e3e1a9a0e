#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace varnock::repository::internal {

// A reader/writer lock whose shared acquire writes only a counter of the calling thread's slot,
// each slot on a cache line of its own, so readers on different cores do not contend as they do
// on std::shared_mutex's one counter. A writer announces itself first: readers arriving after it
// wait until it is done, so a stream of readers cannot starve it.
//
// Contract:
// - Not recursive: the thread holding it exclusively that asks for it again, in either mode, gets
//   std::system_error with resource_deadlock_would_occur instead of waiting for itself. Other
//   repeated requests are LockHold's to answer.
// - A hold is released on the thread that took it: a shared hold counts the thread's own slot in
//   and out.
// - There are more threads than slots as soon as the process has run more than 32: threads then
//   share slots, and a shared slot counts all its readers, so the lock stays correct; only readers
//   of one slot contend again.
// - No fork while it is held: the child would inherit counts of threads it does not have.
// - A reader may be let in ahead of writers that wait (AheadOfWaitingWriters), for a reader that
//   the waiting writer's own wait depends on; it still waits while a writer holds the lock.
//
// Under ThreadSanitizer it is announced as a reader/writer mutex, so that lock-order inversions
// with it are reported.
class ReaderWriterLock {
public:
    // Where a new reader stands against a writer that waits for the readers in to leave.
    enum class ReaderOrder : std::uint8_t { BehindWaitingWriters, AheadOfWaitingWriters };

    ReaderWriterLock();
    ~ReaderWriterLock();
    ReaderWriterLock(ReaderWriterLock const&) = delete;
    ReaderWriterLock& operator=(ReaderWriterLock const&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    void lock_shared() { lock_shared(ReaderOrder::BehindWaitingWriters); }
    void lock_shared(ReaderOrder order);
    bool try_lock_shared();
    void unlock_shared();

    // Writers of the process that have claimed a lock and wait for its readers to leave, so that
    // new readers behind them are turned away: for tests that must know a writer waits.
    static std::uint32_t waitingWriters();

private:
    static constexpr std::size_t slotCount = 32;
    static constexpr std::size_t lineSize = 64;

    struct alignas(lineSize) Slot {
        std::atomic<std::uint32_t> readers{0};
    };

    void claim();
    void waitForReaders();
    bool noReaders() const;
    void release();
    void leaveSlot(Slot& slot);
    void refuseTheOwner() const;

    std::array<Slot, slotCount> slots;
    // Raised by the one writer that has claimed the lock, for the whole of its exclusive hold and
    // while it waits for readers to leave.
    alignas(lineSize) std::atomic<bool> writing{false};
    // Raised by that writer once no reader is in, for its exclusive hold; it looks for readers
    // once more after raising it, so a reader let in ahead of it meanwhile sends it back to wait.
    std::atomic<bool> held{false};
    std::atomic<std::thread::id> owner{};
    // Bumped when a writer lets go or goes back to waiting (readers and writers wait on it), and
    // when a reader leaves while a writer waits (that writer waits on it).
    alignas(lineSize) std::atomic<std::uint32_t> released{0};
    std::atomic<std::uint32_t> left{0};
};

}  // namespace varnock::repository::internal
