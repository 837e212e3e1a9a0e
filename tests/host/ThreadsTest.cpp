/*
 * Runs host calls from several threads at once and checks that they agree on the objects they see.
 * A barrier releases the threads together so that their work overlaps, each thread writes its
 * results to a slot of its own, and the main thread reads these only after joining. A watchdog
 * with a time limit is set up before the threads start.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HostSupport.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "support/Watchdog.hpp"

namespace {

using namespace host;

TEST(ThreadsTest, AnEnumeratorsMemberObjectIsMadeOnce) {
    Host::get();
    support::Watchdog const watchdog(std::chrono::seconds(60), "an enumerator's member object");
    kelvo::KvsEnumInfo* session =
        kelvo::KvsDictionary::findClass(dataSourceClass)->findEnumerator("Session");
    constexpr int threads = 4;
    std::barrier start(threads);
    // Sized before the threads start and indexed by thread number, so the writes go to separate
    // elements and need no lock.
    std::vector<zxArray_tag*> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = session->getMemberObject();
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    // If two threads had each made a member object, their pointers would differ. One shared
    // pointer means it was made once.
    for (zxArray_tag* member : seen) {
        EXPECT_EQ(member, seen.front());
    }
    EXPECT_EQ(enumerationValue(seen.front()), 3);
}

TEST(ThreadsTest, TwoHostThreadsGetAndAddAtOnce) {
    Array const repo = repository();
    // ICU makes its normalisers on first use, in code ThreadSanitizer does not see.
    bq::i18n::fold_key(u"warm-up");
    Array const shared =
        driver::call(repo.get(), "create",
                     {text(u"Processor").get(), text(u"Name").get(), text(u"ThreadsShared").get()});
    Array const options = addOptions();
    driver::call(repo.get(), "add", {shared.get(), options.get()});
    // Keeps the native object found before the threads start, as the reference against which both
    // compare their own lookups.
    Array const stored =
        driver::call(repo.get(), "get", {text(u"Processor").get(), text(u"ThreadsShared").get()});

    support::Watchdog const watchdog(std::chrono::seconds(120), "two host threads get and add");
    constexpr int rounds = 40;
    std::barrier start(2);
    std::vector<std::size_t> sameObject(2, 0);
    std::thread adder([&] {
        Array const quiet = addOptions();
        start.arrive_and_wait();
        for (int r = 0; r < rounds; ++r) {
            std::u16string const id = u"ThreadsAdded" + bq::i18n::to_ustring(std::to_string(r));
            Array const made =
                driver::call(repo.get(), "create",
                             {text(u"Processor").get(), text(u"Name").get(), text(id).get()});
            driver::call(repo.get(), "add", {made.get(), quiet.get()});
            // The lower-case identifier makes this lookup depend on case folding while the
            // repository is growing.
            Array const found = driver::call(
                repo.get(), "get", {text(u"Processor").get(), text(u"threadsshared").get()});
            // The comparison adds 1 or 0, so a full run of 40 rounds must end at 40. A lower count
            // means that some lookup returned another object.
            sameObject[0] += hostObject(found.get()) == hostObject(stored.get());
        }
    });
    std::thread getter([&] {
        start.arrive_and_wait();
        for (int r = 0; r < rounds; ++r) {
            Array const all = driver::call(repo.get(), "get", {text(u"Processor").get()});
            // The shared processor is already stored, so the list cannot be empty however far the
            // adder has got.
            EXPECT_GE(zxGetNumberOfElements(all.get()), 1u);
            Array const found = driver::call(
                repo.get(), "get", {text(u"Processor").get(), text(u"ThreadsShared").get()});
            sameObject[1] += hostObject(found.get()) == hostObject(stored.get());
        }
    });
    adder.join();
    getter.join();
    EXPECT_EQ(sameObject, (std::vector<std::size_t>{rounds, rounds}));
    // The rounds run from 0 to 39, so this is the last object added. The number in the name has to
    // follow the rounds constant.
    Array const last =
        driver::call(repo.get(), "get", {text(u"Processor").get(), text(u"ThreadsAdded39").get()});
    EXPECT_TRUE(element<target::Object>(last.get()));
}

}  // namespace
