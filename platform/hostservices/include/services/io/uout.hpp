#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services::io {

// The host console. Each write() is one unit of output; a capture records
// one entry per write.
class ConsoleStream {
public:
    void write(std::u16string_view text);
    ConsoleStream& operator<<(std::u16string_view text) {
        write(text);
        return *this;
    }

    // Test hooks: while a capture is active, writes go to it instead of
    // standard output.
    void beginCapture();
    std::vector<std::u16string> endCapture();

private:
    std::mutex mutex_;
    bool capturing_ = false;
    std::vector<std::u16string> captured_;
};

extern ConsoleStream uout;

}  // namespace services::io

// Whether the console renders markup (bold, hyperlinks).
bool utPrintfIsHot();
// Test hook: switches the markup test.
void utSetPrintfIsHot(bool hot);
