#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MachineSupport.hpp"
#include "host/repository/RemoveOptionsWrapper.hpp"
#include "host/repository/TargetRepositoryWrapper.hpp"
#include "support/Models.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"

// A host object deleted while a call on it, or with it as an argument, runs: the call goes on with
// what it was given, later calls are refused, and the native goes when the call returns.

namespace {

using namespace host;
using namespace std::chrono_literals;
using varnock::repository::internal::kx::IRemoveOptionsWrapper;
using varnock::repository::internal::kx::ITargetRepositoryWrapper;

std::string const invalidSelf = "kelvo:Invoke:InvalidSelf";

Array processor(zxArray_tag* repo, std::u16string const& id) {
    return driver::call(repo, "create",
                        {text(u"Processor").get(), text(u"Name").get(), text(id).get()});
}

void addQuietly(zxArray_tag* repo, zxArray_tag* objects) {
    Array const options = addOptions();
    driver::call(repo, "add", {objects, options.get()});
}

std::size_t processors(zxArray_tag* repo) {
    return zxGetNumberOfElements(driver::call(repo, "get", {text(u"Processor").get()}).get());
}

// The repository behind a host repository object; the object's wrapper is its only owner.
std::weak_ptr<varnock::repository::ITargetRepository> behind(zxArray_tag* repo) {
    return kelvo::factory::detail::boundWrapper<ITargetRepositoryWrapper>(repo)->getRepository();
}

TEST(CallLifetimeThreadsTest, ARepositoryDeletedWhileAGetRunsLivesUntilTheGetReturns) {
    support::Watchdog const watchdog(60s, "repository deleted during a get");
    Array const repo = repository();
    addQuietly(repo.get(), processor(repo.get(), u"LifeRepo").get());
    std::size_t const all = processors(repo.get());
    std::weak_ptr const native = behind(repo.get());

    // The first predicate call waits until the other thread has deleted the object.
    std::latch asked(1);
    std::latch deleted(1);
    std::atomic<int> calls{0};
    std::atomic<bool> aliveInCall{false};
    auto const vm = RHU::create();
    vm->define("waiting", 1, 1, [&](RHU::Arguments const&, std::size_t) {
        if (calls++ == 0) {
            asked.count_down();
            deleted.wait();
            aliveInCall = !native.expired();
        }
        return outputs(zxCreateLogicalScalar(true));
    });
    Array const handle(zxCreateFunctionHandle("waiting"));

    std::string getError;
    std::size_t found = 0;
    std::thread getter([&] {
        rhu::CurrentRHUGuard const current(vm);
        getError = raised([&] {
            Array const result =
                driver::call(repo.get(), "get", {text(u"Processor").get(), handle.get()});
            found = zxGetNumberOfElements(result.get());
        });
    });
    std::string laterCall;
    std::thread deleter([&] {
        asked.wait();
        driver::deleteObjects(repo.get());
        laterCall = raised([&] { driver::call(repo.get(), "get", {text(u"Processor").get()}); });
        deleted.count_down();
    });
    deleter.join();
    getter.join();

    EXPECT_EQ(getError, "none");
    EXPECT_EQ(found, all);
    EXPECT_TRUE(aliveInCall);
    EXPECT_EQ(laterCall, invalidSelf);
    EXPECT_TRUE(native.expired());
    EXPECT_EQ(raised([&] { processors(repo.get()); }), invalidSelf);
}

TEST(CallLifetimeThreadsTest, OptionsDeletedWhileARemoveRunsLiveUntilTheRemoveReturns) {
    support::Watchdog const watchdog(60s, "options deleted during a remove");
    Machine machine;
    Array const repo = repository();
    addQuietly(repo.get(), processor(repo.get(), u"LifeOptions").get());
    Array const options = removeOptions();
    std::weak_ptr const record =
        kelvo::factory::detail::boundWrapper<IRemoveOptionsWrapper>(options.get())->getOptions();

    // The remove waits for the change callback, which waits until the options are deleted.
    std::latch asked(1);
    std::latch deleted(1);
    std::atomic<int> calls{0};
    std::atomic<bool> aliveInCall{false};
    Array const callback =
        machine.function("waiting", 0, 0, [&](RHU::Arguments const&, std::size_t) {
            if (calls++ == 0) {
                asked.count_down();
                deleted.wait();
                aliveInCall = !record.expired();
            }
            return Outputs{};
        });
    Array const subscription = subscribe(callback.get());

    Array const names(zxCreateStringArray(1, 1, {u"Processor"}));
    Array const ids(zxCreateStringArray(1, 1, {u"LifeOptions"}));
    std::string removeError;
    std::thread remover([&] {
        removeError = raised([&] {
            driver::call(repo.get(), "remove", {names.get(), ids.get(), options.get()});
        });
    });
    std::string laterCall;
    std::thread deleter([&] {
        asked.wait();
        driver::deleteObjects(options.get());
        laterCall = raised([&] { driver::getProperty(options.get(), "SuppressOutput"); });
        deleted.count_down();
    });
    deleter.join();
    remover.join();

    EXPECT_EQ(removeError, "none");
    EXPECT_TRUE(aliveInCall);
    EXPECT_EQ(laterCall, invalidSelf);
    EXPECT_TRUE(record.expired());
    Array const found = driver::call(repo.get(), "get", {text(u"Processor").get(), ids.get()});
    EXPECT_FALSE(element<target::Object>(found.get()));
}

// On one host thread: the predicate's host code, run on the machine's thread, deletes the
// repository object whose get runs it.
TEST(CallLifetimeThreadsTest, APredicateThatDeletesItsOwnRepositoryObjectLetsTheGetFinish) {
    support::Watchdog const watchdog(60s, "predicate deleting its repository");
    Machine machine;
    Array const repo = repository();
    addQuietly(repo.get(), processor(repo.get(), u"LifePredicate").get());
    std::size_t const all = processors(repo.get());
    std::weak_ptr const native = behind(repo.get());
    std::atomic<bool> aliveAfterDelete{true};
    Array const deleting =
        machine.function("deleting", 1, 1, [&](RHU::Arguments const&, std::size_t) {
            driver::deleteObjects(repo.get());
            aliveAfterDelete = aliveAfterDelete && !native.expired();
            return outputs(zxCreateLogicalScalar(true));
        });
    std::size_t found = 0;
    EXPECT_EQ(raised([&] {
                  Array const result =
                      driver::call(repo.get(), "get", {text(u"Processor").get(), deleting.get()});
                  found = zxGetNumberOfElements(result.get());
              }),
              "none");
    EXPECT_EQ(found, all);
    EXPECT_TRUE(aliveAfterDelete);
    EXPECT_TRUE(native.expired());
    EXPECT_EQ(raised([&] { processors(repo.get()); }), invalidSelf);
}

// Elements whose only reference is their host object's (their model is gone), read as arguments
// while another thread deletes their host objects: each read takes a reference of its own before
// the delete can drop the host object's, or finds the object deleted.
TEST(CallLifetimeThreadsTest, ElementsDeletedWhileACallReadsThemAreReadWholeOrNotAtAll) {
    support::Watchdog const watchdog(120s, "elements deleted while read");
    Array const repo = repository();
    constexpr int rounds = 40;
    constexpr std::size_t count = 200;
    std::vector<std::string> errors;
    for (int round = 0; round < rounds; ++round) {
        Array list;
        {
            ormel::Model const model = support::newModel();
            std::vector<target::Object> objects;
            for (std::size_t i = 0; i < count; ++i) {
                objects.push_back(support::make<target::Processor>(model));
            }
            kelvo::KvsValue out;
            kelvo::factory::ArgumentTraits<std::vector<target::Object>>::write(objects, out);
            list = Array(out.array);
        }
        std::latch start(2);
        std::thread reader([&] {
            Array const options = removeOptions();
            start.arrive_and_wait();
            // None of them is in the repository, so the remove changes nothing; a deleted one
            // reads as an empty handle.
            std::string const error = raised([&] {
                driver::call(repo.get(), "remove", {list.get(), options.get()});
            });
            if (error != "none" && error != "internal: Cannot use an empty model element handle.") {
                errors.push_back(error);
            }
        });
        std::thread deleter([&] {
            start.arrive_and_wait();
            driver::deleteObjects(list.get());
        });
        reader.join();
        deleter.join();
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
