#include "repository/LockHold.hpp"

#include <cstddef>
#include <system_error>
#include <vector>

namespace varnock::repository::internal {

namespace {

struct Held {
    ReaderWriterLock* lock;
    LockMode mode;
    LockKind kind;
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

}  // namespace

LockHold::LockHold(ReaderWriterLock& lock, LockMode mode, LockKind kind) : lock(lock) {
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
    if (mode == LockMode::Exclusive) {
        lock.lock();
    } else {
        lock.lock_shared();
    }
    held.push_back({&lock, mode, kind, 1});
}

LockHold::~LockHold() {
    auto& held = heldByThisThread();
    Held* const mine = find(held, &lock);
    if (--mine->depth > 0) {
        return;
    }
    LockMode const mode = mine->mode;
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(mine - held.data()));
    if (mode == LockMode::Exclusive) {
        lock.unlock();
    } else {
        lock.unlock_shared();
    }
}

}  // namespace varnock::repository::internal
