#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "LoadedRegistry.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/internal/DataContextRegistry.hpp"
#include "repository/internal/subscribeListenerToGlobalChanges.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"
#include "repository/subscribe/IListener.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"
#include "varnock/repository/subscribeToGlobalChanges.hpp"

namespace {

using namespace registry;
using varnock::repository::ITargetRepository;
using varnock::repository::subscribeListenerToGlobalChanges;
using varnock::repository::subscribeToGlobalChanges;
using varnock::repository::internal::AddResult;
using varnock::repository::internal::DataContextRegistry;
using varnock::repository::internal::IMultiContextRepository;
using varnock::repository::internal::RemoveResult;

using GlobalSubscriptionTest = LoadedRegistry;

target::Object stored(ITargetRepository const& repository, std::u16string const& name) {
    return repository.get(target::Processor::metaClass(), name);
}

void removeStored(ITargetRepository& repository, std::vector<std::u16string> const& names) {
    std::vector<target::Object> objects;
    for (auto const& name : names) {
        objects.push_back(stored(repository, name));
    }
    repository.remove(objects, quietRemove());
}

TEST_F(GlobalSubscriptionTest, TheCallbackRunsOncePerLayerToldOfAnAddedOrRemovedObject) {
    auto const repository = plain();
    int calls = 0;
    auto const subscription = subscribeToGlobalChanges([&calls] { ++calls; });
    auto& session = *DataContextRegistry::getInstance().getDataContexts().at(DataSource::Session);

    struct Step {
        char const* what;
        std::function<void(IMultiContextRepository&)> run;
        int calls;
    };
    std::vector<Step> const steps = {
        {"an add of two new objects",
         [this](auto& r) {
             r.add({processor(u"G-1"), processor(u"G-2")}, quietTo(DataSource::Session));
         },
         1},
        {"an add of objects all stored already (references only)",
         [this](auto& r) { r.add({processor(u"G-1")}, quietTo(DataSource::Session)); }, 0},
        {"an add of an object the installation layer holds (a reference there)",
         [this](auto& r) { r.add({processor(u"P0")}, quietTo(DataSource::Session)); }, 0},
        // The user layer is told of the add, the session of the removal.
        {"a promotion from the session to the user layer",
         [this](auto& r) { r.add({processor(u"G-2")}, quietTo(DataSource::UserInstall)); }, 2},
        {"a remove of objects of two layers",
         [](auto& r) {
             removeStored(r, {u"G-1", u"G-2"});
         },
         2},
        {"a remove of objects no layer holds",
         [this](auto& r) {
             std::vector<target::Object> none{processor(u"G-none")};
             r.remove(none, quietRemove());
         },
         0},
        {"a restore of every layer", [](auto& r) { r.restore(); }, 0},
        {"an edit of the session layer", [&session](auto&) { session.edit([] {}); }, 0},
        {"an add of one new object",
         [this](auto& r) { r.add({processor(u"G-3")}, quietTo(DataSource::Session)); }, 1},
        {"a remove of one object", [](auto& r) { removeStored(r, {u"G-3"}); }, 1},
    };
    for (auto const& step : steps) {
        calls = 0;
        step.run(*repository);
        EXPECT_EQ(calls, step.calls) << step.what;
    }
}

TEST_F(GlobalSubscriptionTest, NothingIsCalledOnceTheLastOwnerReleasedTheSubscription) {
    auto const repository = plain();
    int calls = 0;
    auto subscription = subscribeToGlobalChanges([&calls] { ++calls; });
    auto other = subscription;

    subscription.reset();
    repository->add({processor(u"R-1")}, quietTo(DataSource::Session));
    EXPECT_EQ(calls, 1) << "a second owner keeps the subscription";

    other.reset();
    repository->add({processor(u"R-2")}, quietTo(DataSource::Session));
    removeStored(*repository, {u"R-1", u"R-2"});
    // A later subscription drops the ended one and is told itself.
    int laterCalls = 0;
    auto const later = subscribeToGlobalChanges([&laterCalls] { ++laterCalls; });
    repository->add({processor(u"R-3")}, quietTo(DataSource::Session));
    removeStored(*repository, {u"R-3"});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(laterCalls, 2);
}

TEST_F(GlobalSubscriptionTest, AnExceptionFromTheCallbackPassesOutAfterTheCommit) {
    auto const repository = plain();
    auto const subscription =
        subscribeToGlobalChanges([] { throw std::runtime_error("callback failed"); });

    EXPECT_THROW(repository->add({processor(u"E-1")}, quietTo(DataSource::Session)),
                 std::runtime_error);
    // The object stayed, and the repositories' lock was released on the way out.
    auto const kept = stored(*repository, u"E-1");
    ASSERT_TRUE(kept);
    EXPECT_EQ(repository->getDataSource(kept), DataSource::Session);

    std::vector<target::Object> gone{kept};
    EXPECT_THROW(repository->remove(gone, quietRemove()), std::runtime_error);
    EXPECT_FALSE(stored(*repository, u"E-1"));
}

TEST_F(GlobalSubscriptionTest, TheCallbackRunsUnderTheRepositoriesLock) {
    auto const repository = plain();
    // A callback that calls a repository of the process on the changing thread is refused
    // instead of hanging.
    bool refused = false;
    auto const subscription = subscribeToGlobalChanges([&refused, &repository] {
        try {
            stored(*repository, u"L-1");
        } catch (std::system_error const& e) {
            refused = e.code() == std::errc::resource_deadlock_would_occur;
            throw;
        }
    });

    EXPECT_THROW(repository->add({processor(u"L-1")}, quietTo(DataSource::Session)),
                 std::system_error);
    EXPECT_TRUE(refused);
}

// Records the whole result of every change it is told of.
class Recorder : public varnock::repository::subscribe::IListener {
public:
    void notifyAdded(
        std::vector<varnock::utilities::any_of_base<AddResult>> const& results) override {
        added.push_back(results.size());
    }
    void notifyRemoved(std::vector<RemoveResult> const& results) override {
        removed.push_back(results.size());
    }

    std::vector<std::size_t> added;
    std::vector<std::size_t> removed;
};

TEST_F(GlobalSubscriptionTest, AListenerIsToldOfEveryNonEmptyResultReferencesIncluded) {
    auto const repository = plain();
    auto const recorder = std::make_shared<Recorder>();
    auto const subscription = subscribeListenerToGlobalChanges(recorder);

    repository->add({processor(u"T-1")}, quietTo(DataSource::Session));
    repository->add({processor(u"T-1")}, quietTo(DataSource::Session));
    removeStored(*repository, {u"T-1"});

    EXPECT_EQ(recorder->added, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(recorder->removed, (std::vector<std::size_t>{1}));
}

}  // namespace
