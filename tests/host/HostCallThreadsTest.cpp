#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "MachineSupport.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

using namespace host;
using namespace std::chrono_literals;

Array processor(zxArray_tag* repo, std::u16string const& id) {
    return driver::call(repo, "create",
                        {text(u"Processor").get(), text(u"Name").get(), text(id).get()});
}

Array addQuietly(zxArray_tag* repo, zxArray_tag* objects) {
    Array const options = addOptions();
    return driver::call(repo, "add", {objects, options.get()});
}

bool found(zxArray_tag* repo, std::u16string const& id) {
    Array const result = driver::call(repo, "get", {text(u"Processor").get(), text(id).get()});
    return static_cast<bool>(element<target::Object>(result.get()));
}

// The error code of a std::system_error the action raises; an empty code when it raises none.
std::error_code systemError(std::function<void()> const& action) {
    try {
        action();
    } catch (std::system_error const& e) {
        return e.code();
    }
    return {};
}

std::error_code const deadlock = std::make_error_code(std::errc::resource_deadlock_would_occur);

TEST(HostCallThreadsTest, TwoHostThreadsRunPredicatesAtOnce) {
    support::Watchdog const watchdog(60s, "two threads with predicates");
    Array const repo = repository();
    bq::i18n::fold_key(u"warm-up");
    for (std::u16string const id : {u"ThA", u"ThB", u"ThC"}) {
        addQuietly(repo.get(), processor(repo.get(), id).get());
    }
    auto const vm = RHU::create();
    vm->define("isThA", 1, 1, [](RHU::Arguments const& args, std::size_t) {
        return outputs(
            zxCreateLogicalScalar(element<target::Object>(args.at(0))->getId() == u"ThA"));
    });
    Array const handle(zxCreateFunctionHandle("isThA"));
    std::atomic<int> right{0};
    auto const host = [&] {
        rhu::CurrentRHUGuard const current(vm);
        for (int i = 0; i < 10; ++i) {
            Array const result =
                driver::call(repo.get(), "get", {text(u"Processor").get(), handle.get()});
            if (zxGetNumberOfElements(result.get()) == 1 &&
                element<target::Object>(result.get())->getId() == u"ThA") {
                ++right;
            }
        }
    };
    std::thread first(host);
    std::thread second(host);
    first.join();
    second.join();
    EXPECT_EQ(right.load(), 20);
}

TEST(HostCallThreadsTest, ACallbackThatReadsCompletesAfterAChangeOnANativeThread) {
    support::Watchdog const watchdog(60s, "callback reading a repository");
    Machine machine;
    Array const repo = repository();
    std::atomic<int> runs{0};
    std::atomic<bool> sawIt{false};
    std::thread::id ranOn;
    Array const reader = machine.function("reader", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        ranOn = std::this_thread::get_id();
        sawIt = found(repo.get(), u"ThNative");
        ++runs;
        return Outputs{};
    });
    Array const subscription = subscribe(reader.get());

    std::thread native([] {
        auto const repository = varnock::repository::createTargetRepository(false);
        target::Processor made(repository->create(target::Processor::metaClass()));
        made->setName(u"ThNative");
        varnock::repository::AddOptions options;
        options.SuppressOutput = true;
        repository->add({made}, options);
    });
    native.join();
    // The add returned only after the callback was done.
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(sawIt);
    EXPECT_EQ(ranOn, machine.vm->workerThread());
}

TEST(HostCallThreadsTest, APredicateThatChangesARepositoryGetsTheDeadlockError) {
    support::Watchdog const watchdog(60s, "predicate adding to a repository");
    Machine machine;
    Array const repo = repository();
    addQuietly(repo.get(), processor(repo.get(), u"ThPredicate").get());
    std::mutex mutex;
    std::vector<std::error_code> seen;
    Array const adding = machine.function("adding", 1, 1, [&](RHU::Arguments const&, std::size_t) {
        std::error_code const code =
            systemError([&] { addQuietly(repo.get(), processor(repo.get(), u"ThNever").get()); });
        std::lock_guard const lock(mutex);
        seen.push_back(code);
        return outputs(zxCreateLogicalScalar(true));
    });
    Array const quiet = machine.function("quiet", 0, 0, doingNothing());
    Array const subscribing =
        machine.function("subscribing", 1, 1, [&](RHU::Arguments const&, std::size_t) {
            std::error_code const code = systemError([&] { subscribe(quiet.get()); });
            std::lock_guard const lock(mutex);
            seen.push_back(code);
            return outputs(zxCreateLogicalScalar(true));
        });
    Array const reading =
        machine.function("reading", 1, 1, [&](RHU::Arguments const&, std::size_t) {
            return outputs(zxCreateLogicalScalar(found(repo.get(), u"ThPredicate")));
        });

    // A read completes.
    Array const all = driver::call(repo.get(), "get", {text(u"Processor").get(), reading.get()});
    EXPECT_GE(zxGetNumberOfElements(all.get()), 1u);

    // The get came from this thread, the predicate runs on the machine's.
    driver::call(repo.get(), "get", {text(u"Processor").get(), adding.get()});
    // The get came from host code on the machine's thread.
    Array const outer = machine.function("outer", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        driver::call(repo.get(), "get", {text(u"Processor").get(), adding.get()});
        return Outputs{};
    });
    machine.vm->feval("feval", {outer.get()}, 0, {}, machine.vm->createRequestID()).get();
    // Subscribing waits for every layer's lock, which the get holds.
    driver::call(repo.get(), "get", {text(u"Processor").get(), subscribing.get()});

    ASSERT_FALSE(seen.empty());
    for (std::error_code const& code : seen) {
        EXPECT_EQ(code, deadlock);
    }
    EXPECT_FALSE(found(repo.get(), u"ThNever"));
}

TEST(HostCallThreadsTest, ACallbackThatChangesARepositoryGetsTheDeadlockError) {
    support::Watchdog const watchdog(60s, "callback adding to a repository");
    Machine machine;
    Array const repo = repository();
    std::mutex mutex;
    std::vector<std::error_code> seen;
    Array const adding = machine.function("adding", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        std::error_code const code =
            systemError([&] { addQuietly(repo.get(), processor(repo.get(), u"ThEcho").get()); });
        std::lock_guard const lock(mutex);
        seen.push_back(code);
        return Outputs{};
    });
    Array const subscription = subscribe(adding.get());
    // The change made on this thread, then by host code on the machine's thread.
    Array const added = addQuietly(repo.get(), processor(repo.get(), u"ThChanged").get());
    EXPECT_EQ(zxGetNumberOfElements(added.get()), 1u);
    std::size_t addedOnMachine = 0;
    Array const changer =
        machine.function("changer", 0, 0, [&](RHU::Arguments const&, std::size_t) {
            Array const more =
                addQuietly(repo.get(), processor(repo.get(), u"ThChangedThere").get());
            addedOnMachine = zxGetNumberOfElements(more.get());
            return Outputs{};
        });
    machine.vm->feval("feval", {changer.get()}, 0, {}, machine.vm->createRequestID()).get();
    EXPECT_EQ(addedOnMachine, 1u);
    ASSERT_EQ(seen.size(), 2u);
    for (std::error_code const& code : seen) {
        EXPECT_EQ(code, deadlock);
    }
    EXPECT_FALSE(found(repo.get(), u"ThEcho"));
}

}  // namespace
