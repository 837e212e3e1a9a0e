/*
 * Runs eight threads that copy the same frozen processor and compare each copy with it in both
 * directions. Threads share only the original and an atomic counter; models and strategies are
 * made per round, and the result is checked on the main thread after joining.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "../target/TestModel.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"
#include "varnock/model/foundation/TargetObjectCopyStrategy.hpp"

namespace varnock::model::foundation::test {
namespace {

// Many threads walk, copy and compare one frozen original at once, each into a model of its own:
// the traversal, the copy strategy and equalTo only read the original.
TEST(ConcurrentCopy, ThreadsCopyOneOriginalIntoTheirOwnModels) {
    ormel::Model source = target::test::newModel();
    auto processor = target::test::make<target::Processor>(source, target::Processor::metaClass());
    processor->setName(u"shared");
    processor->setManufacturer(u"ACME");
    auto li = target::test::make<target::LanguageImplementation>(
        source, target::LanguageImplementation::metaClass());
    li->setName(u"li");
    processor->getLanguageImplementationsMutable().append(li);
    // Held until the end of the test, past the joins, so the original stays frozen while any
    // thread reads it.
    ormel::Model::Freezer const freezer = source.freeze();

    support::Watchdog const watchdog(std::chrono::seconds(60), "concurrent copies");
    std::atomic<int> equal{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                ormel::Model own = target::test::newModel();
                // A strategy remembers its target model and its copies, so sharing one between
                // threads or rounds would mix their results.
                auto strategy = std::make_shared<TargetObjectCopyStrategy>();
                strategy->setTargetModel(own);
                TargetObjectTraversal(strategy).execute(processor);
                if (strategy->getObjectCopy()->equalTo(processor) &&
                    processor->equalTo(strategy->getObjectCopy())) {
                    ++equal;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Every round must succeed: 8 threads times 20 rounds make 160.
    EXPECT_EQ(equal.load(), 8 * 20);
}

}  // namespace
}  // namespace varnock::model::foundation::test
