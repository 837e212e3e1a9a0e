#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <system_error>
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
    // Half the readers come ahead of waiting writers, which must look for readers again before
    // they hold the lock.
    for (int t = 0; t < 6; ++t) {
        bool const ahead = t % 2 == 1;
        threads.emplace_back([&, ahead] {
            for (int i = 0; i < 4000; ++i) {
                ahead ? lock.lock_shared(ReaderWriterLock::ReaderOrder::AheadOfWaitingWriters)
                      : lock.lock_shared();
                readersInside.fetch_add(1);
                if (writersInside.load() != 0) {
                    ++overlaps;
                }
                if (first != second) {
                    ++torn;
                }
                readersInside.fetch_sub(1);
                lock.unlock_shared();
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
// and while it holds the lock no reader is inside.
TEST(ReaderWriterLockThreadsTest, AWriterIsNotStarvedByAStreamOfReaders) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "a writer under a reader stream");
    ReaderWriterLock lock;
    std::atomic<bool> writerDone{false};
    std::atomic<int> readsBefore{0};
    std::atomic<int> readersInside{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!writerDone.load()) {
                std::shared_lock hold(lock);
                ++readersInside;
                ++readsBefore;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --readersInside;
            }
        });
    }
    while (readsBefore.load() < 100) {
        std::this_thread::yield();
    }
    int insideWhileWriting = -1;
    {
        std::unique_lock hold(lock);
        insideWhileWriting = readersInside.load();
        writerDone = true;
    }
    for (auto& thread : readers) {
        thread.join();
    }
    EXPECT_EQ(insideWhileWriting, 0);
}

