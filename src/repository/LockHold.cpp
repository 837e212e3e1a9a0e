#include "repository/LockHold.hpp"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <vector>

namespace varnock::repository::internal {

namespace {

struct Held {
    ReaderWriterLock* lock;
    LockMode mode;
    // Held shared through a lender's hold, without locking.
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

enum class Lent : std::uint8_t { None, Shared, Exclusive };

}  // namespace

LockHold::Lending::Lending(Lends what) : onward(actedFor()) {
    if (what == Lends::NoHolds) {
        return;
    }
    // Borrowed holds are lent on through onward, as long as the lending they came from lasts.
    for (Held const& held : heldByThisThread()) {
        if (!held.borrowed) {
            holds.push_back({held.lock, held.mode});
        }
    }
}

void LockHold::Lending::end() const noexcept {
    ended.store(true, std::memory_order_release);
}

std::shared_ptr<LockHold::Lending const> LockHold::Lending::actedFor() {
    return std::dynamic_pointer_cast<Lending const>(rhu::RequestContext::current());
}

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
    // A lock the thread can take at once it simply takes; the lendings are asked only otherwise.
    if (mode == LockMode::Shared && lock.try_lock_shared()) {
        held.push_back({&lock, mode, false, 1});
        return;
    }
    // The strongest hold of the lock among the lenders this thread acts for, up to the first
    // lending that has ended; open when it acts for one that has not.
    bool open = false;
    Lent strongest = Lent::None;
    std::shared_ptr<Lending const> const first = Lending::actedFor();
    for (Lending const* lending = first.get(); lending != nullptr;
         lending = lending->onward.get()) {
        if (lending->ended.load(std::memory_order_acquire)) {
            break;
        }
        open = true;
        for (Lending::Hold const& hold : lending->holds) {
            if (hold.lock == &lock) {
                strongest = std::max(
                    strongest, hold.mode == LockMode::Exclusive ? Lent::Exclusive : Lent::Shared);
            }
        }
    }
    switch (strongest) {
        case Lent::Exclusive:
            refuse();
        case Lent::Shared:
            if (mode == LockMode::Exclusive) {
                refuse();
            }
            held.push_back({&lock, LockMode::Shared, true, 1});
            return;
        case Lent::None:
            break;
    }
    if (mode == LockMode::Exclusive) {
        lock.lock();
    } else {
        lock.lock_shared(open ? ReaderWriterLock::ReaderOrder::AheadOfWaitingWriters
                              : ReaderWriterLock::ReaderOrder::BehindWaitingWriters);
    }
    held.push_back({&lock, mode, false, 1});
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

}  // namespace varnock::repository::internal
