#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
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
// - A wait given a Waiter ends early, holding nothing, when another thread interrupts that
//   waiter: the waiting thread's reasons to wait may have changed meanwhile.
//
// Under ThreadSanitizer it is announced as a reader/writer mutex, so that lock-order inversions
// with it are reported.
class ReaderWriterLock {
public:
    // Where a new reader stands against a writer that waits for the readers in to leave.
    enum class ReaderOrder : std::uint8_t { BehindWaitingWriters, AheadOfWaitingWriters };

    // A thread's own wake-up for its waits, which another thread may end early (interrupt).
    class Waiter {
    public:
        Waiter() = default;
        Waiter(Waiter const&) = delete;
        Waiter& operator=(Waiter const&) = delete;

        // Ends the wait the owner is in, or its next one; from any thread.
        void interrupt();
        // Called by the owner before it looks at its reasons to wait, so that an interruption
        // made after that look still ends the wait that follows.
        void clear() { interrupted.store(false, std::memory_order_seq_cst); }

    private:
        friend class ReaderWriterLock;
        std::atomic<std::uint32_t> word{0};
        std::atomic<bool> interrupted{false};
        Waiter* next = nullptr;
        Waiter* previous = nullptr;
    };

    ReaderWriterLock();
    ~ReaderWriterLock();
    ReaderWriterLock(ReaderWriterLock const&) = delete;
    ReaderWriterLock& operator=(ReaderWriterLock const&) = delete;

    void lock();
    // False, holding nothing, when the waiter was interrupted before the lock was had.
    bool lock(Waiter& waiter);
    bool try_lock();
    void unlock();

    void lock_shared() { lock_shared(ReaderOrder::BehindWaitingWriters); }
    void lock_shared(ReaderOrder order);
    bool lock_shared(ReaderOrder order, Waiter& waiter);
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

    // The waits end false only when the waiter, if any, is interrupted.
    bool lockShared(ReaderOrder order, Waiter* waiter);
    bool lockExclusive(Waiter* waiter);
    bool claim(Waiter* waiter);
    bool waitForReaders(Waiter* waiter);
    template <class Ready>
    bool await(std::atomic<std::uint32_t>& counter, Ready ready, Waiter* waiter);
    void wake(std::atomic<std::uint32_t>& counter);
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
    // Waiters wait on their own word, so that one can be woken alone; every wake above wakes
    // them too. Linked in under the mutex, which is held for nothing but the list.
    std::atomic<std::uint32_t> waiterCount{0};
    std::mutex waitersMutex;
    Waiter* waiters = nullptr;
};

}  // namespace varnock::repository::internal
