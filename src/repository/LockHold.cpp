#include "repository/LockHold.hpp"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace varnock::repository::internal {

namespace {

struct Held {
    ReaderWriterLock* lock;
    LockMode mode;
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

ReaderWriterLock::Waiter& waiterOfThisThread() {
    thread_local ReaderWriterLock::Waiter waiter;
    return waiter;
}

}  // namespace

// What the lendings a thread acts for say of one lock.
struct LockHold::Answer {
    Lent strongest = Lent::None;
    // It acts for a lending that has not ended.
    bool open = false;

    bool refuses(LockMode mode) const {
        return strongest == Lent::Exclusive ||
               (strongest == Lent::Shared && mode == LockMode::Exclusive);
    }
};

// Which thread waits for which: a thread that waits for a runner is one of the runner's waiters.
// Only waits whose request is not yet done count; one whose request is not yet made may be done
// already, so an answer that rests on it is asked again once it is made (at once: its maker is
// between the record and the request and waits for nothing).
struct LockHold::Wait::Graph {
    struct Node {
        std::vector<Wait const*> out;
        std::vector<Wait const*> in;
        // Where the thread waits for a lock, so that a new waiter can have it look again.
        ReaderWriterLock::Waiter* blocked = nullptr;

        bool empty() const { return out.empty() && in.empty() && blocked == nullptr; }
    };

    // Few threads wait for each other at a time.
    using Threads = boost::container::small_vector<std::thread::id, 8>;

    std::mutex mutex;
    std::unordered_map<std::thread::id, Node> nodes;

    // Never destroyed: machines' threads may still wait while statics are destroyed.
    static Graph& instance() {
        static Graph* const graph = new Graph;
        return *graph;
    }

    void forget(std::thread::id thread) {
        auto const it = nodes.find(thread);
        if (it != nodes.end() && it->second.empty()) {
            nodes.erase(it);
        }
    }

    static void unlink(std::vector<Wait const*>& waits, Wait const* wait) {
        waits.erase(std::find(waits.begin(), waits.end(), wait));
    }

    // All or nothing: room is made in both lists before the wait goes into either.
    void record(Wait const* wait) {
        try {
            auto& out = nodes[wait->waiter].out;
            auto& in = nodes[wait->runner].in;
            out.reserve(out.size() + 1);
            in.reserve(in.size() + 1);
            out.push_back(wait);
            in.push_back(wait);
        } catch (...) {
            forget(wait->waiter);
            forget(wait->runner);
            throw;
        }
    }

    void erase(Wait const* wait) {
        unlink(nodes.at(wait->waiter).out, wait);
        unlink(nodes.at(wait->runner).in, wait);
        forget(wait->waiter);
        forget(wait->runner);
    }

    // Visits from, then every runner it waits for in turn over the waits follows lets through,
    // each once, until visit says to stop; whether it stopped.
    template <class Follows, class Visit>
    bool downstream(std::thread::id from, Follows follows, Visit visit) const {
        Threads todo{from};
        Threads seen{from};
        while (!todo.empty()) {
            std::thread::id const thread = todo.back();
            todo.pop_back();
            auto const it = nodes.find(thread);
            if (visit(thread, it == nodes.end() ? nullptr : &it->second)) {
                return true;
            }
            if (it == nodes.end()) {
                continue;
            }
            for (Wait const* wait : it->second.out) {
                if (follows(*wait) &&
                    std::find(seen.begin(), seen.end(), wait->runner) == seen.end()) {
                    seen.push_back(wait->runner);
                    todo.push_back(wait->runner);
                }
            }
        }
        return false;
    }

    // Whether from waits, through runners, for to: over open waits, and unmade ones if asked.
    bool reaches(std::thread::id from, std::thread::id to, bool unmadeToo) const {
        return downstream(
            from,
            [unmadeToo](Wait const& wait) {
                State const state = wait.state();
                return state == State::Open || (state == State::Unmade && unmadeToo);
            },
            [to](std::thread::id thread, Node const*) { return thread == to; });
    }

    // Has the runner, and every thread it waits for in turn, look at its lock wait again.
    void interruptFrom(std::thread::id runner) const {
        downstream(
            runner, [](Wait const&) { return true; },
            [](std::thread::id, Node const* node) {
                if (node != nullptr && node->blocked != nullptr) {
                    node->blocked->interrupt();
                }
                return false;
            });
    }

