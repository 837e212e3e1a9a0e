#include "repository/LockHold.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace varnock::repository::internal {

namespace {

struct Held {
    ReaderWriterLock* lock;
    LockMode mode;
    // Held shared through a lending thread's hold, without locking.
    bool borrowed;
    // Holds of this thread that share the one acquisition (shared ones only).
    std::uint32_t depth;
};

// The locks the calling thread holds, latest last. A thread holds few at a time: the
// repositories' lock, the layer it changes and one it looks up.
std::vector<Held>& heldByThisThread() {
    thread_local std::vector<Held> held;
    return held;
}

Held* find(std::vector<Held>& held, ReaderWriterLock const* lock) {
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        if (it->lock == lock) {
            return &*it;
        }
    }
    return nullptr;
}

[[noreturn]] void refuse() {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
}

// The records lent to workers. Lendings are rare (a thread waiting for host code), so they share
// one mutex; a thread asks it only while some lending is open.
struct Lendings {
    struct Entry {
        void const* key;
        std::thread::id worker;
        std::vector<Held> const* holds;
        std::function<bool()> const* pending;
    };

    std::mutex mutex;
    std::vector<Entry> entries;
    std::atomic<std::size_t> open{0};
};

Lendings& lendings() {
    // Never destroyed: a worker may still ask while the process exits.
    static Lendings* const all = new Lendings;
    return *all;
}

enum class Lent : std::uint8_t { None, Shared, Exclusive };

// The strongest hold of the lock among the records lent to the calling thread.
Lent lentToThisThread(ReaderWriterLock const* lock) {
    Lendings& all = lendings();
    if (all.open.load(std::memory_order_seq_cst) == 0) {
        return Lent::None;
    }
    std::thread::id const me = std::this_thread::get_id();
    Lent strongest = Lent::None;
    std::lock_guard const guard(all.mutex);
    for (Lendings::Entry const& entry : all.entries) {
        if (entry.worker != me || !(*entry.pending)()) {
            continue;
        }
        for (Held const& held : *entry.holds) {
            if (held.lock == lock) {
                strongest = std::max(
                    strongest, held.mode == LockMode::Exclusive ? Lent::Exclusive : Lent::Shared);
            }
        }
    }
    return strongest;
}

bool lentNow(void const* lock) {
    return lentToThisThread(static_cast<ReaderWriterLock const*>(lock)) != Lent::None;
}

}  // namespace

LockHold::LockHold(ReaderWriterLock& lock, LockMode mode) : lock(lock) {
    auto& held = heldByThisThread();
    if (Held* const mine = find(held, &lock)) {
        if (mode == LockMode::Exclusive || mine->mode == LockMode::Exclusive) {
            refuse();
        }
        ++mine->depth;
        return;
    }
    // Room first, so that once locked the record cannot fail.
    held.reserve(held.size() + 1);
    // The lendings are asked only when the lock cannot be had at once: a lock the thread can take
    // it simply takes.
    ReaderWriterLock::GiveUp const onLending{&lentNow, &lock};
    for (;;) {
        bool const locked =
            mode == LockMode::Exclusive ? lock.lock(onLending) : lock.lock_shared(onLending);
        if (locked) {
            held.push_back({&lock, mode, false, 1});
            return;
        }
        switch (lentToThisThread(&lock)) {
            case Lent::Exclusive:
                refuse();
            case Lent::Shared:
                if (mode == LockMode::Exclusive) {
                    refuse();
                }
                held.push_back({&lock, LockMode::Shared, true, 1});
                return;
            case Lent::None:
                // The lending ended while the wait gave up: wait again.
                break;
        }
    }
}

LockHold::~LockHold() {
    auto& held = heldByThisThread();
    Held* const mine = find(held, &lock);
    if (--mine->depth > 0) {
        return;
    }
    Held const gone = *mine;
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(mine - held.data()));
    if (gone.borrowed) {
        return;
    }
    if (gone.mode == LockMode::Exclusive) {
        lock.unlock();
    } else {
        lock.unlock_shared();
    }
}

LockHold::Lending::Lending(std::thread::id worker, std::function<bool()> pending)
    : pending(std::move(pending)) {
    if (worker == std::thread::id{} || worker == std::this_thread::get_id()) {
        return;
    }
    auto const& held = heldByThisThread();
    Lendings& all = lendings();
    {
        std::lock_guard const guard(all.mutex);
        all.entries.push_back({this, worker, &held, &this->pending});
        all.open.fetch_add(1, std::memory_order_seq_cst);
    }
    lent = true;
    // A worker waiting for one of these locks asks again whether it is lent.
    for (Held const& hold : held) {
        hold.lock->wakeWaiters();
    }
}

LockHold::Lending::~Lending() {
    if (!lent) {
        return;
    }
    Lendings& all = lendings();
    std::lock_guard const guard(all.mutex);
    std::erase_if(all.entries, [this](Lendings::Entry const& entry) { return entry.key == this; });
    all.open.fetch_sub(1, std::memory_order_seq_cst);
}

}  // namespace varnock::repository::internal
