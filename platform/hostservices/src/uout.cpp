/*
 * Sends UTF-16 text to standard output as UTF-8, or collects it, one entry per write, while a
 * capture is on; a separate process-wide flag is kept alongside.
 */
#include "services/io/uout.hpp"

#include <atomic>
#include <cstdio>

#include "bq/i18n/String.hpp"

namespace services::io {

ConsoleStream uout;

void ConsoleStream::write(std::u16string_view text) {
    std::lock_guard lock(mutex_);
    if (capturing_) {
        captured_.emplace_back(text);
        return;
    }
    std::string const bytes = bq::i18n::to_string(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void ConsoleStream::beginCapture() {
    std::lock_guard lock(mutex_);
    capturing_ = true;
    // A second begin without an end discards what was collected so far.
    captured_.clear();
}

std::vector<std::u16string> ConsoleStream::endCapture() {
    std::lock_guard lock(mutex_);
    capturing_ = false;
    return std::exchange(captured_, {});
}

}  // namespace services::io

namespace {
// Accessed with relaxed ordering: the flag's own value is atomic, but setting it publishes no
// other data.
std::atomic<bool> printfIsHot{false};
}

bool utPrintfIsHot() { return printfIsHot.load(std::memory_order_relaxed); }

void utSetPrintfIsHot(bool hot) { printfIsHot.store(hot, std::memory_order_relaxed); }
