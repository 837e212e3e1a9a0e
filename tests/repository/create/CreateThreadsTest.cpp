#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "RepositoryFixture.hpp"
#include "bq/i18n/String.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"

namespace {

using namespace fixture;
using target::testing::AllTypes;

// Callers of create hold no repository lock: first calls race to make the plug-in service, and
// every call writes into the one process-wide sandbox while others read the layers.
TEST(CreateThreadsTest, ConcurrentCreatesFromNameValueArgumentsEachGetTheirOwnObject) {
    FourLayers layers;
    TargetRepository& repository = *layers.repository;
    target::Object const original(repository.create(AllTypes::metaClass()));
    original->setName(u"Original");
    original->setSingle(AllTypes::metaClass()->getProperty(u"I32"), 42);
    layers.put(DataSource::UserInstall, original);

    // ICU makes its normalisers once, on first use, in code that ThreadSanitizer does not see;
    // the argument dispatcher's name matching is their first use here.
    bq::i18n::fold_key(u"warm-up");

    constexpr int threads = 6;
    constexpr int rounds = 25;
    std::barrier start(threads);
    std::vector<std::vector<target::Data>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int r = 0; r < rounds; ++r) {
                std::u16string const name = u"T" + std::u16string(1, char16_t(u'a' + t)) +
                                            std::u16string(1, char16_t(u'a' + r % 26));
                made[t].push_back(repository.create(
                    AllTypes::metaClass(), {text(u"Copy"), text(u"original"), text(u"Name"),
                                            text(name), text(u"I32s"), std::vector<int>{t, r}}));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }

    auto const property = [](std::u16string const& name) {
        return AllTypes::metaClass()->getProperty(name);
    };
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(made[t].size(), static_cast<std::size_t>(rounds));
        for (int r = 0; r < rounds; ++r) {
            target::Object const object(made[t][r]);
            EXPECT_EQ(object->getName().substr(0, 2), u"T" + std::u16string(1, char16_t(u'a' + t)));
            EXPECT_EQ(*object->peek<int>(property(u"I32")), 42);
            EXPECT_EQ(object->getSequence<int>(property(u"I32s")).getItems(),
                      (std::vector<int>{t, r}));
            EXPECT_FALSE(layers.inAnyLayer(object));
        }
    }
}

}  // namespace
