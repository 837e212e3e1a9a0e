#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "MachineSupport.hpp"
#include "support/Watchdog.hpp"
#include "target/Board.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"
#include "varnock/repository/subscribeToGlobalChanges.hpp"

namespace {

using namespace host;
using namespace std::chrono_literals;

std::u16string idOf(char const* prefix, int thread, int round) {
    return bq::i18n::to_ustring(std::string(prefix) + std::to_string(thread) + "_" +
                                std::to_string(round));
}

bool foundIn(zxArray_tag* repo, std::u16string const& id) {
    Array const result = driver::call(repo, "get", {text(u"Processor").get(), text(id).get()});
    return static_cast<bool>(element<target::Object>(result.get()));
}

// What one thread added and removed, to be found (or not) at the end.
struct Ledger {
    std::vector<std::u16string> kept;
    std::vector<std::u16string> removed;
};

// A host thread's round: adds its own processor through one repository object and finds it
// through the other.
void addThroughHost(zxArray_tag* mine, zxArray_tag* other, std::u16string const& id,
                    zxArray_tag* options) {
    Array const made = driver::call(
        mine, "create", {text(u"Processor").get(), text(u"Name").get(), text(id).get()});
    driver::call(mine, "add", {made.get(), options});
    EXPECT_TRUE(foundIn(other, id));
}

// Removes it again through the one, as found through the other.
void removeThroughHost(zxArray_tag* mine, zxArray_tag* other, std::u16string const& id,
                       zxArray_tag* removing) {
    Array const stored = driver::call(other, "get", {text(u"Processor").get(), text(id).get()});
    driver::call(mine, "remove", {stored.get(), removing});
}

// A native thread's round: adds its own processor, and removes it again when asked to.
void changeNatively(varnock::repository::ITargetRepository& repository, std::u16string const& id,
                    bool removeAgain, Ledger& ledger) {
    varnock::repository::AddOptions quiet;
    quiet.SuppressOutput = true;
    target::Processor made(repository.create(target::Processor::metaClass()));
    made->setName(id);
    repository.add({made}, quiet);
    if (!removeAgain) {
        ledger.kept.push_back(id);
        return;
    }
    varnock::repository::RemoveOptions quietly;
    quietly.SuppressOutput = true;
    std::vector<target::Object> gone{repository.get(target::Processor::metaClass(), id)};
    repository.remove(gone, quietly);
    ledger.removed.push_back(id);
}

// Every thread kept some objects (unless its changes may all be refused), each is found through
// one repository object, and none it removed is found through the other.
void expectWhereTheirCallsPutThem(std::vector<Ledger> const& ledgers, zxArray_tag* first,
                                  zxArray_tag* second, bool everyOneKeeps = true) {
    for (Ledger const& ledger : ledgers) {
        for (std::u16string const& id : ledger.kept) {
            EXPECT_TRUE(foundIn(first, id));
        }
        for (std::u16string const& id : ledger.removed) {
            EXPECT_FALSE(foundIn(second, id));
        }
        EXPECT_TRUE(!everyOneKeeps || !ledger.kept.empty());
    }
}

// New machines, each with its own thread.
std::vector<std::shared_ptr<RHU>> machinesOf(int count) {
    std::vector<std::shared_ptr<RHU>> machines;
    for (int m = 0; m < count; ++m) {
        machines.push_back(RHU::create());
    }
    return machines;
}

// Boards in the legacy layer, which subscribers wait for while gets of boards hold it, and as
// many FPGAs in the session only, so that what nested gets of FPGAs read of the boards is held by
// an outer get of boards alone.
void addBoardsAndFpgas(char const* boardPrefix, char const* fpgaPrefix, int count) {
    auto const native = varnock::repository::createTargetRepository(false);
    for (int i = 0; i < count; ++i) {
        addNatively<target::Board>(*native, idOf(boardPrefix, i, 0),
                                   varnock::repository::DataSource::TargetRepositoryLegacy);
        addNatively<target::FPGA>(*native, idOf(fpgaPrefix, i, 0),
                                  varnock::repository::DataSource::Session);
    }
}

// A host thread's rounds while running() holds: its own processor through one repository object
// and found through the other, a get of the boards with the predicate, and every third processor
// removed again.
void predicateRounds(std::shared_ptr<RHU> const& machine, zxArray_tag* const (&repos)[2], int t,
                     char const* prefix, char const* predicate, std::size_t boards,
                     std::function<bool()> const& running, Ledger& ledger, std::atomic<int>& gets) {
    rhu::CurrentRHUGuard const current(machine);
    Array const handle(zxCreateFunctionHandle(predicate));
    Array const options = addOptions();
    Array const removing = removeOptions();
    for (int round = 0; running(); ++round) {
        std::u16string const id = idOf(prefix, t, round);
        zxArray_tag* const mine = repos[(t + round) % 2];
        zxArray_tag* const other = repos[(t + round + 1) % 2];
        addThroughHost(mine, other, id, options.get());
        Array const all = driver::call(other, "get", {text(u"Board").get(), handle.get()});
        EXPECT_EQ(zxGetNumberOfElements(all.get()), boards);
        ++gets;
        if (round % 3 == 0) {
            removeThroughHost(mine, other, id, removing.get());
            ledger.removed.push_back(id);
        } else {
            ledger.kept.push_back(id);
        }
    }
}

// Native writers, subscribers and a maker of repositories while running() holds, which wait for
// the locks the gets hold: the repositories' lock, each layer's exclusively, the repositories'
// lock exclusively.
void addNativeWaiters(std::vector<std::thread>& threads, int subscribers,
                      std::function<bool()> const& running, char const* prefix,
                      Ledger* writerLedgers, int writers, std::atomic<int>& subscriptions) {
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&running, prefix, ledger = writerLedgers + w, w] {
            auto const repository = varnock::repository::createTargetRepository(false);
            for (int round = 0; running(); ++round) {
                changeNatively(*repository, idOf(prefix, w, round), round % 2 == 0, *ledger);
            }
        });
    }
    for (int s = 0; s < subscribers; ++s) {
        threads.emplace_back([&running, &subscriptions] {
            while (running()) {
                auto const subscribed = varnock::repository::subscribeToGlobalChanges([] {});
                ++subscriptions;
            }
        });
    }
    threads.emplace_back([&running] {
        while (running()) {
            EXPECT_TRUE(varnock::repository::createTargetRepository(false));
            std::this_thread::sleep_for(1ms);
        }
    });
}

