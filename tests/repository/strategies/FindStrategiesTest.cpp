/*
 * Tests two searches that run as strategies of an object graph traversal: one reports each
 * reference to given targets, the other collects the stored objects that roots lead to. Each
 * fixture has a helper that builds one strategy, walks the roots with it in turn and returns what
 * was gathered. The reference search needs only scratch objects, while the collecting search also
 * needs a repository, because it resolves the objects it meets to the instances stored in a layer.
 * Both searches take a caller's function, and the tests pin down when it is called and what
 * happens if it is empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "repository/datacontext/LayeredRepository.hpp"
#include "repository/datacontext/TestObjects.hpp"
#include "repository/strategies/FindAssociatedObjectsStrategy.hpp"
#include "repository/strategies/FindReferencesStrategy.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::repository::testing {
namespace {

using internal::FindAssociatedObjectsStrategy;
using model::foundation::TargetObjectTraversal;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// One reported reference: the object met, its holder and the property's name.
struct Found {
    ormel::ModelElement referenced;
    ormel::ModelElement holder;
    std::string property;
    // Compares all three members, so a match needs the right holder and property as well as the
    // right object. The matchers below depend on it.
    bool operator==(Found const&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Found;
// it makes failed matches readable.
void PrintTo(Found const& found, std::ostream* out) {
    *out << "{";
    ormel::PrintTo(found.referenced, out);
    *out << " held by ";
    ormel::PrintTo(found.holder, out);
    *out << " in " << found.property << "}";
}

class FindReferencesTest : public ::testing::Test {
protected:
    Scratch scratch;

    target::Object holder(std::u16string const& name) const {
        return scratch.make(target::testing::Holder::metaClass(), name);
    }

    // Every reference to the targets found when walking each root.
    std::vector<Found> find(std::vector<target::Object> const& targets,
                            std::vector<target::Object> const& roots) const {
        // Captured by reference in the callback and filled during the walks, so it has to outlive
        // them. One strategy serves all roots, and their findings end up in this one list.
        std::vector<Found> found;
        auto strategy = std::make_shared<FindReferencesStrategy>(
            targets, [&found](target::Object& referenced, target::Data& holder,
                              ormel::meta::Property const& property) {
                found.push_back({referenced, holder, bq::i18n::to_string(property->getName())});
            });
        TargetObjectTraversal traversal(strategy);
        for (auto const& root : roots) {
            traversal.execute(root);
        }
        return found;
    }
};

TEST_F(FindReferencesTest, ReportsTheNestedHolderOfEachReference) {
    auto root = holder(u"Root");
    auto middle = holder(u"Middle");
    auto inner = holder(u"Inner");
    auto target = holder(u"Target");
    setRef(root, u"Part", middle);
    setRef(middle, u"Part", inner);
    setRef(inner, u"Part", target);
    setRef(inner, u"Other", target);
    addItem(inner, u"Items", target);
    // Added a second time on purpose: a list that holds the target twice counts as two references.
    addItem(inner, u"Items", target);

    // The target given is another instance equal to the one the graph holds.
    auto found = find({holder(u"Target")}, {root});

    // Four reports, all with the innermost holder: one each for Part and Other and two for Items.
    // Root and Middle lead to the target only indirectly and are not named as holders.
    EXPECT_THAT(found,
                UnorderedElementsAre(Found{target, inner, "Part"}, Found{target, inner, "Other"},
                                     Found{target, inner, "Items"}, Found{target, inner, "Items"}));
}

TEST_F(FindReferencesTest, NeverWalksATargetOrARootEqualToOne) {
    auto root = holder(u"Root");
    auto target = holder(u"Target");
    auto second = holder(u"Second");
    setRef(root, u"Part", target);
    setRef(target, u"Part", second);

    // Inside the target, its reference to the second target is not looked at.
    EXPECT_THAT(find({target, second}, {root}), ElementsAre(Found{target, root, "Part"}));
    // A root equal to a target is not walked at all.
    auto equalToTarget = holder(u"Target");
    // Gives the root a reference that would be reported if the root were entered, so the empty
    // result proves that it was not.
    setRef(equalToTarget, u"Part", second);
    EXPECT_THAT(find({target, second}, {equalToTarget}), IsEmpty());
}

TEST_F(FindReferencesTest, WithoutTargetsTheWholeGraphIsWalkedAndNothingReported) {
    // Counts the objects offered to the strategy and leaves the decision whether to enter them to
    // the base class, so counting does not alter the walk.
    class Counting : public FindReferencesStrategy {
    public:
        using FindReferencesStrategy::FindReferencesStrategy;
        int entered = 0;
        bool beginTargetObject(target::Data const& object) override {
            ++entered;
            return FindReferencesStrategy::beginTargetObject(object);
        }
    };
    auto root = holder(u"Root");
    auto a = holder(u"A");
    setRef(root, u"Part", a);
    addItem(a, u"Items", holder(u"B"));
    auto calls = 0;
    auto strategy = std::make_shared<Counting>(std::vector<target::Object>{},
                                               [&calls](target::Object&) { ++calls; });
    TargetObjectTraversal(strategy).execute(root);
    // Root, A and B, one each. The strategy is still readable here because the test shares
    // ownership of it with the temporary traversal.
    EXPECT_EQ(strategy->entered, 3);
    EXPECT_EQ(calls, 0);
}

TEST_F(FindReferencesTest, OneArgumentFormPassesTheInstanceMetOncePerReference) {
    auto root = holder(u"Root");
    auto met = holder(u"Target");
    setRef(root, u"Part", met);
    addItem(root, u"Items", met);
    // Equal to the object in the graph but a different instance; the callback must receive the one
    // in the graph.
    auto target = holder(u"Target");
    std::vector<ormel::ModelElement> passed;
    auto strategy = std::make_shared<FindReferencesStrategy>(
        std::vector<target::Object>{target},
        [&passed](target::Object& referenced) { passed.push_back(referenced); });
    TargetObjectTraversal(strategy).execute(root);
    // Twice, once for Part and once for Items: a target is reported for each reference, not once
    // per object.
    EXPECT_THAT(passed, ElementsAre(met, met));
}

TEST_F(FindReferencesTest, EmptyCallbackFailsWhenFirstNeeded) {
    auto root = holder(u"Root");
    auto target = holder(u"Target");
    // Construction accepts an empty callback; the failure comes only when there is a reference to
    // report.
    auto strategy = std::make_shared<FindReferencesStrategy>(std::vector<target::Object>{target},
                                                             FindReferencesStrategy::Callback());
    TargetObjectTraversal traversal(strategy);
    EXPECT_NO_THROW(traversal.execute(root));
    // The first walk had nothing to report and passed. This reference makes the second walk call
    // the empty function, which throws std::bad_function_call out of execute.
    setRef(root, u"Part", target);
    EXPECT_THROW(traversal.execute(root), std::bad_function_call);
}

class FindAssociatedObjectsTest : public ::testing::Test {
protected:
    LayeredRepository repository;
    // Refers to a layer of repository and is initialised from it, so repository must stay declared
    // first.
    datacontext::MemoryDataContext& session = repository.addLayer(DataSource::Session);
    Scratch scratch;

    // Each call builds a new pair, a processor P holding a language implementation L. Tests store
    // one pair and walk others, which makes equal but distinct instances.
    target::Object processorWithLanguage() const {
        auto p = scratch.make(target::Processor::metaClass(), u"P");
        addItem(p, u"LanguageImplementations",
                scratch.make(target::LanguageImplementation::metaClass(), u"L"));
        return p;
    }
    target::Object stored(ormel::meta::Class const& cls, std::u16string const& id) const {
        auto found = session.getTargetObject(cls, id);
        // Not fatal, as a function that returns a value cannot use ASSERT_TRUE; after a failure
        // the caller gets an empty object.
        EXPECT_TRUE(found);
        return found;
    }

    // Collects from the roots with stop, recording what stop was asked.
    std::vector<target::Object> collect(std::vector<target::Object> const& roots,
                                        std::function<bool(target::Object)> stop,
                                        std::vector<ormel::ModelElement>* asked = nullptr) {
        auto strategy = std::make_shared<FindAssociatedObjectsStrategy>(
            &repository, [stop, asked](target::Object const& object) {
                if (asked != nullptr) {
                    // Recorded before stop is called, so a refused object appears in the list too.
                    asked->push_back(object);
                }
                return stop(object);
            });
        TargetObjectTraversal traversal(strategy);
        for (auto const& root : roots) {
            traversal.execute(root);
        }
        auto taken = strategy->takeAssociatedObjects();
        // Taking the objects hands them over and leaves the strategy with none, which is checked
        // here on each use of the helper.
        EXPECT_THAT(strategy->takeAssociatedObjects(), IsEmpty());
        return taken;
    }
};

TEST_F(FindAssociatedObjectsTest, CollectsStoredInstancesOnceAndNeverTheRoot) {
    repository.addTo(DataSource::Session, {processorWithLanguage()});
    auto p = stored(target::Processor::metaClass(), u"P");
    auto l = stored(target::LanguageImplementation::metaClass(), u"L");

    // Two caller objects equal to the stored processor resolve to the one stored instance; an
    // object no layer holds is asked about empty and never collected.
    auto root = scratch.make(target::testing::Holder::metaClass(), u"Root");
    setRef(root, u"Part", processorWithLanguage());
    addItem(root, u"Items", processorWithLanguage());
    auto loose = scratch.make(target::testing::Holder::metaClass(), u"Loose");
    addItem(root, u"Items", loose);
    std::vector<ormel::ModelElement> asked;

    auto collected = collect(
        {root}, [](target::Object const&) { return false; }, &asked);

    // P is met twice, through Part and through Items, and appears once. L is collected through P
    // although the root has no direct link to it.
    EXPECT_THAT(collected, UnorderedElementsAre(p, l));
    // The empty element is the question asked for Loose: the stop test receives the stored
    // counterpart, and Loose has none. A stop test must therefore cope with an empty object.
    EXPECT_THAT(asked, ::testing::Contains(ormel::ModelElement()));
    EXPECT_THAT(asked, ::testing::Not(::testing::Contains(root)));
}

TEST_F(FindAssociatedObjectsTest, StopsAtObjectsTheStopTestRefuses) {
    repository.addTo(DataSource::Session, {processorWithLanguage()});
    auto p = stored(target::Processor::metaClass(), u"P");
    auto l = stored(target::LanguageImplementation::metaClass(), u"L");
    auto root = scratch.make(target::testing::Holder::metaClass(), u"Root");
    setRef(root, u"Part", processorWithLanguage());

    // Refused, the processor is not entered, so its language implementation is not reached.
    EXPECT_THAT(collect({root}, [p](target::Object const& o) { return o == p; }), IsEmpty());
    // Refusing L ends the walk one step later: P has been collected by then and L is left out.
    EXPECT_THAT(collect({root}, [l](target::Object const& o) { return o == l; }), ElementsAre(p));
    // Objects held by no layer go on being walked unless refused.
    auto loose = scratch.make(target::testing::Holder::metaClass(), u"Loose");
    setRef(loose, u"Part", processorWithLanguage());
    auto viaLoose = scratch.make(target::testing::Holder::metaClass(), u"Root2");
    // The chain is Root2, Loose, P, L, and only the last two have stored counterparts.
    setRef(viaLoose, u"Part", loose);
    EXPECT_THAT(collect({viaLoose}, [](target::Object const&) { return false; }),
                UnorderedElementsAre(p, l));
    // Refusing empty objects stops the walk at Loose, so P and L behind it are not reached even
    // though they are stored.
    EXPECT_THAT(collect({viaLoose}, [](target::Object const& o) { return !o; }), IsEmpty());
}

// The root needs a Part, because the stop test is not asked about the root itself. Nothing is
// stored here, and the empty function is called all the same.
TEST_F(FindAssociatedObjectsTest, EmptyStopTestFailsWhenFirstNeeded) {
    auto root = scratch.make(target::testing::Holder::metaClass(), u"Root");
    setRef(root, u"Part", processorWithLanguage());
    auto strategy = std::make_shared<FindAssociatedObjectsStrategy>(
        &repository, std::function<bool(target::Object)>());
    EXPECT_THROW(TargetObjectTraversal(strategy).execute(root), std::bad_function_call);
}

}  // namespace
}  // namespace varnock::repository::testing
