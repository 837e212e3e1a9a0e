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
// wait until it is done, so a stream of readers cannot starve it. Not recursive: the thread holding
// it exclusively that asks for it again gets resource_deadlock_would_occur, as from
// std::shared_mutex, instead of waiting for itself; LockHold answers the other cases.
class ReaderWriterLock {
public:
    ReaderWriterLock() = default;
    ReaderWriterLock(ReaderWriterLock const&) = delete;
    ReaderWriterLock& operator=(ReaderWriterLock const&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    void lock_shared();
    bool try_lock_shared();
    void unlock_shared();

private:
    static constexpr std::size_t slotCount = 32;
    static constexpr std::size_t lineSize = 64;

    struct alignas(lineSize) Slot {
        std::atomic<std::uint32_t> readers{0};
    };

    void waitForReaders();
    void leaveSlot(Slot& slot);
    void refuseTheOwner() const;

    std::array<Slot, slotCount> slots;
    // One writer at a time holds it for the whole exclusive hold.
    std::mutex writers;
    std::atomic<std::thread::id> owner{};
    alignas(lineSize) std::atomic<bool> writing{false};
};

}  // namespace varnock::repository::internal