// Host calls from several threads on two repository objects, with predicates and callbacks whose
// host code reads, native changes and new repositories beside them, and objects deleted while
// calls on them run. Nothing may hang, and each thread's objects end where its calls put them.
TEST(HostStressThreadsTest, HostCallsNativeChangesAndDeletesTogether) {
    support::Watchdog const watchdog(300s, "host stress");
    bq::i18n::fold_key(u"warm-up");
    Array const first = repository();
    Array const second = repository();
    zxArray_tag* const repos[] = {first.get(), second.get()};
    auto const machines = std::vector<std::shared_ptr<RHU>>{RHU::create(), RHU::create()};

    // Host code that reads: a predicate and a change callback.
    for (auto const& vm : machines) {
        vm->define("readsToo", 1, 1, [&](RHU::Arguments const& args, std::size_t) {
            bool const own = element<target::Object>(args.at(0))->getId().starts_with(u"Sh");
            foundIn(repos[own ? 0 : 1], u"ShNothing");
            return outputs(zxCreateLogicalScalar(own));
        });
    }
    std::atomic<int> callbacks{0};
    machines[0]->define("readsOnChange", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        foundIn(repos[1], u"ShNothing");
        ++callbacks;
        return Outputs{};
    });
    Array const subscription = [&] {
        rhu::CurrentRHUGuard const current(machines[0]);
        return subscribe(Array(zxCreateFunctionHandle("readsOnChange")).get());
    }();

    auto const until = std::chrono::steady_clock::now() + 2s;
    auto const running = [&] { return std::chrono::steady_clock::now() < until; };
    constexpr int hostThreads = 5;
    std::vector<Ledger> ledgers(hostThreads + 1);
    std::atomic<int> refusedCalls{0};
    std::vector<std::thread> threads;

    // Host threads: add their own processors through one repository object, find them through the
    // other, remove every third, and get with a predicate that reads.
    for (int t = 0; t < hostThreads; ++t) {
        threads.emplace_back([&, t] {
            rhu::CurrentRHUGuard const current(machines[t % 2]);
            Array const handle(zxCreateFunctionHandle("readsToo"));
            Array const options = addOptions();
            Array const removing = removeOptions();
            for (int round = 0; running(); ++round) {
                std::u16string const id = idOf("Sh", t, round);
                zxArray_tag* const mine = repos[(t + round) % 2];
                zxArray_tag* const other = repos[(t + round + 1) % 2];
                addThroughHost(mine, other, id, options.get());
                if (round % 3 == 0) {
                    removeThroughHost(mine, other, id, removing.get());
                    ledgers[t].removed.push_back(id);
                } else {
                    ledgers[t].kept.push_back(id);
                }
                // From this round on one of this thread's objects is kept, so the predicate finds
                // one.
                if (round % 4 == 1) {
                    Array const own =
                        driver::call(other, "get", {text(u"Processor").get(), handle.get()});
                    EXPECT_GE(zxGetNumberOfElements(own.get()), 1u);
                }
            }
        });
    }

    // A native thread: its own processors, and new repositories.
    threads.emplace_back([&] {
        auto const repository = varnock::repository::createTargetRepository(false);
        for (int round = 0; running(); ++round) {
            changeNatively(*repository, idOf("Sn", 0, round), round % 2 == 0, ledgers[hostThreads]);
            if (round % 5 == 0) {
                EXPECT_TRUE(varnock::repository::createTargetRepository(false));
            }
        }
    });

    // Objects deleted while another thread's calls on them run: a repository object whose get is
    // running a predicate, and an options object used by an add.
    // The caller keeps its arrays until the end; the deleter deletes the objects they hold.
    std::mutex handOver;
    std::vector<zxArray_tag*> doomed;
    std::vector<Array> kept;
    threads.emplace_back([&] {
        rhu::CurrentRHUGuard const current(machines[1]);
        Array const handle(zxCreateFunctionHandle("readsToo"));
        while (running()) {
            Array repo = repository();
            Array options = addOptions();
            zxArray_tag* const rawRepo = repo.get();
            zxArray_tag* const rawOptions = options.get();
            {
                std::lock_guard const lock(handOver);
                doomed.push_back(rawRepo);
                doomed.push_back(rawOptions);
                kept.push_back(std::move(repo));
                kept.push_back(std::move(options));
            }
            try {
                driver::call(rawRepo, "get", {text(u"Processor").get(), handle.get()});
                Array const made = driver::call(
                    rawRepo, "create",
                    {text(u"Processor").get(), text(u"Name").get(), text(u"ShDoomed").get()});
                driver::call(rawRepo, "add", {made.get(), rawOptions});
            } catch (foundation::core::except::IMsgIDException const& e) {
                // The repository or the options object was deleted before the call.
                std::string const id = e.GetID();
                EXPECT_TRUE(id == "kelvo:Invoke:InvalidSelf" ||
                            id == "kelvo:Invoke:InvalidArgument")
                    << id;
                ++refusedCalls;
            }
        }
    });
    threads.emplace_back([&] {
        while (running()) {
            std::vector<zxArray_tag*> now;
            {
                std::lock_guard const lock(handOver);
                now.swap(doomed);
            }
            for (zxArray_tag* const object : now) {
                driver::deleteObjects(object);
            }
            std::this_thread::sleep_for(1ms);
        }
    });

    for (auto& thread : threads) {
        thread.join();
    }
    expectWhereTheirCallsPutThem(ledgers, first.get(), second.get());
    EXPECT_GT(callbacks.load(), 0);
    EXPECT_GT(refusedCalls.load(), 0);
}