// More threads than the lock has slots: threads share slots, and all of them still hold it
// together, keep a writer out until the last one leaves, and are kept out by it in turn.
TEST(ReaderWriterLockThreadsTest, MoreReadersThanSlotsShareThemCorrectly) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "more readers than slots");
    ReaderWriterLock lock;
    constexpr int readers = 80;
    std::atomic<int> inside{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < readers; ++t) {
        threads.emplace_back([&] {
            std::shared_lock hold(lock);
            ++inside;
            while (!release.load()) {
                std::this_thread::yield();
            }
            --inside;
        });
    }
    while (inside.load() < readers) {
        std::this_thread::yield();
    }
    int insideWhenWriterGotIn = -1;
    std::thread writer([&] {
        std::unique_lock hold(lock);
        insideWhenWriterGotIn = inside.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(insideWhenWriterGotIn, -1);
    release = true;
    writer.join();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(insideWhenWriterGotIn, 0);

    // The same threads' slots again, now against a writer that holds the lock.
    lock.lock();
    std::atomic<int> refused{0};
    threads.clear();
    for (int t = 0; t < readers; ++t) {
        threads.emplace_back([&] { refused += !lock.try_lock_shared(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    lock.unlock();
    EXPECT_EQ(refused.load(), readers);
}

// The thread that holds the lock exclusively is refused when it asks again, in either mode,
// instead of waiting for itself; another thread is not.
TEST(ReaderWriterLockThreadsTest, TheOwnerIsRefusedAtTheLock) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "the owner asks again");
    ReaderWriterLock lock;
    auto const deadlock = std::make_error_code(std::errc::resource_deadlock_would_occur);
    lock.lock();
    for (bool shared : {false, true}) {
        try {
            shared ? lock.lock_shared() : lock.lock();
            ADD_FAILURE() << "the owner got the lock again";
        } catch (std::system_error const& e) {
            EXPECT_EQ(e.code(), deadlock);
        }
    }
    bool otherRefused = false;
    std::thread other([&] {
        try {
            std::shared_lock hold(lock);
        } catch (std::system_error const&) {
            otherRefused = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lock.unlock();
    other.join();
    EXPECT_FALSE(otherRefused);
    // Released, it can be taken again by the same thread.
    ASSERT_TRUE(lock.try_lock());
    lock.unlock();
}

// While a writer waits for a reader, a new reader queues behind it unless it comes ahead of
// waiting writers; once the writer holds the lock, both wait for it.
TEST(ReaderWriterLockThreadsTest, AReaderAheadOfWaitingWritersPassesOnlyAWaitingOne) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "a reader ahead of writers");
    using Order = ReaderWriterLock::ReaderOrder;
    ReaderWriterLock lock;
    lock.lock_shared();
    std::atomic<bool> writerHolds{false};
    std::atomic<bool> letGo{false};
    std::thread writer([&] {
        lock.lock();
        writerHolds = true;
        while (!letGo.load()) {
            std::this_thread::yield();
        }
        lock.unlock();
    });
    while (ReaderWriterLock::waitingWriters() == 0) {
        std::this_thread::yield();
    }
    // A reader on a thread of its own; whether it got in within a while.
    struct Reader {
        std::atomic<bool> in{false};
        std::thread thread;
    };
    auto const readerGetsIn = [&](Reader& reader, Order order) {
        reader.thread = std::thread([&lock, &reader, order] {
            lock.lock_shared(order);
            reader.in = true;
            lock.unlock_shared();
        });
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!reader.in.load() && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        return reader.in.load();
    };
    Reader behind;
    EXPECT_FALSE(readerGetsIn(behind, Order::BehindWaitingWriters));
    Reader ahead;
    EXPECT_TRUE(readerGetsIn(ahead, Order::AheadOfWaitingWriters));
    ahead.thread.join();
    EXPECT_FALSE(writerHolds.load());

    lock.unlock_shared();
    while (!writerHolds.load()) {
        std::this_thread::yield();
    }
    Reader late;
    EXPECT_FALSE(readerGetsIn(late, Order::AheadOfWaitingWriters));
    letGo = true;
    writer.join();
    behind.thread.join();
    late.thread.join();
    EXPECT_EQ(ReaderWriterLock::waitingWriters(), 0u);
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer knows the lock as a mutex: taking two of them in both orders is reported.
TEST(ReaderWriterLockThreadsTest, ALockOrderInversionIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ReaderWriterLock first;
            ReaderWriterLock second;
            first.lock();
            second.lock_shared();
            second.unlock_shared();
            first.unlock();
            second.lock();
            first.lock_shared();
            first.unlock_shared();
            second.unlock();
        },
        "lock-order-inversion");
}
#endif

// An interrupted wait ends at once and holds nothing: a writer interrupted while it waits for
// readers gives up its claim, so readers behind it come in.
TEST(ReaderWriterLockThreadsTest, AnInterruptedWaitEndsHoldingNothing) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "interrupted waits");
    using namespace std::chrono_literals;
    ReaderWriterLock lock;
    lock.lock_shared();
    ReaderWriterLock::Waiter writerWaiter;
    std::atomic<int> writerResult{-1};
    std::thread writer([&] { writerResult = lock.lock(writerWaiter) ? 1 : 0; });
    while (ReaderWriterLock::waitingWriters() == 0) {
        std::this_thread::sleep_for(1ms);
    }
    ReaderWriterLock::Waiter readerWaiter;
    std::atomic<int> readerResult{-1};
    std::thread reader([&] {
        readerResult =
            lock.lock_shared(ReaderWriterLock::ReaderOrder::BehindWaitingWriters, readerWaiter) ? 1
                                                                                                : 0;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(readerResult.load(), -1) << "a reader passed a waiting writer";
    readerWaiter.interrupt();
    reader.join();
    EXPECT_EQ(readerResult.load(), 0);
    writerWaiter.interrupt();
    writer.join();
    EXPECT_EQ(writerResult.load(), 0);
    // Neither holds anything: a reader comes in behind no writer, and once the first reader
    // leaves a writer has the lock at once.
    EXPECT_TRUE(lock.try_lock_shared());
    lock.unlock_shared();
    lock.unlock_shared();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
    // An interruption before the wait ends the next wait; a lock to be had at once is had.
    ReaderWriterLock::Waiter early;
    early.interrupt();
    EXPECT_TRUE(lock.lock(early));
    lock.unlock();
}

// Readers and writers that wait with waiters, interrupted at random and asking again, beside
// plain ones: none meets a writer, and every writer's change lands once.
TEST(ReaderWriterLockThreadsTest, InterruptedWaitersUnderContention) {
    support::Watchdog const watchdog(std::chrono::seconds(120), "interrupted waiters");
    ReaderWriterLock lock;
    long first = 0;
    long second = 0;
    std::atomic<int> torn{0};
    std::atomic<bool> stop{false};
    constexpr int rounds = 2000;
    std::vector<ReaderWriterLock::Waiter> waiters(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            ReaderWriterLock::Waiter& waiter = waiters[t];
            for (int i = 0; i < rounds; ++i) {
                if (t < 2) {
                    while (!lock.lock(waiter)) {
                        waiter.clear();
                    }
                    ++first;
                    std::this_thread::yield();
                    ++second;
                    lock.unlock();
                } else {
                    auto const order = t == 2
                                           ? ReaderWriterLock::ReaderOrder::BehindWaitingWriters
                                           : ReaderWriterLock::ReaderOrder::AheadOfWaitingWriters;
                    while (!lock.lock_shared(order, waiter)) {
                        waiter.clear();
                    }
                    torn += first != second;
                    lock.unlock_shared();
                }
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i) {
            std::unique_lock const hold(lock);
            ++first;
            ++second;
        }
    });
    std::thread interrupter([&] {
        for (unsigned i = 0; !stop.load(); ++i) {
            waiters[i % waiters.size()].interrupt();
            std::this_thread::yield();
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    stop = true;
    interrupter.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(first, 3 * rounds);
    EXPECT_EQ(second, 3 * rounds);
}

}  // namespace
