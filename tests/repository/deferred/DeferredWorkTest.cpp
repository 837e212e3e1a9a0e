/*
 * Checks when deferred work runs: after the exclusive lock is released, or when the outermost
 * scope ends. Work is queued through a static call, so the scope open around that call decides
 * whether it is accepted.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "repository/DeferredWork.hpp"
#include "repository/ReaderWriterLock.hpp"
#include "repository/internal/ConcurrentRepository.hpp"

namespace {

using varnock::repository::ConcurrentRepository;
using varnock::repository::DeferredWork;
using varnock::repository::internal::IMultiContextRepository;

TEST(DeferredWorkTest, WorkDeferredUnderTheExclusiveLockRunsOnceItIsReleased) {
    // Declared before the repository, which is given a pointer to it, so that it is destroyed
    // later.
    varnock::repository::internal::ReaderWriterLock lock;
    ConcurrentRepository repository;
    repository.setDataProtectionProvider(&lock);
    std::vector<std::string> order;
    repository.whileExclusive([&](IMultiContextRepository&) {
        EXPECT_TRUE(DeferredWork::defer([&] {
            // The probe succeeds only if the exclusive lock is gone; it must give its shared hold
            // back at once.
            bool const free = lock.try_lock_shared();
            if (free) {
                lock.unlock_shared();
            }
            order.push_back(free ? "after unlock" : "under the lock");
        }));
        // The exception must neither reach the caller nor stop the item queued after it.
        EXPECT_TRUE(DeferredWork::defer([] { throw std::runtime_error("reaches nobody"); }));
        EXPECT_TRUE(DeferredWork::defer([&] { order.push_back("in order"); }));
        order.push_back("work");
        return 0;
    });
    EXPECT_EQ(order, (std::vector<std::string>{"work", "after unlock", "in order"}));
}

TEST(DeferredWorkTest, OnlyTheOutermostScopeRunsTheWorkAndWithoutOneNothingIsQueued) {
    EXPECT_FALSE(DeferredWork::defer([] { FAIL() << "queued without a scope"; }));
    int runs = 0;
    {
        DeferredWork::Scope const outer;
        {
            DeferredWork::Scope const inner;
            EXPECT_TRUE(DeferredWork::defer([&] { ++runs; }));
        }
        // Leaving the inner scope runs nothing yet.
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
