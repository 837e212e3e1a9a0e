/*
 * Checks what a removal takes out of the layers, what it spares or refuses, and how it reports
 * this. A request names objects or identifiers; the repository resolves them, optionally adds
 * their associations, spares objects that something outside the request still uses, and removes
 * the rest layer by layer. The outcome is read from the RemoveResult entries in the log and from
 * the console text, and holds() confirms the state of the layers. Log positions are taken before
 * the call under test wherever earlier removals could be mixed in.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Layers.hpp"
#include "foundation/core/except/IException.hpp"
#include "varnock/foundation/utils/Uuid.hpp"

namespace {

using namespace layers;
using varnock::foundation::utils::Uuid;
using varnock::repository::internal::RemoveResult;

// One expected log entry. The source is empty for an identifier that no layer holds; a spared
// object keeps its source but has removed set to false.
struct Expected {
    Uuid uuid;
    std::optional<DataSource> source;
    bool removed;
};

// Compares the results position by position, since their order is part of what is tested.
void expectResults(std::vector<RemoveResult> const& actual, std::vector<Expected> const& expected) {
    // Ends this function on a mismatch, which keeps the loop from indexing past the shorter list.
    // The calling test continues.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(actual[i].getUuid() == expected[i].uuid);
        EXPECT_EQ(actual[i].getSource(), expected[i].source);
        EXPECT_EQ(actual[i].isRemoved(), expected[i].removed);
    }
}

// Silences the console only; the results are still logged, so tests that read the log can use it.
RemoveOptions quiet() {
    RemoveOptions options;
    options.SuppressOutput = true;
    return options;
}

// Gives the identity under which an object is reported. Take it from the object while its handle
// is at hand; it can be compared after the removal as well.
Uuid uuidOf(target::Object const& object) {
    return Uuid(object);
}

class RemoveTest : public ::testing::Test {
protected:
    Layers layers;
    TargetRepository& repository = layers.repository;
};

// An unknown identifier is no error: the call returns normally, changes no layer and reports the
// miss.
TEST_F(RemoveTest, AnIdNoLayerHoldsIsReportedAsNotFound) {
    layers.put(DataSource::Session, objects({processor(repository, u"Acme", u"Widget")}));
    std::vector<Uuid> ids{Uuid(target::Processor::metaClass(), u"Acme->Nobody")};

    Console console;
    repository.remove(ids, RemoveOptions{});
    auto const writes = console.writes();

    EXPECT_EQ(layers.size(DataSource::Session), 1U);
    // Starting from 0 works although the setup has used the log too, because entries of other
    // types are filtered out.
    expectResults(layers.removeResultsSince(0), {{ids[0], std::nullopt, false}});
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_NE(writes[0].find(u"Not removed, not in the repository:\n"), std::u16string::npos);
    EXPECT_NE(writes[0].find(u"\"Acme->Nobody\""), std::u16string::npos);

    auto const logged = layers.logSize();
    // The first Console has already ended its capture through writes(), so a second one can begin
    // here while the first still exists.
    Console silent;
    repository.remove(ids, quiet());
    EXPECT_TRUE(silent.writes().empty());
    EXPECT_EQ(layers.removeResultsSince(logged).size(), 1U);
}

// The refusal covers the whole request: one installation object is enough to keep the others from
// being removed.
TEST_F(RemoveTest, AnInstallationObjectIsRefusedBeforeAnyLayerChanges) {
    auto const shipped = processor(repository, u"Acme", u"Shipped");
    layers.put(DataSource::ZorbelInstall, objects({shipped}));
    auto const mine = processor(repository, u"Acme", u"Mine");
    layers.put(DataSource::Session, objects({mine}));
    auto const logged = layers.logSize();

    // The removable object comes first on purpose. If the repository removed while it walked the
    // list, that object would be gone by the time the shipped one was refused.
    std::vector<target::Object> request{layers.stored(mine), layers.stored(shipped)};
    Console console;
    EXPECT_THROW(repository.remove(request, RemoveOptions{}),
                 varnock::repository::Exception<targetrepository::Operations::RemoveReadOnly>);
    EXPECT_TRUE(console.writes().empty());
    // A refused request logs nothing, not even for the object that could have been removed.
    EXPECT_EQ(layers.logSize(), logged);
    EXPECT_TRUE(layers.holds(DataSource::Session, layers.stored(mine)));
    EXPECT_TRUE(layers.holds(DataSource::ZorbelInstall, layers.stored(shipped)));
}

// Who refers to the object the request names, and what becomes of it.
TEST(RemoveReusedTest, AnObjectIsSparedOnlyWhileSomethingOutsideTheRequestUsesIt) {
    enum class Referrer { Nobody, Session, User, Installation, Request };
    // ignoreReused goes into IgnoreReusedObjects: when true, objects still in use are left in
    // place; when false, use is not checked and they are removed.
    struct Case {
        char const* what;
        Referrer referrer;
        bool ignoreReused;
        bool removed;
    };
    // Only a user in a writable layer outside the request spares the object. A reference from the
    // installation layer does not count, and neither does one from an object that is being removed
    // along with it.
    for (auto const& c : {
             Case{"unreferenced", Referrer::Nobody, true, true},
             Case{"used in the session", Referrer::Session, true, false},
             Case{"used in the user layer", Referrer::User, true, false},
             Case{"used, reuse not checked", Referrer::Session, false, true},
             Case{"used only by the installation", Referrer::Installation, true, true},
             Case{"used only from inside the request", Referrer::Request, true, true},
         }) {
        SCOPED_TRACE(c.what);
        Layers layers;
        auto& repository = layers.repository;
        auto const part = processor(repository, u"Acme", u"Part");
        layers.put(DataSource::Session, objects({part}));
        auto const instance = layers.stored(part);
        switch (c.referrer) {
            case Referrer::Nobody:
                break;
            // Both cases build the same graph. They differ further down, where Request also puts
            // the holder on the list to be removed.
            case Referrer::Session:
            case Referrer::Request:
                layers.put(DataSource::Session, objects({holder(repository, u"H", part)}));
                break;
            case Referrer::User:
            case Referrer::Installation: {
                // Neither layer can refer to a session object through an add, which would promote
                // it; the reference is set in place.
                auto const source = c.referrer == Referrer::User ? DataSource::UserInstall
                                                                 : DataSource::ZorbelInstall;
                layers.put(source, objects({holder(repository, u"H")}));
                auto const owner = repository.get(target::testing::Holder::metaClass(), u"H");
                // Goes through the layer's edit(), which the read-only installation layer
                // forwards, so one path serves both sources.
                layers.layer[source]->edit(
                    [&] { owner->setSingle(holderProperty(u"Part"), instance); });
                break;
            }
        }
        // Makes sure the reference really points to the session's instance. Without this the
        // installation case, which expects a removal, would pass even if the link had never been
        // set.
        if (c.referrer != Referrer::Nobody) {
            ASSERT_EQ(partOf(repository.get(target::testing::Holder::metaClass(), u"H")), instance);
        }

        // The object under test goes first and the holder after it; the checks below look at the
        // first result only.
        std::vector<target::Object> request{instance};
        if (c.referrer == Referrer::Request) {
            request.push_back(repository.get(target::testing::Holder::metaClass(), u"H"));
        }
        auto options = quiet();
        options.IgnoreReusedObjects = c.ignoreReused;
        repository.remove(request, options);

        // The log alone could claim a removal that never happened, so the layer itself is checked
        // too.
        EXPECT_EQ(layers.holds(DataSource::Session, instance), !c.removed);
        auto const results = layers.removeResultsSince(0);
        ASSERT_FALSE(results.empty());
        EXPECT_TRUE(results[0].getUuid() == uuidOf(instance));
        EXPECT_EQ(results[0].isRemoved(), c.removed);
        EXPECT_EQ(results[0].getSource(), std::optional(DataSource::Session));
    }
}

// The order of the results depends on the outcome and the layer, not on the order of the request.
TEST_F(RemoveTest, ResultsComeNotFoundFirstThenSparedThenEachLayersRemovals) {
    auto const sessionOnly = processor(repository, u"Acme", u"InSession");
    auto const used = processor(repository, u"Acme", u"Used");
    layers.put(DataSource::Session, objects({sessionOnly, used, holder(repository, u"H", used)}));
    auto const userOnly = processor(repository, u"Acme", u"InUser");
    layers.put(DataSource::UserInstall, objects({userOnly}));

    Uuid const nobody(target::Processor::metaClass(), u"Acme->Nobody");
    // Requested as InSession, Nobody, InUser, Used but reported as Nobody, Used, InUser,
    // InSession. The user layer's removals come before the session's, although the session object
    // was named first.
    std::vector<Uuid> ids{uuidOf(sessionOnly), nobody, uuidOf(userOnly), uuidOf(used)};
    auto const logged = layers.logSize();
    Console console;
    repository.remove(ids, RemoveOptions{});
    auto const writes = console.writes();

    expectResults(layers.removeResultsSince(logged),
                  {{nobody, std::nullopt, false},
                   {uuidOf(used), DataSource::Session, false},
                   {uuidOf(userOnly), DataSource::UserInstall, true},
                   {uuidOf(sessionOnly), DataSource::Session, true}});
    // Associations were not asked for, so the caller's list keeps its length.
    EXPECT_EQ(ids.size(), 4U);
    ASSERT_EQ(writes.size(), 1U);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the heading.
    EXPECT_EQ(writes[0].rfind(u"Remove results:", 0), 0U);
}

// A request that removes nothing must still leave its trace in the log and on the console.
TEST_F(RemoveTest, EverythingSparedStillLogsAndReports) {
    auto const used = processor(repository, u"Acme", u"Used");
    layers.put(DataSource::Session, objects({used, holder(repository, u"H", used)}));
    std::vector<target::Object> request{layers.stored(used)};
    Console console;
    // Default options already spare objects that are in use; IgnoreReusedObjects does not have to
    // be set for that.
    repository.remove(request, RemoveOptions{});
    auto const writes = console.writes();
    expectResults(layers.removeResultsSince(0), {{uuidOf(used), DataSource::Session, false}});
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_NE(writes[0].find(u"Not removed, still used by other objects:\n"), std::u16string::npos);
}

// A holder whose associations are a new language implementation, one that another processor
// still uses, an installation processor and an object of a hidden class.
struct AssociationGraph {
    explicit AssociationGraph(Layers& layers) {
        auto& repository = layers.repository;
        auto const shippedObject = processor(repository, u"Acme", u"Shipped");
        // Stored before the owner is added, so that the owner's reference leads to the
        // installation's processor and not to a new session object.
        layers.put(DataSource::ZorbelInstall, objects({shippedObject}));

        auto const ownerObject = holder(repository, u"H", shippedObject);
        auto const ownObject = languageImplementation(repository, u"Own");
        auto const sharedObject = languageImplementation(repository, u"Shared", 16);
        // A reference to the owner's own list, so adding to it changes the owner.
        auto& items = ownerObject->getReferences(holderProperty(u"Items"));
        items.add(ownObject);
        items.add(sharedObject);
        target::testing::HiddenThing hiddenObject(
            repository.create(target::testing::HiddenThing::metaClass()));
        target::Object(hiddenObject)->setName(u"Secret");
        ownerObject->setSingle(holderProperty(u"Info"), hiddenObject);
        // Only the owner is passed. Its two language implementations and the hidden object enter
        // the session with it, as the lookups below depend on.
        layers.put(DataSource::Session, objects({ownerObject}));

        // Added separately and never named in a request, so this processor is the outside user
        // that keeps the shared implementation alive.
        auto const user = processor(repository, u"Acme", u"User");
        user->getLanguageImplementationsMutable().append(sharedObject);
        layers.put(DataSource::Session, objects({user}));

        // The stored instances are fetched after both adds, because the handles used above still
        // refer to sandbox objects.
        owner = layers.stored(ownerObject);
        own = layers.stored(ownObject);
        shared = layers.stored(sharedObject);
        shipped = layers.stored(shippedObject);
        hidden = layers.stored(hiddenObject);
    }

    // Instances as the layers hold them, ready to be passed to remove() and holds().
    target::Object owner, own, shared, shipped, hidden;
};

// Runs once for each setting of RemoveHiddenAssociations, with fresh layers each time because the
// removal uses up the graph.
TEST(RemoveAssociationsTest, AssociationsGoAlongExceptInstallationHiddenAndStillUsedOnes) {
    for (bool removeHidden : {false, true}) {
        SCOPED_TRACE(removeHidden ? "with hidden" : "without hidden");
        Layers layers;
        AssociationGraph const graph(layers);
        // The later checks mean something only if the hidden and shipped objects start out where
        // they are supposed to be.
        ASSERT_TRUE(layers.holds(DataSource::Session, graph.hidden));
        ASSERT_TRUE(layers.holds(DataSource::ZorbelInstall, graph.shipped));

        auto options = quiet();
        options.IncludeAssociations = true;
        options.RemoveHiddenAssociations = removeHidden;
        // Not const: with IncludeAssociations set, remove() appends to this vector.
        std::vector<target::Object> request{graph.owner};
        auto const logged = layers.logSize();
        layers.repository.remove(request, options);

        // The caller's vector keeps the associated objects: never installation ones, hidden ones
        // only when asked.
        std::vector<target::Object> expected{graph.owner, graph.own, graph.shared};
        if (removeHidden) {
            expected.push_back(graph.hidden);
        }
        // The shared object is on the list although it is spared below; being on the list means it
        // was considered, not that it was removed. The order is left open.
        EXPECT_THAT(request, ::testing::UnorderedElementsAreArray(expected));

        // The owner's own implementation goes with it, since nothing outside the request refers to
        // it.
        EXPECT_FALSE(layers.holds(DataSource::Session, graph.owner));
        EXPECT_FALSE(layers.holds(DataSource::Session, graph.own));
        EXPECT_TRUE(layers.holds(DataSource::Session, graph.shared));
        EXPECT_TRUE(layers.holds(DataSource::ZorbelInstall, graph.shipped));
        // Without the option the hidden object outlives its owner and stays in the session.
        EXPECT_EQ(layers.holds(DataSource::Session, graph.hidden), !removeHidden);

        // Associations are taken on the caller's vector and again on the resolved list, so the
        // still-used object is spared once per occurrence.
        std::size_t spared = 0;
        // The shared object must be the only one that is not removed, so any other spared entry
        // fails here.
        for (auto const& result : layers.removeResultsSince(logged)) {
            if (!result.isRemoved()) {
                EXPECT_TRUE(result.getUuid() == uuidOf(graph.shared));
                EXPECT_EQ(result.getSource(), std::optional(DataSource::Session));
                ++spared;
            }
        }
        EXPECT_EQ(spared, 2U);
    }
}

}  // namespace