// Sixteen threads: host gets whose predicates run nested gets on their own machine and on other
// machines, whose predicates read in turn, while native subscribers and writers wait for the
// locks those gets hold, and host threads change their own processors. Machines ask only machines
// after them, so no machine waits for itself through the others. Nothing may hang, and each
// thread's objects end where its calls put them.
TEST(HostStressThreadsTest, NestedPredicatesOnSeveralMachinesWithWaitingWriters) {
    support::Watchdog const watchdog(300s, "nested predicates under waiting writers");
    bq::i18n::fold_key(u"warm-up");
    Array const first = repository();
    Array const second = repository();
    zxArray_tag* const repos[] = {first.get(), second.get()};
    constexpr int machineCount = 3;
    auto const machines = machinesOf(machineCount);
    constexpr int boards = 3;
    addBoardsAndFpgas("CsBoard", "CsFpga", boards);

    std::atomic<int> nestedWrong{0};
    std::atomic<unsigned> turn{0};
    for (int m = 0; m < machineCount; ++m) {
        machines[m]->define("readsBoard", 1, 1, [&](RHU::Arguments const&, std::size_t) {
            Array const board = driver::call(repos[turn++ % 2], "get",
                                             {text(u"Board").get(), text(u"CsBoard0_0").get()});
            return outputs(
                zxCreateLogicalScalar(static_cast<bool>(element<target::Object>(board.get()))));
        });
        machines[m]->define("nests", 1, 1, [&, m](RHU::Arguments const&, std::size_t) {
            // Its own machine, or one after it.
            int const next = m + static_cast<int>(turn++ % static_cast<unsigned>(machineCount - m));
            rhu::CurrentRHUGuard const current(machines[next]);
            Array const handle(zxCreateFunctionHandle("readsBoard"));
            Array const nested =
                driver::call(repos[turn++ % 2], "get", {text(u"FPGA").get(), handle.get()});
            bool const right = zxGetNumberOfElements(nested.get()) >= boards;
            nestedWrong += !right;
            return outputs(zxCreateLogicalScalar(right));
        });
    }
    std::atomic<int> callbacks{0};
    machines[machineCount - 1]->define(
        "nestsOnChange", 0, 0, [&](RHU::Arguments const&, std::size_t) {
            Array const handle(zxCreateFunctionHandle("readsBoard"));
            driver::call(repos[1], "get", {text(u"FPGA").get(), handle.get()});
            ++callbacks;
            return Outputs{};
        });
    Array const subscription = [&] {
        rhu::CurrentRHUGuard const current(machines[machineCount - 1]);
        return subscribe(Array(zxCreateFunctionHandle("nestsOnChange")).get());
    }();

    auto const until = std::chrono::steady_clock::now() + 2s;
    auto const running = [&] { return std::chrono::steady_clock::now() < until; };
    constexpr int hostThreads = 10;
    constexpr int nativeWriters = 2;
    std::vector<Ledger> ledgers(hostThreads + nativeWriters);
    std::atomic<int> gets{0};
    std::atomic<int> subscriptions{0};
    std::vector<std::thread> threads;

    std::function<bool()> const runs = running;
    for (int t = 0; t < hostThreads; ++t) {
        threads.emplace_back([&, t] {
            predicateRounds(machines[t % machineCount], repos, t, "Cs", "nests", boards, runs,
                            ledgers[t], gets);
        });
    }
    addNativeWaiters(threads, 3, runs, "Cn", &ledgers[hostThreads], nativeWriters, subscriptions);
    ASSERT_EQ(threads.size(), 16u);

    for (auto& thread : threads) {
        thread.join();
    }
    expectWhereTheirCallsPutThem(ledgers, first.get(), second.get());
    EXPECT_EQ(nestedWrong.load(), 0);
    EXPECT_GT(gets.load(), 0);
    EXPECT_GT(subscriptions.load(), 0);
    EXPECT_GT(callbacks.load(), 0);
}

