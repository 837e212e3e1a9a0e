#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "MachineSupport.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"
#include "varnock/query/ElementQuery.hpp"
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

// Adds a processor of that name, quietly, through a native repository of its own.
void addNatively(std::u16string const& name) {
    auto const repository = varnock::repository::createTargetRepository(false);
    target::Processor made(repository->create(target::Processor::metaClass()));
    made->setName(name);
    varnock::repository::AddOptions options;
    options.SuppressOutput = true;
    repository->add({made}, options);
}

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

    std::thread native([] { addNatively(u"ThNative"); });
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
    Array const quiet = machine.function("quietToo", 0, 0, doingNothing());
    // Subscribing and creating a repository wait for locks exclusively that a get whose
    // predicate the machine runs after this code may hold: refused too, whatever runs meanwhile.
    Array const adding = machine.function("adding", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        std::error_code const codes[] = {
            systemError([&] { addQuietly(repo.get(), processor(repo.get(), u"ThEcho").get()); }),
            systemError([&] { subscribe(quiet.get()); }),
            systemError([] { repository(); }),
        };
        std::lock_guard const lock(mutex);
        seen.insert(seen.end(), std::begin(codes), std::end(codes));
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
    ASSERT_EQ(seen.size(), 6u);
    for (std::error_code const& code : seen) {
        EXPECT_EQ(code, deadlock);
    }
    EXPECT_FALSE(found(repo.get(), u"ThEcho"));
}

// A flag one thread raises and others wait for.
class Signal {
public:
    void raise() {
        raised_ = true;
        raised_.notify_all();
    }
    void wait() const { raised_.wait(false); }
    bool raised() const { return raised_.load(); }

private:
    std::atomic<bool> raised_{false};
};

// A writer that comes while a host get with a predicate holds the lock shared, on a native
// thread of its own. Each asks for the lock exclusively.
struct Writer {
    char const* what;
    std::function<void(varnock::repository::ITargetRepository&)> change;
};

std::vector<Writer> writers() {
    auto const quiet = [] {
        varnock::repository::AddOptions options;
        options.SuppressOutput = true;
        return options;
    };
    return {
        {"add",
         [quiet](varnock::repository::ITargetRepository& repository) {
             target::Processor made(repository.create(target::Processor::metaClass()));
             made->setName(u"ThWriterAdded");
             repository.add({made}, quiet());
         }},
        {"remove",
         [](varnock::repository::ITargetRepository& repository) {
             std::vector<target::Object> gone{
                 repository.get(target::Processor::metaClass(), u"ThWriterAdded")};
             varnock::repository::RemoveOptions options;
             options.SuppressOutput = true;
             repository.remove(gone, options);
         }},
        {"restore",
         [](varnock::repository::ITargetRepository& repository) {
             repository.restore(varnock::repository::DataSource::Session);
         }},
        {"createTargetRepository",
         [](varnock::repository::ITargetRepository&) {
             varnock::repository::createTargetRepository(false);
         }},
    };
}

// The predicate's host code reads while a writer waits for the lock its get holds shared: the
// read must not queue behind the writer, which waits for the get, which waits for the read.
TEST(HostCallThreadsTest, APredicateThatReadsCompletesWhileAWriterWaits) {
    support::Watchdog const watchdog(120s, "predicate reading while a writer waits");
    Machine machine;
    Array const repo = repository();
    auto const native = varnock::repository::createTargetRepository(false);
    for (Writer const& writer : writers()) {
        // A restore of the session drops what the last round added there.
        if (!found(repo.get(), u"ThWaited")) {
            addQuietly(repo.get(), processor(repo.get(), u"ThWaited").get());
        }
        Signal predicateRuns;
        std::atomic<bool> first{true};
        Array const reading =
            machine.function("readingLate", 1, 1, [&](RHU::Arguments const&, std::size_t) {
                if (first.exchange(false)) {
                    predicateRuns.raise();
                    waitForAWriter();
                }
                return outputs(zxCreateLogicalScalar(found(repo.get(), u"ThWaited")));
            });
        std::thread changer([&] {
            predicateRuns.wait();
            writer.change(*native);
        });
        Array const all =
            driver::call(repo.get(), "get", {text(u"Processor").get(), reading.get()});
        changer.join();
        EXPECT_GE(zxGetNumberOfElements(all.get()), 1u) << writer.what;
    }
}

