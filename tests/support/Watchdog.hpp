#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace support {

// Ends the test process with a failure when the scope is still running after its limit, so that
// a test whose threads hang fails instead of stalling the run. Threads that hang cannot be joined,
// so the process leaves without unwinding.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what) : what(std::move(what)) {
        guard = std::thread([this, limit] {
            std::unique_lock lock(mutex);
            if (!woken.wait_for(lock, limit, [this] { return done; })) {
                std::fprintf(stderr, "watchdog: %s still running after %lld s; giving up\n",
                             this->what.c_str(), static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        });
    }

    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        woken.notify_all();
        guard.join();
    }

    Watchdog(Watchdog const&) = delete;
    Watchdog& operator=(Watchdog const&) = delete;

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    std::thread guard;
};

}  // namespace support
