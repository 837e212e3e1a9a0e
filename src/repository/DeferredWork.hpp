#pragma once

#include <functional>

namespace varnock::repository {

// Work that a listener hands on to run once its thread has released the repositories' lock:
// waiting, under that lock, for another thread that needs the lock would never end. A thread opens
// a scope before it takes the lock exclusively; the outermost scope runs the work it collected
// when it closes, after the lock is released, in the order deferred.
class DeferredWork {
public:
    class Scope {
    public:
        Scope();
        // Runs the work; a failure of the work reaches nobody.
        ~Scope();
        Scope(Scope const&) = delete;
        Scope& operator=(Scope const&) = delete;
    };

    // Queues the work for the calling thread's outermost scope; false, and nothing queued, when the
    // thread has none open (the caller then does the work itself).
    static bool defer(std::function<void()> work);
    // Whether the calling thread has a scope open, so that defer would queue.
    static bool scopeOpen();
};

}  // namespace varnock::repository
