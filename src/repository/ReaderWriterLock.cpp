#include "repository/ReaderWriterLock.hpp"

#include <system_error>

#if defined(__SANITIZE_THREAD__)
#define VARNOCK_TSAN_LOCK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VARNOCK_TSAN_LOCK 1
#endif
#endif

#ifdef VARNOCK_TSAN_LOCK
#include <sanitizer/tsan_interface.h>
// The tool sees only the atomics inside, which tell it nothing about lock order.
#define VARNOCK_TSAN(call) call
#define VARNOCK_TSAN_READ __tsan_mutex_read_lock
#define VARNOCK_TSAN_TRY __tsan_mutex_try_lock
#define VARNOCK_TSAN_FAILED __tsan_mutex_try_lock_failed
#else
#define VARNOCK_TSAN(call)
#endif

namespace varnock::repository::internal {

namespace {

// Threads take slots in turn; threads sharing a slot share its counter, which stays correct.
std::size_t slotOfThisThread(std::size_t count) {
    static std::atomic<std::size_t> next{0};
    thread_local std::size_t const slot = next.fetch_add(1, std::memory_order_relaxed);
    return slot % count;
}

std::atomic<std::uint32_t> waitingWriterCount{0};

}  // namespace

void ReaderWriterLock::Waiter::interrupt() {
    interrupted.store(true, std::memory_order_seq_cst);
    word.fetch_add(1, std::memory_order_seq_cst);
    word.notify_one();
}

// Wakes the threads waiting on the counter, and every waiter, whose own word is what it waits on.
void ReaderWriterLock::wake(std::atomic<std::uint32_t>& counter) {
    counter.fetch_add(1, std::memory_order_seq_cst);
    counter.notify_all();
    if (waiterCount.load(std::memory_order_seq_cst) == 0) {
        return;
    }
    std::lock_guard const guard(waitersMutex);
    for (Waiter* waiter = waiters; waiter != nullptr; waiter = waiter->next) {
        waiter->word.fetch_add(1, std::memory_order_seq_cst);
        waiter->word.notify_one();
    }
}

// Until ready() holds, reading what it waits on before each look, so that a wake between the two
// ends the wait at once. With a waiter, also until that waiter is interrupted (false): it then
// waits on its word, linked in first, so that a wake that does not see it linked came before its
// look.
template <class Ready>
bool ReaderWriterLock::await(std::atomic<std::uint32_t>& counter, Ready ready, Waiter* waiter) {
    if (waiter == nullptr) {
        for (;;) {
            auto const seen = counter.load(std::memory_order_seq_cst);
            if (ready()) {
                return true;
            }
            counter.wait(seen, std::memory_order_seq_cst);
        }
    }
    {
        std::lock_guard const guard(waitersMutex);
        waiter->previous = nullptr;
        waiter->next = waiters;
        if (waiters != nullptr) {
            waiters->previous = waiter;
        }
        waiters = waiter;
        waiterCount.fetch_add(1, std::memory_order_seq_cst);
    }
    bool readied = false;
    for (;;) {
        auto const seen = waiter->word.load(std::memory_order_seq_cst);
        if (ready()) {
            readied = true;
            break;
        }
        if (waiter->interrupted.load(std::memory_order_seq_cst)) {
            break;
        }
        waiter->word.wait(seen, std::memory_order_seq_cst);
    }
    std::lock_guard const guard(waitersMutex);
    (waiter->previous != nullptr ? waiter->previous->next : waiters) = waiter->next;
    if (waiter->next != nullptr) {
        waiter->next->previous = waiter->previous;
    }
    waiterCount.fetch_sub(1, std::memory_order_seq_cst);
    return readied;
}

ReaderWriterLock::ReaderWriterLock() {
    VARNOCK_TSAN(__tsan_mutex_create(this, 0));
}

ReaderWriterLock::~ReaderWriterLock() {
    VARNOCK_TSAN(__tsan_mutex_destroy(this, 0));
}

// The reader counts itself in, then looks for a writer; the writer raises its flag, then looks
// for readers. Both sequentially consistent, so at least one of them sees the other. A waiter
// reads the counter it waits on before it looks at what it waits for, so a change between the
// two ends its wait at once. A reader ahead of waiting writers looks only for a writer that holds
// the lock, which looks for readers again after saying so.
void ReaderWriterLock::lock_shared(ReaderOrder order) {
    lockShared(order, nullptr);
}

bool ReaderWriterLock::lock_shared(ReaderOrder order, Waiter& waiter) {
    return lockShared(order, &waiter);
}

bool ReaderWriterLock::lockShared(ReaderOrder order, Waiter* waiter) {
    VARNOCK_TSAN(__tsan_mutex_pre_lock(this, VARNOCK_TSAN_READ));
    std::atomic<bool> const& gate = order == ReaderOrder::BehindWaitingWriters ? writing : held;
    Slot& slot = slots[slotOfThisThread(slotCount)];
    for (;;) {
        slot.readers.fetch_add(1, std::memory_order_seq_cst);
        if (!gate.load(std::memory_order_seq_cst)) {
            VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_READ, 0));
            return true;
        }
        leaveSlot(slot);
        bool waited = false;
        try {
            refuseTheOwner();
            waited = await(
                released, [&] { return !gate.load(std::memory_order_seq_cst); }, waiter);
        } catch (...) {
            VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_READ | VARNOCK_TSAN_FAILED, 0));
            throw;
        }
        if (!waited) {
            VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_READ | VARNOCK_TSAN_FAILED, 0));
            return false;
        }
    }
}