    // Adds what the thread's waiters lend, and what they act for through their own waiters: to
    // certain over open waits only, to all over unmade ones too.
    void answerFor(std::thread::id thread, ReaderWriterLock const* lock, Answer& certain,
                   Answer& all) const {
        struct Visit {
            std::thread::id thread;
            // Reached through a wait not yet made.
            bool unsure;
        };
        boost::container::small_vector<Visit, 8> todo{{thread, false}};
        boost::container::small_vector<Visit, 8> seen{{thread, false}};
        while (!todo.empty()) {
            Visit const visit = todo.back();
            todo.pop_back();
            auto const it = nodes.find(visit.thread);
            if (it == nodes.end()) {
                continue;
            }
            for (Wait const* wait : it->second.in) {
                State const state = wait->state();
                if (state == State::Done) {
                    continue;
                }
                bool const unsure = visit.unsure || state == State::Unmade;
                lentBy(wait->lending.get(), lock, all);
                if (!unsure) {
                    lentBy(wait->lending.get(), lock, certain);
                }
                // Looked at already, at least as surely.
                if (std::any_of(seen.begin(), seen.end(), [&](Visit const& s) {
                        return s.thread == wait->waiter && (!s.unsure || unsure);
                    })) {
                    continue;
                }
                seen.push_back({wait->waiter, unsure});
                todo.push_back({wait->waiter, unsure});
            }
        }
    }
};

LockHold::Lending::Lending(Lends what) : onward(actedFor()) {
    if (what == Lends::NoHolds) {
        return;
    }
    for (Held const& held : heldByThisThread()) {
        holds.push_back({held.lock, held.mode});
    }
}

void LockHold::Lending::end() const noexcept {
    ended.store(true, std::memory_order_release);
}

std::shared_ptr<LockHold::Lending const> LockHold::Lending::actedFor() {
    return std::dynamic_pointer_cast<Lending const>(rhu::RequestContext::current());
}

// The lendings up to the first that has ended; a null lock asks only whether any is open.
void LockHold::lentBy(Lending const* lending, ReaderWriterLock const* lock, Answer& answer) {
    for (; lending != nullptr; lending = lending->onward.get()) {
        if (lending->ended.load(std::memory_order_acquire)) {
            return;
        }
        answer.open = true;
        for (Lending::Hold const& hold : lending->holds) {
            if (hold.lock == lock) {
                answer.strongest =
                    std::max(answer.strongest,
                             hold.mode == LockMode::Exclusive ? Lent::Exclusive : Lent::Shared);
            }
        }
    }
}

bool LockHold::Lending::anyActedFor() {
    if (actedFor()) {
        return true;
    }
    // Only a machine's thread is waited for.
    if (!rhu::RHU::onAMachinesThread()) {
        return false;
    }
    Wait::Graph& graph = Wait::Graph::instance();
    for (;;) {
        Answer certain;
        Answer all;
        {
            std::lock_guard const guard(graph.mutex);
            graph.answerFor(std::this_thread::get_id(), nullptr, certain, all);
        }
        if (certain.open || !all.open) {
            return certain.open;
        }
        std::this_thread::yield();
    }
}

LockHold::Wait::Wait(std::thread::id runner, std::shared_ptr<Lending const> lending)
    : waiter(std::this_thread::get_id()), runner(runner), lending(std::move(lending)) {
    if (runner == std::thread::id() || runner == waiter) {
        return;
    }
    Graph& graph = Graph::instance();
    for (;;) {
        {
            std::lock_guard const guard(graph.mutex);
            if (graph.reaches(runner, waiter, false)) {
                refuse();
            }
            if (!graph.reaches(runner, waiter, true)) {
                graph.record(this);
                recorded = true;
                graph.interruptFrom(runner);
                return;
            }
        }
        std::this_thread::yield();
    }
}

LockHold::Wait::~Wait() {
    if (!recorded) {
        return;
    }
    Graph& graph = Graph::instance();
    std::lock_guard const guard(graph.mutex);
    graph.erase(this);
}

void LockHold::Wait::requested(rhu::Future<rhu::Result> const& made) {
    if (!recorded) {
        return;
    }
    Graph& graph = Graph::instance();
    std::lock_guard const guard(graph.mutex);
    future = &made;
}

LockHold::Wait::State LockHold::Wait::state() const {
    if (future == nullptr) {
        return State::Unmade;
    }
    return future->valid() && !future->is_ready() ? State::Open : State::Done;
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
        held.push_back({&lock, mode, 1});
        return;
    }
    std::shared_ptr<Lending const> const context = Lending::actedFor();
    auto const order = [](Answer const& answer) {
        return answer.open ? ReaderWriterLock::ReaderOrder::AheadOfWaitingWriters
                           : ReaderWriterLock::ReaderOrder::BehindWaitingWriters;
    };
    if (!rhu::RHU::onAMachinesThread()) {
        // No thread waits for this one but through its request's context, which cannot change.
        Answer answer;
        lentBy(context.get(), &lock, answer);
        if (answer.refuses(mode)) {
            refuse();
        }
        if (mode == LockMode::Exclusive) {
            lock.lock();
        } else {
            lock.lock_shared(order(answer));
        }
        held.push_back({&lock, mode, 1});
        return;
    }
    // A machine's thread: a thread may start waiting for it while it waits for the lock.
    ReaderWriterLock::Waiter& waiter = waiterOfThisThread();
    Wait::Graph& graph = Wait::Graph::instance();
    std::thread::id const self = std::this_thread::get_id();
    // Until the wait ends, a new waiter of this thread has it look again.
    struct Published {
        Wait::Graph& graph;
        std::thread::id self;
        ~Published() {
            std::lock_guard const guard(graph.mutex);
            graph.nodes.at(self).blocked = nullptr;
            graph.forget(self);
        }
    };
    for (;;) {
        waiter.clear();
        Answer certain;
        lentBy(context.get(), &lock, certain);
        Answer all = certain;
        {
            std::lock_guard const guard(graph.mutex);
            graph.answerFor(self, &lock, certain, all);
            if (certain.refuses(mode)) {
                refuse();
            }
            if (!all.refuses(mode)) {
                graph.nodes[self].blocked = &waiter;
            }
        }
        if (all.refuses(mode)) {
            std::this_thread::yield();
            continue;
        }
        bool had = false;
        {
            Published const published{graph, self};
            had = mode == LockMode::Exclusive ? lock.lock(waiter)
                                              : lock.lock_shared(order(all), waiter);
        }
        if (had) {
            break;
        }
    }
    held.push_back({&lock, mode, 1});
}

LockHold::~LockHold() {
    auto& held = heldByThisThread();
    Held* const mine = find(held, &lock);
    if (--mine->depth > 0) {
        return;
    }
    Held const gone = *mine;
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(mine - held.data()));
    if (gone.mode == LockMode::Exclusive) {
        lock.unlock();
    } else {
        lock.unlock_shared();
    }
}

}  // namespace varnock::repository::internal
