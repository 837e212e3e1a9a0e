/*
 * Exercises the read-only wrapper around the installation layer: reads are answered from the
 * wrapped layer, while changes are refused with an exception before they take effect. The fixture
 * fills the wrapped layer through ship and puts a second object into the session, so the tests can
 * tell objects of the layer from objects elsewhere. Adds and edits are refused outright, whereas
 * removes and reference rewrites are refused only if they concern the layer's content. Restore is
 * the one change that passes through.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "Fixture.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace {

using namespace wrappers;
namespace Operations = targetrepository::Operations;
using varnock::repository::Exception;

class ReadOnlyDataContextTest : public ::testing::Test {
protected:
    // An add stores an object of the layer's own, so the fixture looks up what was stored. shipped
    // remains the sandbox original, equal to stored but not contained in the layer; mine is
    // replaced by its stored counterpart because the tests need an object that the session really
    // contains.
    ReadOnlyDataContextTest() {
        shipped = processor(process.registry, u"Shipped");
        process.ship({shipped});
        stored = process.registry.get(target::Processor::metaClass(), u"Acme->Shipped");
        mine = processor(process.registry, u"Mine");
        process.registry.add({mine}, quietTo(DataSource::Session));
        mine = process.registry.get(target::Processor::metaClass(), u"Acme->Mine");
    }

    Process process;
    // Bound to a member of process, so it has to stay declared after it: members are initialized
    // in the order of declaration.
    ReadOnly& installation = *process.installation;
    target::Processor shipped;
    target::Object stored;
    target::Object mine;
};

TEST_F(ReadOnlyDataContextTest, ReadsAndMarksComeFromTheWrappedLayer) {
    EXPECT_TRUE(installation.isReadOnly());
    EXPECT_TRUE(installation.isThreadSafe());
    // Both calls give the same inner context, so the read-only wrapper passes the question on
    // instead of answering with the layer it wraps.
    EXPECT_EQ(installation.getInnerContext(),
              process.layer[DataSource::ZorbelInstall]->getInnerContext());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(installation.contains(stored));
    EXPECT_FALSE(installation.contains(mine));
    EXPECT_EQ(installation.getObjects().size(), 1u);
    // Lookup ignores letter case: the object was stored as Acme->Shipped.
    EXPECT_EQ(installation.getTargetObject(target::Processor::metaClass(), u"ACME->SHIPPED"),
              stored);
    int visited = 0;
    installation.forEach([&](target::Object const&) {
        ++visited;
        return true;
    });
    EXPECT_EQ(visited, 1);
}

TEST_F(ReadOnlyDataContextTest, AddAndEditAreRefusedBeforeAnythingHappens) {
    auto const fresh = processor(process.registry, u"Fresh");
    // The empty list is refused too, so the decision does not depend on what would be added.
    for (auto const& objects :
         {std::vector<target::Object>{}, std::vector<target::Object>{fresh}}) {
        SCOPED_TRACE(objects.size());
        EXPECT_THROW(
            installation.add(objects, process.registry, quietTo(DataSource::ZorbelInstall)),
            Exception<Operations::InvalidAddOperation>);
    }
    // The flag shows that the callback is not run at all, as opposed to being run and undone.
    bool called = false;
    EXPECT_THROW(installation.edit([&] { called = true; }),
                 Exception<Operations::InvalidOperation>);
    EXPECT_FALSE(called);
    EXPECT_EQ(process.size(DataSource::ZorbelInstall), 1u);
    // A refusal opens no writer: the wrapped layer still takes changes.
    EXPECT_NO_THROW(process.layer[DataSource::ZorbelInstall]->edit([] {}));
}

// Membership is decided by identity here: the sandbox object equal to a shipped one passes, while
// the stored object itself is refused. Null entries are skipped. The refused case puts the stored
// object behind a null and a foreign object, so a check of the first entry alone would miss it.
TEST_F(ReadOnlyDataContextTest, RemoveRefusesOnlyWhenTheListNamesOneOfItsObjects) {
    struct Case {
        char const* what;
        std::vector<target::Object> objects;
        bool refused;
    };
    for (auto const& c : {
             Case{"empty list", {}, false},
             Case{"other layers only", {mine, target::Object()}, false},
             Case{"a sandbox object equal to a shipped one", {shipped}, false},
             Case{"shipped object last", {target::Object(), mine, stored}, true},
         }) {
        SCOPED_TRACE(c.what);
        if (!c.refused) {
            // An accepted remove has nothing to do in this layer and reports no results; mine also
            // stays in the session, as the end of the test checks.
            EXPECT_TRUE(installation.remove(c.objects).empty());
            continue;
        }
        try {
            installation.remove(c.objects);
            ADD_FAILURE() << "no RemoveReadOnly";
        } catch (Exception<Operations::RemoveReadOnly> const& e) {
            // The message names the class as 8-bit text and the id as UTF-16. std::get throws on
            // the wrong alternative, so the types of the arguments are tested along with their
            // values.
            auto const& arguments = e.GetBaseMsgIDObj().arguments();
            ASSERT_EQ(arguments.size(), 2u);
            EXPECT_EQ(std::get<std::string>(arguments[0]), "target.Processor");
            EXPECT_EQ(std::get<std::u16string>(arguments[1]), u"Acme->Shipped");
        }
    }
    EXPECT_TRUE(installation.contains(stored));
    EXPECT_TRUE(process.layer[DataSource::Session]->contains(mine));
}

TEST_F(ReadOnlyDataContextTest, ARemoveThroughTheRepositoryFailsBeforeAnyLayerChanges) {
    auto repository = process.makeRepository();
    // The removable object comes first on purpose: if objects were removed one after another, mine
    // would be gone by the time stored is refused.
    std::vector<target::Object> request{mine, stored};
    EXPECT_THROW(repository->remove(request, quietRemove()), Exception<Operations::RemoveReadOnly>);
    EXPECT_TRUE(process.layer[DataSource::Session]->contains(mine));
    EXPECT_TRUE(installation.contains(stored));
}

TEST_F(ReadOnlyDataContextTest, AReferenceRewriteIsRefusedOnlyWhenItWouldChangeTheLayer) {
    // Shipped data in which a holder refers to a second processor.
    auto const part = processor(process.registry, u"Part");
    // Only the box is passed on, yet the part can be looked up in the registry afterwards: the add
    // brings the referenced object along.
    process.ship({holder(process.registry, u"Box", part)});
    auto const storedPart = process.registry.get(target::Processor::metaClass(), u"Acme->Part");
    ASSERT_TRUE(storedPart);
    // Taken after the second ship, so that the comparison at the end covers the box and its part
    // as well.
    auto const objectsBefore = process.size(DataSource::ZorbelInstall);

    // stored is in the layer, but nothing there refers to it. The rewrite would change nothing and
    // is let through.
    EXPECT_NO_THROW(installation.updateObjectReferences(stored, mine));
    // Equality, not identity, decides: a sandbox copy of the part is refused as well.
    for (auto const& old : {storedPart, target::Object(part)}) {
        EXPECT_THROW(installation.updateObjectReferences(old, mine),
                     Exception<Operations::InvalidOperation>);
    }
    auto const box = process.registry.get(target::testing::Holder::metaClass(), u"Box");
    ASSERT_TRUE(box);
    // The reference is read back from the stored box to show that the refused rewrites left it on
    // the original part.
    auto const* referenced = box->peek<ormel::ModelElement>(holderProperty(u"Part"));
    ASSERT_NE(referenced, nullptr);
    EXPECT_EQ(target::Object(*referenced), storedPart);
    EXPECT_EQ(process.size(DataSource::ZorbelInstall), objectsBefore);
}

TEST_F(ReadOnlyDataContextTest, RestoreGoesThroughAndNobodyIsEverTold) {
    auto const listener = std::make_shared<CountingListener>();
    // The listener is in place before the refused add, the refused remove and the restore, so
    // silence is checked for all three.
    auto const subscription = installation.subscribe(listener);
    EXPECT_THROW(installation.add({processor(process.registry, u"X")}, process.registry,
                                  quietTo(DataSource::ZorbelInstall)),
                 Exception<Operations::InvalidAddOperation>);
    EXPECT_THROW(installation.remove({stored}), Exception<Operations::RemoveReadOnly>);
    // An in-memory layer without initializer restores to empty.
    installation.restore(process.registry);
    // The restore went through the wrapper and emptied the layer, and still the counters below
    // stay at 0: listeners cannot rely on notifications to learn of a restore.
    EXPECT_TRUE(installation.getObjects().empty());
    EXPECT_EQ(listener->added, 0);
    EXPECT_EQ(listener->removed, 0);
}

}  // namespace
