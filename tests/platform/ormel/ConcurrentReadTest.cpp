/*
 * Lets eight threads use the same registry, model or element at once and checks that the results
 * equal those of a single thread. The tests share onThreads, which starts the threads, releases
 * them together and joins them before returning, so results can be compared afterwards without
 * locks. The first-use test has to stay ahead of the others, because they would already have built
 * the classes it wants to see built concurrently.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "TestModel.hpp"
#include "support/Watchdog.hpp"

namespace {

using namespace ormel;
using ormeltest::model;
constexpr auto PUBLIC = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;
constexpr int threadCount = 8;

// Calls f with the thread's index, 0 to 7, once on each thread. f must not let an exception
// escape, since that would end the process through std::terminate.
template <class F>
void onThreads(F const& f) {
    // Declared before the threads, so it is still in place while they are joined.
    support::Watchdog const watchdog(std::chrono::seconds(60), "threads of one model");
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // The index is captured by value because the loop changes i while earlier threads already
        // run.
        threads.emplace_back([&, i] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            f(i);
        });
    }
    // Opened after the last thread has been created, so that the calls of f overlap instead of
    // running one after the other.
    go = true;
    for (auto& t : threads) {
        t.join();
    }
}

// Runs first in this process: the registry, the test classes and their
// layouts are all made under concurrent first use.
TEST(ConcurrentFirstUse, RegistryAndClassLayoutsAreMadeOnce) {
    // One slot per thread: the threads write to different elements and need no lock.
    std::vector<meta::Type> seen(threadCount);
    std::vector<std::size_t> attributes(threadCount);
    onThreads([&](int i) {
        seen[static_cast<std::size_t>(i)] =
            meta::internal::getPrimitiveTypeFromMetaRegistry(u"Integer");
        attributes[static_cast<std::size_t>(i)] = model().special->getAllAttributes().size();
    });
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_TRUE(seen[static_cast<std::size_t>(i)] == seen[0]);
        EXPECT_EQ(attributes[static_cast<std::size_t>(i)], attributes[0]);
    }
    // The comparisons above would also hold if each thread had got an empty type, so one is
    // checked for content.
    EXPECT_TRUE(seen[0]);
}

TEST(ConcurrentReads, OneFrozenModelReadFromManyThreads) {
    auto m = Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
    auto const& tm = model();
    std::vector<ModelElement> things;
    for (int i = 0; i < 50; ++i) {
        auto e = tm.thing->instantiate(m, {});
        e->initialize();
        e->set(tm(u"I32"), Value::create(tm(u"I32")->getType(), i), PUBLIC);
        e->set(tm(u"Text"), Value::create(tm(u"Text")->getType(), u"thing"), PUBLIC);
        e->getSequence<int>(tm(u"Ints")).append(std::vector<int>{i, i + 1});
        // The first thing has nothing to refer to. From the second on, Ref points to the previous
        // thing and Refs to the first.
        if (!things.empty()) {
            e->set(tm(u"Ref"), Value::createElement(things.back(), tm.thing), PUBLIC);
            e->getReferences(tm(u"Refs")).add(things.front());
        }
        e->getReferences(tm(u"Parts")).add(tm.part->instantiate(m, {}));
        things.push_back(e);
    }
    auto const freezer = m.freeze();
    // Taken before the threads start, as the single-threaded result they are measured against.
    auto const expected = ormeltest::fingerprint(m);

    std::atomic<long> sum{0};
    onThreads([&](int) {
        long local = 0;
        for (int round = 0; round < 20; ++round) {
            EXPECT_EQ(m->getTopLevelElements().size(), things.size());
            m->forEachElement([&](ModelElement const& e) {
                auto const& cls = e->getMetaClassImpl();
                for (auto const& p : cls.getAllAttributes()) {
                    // Looks the property up by name although p is at hand, so the lookup runs
                    // concurrently too.
                    Value const v = e->get(cls.getProperty(p->getName()), PUBLIC);
                    Value const copy = v;
                    local += static_cast<long>(copy.hash() & 1U);
                    if (v.isCompatible<int>()) {
                        local += v.getValue<int>();
                    }
                    if (auto const* refs = v.getReferenceCollection()) {
                        for (auto const& item : *refs) {
                            local += item->getContainer() ? 1 : 0;
                        }
                    }
                    (void)e->isSet(p, PUBLIC);
                }
                return true;
            });
        }
        EXPECT_EQ(ormeltest::fingerprint(m), expected);
        // Added once per thread, so the shared counter does not make the threads wait for each
        // other during the reads.
        sum += local;
    });
    // Shows that values were really read: I32 alone gives 0 + 1 + ... + 49 = 1225 in each round.
    EXPECT_GT(sum.load(), 0);
    EXPECT_EQ(ormeltest::fingerprint(m), expected);
}

TEST(ConcurrentHandles, CopiesAcrossThreadsKeepCountsExact) {
    auto m = Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
    auto e = model().thing->instantiate(m, {});
    auto const before = e->getReferenceCount();
    onThreads([&](int) {
        for (int i = 0; i < 10000; ++i) {
            // Each pass takes extra references and drops them again. An update lost between two
            // threads would leave the final count different from before.
            ModelElement copy = e;
            Value v = Value::createElement(copy, model().thing);
            (void)v;
        }
    });
    EXPECT_EQ(e->getReferenceCount(), before);
}

}  // namespace
