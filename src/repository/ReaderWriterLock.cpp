#include "repository/ReaderWriterLock.hpp"

#include <system_error>

namespace varnock::repository::internal {

namespace {

// Threads take slots in turn; threads sharing a slot share its counter, which stays correct.
std::size_t slotOfThisThread(std::size_t count) {
    static std::atomic<std::size_t> next{0};
    thread_local std::size_t const slot = next.fetch_add(1, std::memory_order_relaxed);
    return slot % count;
}

}  // namespace

// The reader counts itself in, then looks for a writer; the writer raises its flag, then looks
// for readers. Both sequentially consistent, so at least one of them sees the other.
void ReaderWriterLock::lock_shared() {
    Slot& slot = slots[slotOfThisThread(slotCount)];
    for (;;) {
        slot.readers.fetch_add(1, std::memory_order_seq_cst);
        if (!writing.load(std::memory_order_seq_cst)) {
            return;
        }
        leaveSlot(slot);
        refuseTheOwner();
        writing.wait(true, std::memory_order_seq_cst);
    }
}

bool ReaderWriterLock::try_lock_shared() {
    Slot& slot = slots[slotOfThisThread(slotCount)];
    slot.readers.fetch_add(1, std::memory_order_seq_cst);
    if (!writing.load(std::memory_order_seq_cst)) {
        return true;
    }
    leaveSlot(slot);
    return false;
}

void ReaderWriterLock::unlock_shared() {
    leaveSlot(slots[slotOfThisThread(slotCount)]);
}

void ReaderWriterLock::leaveSlot(Slot& slot) {
    slot.readers.fetch_sub(1, std::memory_order_seq_cst);
    // Only a writer waits on a slot; without one, leaving touches nothing shared.
    if (writing.load(std::memory_order_seq_cst)) {
        slot.readers.notify_all();
    }
}

void ReaderWriterLock::waitForReaders() {
    for (Slot& slot : slots) {
        for (auto n = slot.readers.load(std::memory_order_seq_cst); n != 0;
             n = slot.readers.load(std::memory_order_seq_cst)) {
            slot.readers.wait(n, std::memory_order_seq_cst);
        }
    }
}

void ReaderWriterLock::refuseTheOwner() const {
    if (owner.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
}

void ReaderWriterLock::lock() {
    refuseTheOwner();
    writers.lock();
    owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    writing.store(true, std::memory_order_seq_cst);
    waitForReaders();
}

bool ReaderWriterLock::try_lock() {
    if (!writers.try_lock()) {
        return false;
    }
    owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    writing.store(true, std::memory_order_seq_cst);
    for (Slot& slot : slots) {
        if (slot.readers.load(std::memory_order_seq_cst) != 0) {
            unlock();
            return false;
        }
    }
    return true;
}

void ReaderWriterLock::unlock() {
    owner.store(std::thread::id{}, std::memory_order_relaxed);
    writing.store(false, std::memory_order_seq_cst);
    writing.notify_all();
    writers.unlock();
}

}  // namespace varnock::repository::internal