// A change callback's host code reads while a host get with a predicate holds the lock shared,
// its predicate queued on the machine behind the callback, and a writer waits for the lock.
TEST(HostCallThreadsTest, ACallbackThatReadsCompletesWhileAPredicateGetAndAWriterWait) {
    support::Watchdog const watchdog(120s, "callback reading behind a predicate and a writer");
    Machine machine;
    Array const repo = repository();
    addQuietly(repo.get(), processor(repo.get(), u"ThSeen").get());
    Signal callbackRuns;
    std::atomic<bool> first{true};
    std::atomic<bool> sawIt{false};
    Array const reader =
        machine.function("readerLate", 0, 0, [&](RHU::Arguments const&, std::size_t) {
            if (first.exchange(false)) {
                callbackRuns.raise();
                // The getter holds the lock once its predicate is asked for.
                while (!asked(*machine.vm, "yes")) {
                    std::this_thread::sleep_for(1ms);
                }
                waitForAWriter();
                sawIt = found(repo.get(), u"ThSeen");
            }
            return Outputs{};
        });
    Array const yes = machine.function("yes", 1, 1, answering(true));
    Array const subscription = subscribe(reader.get());

    std::thread changer([] { addNatively(u"ThChangedFirst"); });
    std::size_t gotten = 0;
    std::thread getter([&] {
        rhu::CurrentRHUGuard const current(machine.vm);
        callbackRuns.wait();
        Array const all = driver::call(repo.get(), "get", {text(u"Processor").get(), yes.get()});
        gotten = zxGetNumberOfElements(all.get());
    });
    std::thread writer([&] {
        while (!asked(*machine.vm, "yes")) {
            std::this_thread::sleep_for(1ms);
        }
        addNatively(u"ThChangedLast");
    });
    changer.join();
    getter.join();
    writer.join();
    EXPECT_TRUE(sawIt);
    EXPECT_GE(gotten, 2u);
}

// Creating a repository waits for the repositories' lock exclusively, which a get with a
// predicate holds shared: refused at once, from host code as from a native predicate.
TEST(HostCallThreadsTest, APredicateThatCreatesARepositoryGetsTheDeadlockError) {
    support::Watchdog const watchdog(60s, "predicate creating a repository");
    Machine machine;
    Array const repo = repository();
    addQuietly(repo.get(), processor(repo.get(), u"ThCreator").get());
    std::atomic<int> runs{0};
    std::error_code seen;
    Array const creating =
        machine.function("creating", 1, 1, [&](RHU::Arguments const&, std::size_t) {
            if (runs++ == 0) {
                seen = systemError([] { repository(); });
            }
            return outputs(zxCreateLogicalScalar(true));
        });
    driver::call(repo.get(), "get", {text(u"Processor").get(), creating.get()});
    EXPECT_EQ(seen, deadlock);

    auto const native = varnock::repository::createTargetRepository(false);
    std::error_code nativeSeen;
    bool asked = false;
    native->get(varnock::repository::query::ElementQuery(
        target::Processor::metaClass(), [&](ormel::ModelElement const&) {
            if (!asked) {
                asked = true;
                nativeSeen =
                    systemError([] { varnock::repository::createTargetRepository(false); });
            }
            return true;
        }));
    EXPECT_EQ(nativeSeen, deadlock);
    // Afterwards creating works again.
    EXPECT_NE(repository().get(), nullptr);
}

}  // namespace
