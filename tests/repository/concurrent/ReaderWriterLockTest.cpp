#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "repository/ReaderWriterLock.hpp"
#include "support/Watchdog.hpp"

namespace {

using varnock::repository::internal::ReaderWriterLock;

// Writers change a pair of plain values that readers check together: a reader or a writer let
// in beside a writer sees them apart (and ThreadSanitizer reports the race).
TEST(ReaderWriterLockThreadsTest, WritersExcludeReadersAndEachOtherUnderContention) {
    support::Watchdog const watchdog(std::chrono::seconds(120), "writers exclude readers");
    ReaderWriterLock lock;
    long first = 0;
    long second = 0;
    std::atomic<int> writersInside{0};
    std::atomic<int> readersInside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> torn{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                std::unique_lock hold(lock);
                if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) {
                    ++overlaps;
                }
                ++first;
                std::this_thread::yield();
                ++second;
                writersInside.fetch_sub(1);
            }
        });
    }
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 4000; ++i) {
                std::shared_lock hold(lock);
                readersInside.fetch_add(1);
                if (writersInside.load() != 0) {
                    ++overlaps;
                }
                if (first != second) {
                    ++torn;
                }
                readersInside.fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(first, 3 * 2000);
    EXPECT_EQ(second, 3 * 2000);
}

// Readers hold the lock together, and while they do a writer is refused, as a reader is while a
// writer holds it.
TEST(ReaderWriterLockThreadsTest, ReadersRunTogetherAndKeepWritersOut) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "readers run together");
    ReaderWriterLock lock;
    constexpr int readers = 4;
    std::atomic<int> inside{0};
    std::atomic<bool> release{false};
    std::atomic<int> sawAll{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < readers; ++t) {
        threads.emplace_back([&] {
            std::shared_lock hold(lock);
            ++inside;
            auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (inside.load() < readers && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
            if (inside.load() == readers) {
                ++sawAll;
            }
            while (!release.load()) {
                std::this_thread::yield();
            }
        });
    }
    while (inside.load() < readers) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(lock.try_lock());
    release = true;
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(sawAll, readers);

    ASSERT_TRUE(lock.try_lock());
    bool readerGotIn = true;
    std::thread([&] { readerGotIn = lock.try_lock_shared(); }).join();
    lock.unlock();
    EXPECT_FALSE(readerGotIn);
    std::thread([&] {
        readerGotIn = lock.try_lock_shared();
        if (readerGotIn) {
            lock.unlock_shared();
        }
    }).join();
    EXPECT_TRUE(readerGotIn);
}

// Readers whose holds overlap so that the lock is never free of readers: a writer still gets in,
// and the readers arriving after it wait for it.
TEST(ReaderWriterLockThreadsTest, AWriterIsNotStarvedByAStreamOfReaders) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "a writer under a reader stream");
    ReaderWriterLock lock;
    std::atomic<bool> writerDone{false};
    std::atomic<int> readsBefore{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!writerDone.load()) {
                std::shared_lock hold(lock);
                ++readsBefore;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    while (readsBefore.load() < 100) {
        std::this_thread::yield();
    }
    {
        std::unique_lock hold(lock);
        writerDone = true;
    }
    for (auto& thread : readers) {
        thread.join();
    }
    EXPECT_TRUE(writerDone);
}

}  // namespace
