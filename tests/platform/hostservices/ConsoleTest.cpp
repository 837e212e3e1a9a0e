/*
 * Checks that captured console output keeps each write as one whole entry, even with four threads
 * writing at once, and that the markup switch can be set and cleared. The console and the switch
 * are shared by the whole process, so a test ends its capture or resets the switch before it
 * returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "services/io/uout.hpp"
#include "support/Watchdog.hpp"

TEST(ConsoleTest, CaptureRecordsOneEntryPerWrite) {
    services::io::uout.beginCapture();
    services::io::uout << u"first line\n";
    services::io::uout.write(u"second");
    auto const captured = services::io::uout.endCapture();
    EXPECT_EQ(captured, (std::vector<std::u16string>{u"first line\n", u"second"}));
    // The first call handed the entries over, so nothing is left for a second.
    EXPECT_TRUE(services::io::uout.endCapture().empty());
}

TEST(ConsoleTest, ConcurrentWritesAreNotInterleaved) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "concurrent writes");
    services::io::uout.beginCapture();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            std::u16string const line(64, static_cast<char16_t>(u'a' + t));
            for (int i = 0; i < 100; ++i)
                services::io::uout.write(line);
        });
    }
    for (auto& w : writers)
        w.join();
    auto const captured = services::io::uout.endCapture();
    ASSERT_EQ(captured.size(), 400u);
    for (auto const& entry : captured) {
        // A 64-character entry mixed from two threads would hold fewer copies of its first letter.
        EXPECT_EQ(std::count(entry.begin(), entry.end(), entry.front()), 64);
    }
}

TEST(ConsoleTest, MarkupSwitch) {
    EXPECT_FALSE(utPrintfIsHot());
    utSetPrintfIsHot(true);
    EXPECT_TRUE(utPrintfIsHot());
    utSetPrintfIsHot(false);
}
