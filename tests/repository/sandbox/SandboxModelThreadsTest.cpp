/*
 * Runs eight threads that each fetch the shared sandbox, then copy and create in it 40 times, and
 * checks their tallies once all of them have been joined.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "repository/datacontext/TestObjects.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "support/Watchdog.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"

namespace varnock::repository::testing {
namespace {

// Repositories and proxies of many threads create and copy into the one process-wide sandbox
// at once, starting with racing first calls.
TEST(SharedSandboxModelThreadsTest, ConcurrentCreateAndCopyIntoTheSharedSandbox) {
    support::Watchdog const watchdog(std::chrono::seconds(120),
                                     "ConcurrentCreateAndCopyIntoTheSharedSandbox");
    constexpr int threadCount = 8;
    constexpr int rounds = 40;
    Scratch scratch;
    // The threads all copy from this one object, so it is read concurrently; it is complete before
    // the first thread starts and is not changed afterwards.
    auto original = scratch.make(target::Processor::metaClass(), u"M4");
    addItem(original, u"LanguageImplementations",
            scratch.make(target::LanguageImplementation::metaClass(), u"C"));

    // Sized before the threads start and written by each thread only at its own index, so these
    // vectors need no lock.
    std::vector<internal::ISandboxModel*> seen(threadCount);
    std::vector<int> equalCopies(threadCount, 0);
    std::vector<int> created(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            auto sandbox = internal::getSharedSandboxModel();
            seen[t] = sandbox.get();
            for (int i = 0; i < rounds; ++i) {
                auto copy = sandbox->copy(original);
                equalCopies[t] += copy->equalTo(original) ? 1 : 0;
                auto made = sandbox->create(target::LanguageImplementation::metaClass());
                created[t] += getRef(made, u"DataTypes") ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Read only after the joins, which make the writes of the threads visible here. One failed
    // copy would leave its slot at 39 instead of 40.
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(equalCopies[t], rounds);
        EXPECT_EQ(created[t], rounds);
    }
}

}  // namespace
}  // namespace varnock::repository::testing