bool ReaderWriterLock::try_lock_shared() {
    VARNOCK_TSAN(__tsan_mutex_pre_lock(this, VARNOCK_TSAN_READ | VARNOCK_TSAN_TRY));
    Slot& slot = slots[slotOfThisThread(slotCount)];
    slot.readers.fetch_add(1, std::memory_order_seq_cst);
    if (!writing.load(std::memory_order_seq_cst)) {
        VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_READ | VARNOCK_TSAN_TRY, 0));
        return true;
    }
    leaveSlot(slot);
    VARNOCK_TSAN(__tsan_mutex_post_lock(
        this, VARNOCK_TSAN_READ | VARNOCK_TSAN_TRY | VARNOCK_TSAN_FAILED, 0));
    return false;
}

void ReaderWriterLock::unlock_shared() {
    VARNOCK_TSAN(__tsan_mutex_pre_unlock(this, VARNOCK_TSAN_READ));
    leaveSlot(slots[slotOfThisThread(slotCount)]);
    VARNOCK_TSAN(__tsan_mutex_post_unlock(this, VARNOCK_TSAN_READ));
}

void ReaderWriterLock::leaveSlot(Slot& slot) {
    slot.readers.fetch_sub(1, std::memory_order_seq_cst);
    // Only a writer waits for readers; without one, leaving touches nothing shared.
    if (writing.load(std::memory_order_seq_cst)) {
        wake(left);
    }
}

void ReaderWriterLock::refuseTheOwner() const {
    if (owner.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
}

// One writer at a time: raising the flag claims the lock and turns new readers away at once.
bool ReaderWriterLock::claim(Waiter* waiter) {
    return await(
        released,
        [this] {
            bool expected = false;
            return writing.compare_exchange_strong(expected, true, std::memory_order_seq_cst);
        },
        waiter);
}

bool ReaderWriterLock::waitForReaders(Waiter* waiter) {
    bool counted = false;
    bool gone = true;
    for (Slot& slot : slots) {
        auto const empty = [&slot] { return slot.readers.load(std::memory_order_seq_cst) == 0; };
        if (empty()) {
            continue;
        }
        if (!counted) {
            counted = true;
            waitingWriterCount.fetch_add(1, std::memory_order_relaxed);
        }
        if (!await(left, empty, waiter)) {
            gone = false;
            break;
        }
    }
    if (counted) {
        waitingWriterCount.fetch_sub(1, std::memory_order_relaxed);
    }
    return gone;
}

bool ReaderWriterLock::noReaders() const {
    for (Slot const& slot : slots) {
        if (slot.readers.load(std::memory_order_seq_cst) != 0) {
            return false;
        }
    }
    return true;
}

std::uint32_t ReaderWriterLock::waitingWriters() {
    return waitingWriterCount.load(std::memory_order_relaxed);
}

void ReaderWriterLock::lock() {
    lockExclusive(nullptr);
}

bool ReaderWriterLock::lock(Waiter& waiter) {
    return lockExclusive(&waiter);
}

bool ReaderWriterLock::lockExclusive(Waiter* waiter) {
    refuseTheOwner();
    VARNOCK_TSAN(__tsan_mutex_pre_lock(this, 0));
    if (!claim(waiter)) {
        VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_FAILED, 0));
        return false;
    }
    owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    for (;;) {
        if (!waitForReaders(waiter)) {
            release();
            VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_FAILED, 0));
            return false;
        }
        held.store(true, std::memory_order_seq_cst);
        if (noReaders()) {
            break;
        }
        // A reader came in ahead of this writer between the two looks.
        held.store(false, std::memory_order_seq_cst);
        wake(released);
    }
    VARNOCK_TSAN(__tsan_mutex_post_lock(this, 0, 0));
    return true;
}

bool ReaderWriterLock::try_lock() {
    VARNOCK_TSAN(__tsan_mutex_pre_lock(this, VARNOCK_TSAN_TRY));
    bool expected = false;
    if (!writing.compare_exchange_strong(expected, true, std::memory_order_seq_cst)) {
        VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_TRY | VARNOCK_TSAN_FAILED, 0));
        return false;
    }
    owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    held.store(true, std::memory_order_seq_cst);
    if (!noReaders()) {
        release();
        VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_TRY | VARNOCK_TSAN_FAILED, 0));
        return false;
    }
    VARNOCK_TSAN(__tsan_mutex_post_lock(this, VARNOCK_TSAN_TRY, 0));
    return true;
}

void ReaderWriterLock::unlock() {
    VARNOCK_TSAN(__tsan_mutex_pre_unlock(this, 0));
    release();
    VARNOCK_TSAN(__tsan_mutex_post_unlock(this, 0));
}

void ReaderWriterLock::release() {
    owner.store(std::thread::id{}, std::memory_order_relaxed);
    held.store(false, std::memory_order_seq_cst);
    writing.store(false, std::memory_order_seq_cst);
    wake(released);
}

}  // namespace varnock::repository::internal
