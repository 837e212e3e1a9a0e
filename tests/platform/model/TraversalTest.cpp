/*
 * Runs TargetObjectTraversal over small object graphs and compares the callbacks it makes with the
 * expected ones. Each test builds a model, gives a shared strategy to a traversal, calls execute
 * on a root and then reads what the strategy recorded, usually strings such as "begin h" in order
 * of arrival. The strategy's answers steer the walk, so some tests change them and look at which
 * objects are still entered. Others cover the classification of properties, an exception thrown
 * from a callback and a chain of references too long for recursion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "../target/TestModel.hpp"
#include "RecordingStrategy.hpp"
#include "target/Alias.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/testing/TestingModel.hpp"

namespace varnock::model::foundation::test {
namespace {

using target::test::make;
using target::test::newModel;
using target::test::refs;
using target::test::setRef;

// h.Part -> h2 and h2.Part -> h (a cycle through references); h.Items = [d] (a collection); d
// contains its Detail (a containment, made by d's initialiser).
struct CycleGraph {
    // Declared first because members are initialised in declaration order and the three objects
    // below are made in this model.
    ormel::Model model = newModel();
    target::Object h = make<target::Object>(model, target::testing::Holder::metaClass());
    target::Object h2 = make<target::Object>(model, target::testing::Holder::metaClass());
    target::Object d = make<target::Object>(model, target::testing::DefaultChildren::metaClass());

    CycleGraph() {
        h->setName(u"h");
        h2->setName(u"h2");
        d->setName(u"d");
        setRef(h, u"Part", h2);
        setRef(h2, u"Part", h);
        refs(h, u"Items").add(d);
    }
};

// Compares whole strings, so a search for "begin h" is not satisfied by "begin h2".
bool contains(std::vector<std::string> const& calls, std::string const& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(Traversal, CallingOrderOverContainmentReferenceCollectionAndCycle) {
    CycleGraph g;
    auto strategy = std::make_shared<RecordingStrategy>();
    TargetObjectTraversal(strategy).execute(g.h);
    // Value properties of an object come before its collections and references. A collection is
    // reported even when no element follows, as with Fixed. An element is walked to its end before
    // the next property of its holder: "end d" precedes "object Part h2".
    std::vector<std::string> const expected = {
        "visit h",
        "begin h",
        "primitive Name",
        "primitive HiddenText",
        "primitives HiddenTexts",
        "collection Fixed",
        "collection HiddenItems",
        "collection Items",
        "element Items 0 d",
        "begin d",
        "primitive Name",
        "collection Children",
        "element Children 0 Detail",
        "begin Detail",
        "primitive Value",
        "end Detail",
        "end d",
        "object Part h2",
        "begin h2",
        "primitive Name",
        "primitive HiddenText",
        "primitives HiddenTexts",
        "collection Fixed",
        "collection HiddenItems",
        "collection Items",
        "object Part h",  // met again: reported, not entered
        "end h2",
        "end h",
    };
    EXPECT_EQ(strategy->calls, expected);
}

TEST(Traversal, AnswersDecideWhatIsEntered) {
    CycleGraph g;
    auto refusing = std::make_shared<RecordingStrategy>();
    // Refusal goes by object name. A refused object is still reported by the property that leads
    // to it, but gets no begin, and the walk goes on with the rest of h up to "end h".
    refusing->refuse = {u"h2", u"d"};
    TargetObjectTraversal(refusing).execute(g.h);
    EXPECT_TRUE(contains(refusing->calls, "object Part h2"));
    EXPECT_TRUE(contains(refusing->calls, "element Items 0 d"));
    EXPECT_FALSE(contains(refusing->calls, "begin h2"));
    EXPECT_FALSE(contains(refusing->calls, "begin d"));
    EXPECT_EQ(refusing->calls.back(), "end h");

    auto notVisiting = std::make_shared<RecordingStrategy>();
    // A refused visit of the root ends the walk before "begin h", so the single visit call is the
    // whole record.
    notVisiting->visit = false;
    TargetObjectTraversal(notVisiting).execute(g.h);
    EXPECT_EQ(notVisiting->calls, std::vector<std::string>{"visit h"});
}

TEST(Traversal, EachExecuteWalksAfreshAndTheStrategyKeepsItsState) {
    CycleGraph g;
    auto strategy = std::make_shared<RecordingStrategy>();
    TargetObjectTraversal traversal(strategy);
    traversal.execute(g.h);
    // A copy, because the second execute appends to the same vector.
    std::vector<std::string> const first = strategy->calls;
    traversal.execute(g.h);
    // If objects met in the first walk still counted as met, h would not be entered again and the
    // second half would be shorter than the first.
    ASSERT_EQ(strategy->calls.size(), 2 * first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), strategy->calls.begin() + first.size()));
}

TEST(Traversal, SkipsDerivedPropertiesAndContainerBackReferences) {
    ormel::Model model = newModel();
    auto li =
        make<target::LanguageImplementation>(model, target::LanguageImplementation::metaClass());
    li->setName(u"li");
    auto strategy = std::make_shared<RecordingStrategy>();
    TargetObjectTraversal(strategy).execute(li);
    EXPECT_FALSE(contains(strategy->calls, "primitive Id"));
    EXPECT_TRUE(contains(strategy->calls, "object DataTypes DataTypes"));
    EXPECT_TRUE(contains(strategy->calls, "object LongLong DataType"));
    EXPECT_TRUE(contains(strategy->calls, "primitive Endianess"));  // enumerations are primitives
    EXPECT_TRUE(contains(strategy->calls, "primitives EnabledParams"));
    // The root is named li and its own calls print that name, so a match with the class name here
    // would come from a contained object's reference back to its container.
    for (std::string const& call : strategy->calls) {
        EXPECT_EQ(call.find("LanguageImplementation"), std::string::npos) << call;
    }
    // Values before element-valued properties, whatever their names.
    auto const& calls = strategy->calls;
    // A missing "primitive WordSize" gives end() and fails the comparison. A missing "object
    // DataTypes DataTypes" would pass it, but that call has already been checked above.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "primitive WordSize"),
              std::find(calls.begin(), calls.end(), "object DataTypes DataTypes"));
}

TEST(Traversal, ClassifiesEveryKindOfManyValuedProperty) {
    ormel::Model model = newModel();
    auto all = make<target::Data>(model, target::testing::AllTypes::metaClass());
    auto notes = make<target::Data>(model, target::testing::NoteHolder::metaClass());
    auto strategy = std::make_shared<RecordingStrategy>();
    TargetObjectTraversal traversal(strategy);
    // Both roots go through one strategy, whose record accumulates, so the list below can mix
    // properties of the two classes.
    traversal.execute(all);
    traversal.execute(notes);
    // Many-valued properties are told apart by the first word: "primitives" for plain values,
    // "collection" for elements, "other" for the rest. The same enumeration falls on both sides:
    // the single Color is a primitive, the many-valued Colors is "other".
    for (char const* call :
         {"primitives I32s", "primitives Texts", "primitives UniqueTexts", "primitive Color",
          "primitive Text", "other Colors", "collection Refs", "collection RefSet", "other Notes",
          "other FixedNotes", "other HiddenNotes"}) {
        EXPECT_TRUE(contains(strategy->calls, call)) << call;
    }
    // Derived test properties and an unset single reference are not reported.
    for (std::string const& call : strategy->calls) {
        // Names are searched as substrings. The blank after "object Ref" limits that entry to the
        // property Ref itself and leaves longer names starting with Ref alone.
        for (char const* name : {"PlainTexts", "PlainI32s", "OddSingle", "NoCollection",
                                 "primitive Id", "object Ref "}) {
            EXPECT_EQ(call.find(name), std::string::npos) << call;
        }
    }
}

TEST(Traversal, AcceptsARootThatIsNoTargetData) {
    ormel::Model model = newModel();
    target::Data note(make(model, target::testing::Note::metaClass()));
    auto strategy = std::make_shared<RecordingStrategy>();
    TargetObjectTraversal(strategy).execute(note);
    // The calls are labelled Note, after the class, where the named objects of the other tests
    // show their own names.
    std::vector<std::string> const expected = {"visit Note", "begin Note", "primitive Text",
                                               "end Note"};
    EXPECT_EQ(strategy->calls, expected);
}

class ThrowingStrategy : public RecordingStrategy {
public:
    bool foundPrimitiveProperty(ormel::meta::Property const& property,
                                ormel::Value const& value) override {
        // Recorded before the throw, so the last entry in calls shows exactly where the walk
        // stopped.
        RecordingStrategy::foundPrimitiveProperty(property, value);
        if (property->getName() == u"HiddenText") {
            throw std::runtime_error("stop");
        }
        // False from a primitive property does not end the walk: Name is answered this way and
        // HiddenText is still reached.
        return false;
    }
};

TEST(Traversal, AnExceptionOfTheStrategyEndsTheWalkAtOnce) {
    CycleGraph g;
    auto strategy = std::make_shared<ThrowingStrategy>();
    EXPECT_THROW(TargetObjectTraversal(strategy).execute(g.h), std::runtime_error);
    // No "end h" follows: the begun object is not closed when an exception passes through.
    EXPECT_EQ(strategy->calls.back(), "primitive HiddenText");
}

// Aliases standing for aliases, far deeper than the stack would allow one call per level: the walk
// keeps its order (each alias entered from its For, ended after the one it stands for).
TEST(Traversal, AChainOfAHundredThousandReferencesIsWalkedInOrder) {
    constexpr int depth = 100000;
    auto const model = newModel();
    std::vector<target::Object> chain;
    for (int i = 0; i < depth; ++i) {
        chain.push_back(make<target::Object>(model, target::Alias::metaClass()));
        if (i > 0) {
            // For i = 1 this makes chain[0] stand for chain[1]. The last alias gets no For, which
            // ends the chain.
            setRef(chain[i - 1], u"For", chain[i]);
        }
    }

    // Stores pointers instead of text, so identity can be checked for each level. The pointers
    // stay valid because chain holds a handle to each alias.
    class Order : public RecordingStrategy {
    public:
        bool beginTargetObject(target::Data const& object) override {
            begun.push_back(object.get());
            return true;
        }
        bool endTargetObject(target::Data const& object) override {
            ended.push_back(object.get());
            return true;
        }
        bool foundPrimitiveProperty(ormel::meta::Property const&, ormel::Value const&) override {
            return false;
        }
        bool foundPrimitiveCollectionProperty(ormel::meta::Property const&,
                                              ormel::Value const&) override {
            return false;
        }
        bool foundTargetObjectProperty(ormel::meta::Property const&,
                                       ormel::Value const& value) override {
            found.push_back(value.getElement().get());
            return true;
        }
        std::vector<ormel::ModelElementImpl const*> begun, ended, found;
    };
    auto strategy = std::make_shared<Order>();
    TargetObjectTraversal(strategy).execute(chain.front());

    ASSERT_EQ(strategy->begun.size(), std::size_t(depth));
    ASSERT_EQ(strategy->ended.size(), std::size_t(depth));
    // One less than depth, since the last alias has no For to report.
    ASSERT_EQ(strategy->found.size(), std::size_t(depth - 1));
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(strategy->begun[i], chain[i].get()) << i;
        // Ends come in reverse: ended[0] is chain[99999] and ended[99999] is chain[0].
        ASSERT_EQ(strategy->ended[i], chain[depth - 1 - i].get()) << i;
    }
}

}  // namespace
}  // namespace varnock::model::foundation::test