// Sixteen threads on three machines whose chains cross: predicates nest gets into any other
// machine, so some waits would close a cycle and are refused; predicate code also starts requests
// it does not wait for and copies stored objects through the sandbox; code the machines run for no
// repository call changes repositories, refused while a get waits for its machine; native writers,
// subscribers and new repositories wait for the locks the gets hold. Nothing may hang, every
// refusal is resource_deadlock_would_occur, and each thread's objects end where its calls put them.
TEST(HostStressThreadsTest, CrossingChainsOnThreeMachines) {
    support::Watchdog const watchdog(300s, "crossing chains on three machines");
    bq::i18n::fold_key(u"warm-up");
    Array const first = repository();
    Array const second = repository();
    zxArray_tag* const repos[] = {first.get(), second.get()};
    constexpr int machineCount = 3;
    auto const machines = machinesOf(machineCount);
    addBoardsAndFpgas("CcBoard", "CcFpga", 1);

    std::atomic<unsigned> turn{0};
    std::atomic<int> refusals{0};
    std::atomic<int> nestedWrong{0};
    // Every failure of a nested call must be a refusal.
    auto const refusedOnly = [&](std::function<void()> const& call) {
        try {
            call();
            return false;
        } catch (std::system_error const& e) {
            EXPECT_EQ(e.code(), std::make_error_code(std::errc::resource_deadlock_would_occur));
        }
        ++refusals;
        return true;
    };
    std::mutex startedMutex;
    // A request's arguments live until it is done.
    std::vector<std::pair<Array, rhu::Future<rhu::Result>>> started;
    for (int m = 0; m < machineCount; ++m) {
        machines[m]->define("readsBoard", 1, 1, [&](RHU::Arguments const&, std::size_t) {
            Array const board = driver::call(repos[turn++ % 2], "get",
                                             {text(u"Board").get(), text(u"CcBoard0_0").get()});
            return outputs(
                zxCreateLogicalScalar(static_cast<bool>(element<target::Object>(board.get()))));
        });
        machines[m]->define("readsLate", 0, 0, [&, m](RHU::Arguments const&, std::size_t) {
            refusedOnly([&] {
                rhu::CurrentRHUGuard const current(machines[m]);
                Array const handle(zxCreateFunctionHandle("readsBoard"));
                driver::call(repos[turn++ % 2], "get", {text(u"FPGA").get(), handle.get()});
            });
            return Outputs{};
        });
        machines[m]->define("crosses", 1, 1, [&, m](RHU::Arguments const&, std::size_t) {
            unsigned const pick = turn++;
            int const next = (m + 1 + static_cast<int>(pick % 2)) % machineCount;
            refusedOnly([&] {
                rhu::CurrentRHUGuard const current(machines[next]);
                Array const handle(zxCreateFunctionHandle("readsBoard"));
                Array const nested =
                    driver::call(repos[pick % 2], "get", {text(u"FPGA").get(), handle.get()});
                nestedWrong += zxGetNumberOfElements(nested.get()) != 1;
            });
            if (pick % 3 == 0) {
                // Work started and not waited for.
                Array late(zxCreateFunctionHandle("readsLate"));
                auto& other = *machines[next];
                auto future = other.feval("feval", {late.get()}, 0, {}, other.createRequestID());
                std::lock_guard const lock(startedMutex);
                started.emplace_back(std::move(late), std::move(future));
            }
            if (pick % 3 == 1) {
                Array const copy = driver::call(
                    repos[pick % 2], "create",
                    {text(u"Board").get(), text(u"Copy").get(), text(u"CcBoard0_0").get()});
                nestedWrong += !element<target::Object>(copy.get());
            }
            return outputs(zxCreateLogicalScalar(true));
        });
    }

    auto const until = std::chrono::steady_clock::now() + 2s;
    auto const running = [&] { return std::chrono::steady_clock::now() < until; };
    constexpr int hostThreads = 9;
    constexpr int feeders = 2;
    constexpr int nativeWriters = 2;
    std::vector<Ledger> ledgers(hostThreads + feeders + nativeWriters);
    std::atomic<int> gets{0};
    std::atomic<int> subscriptions{0};
    std::atomic<int> unrelatedChanges{0};
    std::vector<std::thread> threads;

    std::function<bool()> const runs = running;
    for (int t = 0; t < hostThreads; ++t) {
        threads.emplace_back([&, t] {
            predicateRounds(machines[t % machineCount], repos, t, "Cc", "crosses", 1, runs,
                            ledgers[t], gets);
        });
    }
    // Code run for no repository call: adds its own processor, and removes every other one.
    for (int f = 0; f < feeders; ++f) {
        machines[f]->define("changesAlone", 0, 0, [&, f](RHU::Arguments const& args, std::size_t) {
            int const round = static_cast<int>(zxGetScalarValue(args.at(0)));
            std::u16string const id = idOf("Cf", f, round);
            Ledger& ledger = ledgers[hostThreads + f];
            zxArray_tag* const repo = repos[round % 2];
            Array const options = addOptions();
            Array const made = driver::call(
                repo, "create", {text(u"Processor").get(), text(u"Name").get(), text(id).get()});
            if (refusedOnly([&] { driver::call(repo, "add", {made.get(), options.get()}); })) {
                ledger.removed.push_back(id);
                return Outputs{};
            }
            ++unrelatedChanges;
            if (round % 2 == 1) {
                ledger.kept.push_back(id);
                return Outputs{};
            }
            Array const stored =
                driver::call(repo, "get", {text(u"Processor").get(), text(id).get()});
            Array const removing = removeOptions();
            bool const kept = refusedOnly([&] {
                driver::call(repo, "remove", {stored.get(), removing.get()});
            });
            (kept ? ledger.kept : ledger.removed).push_back(id);
            return Outputs{};
        });
        threads.emplace_back([&, f] {
            for (int round = 0; running(); ++round) {
                Array const number(zxCreateDoubleScalar(round));
                machines[f]
                    ->feval("changesAlone", {number.get()}, 0, {}, machines[f]->createRequestID())
                    .wait();
            }
        });
    }
    addNativeWaiters(threads, 2, runs, "Cw", &ledgers[hostThreads + feeders], nativeWriters,
                     subscriptions);
    ASSERT_EQ(threads.size(), 16u);

    for (auto& thread : threads) {
        thread.join();
    }
    // What was started and not waited for is done before the functions it runs go.
    for (auto& [handle, future] : started) {
        future.wait();
    }
    // Code run for no repository call may have had every change refused.
    expectWhereTheirCallsPutThem(ledgers, first.get(), second.get(), false);
    EXPECT_EQ(nestedWrong.load(), 0);
    EXPECT_GT(gets.load(), 0);
    EXPECT_GT(refusals.load(), 0);
    EXPECT_GT(unrelatedChanges.load(), 0);
}

}  // namespace
