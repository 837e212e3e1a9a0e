/*
 * Exercises the lock that ConcurrentDataContext puts around a MemoryDataContext. The first tests
 * add and restore through a TargetRepository and probe which repository the inner layer is handed:
 * a copy that maps the changed layer's key to the inner layer itself, so lookups made during the
 * change do not need the lock again. The next ones re-enter the layer from a listener and from a
 * forEach visitor, and expect an error code where waiting would never end. The last two run real
 * threads: two readers against one writer, then eight callers racing to create one shared service.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "ormel/Model.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "repository/subscribe/IListener.hpp"
#include "support/CallingListener.hpp"
#include "support/FrozenModels.hpp"
#include "support/QuietOptions.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace {

using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::datacontext::ConcurrentDataContext;
using varnock::repository::datacontext::IDataContext;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::internal::AddResult;
using varnock::repository::internal::IMultiContextRepository;
using varnock::repository::internal::RemoveResult;
using varnock::repository::internal::TargetRepository;
using Concurrent = ConcurrentDataContext<MemoryDataContext>;
using AddResults = std::vector<varnock::utilities::any_of_base<AddResult>>;

using support::CallingListener;
using support::newFrozenModel;
using support::quietTo;

// The object is created through the repository but is in no layer until a test passes it to add.
// With the manufacturer fixed, the full name depends on the argument alone: InLegacy is later
// looked up as Acme->InLegacy.
target::Processor processor(TargetRepository& repository, std::u16string const& name) {
    target::Processor result(repository.create(target::Processor::metaClass()));
    result->setManufacturer(u"Acme");
    result->setName(name);
    return result;
}

// A memory layer that records the repository its restore is handed and what that repository
// finds, so the test can see which entries skip the lock.
class ProbingContext : public MemoryDataContext {
public:
    ProbingContext() : MemoryDataContext(newFrozenModel()) {}

    // The lookup has to run before the base class restores, because the layer is empty afterwards
    // and its own entries could no longer be found.
    void restore(IMultiContextRepository const& repository) override {
        handedDown = &repository;
        // Calling an empty std::function throws bad_function_call, so tests that set no lookup
        // skip it.
        if (lookup) {
            lookup(repository);
        }
        MemoryDataContext::restore(repository);
    }

    // Stays null until a restore gets through to the inner layer. Afterwards only the address is
    // compared; the repository behind it is not the test's own, so do not read through it once
    // restore has returned.
    IMultiContextRepository const* handedDown = nullptr;
    std::function<void(IMultiContextRepository const&)> lookup;
};

// Any repository that is not a TargetRepository.
class OtherRepository : public IMultiContextRepository {
public:
    // Being noreturn, it lets the overrides that have a return type end without a return
    // statement. Its text matches none of the messages the test expects, so a call that reaches
    // one of them shows up as a mismatch.
    [[noreturn]] static void unused() { throw std::logic_error("not used by the test"); }
    target::Data create(ormel::meta::Class const&) override { unused(); }
    target::Data create(ormel::meta::Class const&,
                        std::vector<varnock::utilities::types::Variant> const&) override {
        unused();
    }
    std::vector<target::Object> add(std::vector<target::Object> const&, AddOptions) override {
        unused();
    }
    std::vector<target::Object> get(ormel::meta::Class) const override { unused(); }
    std::vector<target::Object> get(varnock::repository::query::ElementQuery) const override {
        unused();
    }
    target::Object get(ormel::meta::Class, std::u16string) const override { unused(); }
    std::vector<target::Object> get(
        ormel::meta::Class, std::vector<varnock::utilities::types::Variant> const&) const override {
        unused();
    }
    void remove(std::vector<target::Object>&, varnock::repository::RemoveOptions const&) override {
        unused();
    }
    void remove(std::vector<varnock::foundation::utils::Uuid>&,
                varnock::repository::RemoveOptions const&) override {
        unused();
    }
    void restore() override { unused(); }
    void restore(DataSource) override { unused(); }
    std::unique_ptr<varnock::repository::IFileExport> getFileExport(
        varnock::repository::FileExportType) override {
        unused();
    }
    void addDataContext(DataSource const&, std::shared_ptr<IDataContext>) override { unused(); }
    bool isReadOnly(DataSource const&) const override { unused(); }
    DataSource getDataSource(target::Object const&) const override { unused(); }
};

TEST(ConcurrentDataContextTest, AChangeNeedsATargetRepositoryThatRegistersThisVeryLayer) {
    auto probe = std::make_shared<ProbingContext>();
    auto layer = std::make_shared<Concurrent>(probe);
    // No repository registers this layer, so its key is set by hand. The cases below depend on it:
    // one repository has no entry under Session, the other has a different wrapper there.
    layer->setDataSource(DataSource::Session);

    OtherRepository other;
    TargetRepository without;
    without.addDataContext(
        DataSource::UserInstall,
        std::make_shared<Concurrent>(std::make_shared<MemoryDataContext>(newFrozenModel())));
    TargetRepository elsewhere;
    elsewhere.addDataContext(
        DataSource::Session,
        std::make_shared<Concurrent>(std::make_shared<MemoryDataContext>(newFrozenModel())));

    struct Case {
        char const* what;
        IMultiContextRepository const* repository;
        char const* message;
    };
    // The messages tell the three refusals apart, so a failure for another reason does not pass.
    // The text map::at is libstdc++'s wording for a missing key in std::map::at and differs in
    // other standard libraries.
    for (auto const& c : {
             Case{"not a TargetRepository", &other,
                  "NonRecursiveTargetRepository only supports "
                  "targetrepository::internal::TargetRepository instances."},
             Case{"layer not registered", &without, "map::at"},
             Case{"another layer under the key", &elsewhere,
                  "Data context must be the inner context for the current concurrent wrapper."},
         }) {
        SCOPED_TRACE(c.what);
        auto const expectRefused = [&](auto const& change) {
            try {
                change();
                ADD_FAILURE() << "expected a failure";
            } catch (std::exception const& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
        };
        // The object comes from a TargetRepository in each case, since create on OtherRepository
        // throws and would hide the refusal under test.
        expectRefused([&] {
            layer->add({processor(without, u"Widget")}, *c.repository,
                       quietTo(DataSource::Session));
        });
        expectRefused([&] { layer->restore(*c.repository); });
        // A refusal must come before any change: nothing is stored, and the inner restore was not
        // even called.
        EXPECT_TRUE(layer->getObjects().empty());
        EXPECT_EQ(probe->handedDown, nullptr);
    }
}

TEST(ConcurrentDataContextTest, ChangesLookUpTheirOwnLayerWithoutItsLock) {
    TargetRepository repository;
    auto session =
        std::make_shared<Concurrent>(std::make_shared<MemoryDataContext>(newFrozenModel()));
    auto probe = std::make_shared<ProbingContext>();
    auto legacy = std::make_shared<Concurrent>(probe);
    repository.addDataContext(DataSource::Session, session);
    repository.addDataContext(DataSource::TargetRepositoryLegacy, legacy);

    EXPECT_TRUE(session->isThreadSafe());
    EXPECT_FALSE(session->isReadOnly());
    EXPECT_EQ(legacy->getInnerContext(), probe.get());

    repository.add({processor(repository, u"InSession")}, quietTo(DataSource::Session));
    repository.add({processor(repository, u"InLegacy")},
                   quietTo(DataSource::TargetRepositoryLegacy));

    // Adding an equal object looks the layer being changed up: it must not ask for its lock again.
    auto const before = repository.getLog()->getEntries().size();
    // This is a new object with the same manufacturer and name as the one stored, so add returns
    // nothing and logs one Reference entry instead of storing a second copy.
    EXPECT_TRUE(
        repository
            .add({processor(repository, u"InLegacy")}, quietTo(DataSource::TargetRepositoryLegacy))
            .empty());
    // Fatal on purpose: the size is then at least one, which makes the call to back() below valid.
    ASSERT_EQ(repository.getLog()->getEntries().size(), before + 1);
    EXPECT_EQ(repository.getLog()->getEntries().back().type(), typeid(AddResult::Reference));

    // Restore hands down a copy that reaches this layer directly and the others through their
    // wrappers, and logs into the same log.
    target::Object foundOwn, foundOther;
    // Runs inside the restore call further down, while the legacy layer is being changed. It is
    // set only now so that both objects are already stored.
    probe->lookup = [&](IMultiContextRepository const& handed) {
        foundOwn = handed.get(target::Processor::metaClass(), u"Acme->InLegacy");
        foundOther = handed.get(target::Processor::metaClass(), u"Acme->InSession");
        // A cast to a reference throws bad_cast on a mismatch, so no null check is needed.
        auto const& copy = dynamic_cast<TargetRepository const&>(handed);
        // The changed layer appears as the bare inner context, while Session keeps its wrapper and
        // is therefore still read under its own lock.
        EXPECT_EQ(copy.getDataContexts().at(DataSource::TargetRepositoryLegacy), probe);
        EXPECT_EQ(copy.getDataContexts().at(DataSource::Session), session);
        EXPECT_EQ(copy.getLog(), repository.getLog());
    };
    repository.restore(DataSource::TargetRepositoryLegacy);
    EXPECT_NE(probe->handedDown, &repository);
    // Both objects were found during the restore; the check after them shows that the layer was
    // emptied only later.
    EXPECT_TRUE(foundOwn);
    EXPECT_TRUE(foundOther);
    EXPECT_TRUE(legacy->getObjects().empty());
}

TEST(ConcurrentDataContextTest, AListenerThatUsesItsLayerAgainGetsAResourceDeadlock) {
    TargetRepository repository;
    auto layer =
        std::make_shared<Concurrent>(std::make_shared<MemoryDataContext>(newFrozenModel()));
    repository.addDataContext(DataSource::Session, layer);

    struct Case {
        char const* what;
        std::function<void()> call;
    };
    for (auto const& c : {
             Case{"getObjects", [&] { layer->getObjects(); }},
             Case{"forEach", [&] { layer->forEach([](target::Object const&) { return true; }); }},
             Case{"getTargetObject",
                  [&] { layer->getTargetObject(target::Processor::metaClass(), u"x"); }},
             Case{"edit", [&] { layer->edit([] {}); }},
         }) {
        SCOPED_TRACE(c.what);
        // A new listener for each case keeps told at one per add, whatever earlier cases did.
        auto listener = std::make_shared<CallingListener>(c.call);
        auto subscription = layer->subscribe(listener);
        // The size makes the names distinct: 0 stored gives Wa, 1 gives Wb, up to Wd. A repeated
        // name would count as an equal object, and the layer would not grow.
        auto const count = layer->getObjects().size();
        auto const name = u"W" + std::u16string(1, static_cast<char16_t>(u'a' + count));
        repository.add({processor(repository, name)}, quietTo(DataSource::Session));
        EXPECT_EQ(listener->told, 1);
        EXPECT_EQ(listener->error, std::errc::resource_deadlock_would_occur);
        // The change itself stays committed.
        EXPECT_EQ(layer->getObjects().size(), count + 1);
    }
}

// A reader of the layer (a visitor of forEach) that changes the same layer would wait for itself
// for ever; it gets the resource-deadlock error instead, and reading again is allowed.
TEST(ConcurrentDataContextTest, AReaderThatChangesItsLayerGetsAResourceDeadlock) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "a reader changing its layer");
    TargetRepository repository;
    auto layer =
        std::make_shared<Concurrent>(std::make_shared<MemoryDataContext>(newFrozenModel()));
    repository.addDataContext(DataSource::Session, layer);
    // Takes the object back out of the layer, so that the later comparisons use what the layer
    // really holds.
    auto const stored = [&] {
        repository.add({processor(repository, u"Stored")}, quietTo(DataSource::Session));
        return layer->getObjects().front();
    }();

    struct Case {
        char const* what;
        std::function<void()> call;
        // True for calls that need the layer exclusively, false for calls that only read and may
        // share the hold forEach already has.
        bool refused;
    };
    for (auto const& c : {
             Case{"add",
                  [&] {
                      layer->add({processor(repository, u"Other")}, repository,
                                 quietTo(DataSource::Session));
                  },
                  true},
             Case{"remove", [&] { layer->remove({stored}); }, true},
             Case{"restore", [&] { layer->restore(repository); }, true},
             Case{"edit", [&] { layer->edit([] {}); }, true},
             Case{"updateObjectReferences", [&] { layer->updateObjectReferences(stored, stored); },
                  true},
             Case{"subscribe", [&] { layer->subscribe(std::make_shared<CallingListener>([] {})); },
                  true},
             Case{"setDataSource", [&] { layer->setDataSource(DataSource::Session); }, true},
             Case{"contains", [&] { layer->contains(stored); }, false},
             Case{"getTargetObject",
                  [&] { layer->getTargetObject(target::Processor::metaClass(), u"Acme->Stored"); },
                  false},
         }) {
        SCOPED_TRACE(c.what);
        std::error_code error;
        // The visitor runs while forEach holds the layer for reading. Just one object is stored,
        // so it makes one call per case.
        layer->forEach([&](target::Object const&) {
            // Caught inside the visitor, so the error does not travel through forEach and what is
            // checked is the inner call alone.
            try {
                c.call();
            } catch (std::system_error const& e) {
                error = e.code();
            }
            return false;
        });
        // With nothing thrown the code keeps its default value of zero, which is not the deadlock
        // error: for contains this compares false with false.
        EXPECT_EQ(error == std::errc::resource_deadlock_would_occur, c.refused) << error.message();
        // A refused call must leave no trace: Other was not added and the stored object was
        // neither removed nor dropped by restore.
        EXPECT_EQ(layer->getObjects(), std::vector<target::Object>{stored});
    }
}

// Readers of one layer hold its lock together; a writer waits until both are gone.
TEST(ConcurrentDataContextThreadsTest, ReadersProceedTogetherWhileAWriterWaits) {
    support::Watchdog const watchdog(std::chrono::seconds(120),
                                     "ReadersProceedTogetherWhileAWriterWaits");
    TargetRepository repository;
    auto layer =
        std::make_shared<Concurrent>(std::make_shared<MemoryDataContext>(newFrozenModel()));
    repository.addDataContext(DataSource::Session, layer);
    repository.add({processor(repository, u"Seed")}, quietTo(DataSource::Session));

    // Guards readersInside and release. The commit flag is atomic instead, because the listener
    // sets it without taking this mutex.
    std::mutex mutex;
    std::condition_variable changed;
    // Counts visits and is never lowered, so it reaches exactly 2 only because the layer holds
    // Seed alone while the readers run.
    int readersInside = 0;
    bool release = false;
    std::atomic<bool> writerCommitted{false};

    // Turns the notification of an add into a flag other threads can read. It keeps only a
    // reference, so the flag must outlive the subscription.
    class CommitListener : public varnock::repository::subscribe::IListener {
    public:
        explicit CommitListener(std::atomic<bool>& flag) : flag(flag) {}
        void notifyAdded(AddResults const&) override { flag = true; }
        void notifyRemoved(std::vector<RemoveResult> const&) override {}
        std::atomic<bool>& flag;
    };
    // Subscribing needs the layer exclusively, so it is done before any reader starts; coming
    // after Seed was added, the flag can only stand for the writer's object.
    auto subscription = layer->subscribe(std::make_shared<CommitListener>(writerCommitted));

    // Bounds each wait, so a broken lock leads to failed expectations. A reader waits at most
    // twice, 40 seconds in all, well under the watchdog's 120.
    constexpr auto patience = std::chrono::seconds(20);
    std::atomic<int> bothInside{0};
    std::atomic<int> writerSeenEarly{0};
    auto const reader = [&] {
        layer->forEach([&](target::Object const&) {
            std::unique_lock lock(mutex);
            ++readersInside;
            // Wakes all waiters because the other reader and the main thread wait on the same
            // condition variable.
            changed.notify_all();
            // Both readers are inside at once only if the lock admits them together.
            if (changed.wait_for(lock, patience, [&] { return readersInside == 2; })) {
                ++bothInside;
            }
            changed.wait_for(lock, patience, [&] { return release; });
            // Read before the visitor returns, while this reader still holds the layer, so a set
            // flag means the writer got in beside it.
            if (writerCommitted) {
                ++writerSeenEarly;
            }
            return false;
        });
    };

    // No ASSERT until every thread is joined: a failure must not leave threads running.
    std::thread first(reader);
    std::thread second(reader);
    bool together = false;
    {
        std::unique_lock lock(mutex);
        together = changed.wait_for(lock, patience, [&] { return readersInside == 2; });
    }
    EXPECT_TRUE(together);
    std::thread writer;
    // The writer starts only once both readers are known to be inside; otherwise the check for an
    // early commit would prove nothing.
    if (together) {
        auto const toAdd = processor(repository, u"Added");
        writer = std::thread([&, toAdd] { repository.add({toAdd}, quietTo(DataSource::Session)); });
        // Give the writer the chance to get in if the lock let it; it must not.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(writerCommitted);
    }
    {
        // Set under the mutex, so a reader cannot miss the wake-up between testing release and
        // going to sleep.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    first.join();
    second.join();
    if (writer.joinable()) {
        writer.join();
    }

    // If readers were admitted one by one, the first would time out and only the second would see
    // 2, leaving this at 1.
    EXPECT_EQ(bothInside, 2);
    EXPECT_EQ(writerSeenEarly, 0);
    EXPECT_TRUE(writerCommitted);
    EXPECT_EQ(layer->getObjects().size(), 2U);
}

TEST(ConcurrentDataContextThreadsTest, RacingFirstCallsMakeOneCreationService) {
    support::Watchdog const watchdog(std::chrono::seconds(120),
                                     "RacingFirstCallsMakeOneCreationService");
    TargetRepository repository;
    // Copied before the service exists, so the test also covers that a copy and its source share
    // the one created later.
    TargetRepository copy(repository);
    constexpr int threads = 8;
    // Sized up front: each thread writes its own element and the vector never reallocates. Holding
    // the pointers also keeps a second service alive, so its address cannot be reused and pass for
    // the first.
    std::vector<std::shared_ptr<TargetRepository::CreationPluginService>> services(threads);
    // A start gate: each caller counts itself in and spins until the last has arrived, so the
    // first calls come as close together as possible.
    std::atomic<int> waiting{threads};
    std::vector<std::thread> callers;
    for (int i = 0; i < threads; ++i) {
        callers.emplace_back([&, i] {
            --waiting;
            while (waiting > 0) {
                std::this_thread::yield();
            }
            // Four callers use the original and four the copy.
            services[i] = (i % 2 == 0 ? repository : copy).getCreationPluginService();
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    std::set<TargetRepository::CreationPluginService*> distinct;
    for (auto const& service : services) {
        distinct.insert(service.get());
    }
    EXPECT_EQ(distinct.size(), 1U);
    // Eight null results would also count as one distinct pointer, so null is ruled out
    // separately.
    EXPECT_NE(*distinct.begin(), nullptr);
}

}  // namespace
