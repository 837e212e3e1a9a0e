/*
 * Tests how objects are added to a target model: which lookups are made, when a stored object is
 * referred to, promoted or copied, and how shared and cyclic graphs come out. The fixture tests
 * run the strategy alone against a table of stored objects that also logs the questions it is
 * asked, with sources in one scratch and copies going to another. The cycle tests go through a
 * layered repository instead and read the copies back from its session layer. Results are
 * therefore checked from two sides: the list of outcomes, and what the target really contains.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "repository/datacontext/LayeredRepository.hpp"
#include "repository/datacontext/TestObjects.hpp"
#include "repository/strategies/AddToTargetRepositoryStrategy.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/CommandMessages.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::repository::testing {
namespace {

using internal::AddToTargetRepositoryStrategy;
using model::foundation::TargetObjectTraversal;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

// Answers lookups from a fixed table and records every question.
class TableDataManager : public AddToTargetRepositoryStrategy::IDataManager {
public:
    // Keyed by qualified class name and identifier, so a match needs the exact class: an entry
    // under "target.testing.SpecialProcessor" does not answer a question for "target.Processor".
    std::map<std::pair<std::string, std::u16string>, target::Object> stored;
    std::vector<std::pair<std::string, std::u16string>> lookups;
    std::vector<ormel::ModelElement> promoteQuestions;
    bool promote = false;

    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) override {
        std::pair<std::string, std::u16string> key{cls->getNarrowName(), id};
        // Logged before the search, so that misses are recorded as well as hits.
        lookups.push_back(key);
        auto found = stored.find(key);
        // A miss is answered with an empty object, which is how the strategy learns that nothing
        // is stored.
        return found == stored.end() ? target::Object() : found->second;
    }
    bool shouldPromote(target::Object const& existing, DataSource const&,
                       DataSource& existingSource) override {
        promoteQuestions.push_back(existing);
        // Filled in whatever the answer is. The fixed value lets a test recognise it later as the
        // previous source of a promoted object.
        existingSource = DataSource::TargetRepositoryLegacy;
        return promote;
    }
};

class AddStrategyTest : public ::testing::Test {
protected:
    Scratch scratch;
    // Receives the copies. Keeping it apart from scratch means that its top-level elements are
    // exactly what the strategy put there.
    Scratch target;
    TableDataManager manager;

    target::Object holder(std::u16string const& name) const {
        return scratch.make(target::testing::Holder::metaClass(), name);
    }
    // Walks the roots one after the other with a single strategy and returns the results it holds
    // at the end. The target model has to be set before the first walk, since copies are made in
    // it.
    std::vector<utilities::any_of_base<internal::AddResult>> run(
        std::vector<target::Object> const& roots) {
        auto strategy =
            std::make_shared<AddToTargetRepositoryStrategy>(&manager, DataSource::Session, false);
        strategy->setTargetModel(target.model);
        TargetObjectTraversal traversal(strategy);
        for (auto const& root : roots) {
            // Done before each root, the first included; the results are fetched only once, after
            // the last walk.
            strategy->reset();
            traversal.execute(root);
        }
        return strategy->getResults();
    }
};

TEST_F(AddStrategyTest, AsksByExactClassAndIdentifierAndPromotesOnlyFoundObjects) {
    auto existing = scratch.make(target::testing::SpecialProcessor::metaClass(), u"Known");
    // Only the identifier "Known" is stored. The holder and the alias "Nick" miss in the table and
    // are added.
    manager.stored[{"target.testing.SpecialProcessor", u"Known"}] = existing;
    auto root = holder(u"Root");
    setRef(root, u"Part", scratch.make(target::testing::SpecialProcessor::metaClass(), u"Known"));
    auto alias = scratch.alias(u"Nick", existing);
    addItem(root, u"Items", alias);

    auto results = run({root});

    EXPECT_THAT(manager.lookups, Contains(Pair("target.testing.Holder", u"Root")));
    EXPECT_THAT(manager.lookups, Contains(Pair("target.testing.SpecialProcessor", u"Known")));
    // The alias is looked up as an alias, then its identifier under the class it stands for.
    EXPECT_THAT(manager.lookups, Contains(Pair("target.Alias", u"Nick")));
    EXPECT_THAT(manager.lookups, Contains(Pair("target.testing.SpecialProcessor", u"Nick")));
    EXPECT_THAT(manager.lookups, Not(Contains(Pair("target.Processor", u"Known"))));
    // Two questions for one stored object: it is met once as the Part and once as the object the
    // alias stands for. The lookups that missed lead to no question.
    EXPECT_THAT(manager.promoteQuestions, ElementsAre(existing, existing));
    // Two additions, the holder and the alias, and two references to the stored object.
    EXPECT_EQ(results.size(), 4U);
    // Nothing was copied for the references: only the holder and the alias live in the target.
    EXPECT_EQ(target.model->getTopLevelElements().size(), 2U);
}

TEST_F(AddStrategyTest, PromotedObjectIsCopiedAndRemembersWhereItWas) {
    auto existing = scratch.make(target::Processor::metaClass(), u"Known");
    manager.stored[{"target.Processor", u"Known"}] = existing;
    manager.promote = true;
    // A second instance with the class and identifier of the stored one, so the lookup finds
    // existing while the walk holds again.
    auto again = scratch.make(target::Processor::metaClass(), u"Known");

    auto results = run({again});

    ASSERT_EQ(results.size(), 1U);
    // The cast to a reference throws std::bad_cast for any other kind of result, which fails the
    // test. The size check above must stay fatal, as this line reads the first entry.
    auto const& promote = dynamic_cast<internal::AddResult::Promote const&>(*results[0].get());
    EXPECT_TRUE(promote.getObject() == again);
    EXPECT_TRUE(promote.getPreviousObject() == existing);
    EXPECT_EQ(promote.getPreviousSource(), DataSource::TargetRepositoryLegacy);
    EXPECT_EQ(target.model->getTopLevelElements().size(), 1U);
}

TEST_F(AddStrategyTest, NoRootsNoResults) {
    EXPECT_THAT(run({}), IsEmpty());
}

// Objects that refer to each other are added once each, and their copies refer to each other,
// also when the walk comes back to an object whose copy is not complete yet.
TEST(AddStrategyCycleTest, CyclicGraphIsAddedOnce) {
    LayeredRepository repository;
    auto& session = repository.addLayer(DataSource::Session);
    Scratch scratch;
    auto first = scratch.make(target::testing::Holder::metaClass(), u"First");
    auto second = scratch.make(target::testing::Holder::metaClass(), u"Second");
    auto extra = scratch.make(target::testing::Holder::metaClass(), u"Extra");
    // Items are walked before Part: the way back from the second holder comes before the first
    // holder's copy has its Part.
    addItem(first, u"Items", second);
    setRef(first, u"Part", extra);
    setRef(second, u"Part", first);
    addItem(second, u"Items", first);

    // Only the first holder is given as a root; the other two are reached by walking its
    // properties.
    auto results = repository.addTo(DataSource::Session, {first});

    EXPECT_THAT(describe(results),
                ::testing::UnorderedElementsAre(Pair("Add", first), Pair("Add", second),
                                                Pair("Add", extra)));
    auto cls = target::testing::Holder::metaClass();
    // These lookups return the session's own objects, so the checks below compare links between
    // copies and not links to the scratch objects.
    auto firstCopy = session.getTargetObject(cls, u"First");
    auto secondCopy = session.getTargetObject(cls, u"Second");
    ASSERT_TRUE(firstCopy);
    ASSERT_TRUE(secondCopy);
    EXPECT_THAT(items(firstCopy, u"Items"), ElementsAre(secondCopy));
    EXPECT_TRUE(getRef(secondCopy, u"Part") == firstCopy);
    EXPECT_THAT(items(secondCopy, u"Items"), ElementsAre(firstCopy));
    // Three for First, Second and Extra: coming back to First by way of Second's Part and Items
    // made no further copy.
    EXPECT_EQ(session.getObjects().size(), 3U);
    EXPECT_TRUE(firstCopy->equalTo(first));

    // Added again, the whole cycle is one reference.
    EXPECT_THAT(describe(repository.addTo(DataSource::Session, {second})),
                ElementsAre(Pair("Reference", second)));
}

// Here one object is reached by two different properties of the same holder, without a cycle.
TEST(AddStrategyCycleTest, ObjectReachedTwiceIsCopiedOnce) {
    LayeredRepository repository;
    auto& session = repository.addLayer(DataSource::Session);
    Scratch scratch;
    auto root = scratch.make(target::testing::Holder::metaClass(), u"Root");
    auto shared = scratch.make(target::testing::Holder::metaClass(), u"Shared");
    setRef(root, u"Part", shared);
    addItem(root, u"Items", shared);

    // The walk meets Shared twice, yet it has a single result. ElementsAre also fixes the order:
    // the holder is reported before the object it refers to.
    EXPECT_THAT(describe(repository.addTo(DataSource::Session, {root})),
                ElementsAre(Pair("Add", root), Pair("Add", shared)));
    auto cls = target::testing::Holder::metaClass();
    auto rootCopy = session.getTargetObject(cls, u"Root");
    auto sharedCopy = session.getTargetObject(cls, u"Shared");
    ASSERT_TRUE(rootCopy);
    // Both properties of the copy must lead to the one stored copy, so the second meeting has to
    // reuse what the first one made.
    EXPECT_TRUE(getRef(rootCopy, u"Part") == sharedCopy);
    EXPECT_THAT(items(rootCopy, u"Items"), ElementsAre(sharedCopy));
    EXPECT_EQ(session.getObjects().size(), 2U);
}

}  // namespace
}  // namespace varnock::repository::testing
