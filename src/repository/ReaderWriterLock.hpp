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
// - The waiting calls can be given a condition that ends the wait without locking (they answer
//   false); it is asked before each wait and whenever wakeWaiters() is called.
//
// Under ThreadSanitizer it is announced as a reader/writer mutex, so that lock-order inversions
// with it are reported.
class ReaderWriterLock {
public:
    // Asked while a call waits; true gives up the wait.
    struct GiveUp {
        bool (*when)(void const* context) = nullptr;
        void const* context = nullptr;

        bool operator()() const { return when != nullptr && when(context); }
    };

    ReaderWriterLock();
    ~ReaderWriterLock();
    ReaderWriterLock(ReaderWriterLock const&) = delete;
    ReaderWriterLock& operator=(ReaderWriterLock const&) = delete;

    void lock() { lock(GiveUp{}); }
    bool lock(GiveUp const& giveUp);
    bool try_lock();
    void unlock();

    void lock_shared() { lock_shared(GiveUp{}); }
    bool lock_shared(GiveUp const& giveUp);
    bool try_lock_shared();
    void unlock_shared();

    // Wakes every waiting call to ask its condition again.
    void wakeWaiters();

private:
    static constexpr std::size_t slotCount = 32;
    static constexpr std::size_t lineSize = 64;

    struct alignas(lineSize) Slot {
        std::atomic<std::uint32_t> readers{0};
    };

    bool claim(GiveUp const& giveUp);
    bool waitForReaders(GiveUp const& giveUp);
    void release();
    void leaveSlot(Slot& slot);
    void refuseTheOwner() const;

    std::array<Slot, slotCount> slots;
    // Raised by the one writer that has claimed the lock, for the whole of its exclusive hold and
    // while it waits for readers to leave.
    alignas(lineSize) std::atomic<bool> writing{false};
    std::atomic<std::thread::id> owner{};
    // Bumped when a writer lets go (readers and writers wait on it) and when a reader leaves while
    // a writer waits (that writer waits on it); both when waiters must ask their condition again.
    alignas(lineSize) std::atomic<std::uint32_t> released{0};
    std::atomic<std::uint32_t> left{0};
};

}  // namespace varnock::repository::internal
