#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace support {

// Whether done() came true within the limit, looked at every millisecond.
template <class Done>
bool waitFor(Done done, std::chrono::milliseconds limit) {
    auto const until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Until done() comes true; a test that calls it has a watchdog.
inline void waitUntil(std::function<bool()> const& done) {
    while (!done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace support
