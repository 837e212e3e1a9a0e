/*
 * Checks how the repository finds objects across its layers and how it manages the layers
 * themselves. Lookups by identifier, alias or class consult the layers in data source order, with
 * the user layer before the session and the session before the legacy layer, whatever order they
 * were filled in. Most tests fill layers through the fixture and compare the answer with the
 * stored instance, because equal identifiers alone do not tell which layer answered. The rest
 * cover registering and restoring contexts, subscriptions, export jobs, sandbox creation, and the
 * state that copies of a repository share.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Layers.hpp"
#include "foundation/core/except/IException.hpp"
#include "repository/subscribe/FunctionListener.hpp"
#include "services/io/uout.hpp"
#include "target/FPGA.hpp"
#include "varnock/errors/QueryAPIMessages.hpp"
#include "varnock/plugins/creation/service/ITargetCreationPluginService.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace {

using namespace layers;
using varnock::repository::FileExportType;

// The reference is bound to a member of layers, so layers has to stay declared first.
class LookupTest : public ::testing::Test {
protected:
    Layers layers;
    TargetRepository& repository = layers.repository;
};

// Two separate objects share the identifier Acme->Widget, so only comparing instances can tell
// which layer answered.
TEST_F(LookupTest, GetByIdIgnoresLetterCaseAndPrefersTheLowerLayer) {
    auto const inUser = processor(repository, u"Acme", u"Widget");
    auto const inSession = processor(repository, u"Acme", u"Widget");
    layers.put(DataSource::Session, objects({inSession}));
    auto const sessionInstance = layers.stored(inSession);
    ASSERT_TRUE(layers.holds(DataSource::Session, sessionInstance));

    // The same identifier held by two layers: the lower data source answers. Adding through the
    // layer itself skips the repository's promotion, so the session keeps its instance.
    layers.layer[DataSource::UserInstall]->add(objects({inUser}), repository, AddOptions{});
    // Every letter has the opposite case from the stored Acme->Widget, so an exact comparison
    // would find nothing.
    target::Object const found = repository.get(target::Processor::metaClass(), u"aCME->wIDGET");
    ASSERT_TRUE(found);
    EXPECT_TRUE(layers.holds(DataSource::UserInstall, found));
    EXPECT_NE(found, sessionInstance);

    // An identifier that no layer holds gives an empty object, not an exception.
    EXPECT_FALSE(repository.get(target::Processor::metaClass(), u"Acme->Gadget"));
}

TEST_F(LookupTest, GetByAliasGivesTheAliasedObjectOfTheFirstLayerThatKnowsTheAlias) {
    // An add refuses an alias whose identifier another layer already resolves, so each layer is
    // filled through a repository that reaches only that layer.
    auto const fill = [&](DataSource source, std::u16string const& name) {
        // This repository has a single layer but shares it with the fixture, so what is added here
        // becomes visible to the fixture's repository as well.
        TargetRepository only;
        only.addDataContext(source, layers.layer[source]);
        auto const cpu = processor(only, u"Acme", name);
        only.add(objects({cpu, alias(only, u"W1", cpu)}), support::quietTo(source));
        return layers.stored(cpu);
    };
    // The legacy layer is filled first, while no other layer knows W1, so its processor answers.
    // Once the session also has a W1, the same lookup gives the session's processor, because that
    // layer is asked earlier.
    auto const legacy = fill(DataSource::TargetRepositoryLegacy, u"Legacy");
    EXPECT_EQ(repository.get(target::Processor::metaClass(), u"w1"), legacy);
    auto const session = fill(DataSource::Session, u"Session");
    EXPECT_EQ(repository.get(target::Processor::metaClass(), u"w1"), session);
    EXPECT_TRUE(layers.holds(DataSource::Session, session));
    // The alias answers only for its target's class.
    EXPECT_FALSE(repository.get(target::FPGA::metaClass(), u"W1"));
}

// The repository without layers shows that the class itself is rejected: there is no context in it
// that could have thrown.
TEST_F(LookupTest, GetByIdOfAClassOutsideTheObjectHierarchyIsInvalid) {
    TargetRepository empty;
    for (auto* repositoryUnderTest : {&empty, &repository}) {
        try {
            repositoryUnderTest->get(target::testing::Detail::metaClass(), u"anything");
            FAIL() << "expected InvalidGetId";
        } catch (
            varnock::repository::Exception<targetrepository::QueryAPI::InvalidGetId> const& error) {
            using Argument = resource_core::BaseMsgID::Argument;
            // The error carries one argument, the qualified name of the class that was asked for.
            EXPECT_EQ(error.GetBaseMsgIDObj().arguments(),
                      std::vector<Argument>{
                          Argument(target::testing::Detail::metaClass()->getQualifiedName())});
        }
    }
}

// With no matching object in any layer, the lookup by class gives an empty list.
TEST_F(LookupTest, GetByClassWalksTheLayersInOrderAndIncludesSubclasses) {
    EXPECT_TRUE(repository.get(target::Processor::metaClass()).empty());

    auto const legacy = processor(repository, u"Acme", u"Legacy");
    auto const session = processor(repository, u"Acme", u"Session");
    // Created as the subclass but held through a Processor handle, so finding it by Processor
    // shows that subclasses are included.
    auto const special =
        target::Processor(repository.create(target::testing::SpecialProcessor::metaClass()));
    special->setName(u"Special");
    // The layers are filled in the reverse of the expected order. The user object is added last
    // yet comes first in the result, so the order follows the data source and not the time of
    // adding.
    layers.put(DataSource::TargetRepositoryLegacy, objects({legacy}));
    layers.put(DataSource::Session, objects({session}));
    layers.put(DataSource::UserInstall, objects({special}));

    auto const found = repository.get(target::Processor::metaClass());
    ASSERT_EQ(found.size(), 3U);
    EXPECT_EQ(found[0], layers.stored(special));
    EXPECT_EQ(found[1], layers.stored(session));
    EXPECT_EQ(found[2], layers.stored(legacy));
}

// Ownership goes by instance: an object with the same content as a stored one is still an
// outsider.
TEST_F(LookupTest, GetDataSourceKnowsOnlyInstancesThatLiveInALayer) {
    auto const cpu = processor(repository, u"Acme", u"Widget");
    layers.put(DataSource::UserInstall, objects({cpu}));
    auto const instance = layers.stored(cpu);
    EXPECT_EQ(repository.getDataSource(instance), DataSource::UserInstall);

    // The caller's object stays in the sandbox, as does any copy of a stored object.
    auto sandbox = varnock::repository::internal::getSharedSandboxModel();
    // The copy is made from the stored instance itself, so it differs in nothing but where it
    // lives.
    target::Object const copy(sandbox->copy(instance));
    for (auto const& outsider : {target::Object(cpu), copy}) {
        try {
            repository.getDataSource(outsider);
            FAIL() << "expected the internal error";
        } catch (std::logic_error const& error) {
            EXPECT_STREQ(error.what(),
                         "Specified target object instance does not belong in this repository");
        }
    }
}

// Naming a data source that has no registered context throws from the map lookup instead of being
// ignored.
TEST_F(LookupTest, UnknownDataSourcesAreOutOfRange) {
    TargetRepository partial;
    partial.addDataContext(DataSource::Session, newMemoryLayer());
    auto const expectMapAt = [](auto const& call) {
        try {
            call();
            FAIL() << "expected out_of_range";
        } catch (std::out_of_range const& error) {
            // This is the text of libstdc++; other standard libraries word the same exception
            // differently.
            EXPECT_STREQ(error.what(), "map::at");
        }
    };
    expectMapAt([&] { partial.isReadOnly(DataSource::TargetRepositoryLegacy); });
    expectMapAt([&] { partial.restore(DataSource::TargetRepositoryLegacy); });
    // The object list is empty, yet the call still throws, so the data source is looked up even
    // when there is nothing to remove.
    expectMapAt([&] { partial.removeFromContext(DataSource::UserInstall, {}); });
    // The same query on a registered source answers normally, which ties the exceptions above to
    // the missing entries.
    EXPECT_FALSE(partial.isReadOnly(DataSource::Session));
    EXPECT_TRUE(repository.isReadOnly(DataSource::ZorbelInstall));
}

TEST_F(LookupTest, OnlyThreadSafeContextsAreRegisteredAndALaterOneReplaces) {
    TargetRepository partial;
    // A memory context without the concurrent wrapper does not count as thread safe.
    auto bare = std::make_shared<MemoryDataContext>(newFrozenModel());
    try {
        partial.addDataContext(DataSource::Session, bare);
        FAIL() << "expected the internal error";
    } catch (std::logic_error const& error) {
        EXPECT_STREQ(error.what(),
                     "Data context should be thread safe for use with the Varnock Repository.");
    }
    // The refusal comes before registration, so a failed call leaves no entry behind.
    EXPECT_TRUE(partial.getDataContexts().empty());

    auto first = newMemoryLayer();
    auto second = newMemoryLayer();
    // Contexts are keyed by data source: the second registration takes the place of the first, and
    // the count stays at 1.
    partial.addDataContext(DataSource::Session, first);
    partial.addDataContext(DataSource::Session, second);
    ASSERT_EQ(partial.getDataContexts().size(), 1U);
    EXPECT_EQ(partial.getDataContexts().at(DataSource::Session), second);

    // The replacement was told its data source: an add through it works.
    AddOptions options;
    options.SuppressOutput = true;
    // The object must land in the second context alone, so the replaced one no longer receives
    // anything.
    partial.add(objects({processor(partial, u"Acme", u"Widget")}), options);
    EXPECT_EQ(second->getObjects().size(), 1U);
    EXPECT_TRUE(first->getObjects().empty());
}

// Each memory context gets a callback that records its data source when it is restored, which
// makes the order visible.
TEST_F(LookupTest, RestoreRebuildsEveryLayerInOrder) {
    std::vector<DataSource> restored;
    TargetRepository restoring;
    // Registered with the legacy layer first, but restored with the user layer first: the order
    // comes from the data source.
    for (auto source : {DataSource::TargetRepositoryLegacy, DataSource::UserInstall}) {
        auto memory = std::make_shared<MemoryDataContext>(
            newFrozenModel(), [&restored, source](ormel::Model) { restored.push_back(source); });
        restoring.addDataContext(source, std::make_shared<Concurrent>(memory));
    }
    restoring.restore();
    EXPECT_EQ(restored, (std::vector<DataSource>{DataSource::UserInstall,
                                                 DataSource::TargetRepositoryLegacy}));
    // Restoring one source runs just that callback, so the record grows from 2 entries to 3.
    restoring.restore(DataSource::TargetRepositoryLegacy);
    EXPECT_EQ(restored.back(), DataSource::TargetRepositoryLegacy);
    EXPECT_EQ(restored.size(), 3U);
}

// Objects added since the layer was made do not survive a restore, so the count goes from 1 back
// to 0.
TEST_F(LookupTest, RestoreEmptiesALayer) {
    layers.put(DataSource::Session, objects({processor(repository, u"Acme", u"Widget")}));
    ASSERT_EQ(layers.size(DataSource::Session), 1U);
    repository.restore(DataSource::Session);
    EXPECT_EQ(layers.size(DataSource::Session), 0U);
}

// One subscription on the repository covers its layers, and each layer that changes calls the
// listener once.
TEST_F(LookupTest, ASubscriptionHearsEveryLayerUntilReleased) {
    int changes = 0;
    auto subscription = repository.subscribe(
        std::make_shared<varnock::repository::subscribe::FunctionListener>([&] { ++changes; }));
    layers.put(DataSource::Session, objects({processor(repository, u"Acme", u"One")}));
    layers.put(DataSource::TargetRepositoryLegacy,
               objects({processor(repository, u"Acme", u"Two")}));
    // Two adds to two different layers, one notification each.
    EXPECT_EQ(changes, 2);

    // A promotion adds to one layer and removes from another: heard twice.
    layers.put(DataSource::UserInstall, objects({processor(repository, u"Acme", u"One")}));
    EXPECT_EQ(changes, 4);

    // Dropping the returned pointer ends the subscription, so a caller must keep it for as long as
    // it wants to listen. The add that follows leaves the count at 4.
    subscription.reset();
    layers.put(DataSource::Session, objects({processor(repository, u"Acme", u"Three")}));
    EXPECT_EQ(changes, 4);
}

// A new job starts with a default path and does not overwrite existing output unless told to.
TEST_F(LookupTest, OnlyTheZorbelTypeHasAnExportJob) {
    auto const job = repository.getFileExport(FileExportType::Zorbel);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->getPath(), u"registerTargets.zbl");
    EXPECT_FALSE(job->getOverwriteOutput());
    // A type without an export job gives null, so callers have to check the result.
    EXPECT_EQ(repository.getFileExport(static_cast<FileExportType>(2)), nullptr);
}

// Creating is not adding: the object has its class at once but belongs to no layer until it is
// added.
TEST_F(LookupTest, CreateMakesASandboxObjectThatNoLayerHolds) {
    target::Object const created(repository.create(target::Processor::metaClass()));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getMetaClass(), target::Processor::metaClass());
    for (auto const& [source, context] : repository.getDataContexts()) {
        EXPECT_FALSE(context->contains(created));
    }
}

// Never offers a plugin. The test that uses it compares only the pointer to the service, so the
// methods need no behavior.
class FixedService : public varnock::plugins::creation::service::ITargetCreationPluginService {
public:
    std::shared_ptr<varnock::plugins::creation::service::ITargetCreationPlugin> getCreationPlugin(
        ormel::meta::Class const&, std::vector<varnock::utilities::types::Variant> const&,
        std::vector<std::u16string> const&) override {
        return nullptr;
    }
};

// Copies share state instead of duplicating it, so a change made through one is seen through the
// other.
TEST_F(LookupTest, ACopySharesTheCreationServiceAndTheLog) {
    TargetRepository copy(repository);
    // The copy is asked before the original, so a service made on first request would have to be
    // shared too.
    auto const service = copy.getCreationPluginService();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(repository.getCreationPluginService(), service);
    EXPECT_EQ(copy.getLog(), repository.getLog());

    auto fixed = std::make_shared<FixedService>();
    // Set on the original after the copy was made. A copy holding its own pointer would still
    // return the earlier service here.
    repository.setCreationPluginService(fixed);
    EXPECT_EQ(copy.getCreationPluginService(), fixed);
}

}  // namespace
