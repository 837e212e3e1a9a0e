/*
 * Checks that the repository wrapper takes its lock in the right mode, forwards the call, and
 * refuses one that would wait for its own thread. Many tests wrap a recording double whose hook
 * runs inside the forwarded call, so a probe or a nested call can act while the wrapper still
 * holds the lock. A table pairs operations with their expected lock mode, and several tests loop
 * over it. Locked operations need setDataProtectionProvider to be called first. Later tests use
 * the fixture's Process for exports, listeners and query predicates, and the last one sets two
 * readers against a writer on separate threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Fixture.hpp"
#include "foundation/core/except/IException.hpp"
#include "repository/ReaderWriterLock.hpp"
#include "support/CallingListener.hpp"
#include "support/TempFolder.hpp"
#include "support/Watchdog.hpp"
#include "varnock/query/ElementQuery.hpp"

namespace {

using namespace wrappers;
using support::CallingListener;
using varnock::repository::FileExportType;
using varnock::repository::IFileExport;
using varnock::repository::internal::IMultiContextRepository;
using varnock::repository::query::ElementQuery;
using Variants = std::vector<varnock::utilities::types::Variant>;

// Records which operation reached it and runs the hook, if any, inside it.
class RecordingRepository : public IMultiContextRepository {
public:
    target::Data create(ormel::meta::Class const&) override {
        // The comma operator runs record first and then yields the value after it, which lets one
        // return statement log the call and satisfy the signature.
        return record("create"), target::Data();
    }
    target::Data create(ormel::meta::Class const&, Variants const&) override {
        return record("create values"), target::Data();
    }
    std::vector<target::Object> add(std::vector<target::Object> const& objects,
                                    AddOptions) override {
        record("add");
        return objects;
    }
    std::vector<target::Object> get(ormel::meta::Class) const override {
        return record("get class"), std::vector<target::Object>{};
    }
    std::vector<target::Object> get(ElementQuery) const override {
        return record("get query"), std::vector<target::Object>{};
    }
    target::Object get(ormel::meta::Class, std::u16string) const override {
        return record("get id"), target::Object();
    }
    std::vector<target::Object> get(ormel::meta::Class, Variants const&) const override {
        return record("get values"), std::vector<target::Object>{};
    }
    void remove(std::vector<target::Object>&, RemoveOptions const&) override {
        record("remove objects");
    }
    void remove(std::vector<varnock::foundation::utils::Uuid>&, RemoveOptions const&) override {
        record("remove ids");
    }
    void restore() override { record("restore"); }
    void restore(DataSource) override { record("restore source"); }
    std::unique_ptr<IFileExport> getFileExport(FileExportType) override {
        record("getFileExport");
        return nullptr;
    }
    void addDataContext(DataSource const&, std::shared_ptr<IDataContext>) override {
        record("addDataContext");
    }
    bool isReadOnly(DataSource const&) const override { return record("isReadOnly"), true; }
    DataSource getDataSource(target::Object const&) const override {
        return record("getDataSource"), DataSource::Session;
    }

    // Mutable so that the const operations can log too. The tests read it without the mutex, so
    // they do so when no other thread is still inside a call.
    mutable std::vector<std::string> calls;
    // Receives the name of the operation. It is read without the mutex, so it has to be set before
    // calls start on other threads.
    std::function<void(std::string const&)> hook;

private:
    // Logs the name, then runs the hook on the calling thread. The mutex covers just the push: a
    // hook may block, throw or make further calls, and another call into the same double would
    // otherwise have to wait for it.
    void record(std::string const& name) const {
        {
            std::lock_guard lock(mutex);
            calls.push_back(name);
        }
        if (hook) {
            hook(name);
        }
    }
    mutable std::mutex mutex;
};

// None means the call works without a lock, Shared lets other readers in at the same time, and
// Exclusive keeps every other thread out.
enum class Mode { None, Shared, Exclusive };

// One row of the table. The name must match the text the double records for the call, because the
// tests compare it with the logged calls.
struct Operation {
    char const* name;
    Mode mode;
    std::function<void(ConcurrentRepository&)> call;
};

// The table is built once, on first use. A new operation needs a row here, otherwise the loops
// pass without ever looking at it. getFileExport has no row and is covered by tests of its own.
std::vector<Operation> const& operations() {
    static std::vector<Operation> const all = [] {
        // Captured by value in the lambdas, because the table lives on after this local is gone.
        auto const cls = target::Processor::metaClass();
        return std::vector<Operation>{
            {"create", Mode::None, [=](ConcurrentRepository& r) { r.create(cls); }},
            {"create values", Mode::None, [=](ConcurrentRepository& r) { r.create(cls, {}); }},
            {"add", Mode::Exclusive, [](ConcurrentRepository& r) { r.add({}, AddOptions{}); }},
            {"get class", Mode::Shared, [=](ConcurrentRepository& r) { r.get(cls); }},
            {"get query", Mode::Shared, [](ConcurrentRepository& r) { r.get(ElementQuery()); }},
            {"get id", Mode::Shared, [=](ConcurrentRepository& r) { r.get(cls, u"x"); }},
            {"get values", Mode::Shared, [=](ConcurrentRepository& r) { r.get(cls, Variants{}); }},
            {"remove objects", Mode::Exclusive,
             [](ConcurrentRepository& r) {
                 // The list is taken by non-const reference, so it needs a named vector. An empty
                 // one will do, since the double merely records the call.
                 std::vector<target::Object> objects;
                 r.remove(objects, RemoveOptions{});
             }},
            {"remove ids", Mode::Exclusive,
             [](ConcurrentRepository& r) {
                 std::vector<varnock::foundation::utils::Uuid> ids;
                 r.remove(ids, RemoveOptions{});
             }},
            {"restore", Mode::Exclusive, [](ConcurrentRepository& r) { r.restore(); }},
            {"restore source", Mode::Exclusive,
             [](ConcurrentRepository& r) { r.restore(DataSource::Session); }},
            {"addDataContext", Mode::Exclusive,
             [](ConcurrentRepository& r) { r.addDataContext(DataSource::Session, nullptr); }},
            {"isReadOnly", Mode::None,
             [](ConcurrentRepository& r) { r.isReadOnly(DataSource::Session); }},
            {"getDataSource", Mode::Shared,
             [](ConcurrentRepository& r) { r.getDataSource(target::Object()); }},
        };
    }();
    return all;
}

// A wrapper around a recording double, with a way to reach the double. The wrapper owns it, so
// inner is valid only as long as repository lives.
struct Wrapped {
    Wrapped() {
        auto owned = std::make_unique<RecordingRepository>();
        // Taken before the move, which leaves owned null.
        inner = owned.get();
        repository = std::make_unique<ConcurrentRepository>(std::move(owned));
    }
    RecordingRepository* inner;
    std::unique_ptr<ConcurrentRepository> repository;
};

TEST(ConcurrentRepositoryTest, WithoutALockOnlyTheUnlockedOperationsAreForwarded) {
    for (auto const& op : operations()) {
        SCOPED_TRACE(op.name);
        Wrapped wrapped;
        // These operations have to work although no lock has been set on the wrapper.
        if (op.mode == Mode::None) {
            op.call(*wrapped.repository);
            EXPECT_EQ(wrapped.inner->calls, std::vector<std::string>{op.name});
            continue;
        }
        try {
            op.call(*wrapped.repository);
            ADD_FAILURE() << "forwarded without a lock";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Error determining data protection provider.");
            EXPECT_NE(dynamic_cast<foundation::core::except::IException const*>(&e), nullptr);
        }
        // The refusal must come before the call is forwarded; otherwise the name would already be
        // in the log.
        EXPECT_TRUE(wrapped.inner->calls.empty());
    }
}

// Inside each forwarded call, another thread tries the lock both ways; what it gets shows the
// mode the wrapper holds.
TEST(ConcurrentRepositoryTest, EachOperationHoldsTheLockInItsMode) {
    support::Watchdog const watchdog(std::chrono::seconds(120),
                                     "EachOperationHoldsTheLockInItsMode");
    for (auto const& op : operations()) {
        SCOPED_TRACE(op.name);
        Wrapped wrapped;
        varnock::repository::internal::ReaderWriterLock lock;
        wrapped.repository->setDataProtectionProvider(&lock);
        EXPECT_EQ(wrapped.repository->getDataProtectionProvider(), &lock);
        bool sharedFree = false;
        bool exclusiveFree = false;
        // The probe needs a thread of its own: asked by the thread that already holds it, the lock
        // would judge that thread's own hold instead of showing what others may take.
        wrapped.inner->hook = [&](std::string const&) {
            std::thread probe([&] {
                // The shared hold is given back before the exclusive try, or the probe would stand
                // in its own way and a free lock would look taken.
                if (lock.try_lock_shared()) {
                    sharedFree = true;
                    lock.unlock_shared();
                }
                if (lock.try_lock()) {
                    exclusiveFree = true;
                    lock.unlock();
                }
            });
            // Joining inside the hook keeps the probe within the time the lock is held, and makes
            // the plain bool flags readable afterwards without atomics.
            probe.join();
        };
        op.call(*wrapped.repository);
        EXPECT_EQ(wrapped.inner->calls, std::vector<std::string>{op.name});
        // With None both tries succeed, with Shared just the shared one does, and with Exclusive
        // neither does. The two flags together therefore tell the three modes apart.
        EXPECT_EQ(sharedFree, op.mode != Mode::Exclusive);
        EXPECT_EQ(exclusiveFree, op.mode == Mode::None);
        // Released on the way out.
        EXPECT_TRUE(lock.try_lock());
        lock.unlock();
    }
}

TEST(ConcurrentRepositoryTest, AskingAgainWhileHoldingTheLockExclusivelyIsAResourceDeadlock) {
    for (auto const& op : operations()) {
        if (op.mode == Mode::None) {
            continue;
        }
        SCOPED_TRACE(op.name);
        Wrapped wrapped;
        varnock::repository::internal::ReaderWriterLock lock;
        wrapped.repository->setDataProtectionProvider(&lock);
        // A default error_code means no error, so a call that goes through without throwing fails
        // the comparison below.
        std::error_code error;
        // The callback ignores the repository it is given and goes back through the wrapper, so
        // the same thread asks for a lock it already holds exclusively. Shared operations must be
        // refused here as well.
        wrapped.repository->whileExclusive([&](IMultiContextRepository&) {
            try {
                op.call(*wrapped.repository);
            } catch (std::system_error const& e) {
                error = e.code();
            }
        });
        EXPECT_EQ(error, std::errc::resource_deadlock_would_occur);
        EXPECT_TRUE(wrapped.inner->calls.empty());
    }
}

// Every operation called from inside every locked one, on the same thread and through any
// repository of the lock: what needs the lock exclusively while the thread holds it in any mode,
// or at all while it holds it exclusively, would wait for itself for ever and is refused with the
// resource-deadlock error, with the text the standard library gives that error; a shared call
// inside a shared one goes through.
TEST(ConcurrentRepositoryTest, ACallThatWouldWaitForItsOwnThreadIsAResourceDeadlock) {
    // A missing refusal would show up as an endless wait instead of a failed check, hence the time
    // limit.
    support::Watchdog const watchdog(std::chrono::seconds(60), "nested repository calls");
    std::string const deadlockText =
        std::make_error_code(std::errc::resource_deadlock_would_occur).message();
    for (auto const& outer : operations()) {
        if (outer.mode == Mode::None) {
            continue;
        }
        for (auto const& nested : operations()) {
            SCOPED_TRACE(std::string(nested.name) + " inside " + outer.name);
            varnock::repository::internal::ReaderWriterLock lock;
            Wrapped holding;
            // A second wrapper on the same lock shows that the refusal depends on lock and thread,
            // not on the wrapper that is asked. Its separate double also keeps the nested calls
            // apart from the outer ones.
            Wrapped asked;
            holding.repository->setDataProtectionProvider(&lock);
            asked.repository->setDataProtectionProvider(&lock);
            std::string raised;
            holding.inner->hook = [&](std::string const&) {
                try {
                    nested.call(*asked.repository);
                } catch (std::system_error const& e) {
                    // An error with another code leaves raised empty, so the comparison below
                    // fails where a refusal is due.
                    if (e.code() == std::errc::resource_deadlock_would_occur) {
                        raised = e.what();
                    }
                }
            };
            outer.call(*holding.repository);
            // For example, add inside get class is refused, and so is get class inside add, while
            // get id inside get class goes through. create needs no lock and passes inside all of
            // them.
            bool const refused = nested.mode == Mode::Exclusive ||
                                 (nested.mode == Mode::Shared && outer.mode == Mode::Exclusive);
            EXPECT_EQ(raised, refused ? deadlockText : "");
            EXPECT_EQ(asked.inner->calls.empty(), refused);
            // Released on the way out, also after a refusal.
            EXPECT_TRUE(lock.try_lock());
            lock.unlock();
        }
    }
}

TEST(ConcurrentRepositoryTest, AFailureOfTheInnerRepositoryPassesUnchangedAndFreesTheLock) {
    Wrapped wrapped;
    varnock::repository::internal::ReaderWriterLock lock;
    wrapped.repository->setDataProtectionProvider(&lock);
    // std::invalid_argument is no std::system_error, so it cannot be mistaken for a refusal by the
    // lock.
    wrapped.inner->hook = [](std::string const&) { throw std::invalid_argument("inner failure"); };
    try {
        wrapped.repository->add({}, AddOptions{});
        ADD_FAILURE() << "nothing raised";
    } catch (std::invalid_argument const& e) {
        EXPECT_STREQ(e.what(), "inner failure");
    }
    // The hook is cleared so that the second add can succeed. It needs the lock exclusively, so it
    // would not get through if the failed add had left it held.
    wrapped.inner->hook = nullptr;
    EXPECT_NO_THROW(wrapped.repository->add({}, AddOptions{}));
}

TEST(ConcurrentRepositoryTest, GetFileExportOfAnUnknownTypeIsEmptyAndNeverForwarded) {
    Wrapped wrapped;
    // No lock is set here, and locked operations throw without one, so the null answer has to come
    // without locking.
    EXPECT_EQ(wrapped.repository->getFileExport(static_cast<FileExportType>(2)), nullptr);
    EXPECT_TRUE(wrapped.inner->calls.empty());
}

TEST(ConcurrentRepositoryTest, TheExportJobLooksObjectsUpThroughTheWrapperAndSoLocks) {
    Process process;
    auto const repository = process.makeRepository();
    repository->add({processor(*repository, u"Exported")}, quietTo(DataSource::Session));
    auto const stored = repository->get(target::Processor::metaClass(), u"Acme->Exported");
    ASSERT_TRUE(stored);

    auto const job = repository->getFileExport(FileExportType::Zorbel);
    ASSERT_NE(job, nullptr);
    // The defaults are checked before they are replaced: a bare file name and no overwriting.
    EXPECT_EQ(job->getPath(), u"registerTargets.zbl");
    EXPECT_FALSE(job->getOverwriteOutput());
    support::TempFolder const folder{"wrappers-export"};
    auto const file = folder.root / "registerTargets.zbl";
    job->setPath(file.u16string());
    job->setOverwriteOutput(true);

    std::error_code error;
    {
        // This thread takes the lock exclusively, so a lookup through the wrapper is refused. If
        // the job read the layers past the wrapper, the run would succeed and error would stay
        // empty. The block ends the hold before the second run.
        std::unique_lock held(process.lock);
        try {
            job->run({stored});
        } catch (std::system_error const& e) {
            error = e.code();
        }
    }
    EXPECT_EQ(error, std::errc::resource_deadlock_would_occur);
    // The refusal must come before the output is created. The same job then succeeds once the lock
    // is free, so a failed run does not spoil it.
    EXPECT_FALSE(std::filesystem::exists(file));

    job->run({stored});
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(ConcurrentRepositoryTest, AListenerThatCallsAnyRepositoryDuringAnAddGetsAResourceDeadlock) {
    Process process;
    auto const changing = process.makeRepository();
    auto const other = process.makeRepository();
    // The legacy layer is never locked by the add, so only the repositories' lock can refuse.
    for (auto const& target : {changing, other}) {
        SCOPED_TRACE(target == changing ? "the changing repository" : "another repository");
        auto const listener = std::make_shared<CallingListener>(
            [&] { target->get(target::Processor::metaClass(), u"Acme->Anything"); });
        // Held in a variable so that the subscription lasts through the add; it goes at the end of
        // the round.
        auto const subscription = process.layer[DataSource::Session]->subscribe(listener);
        // Each round adds an object under its own name, which the final size of 2 relies on.
        auto const name = target == changing ? u"First" : u"Second";
        changing->add({processor(*changing, name)}, quietTo(DataSource::Session));
        EXPECT_EQ(listener->told, 1);
        EXPECT_EQ(listener->error, std::errc::resource_deadlock_would_occur);
    }
    // Both adds stayed committed.
    EXPECT_EQ(process.size(DataSource::Session), 2u);
}

// A query predicate runs while the lock is held shared; one that adds to the repository it reads
// gets the resource-deadlock error instead of waiting for itself for ever, and the get goes on.
TEST(ConcurrentRepositoryTest, AQueryPredicateThatAddsToTheRepositoryItReadsGetsAResourceDeadlock) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "a predicate that adds");
    Process process;
    auto const repository = process.makeRepository();
    repository->add({processor(*repository, u"Seen")}, quietTo(DataSource::Session));
    std::error_code error;
    int asked = 0;
    auto const found = repository->get(ElementQuery(
        target::Processor::metaClass(),
        varnock::repository::query::Query<ormel::ModelElement>([&](ormel::ModelElement const&) {
            ++asked;
            try {
                // Caught inside the predicate, because an exception that left it would end the get
                // that is being tested.
                repository->add({processor(*repository, u"Added")}, quietTo(DataSource::Session));
            } catch (std::system_error const& e) {
                error = e.code();
            }
            // Every element asked about is accepted, so the number found must equal the number of
            // calls. A get cut short by the refused add would break that.
            return true;
        })));
    EXPECT_EQ(error, std::errc::resource_deadlock_would_occur);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(found.size(), static_cast<std::size_t>(asked));
    // This lookup finds nothing because the refused add left nothing behind.
    EXPECT_FALSE(repository->get(target::Processor::metaClass(), u"Acme->Added"));
}

TEST(ConcurrentRepositoryThreadsTest, ReadersOfTwoRepositoriesProceedTogetherWhileAWriterWaits) {
    varnock::repository::internal::ReaderWriterLock lock;
    Wrapped first;
    Wrapped second;
    Wrapped third;
    for (auto* wrapped : {&first, &second, &third}) {
        wrapped->repository->setDataProtectionProvider(&lock);
    }

    support::Watchdog const watchdog(std::chrono::seconds(120), "readers and a writer");
    // Bounds each wait well below the watchdog's 120 seconds, so a lock that keeps the readers
    // apart leads to a failed check first.
    constexpr auto patience = std::chrono::seconds(20);
    std::mutex mutex;
    std::condition_variable changed;
    // This counter and release are guarded by the mutex. The two atomics are also touched by the
    // writer's hook or the main thread without it.
    int readersInside = 0;
    bool release = false;
    std::atomic<bool> writerInside{false};
    std::atomic<int> writerSeenByReaders{0};
    // Runs while the reader holds the lock: it reports in and then stays until released, so that
    // the readers overlap. The wait gives up the mutex, which lets the second reader report too. A
    // writer seen after waking would have entered beside a reader.
    auto const reading = [&](std::string const&) {
        std::unique_lock guard(mutex);
        ++readersInside;
        changed.notify_all();
        changed.wait_for(guard, patience, [&] { return release; });
        if (writerInside) {
            ++writerSeenByReaders;
        }
    };
    first.inner->hook = reading;
    second.inner->hook = reading;
    third.inner->hook = [&](std::string const&) { writerInside = true; };

    // No ASSERT until every thread is joined.
    std::thread firstReader([&] { first.repository->get(target::Processor::metaClass()); });
    std::thread secondReader([&] { second.repository->get(target::Processor::metaClass(), u"x"); });
    bool together = false;
    {
        std::unique_lock guard(mutex);
        // The predicate also covers readers that got in before this wait began, whose
        // notifications would otherwise be missed.
        together = changed.wait_for(guard, patience, [&] { return readersInside == 2; });
    }
    EXPECT_TRUE(together);
    std::thread writer;
    // The writer starts only once both readers are known to be inside; without that, its absence
    // would prove nothing.
    if (together) {
        writer = std::thread([&] { third.repository->add({}, AddOptions{}); });
        // Give the writer the chance to get in if the lock let it; it must not.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(writerInside);
    }
    {
        std::lock_guard guard(mutex);
        // Set under the mutex so that a reader cannot miss the change between testing release and
        // going to sleep.
        release = true;
    }
    changed.notify_all();
    firstReader.join();
    secondReader.join();
    // If the readers never met, no writer was started, and joining an empty std::thread would
    // throw.
    if (writer.joinable()) {
        writer.join();
    }
    EXPECT_EQ(writerSeenByReaders, 0);
    // The add was delayed, not refused: it goes through once after the readers have left.
    EXPECT_EQ(third.inner->calls, std::vector<std::string>{"add"});
}

}  // namespace
