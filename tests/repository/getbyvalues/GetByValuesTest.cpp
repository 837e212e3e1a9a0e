/*
 * Checks the repository query that takes a class and a flat list of name and value pairs. The
 * fixture spreads three similar objects over three layers, and the tests compare the names found,
 * in order, with the expected ones. One name, CaseSensitive, is an option instead of a property,
 * so the tests cover both how it changes text comparison and when a wrong value for it is
 * reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RepositoryFixture.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"

namespace {

using namespace fixture;
using target::testing::AllTypes;

// Used as a value of the option, where it counts as true.
double const nan = std::numeric_limits<double>::quiet_NaN();

// Keeps the order of the objects, so comparisons also check the order of a query's results.
std::vector<std::u16string> names(std::vector<target::Object> const& objects) {
    std::vector<std::u16string> result;
    for (auto const& object : objects) {
        result.push_back(object->getName());
    }
    return result;
}

// Takes the first list by value and appends to that copy, so the caller's lists can be joined
// again in another order.
std::vector<Variant> join(std::vector<Variant> first, std::vector<Variant> const& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Three objects of one class, one per writable layer, that differ in letter case and order:
//   Alpha (user):    Text "Acme", I32 5, Texts A b, I32s empty
//   Beta (session):  Text "ACME", I32 5, Texts a B, I32s empty, Ref -> Alpha
//   Gamma (legacy):  Text "acme", I32 6, Texts b a, I32s 1 2
class GetByValuesTest : public ::testing::Test {
protected:
    GetByValuesTest() {
        // Keeps what put returns, so Beta's reference and the later query by reference both use
        // that handle. Alpha therefore has to be stored before Beta is built.
        alpha = layers.put(DataSource::UserInstall, make(u"Alpha", u"Acme", 5, {u"A", u"b"}, {}));
        target::Object const beta = make(u"Beta", u"ACME", 5, {u"a", u"B"}, {});
        beta->setSingle(property(u"Ref"), alpha);
        layers.put(DataSource::Session, beta);
        layers.put(DataSource::TargetRepositoryLegacy,
                   make(u"Gamma", u"acme", 6, {u"b", u"a"}, {1, 2}));
    }

    static ormel::meta::Property property(std::u16string const& name) {
        return AllTypes::metaClass()->getProperty(name);
    }

    // Creates the object through the repository but puts it in no layer; queries find it after
    // layers.put.
    target::Object make(std::u16string const& name, std::u16string const& text, int i32,
                        std::vector<std::u16string> const& texts, std::vector<int> const& i32s) {
        target::Object object(repository.create(AllTypes::metaClass()));
        object->setName(name);
        object->setSingle(property(u"Text"), text);
        object->setSingle(property(u"I32"), i32);
        object->getSequence<std::u16string>(property(u"Texts")).assign(texts);
        object->getSequence<int>(property(u"I32s")).assign(i32s);
        return object;
    }

    std::vector<std::u16string> found(std::vector<Variant> const& arguments) const {
        return names(repository.get(AllTypes::metaClass(), arguments));
    }

    FourLayers layers;
    // Bound to a member of layers, which therefore has to be declared first.
    TargetRepository& repository = *layers.repository;
    target::Object alpha;
};

using Names = std::vector<std::u16string>;
// The order in which an unfiltered query gives them: user, session, legacy.
Names const everyone = {u"Alpha", u"Beta", u"Gamma"};

TEST_F(GetByValuesTest, WithoutPairsEveryObjectOfTheClassAndItsSubclassesIsFound) {
    EXPECT_EQ(found({}), everyone);

    target::Object const special(repository.create(target::testing::SpecialProcessor::metaClass()));
    special->setName(u"Special");
    target::Object const plain(repository.create(target::Processor::metaClass()));
    plain->setName(u"Plain");
    // Special is stored in ZorbelInstall and is expected ahead of Plain from Session. It is also
    // of a subclass, so the query by Processor has to include subclasses.
    layers.put(DataSource::ZorbelInstall, special);
    layers.put(DataSource::Session, plain);
    auto const processors = repository.get(target::Processor::metaClass(), std::vector<Variant>{});
    EXPECT_EQ(names(processors), (Names{u"Special", u"Plain"}));
    // An empty argument list must give the same as the overload without one.
    EXPECT_EQ(processors, repository.get(target::Processor::metaClass()));
}

TEST_F(GetByValuesTest, CaseSensitiveDecidesOnlyHowTextsCompare) {
    Variant const no = std::vector<bool>{false};
    Variant const yes = std::vector<bool>{true};
    // The text in what appears in the failure message and names the row.
    struct Case {
        char const* what;
        std::vector<Variant> pairs;
        Names expected;
    };
    // The option alone filters nothing. As a number, 0 and -0 mean false, while 2.5 and NaN mean
    // true. Its own name is matched ignoring case, as "caseSENSITIVE" shows. For Texts {a, b}
    // ignoring case, Alpha (A b) and Beta (a B) match, but Gamma (b a) has another order; {a}
    // alone matches nobody, since lengths must agree. The long 5 fails against I32 because the
    // element type must fit as well.
    std::vector<Case> const cases = {
        {"the option alone, true", {text(u"CaseSensitive"), yes}, everyone},
        {"the option alone, false", {text(u"CaseSensitive"), no}, everyone},
        {"the option alone, NaN", {text(u"CaseSensitive"), std::vector<double>{nan}}, everyone},
        {"a text, by default case sensitive", {text(u"Text"), text(u"acme")}, {u"Gamma"}},
        {"a text, true", {text(u"Text"), text(u"acme"), text(u"CaseSensitive"), yes}, {u"Gamma"}},
        {"a text, false", {text(u"Text"), text(u"acme"), text(u"CaseSensitive"), no}, everyone},
        {"a text, 0",
         {text(u"Text"), text(u"acme"), text(u"CaseSensitive"), std::vector<double>{0.0}},
         everyone},
        {"a text, -0",
         {text(u"Text"), text(u"acme"), text(u"caseSENSITIVE"), std::vector<double>{-0.0}},
         everyone},
        {"a text, 2.5",
         {text(u"Text"), text(u"acme"), text(u"CaseSensitive"), std::vector<double>{2.5}},
         {u"Gamma"}},
        {"a text, NaN",
         {text(u"Text"), text(u"acme"), text(u"CaseSensitive"), std::vector<double>{nan}},
         {u"Gamma"}},
        {"texts ignoring case keep their order",
         {text(u"Texts"), texts({u"a", u"b"}), text(u"CaseSensitive"), no},
         {u"Alpha", u"Beta"}},
        {"texts ignoring case keep their count",
         {text(u"Texts"), texts({u"a"}), text(u"CaseSensitive"), no},
         {}},
        {"a number is compared exactly either way",
         {text(u"I32"), std::vector<int>{5}, text(u"CaseSensitive"), no},
         {u"Alpha", u"Beta"}},
        {"an integer of another width matches nothing", {text(u"I32"), std::vector<long>{5}}, {}},
        {"a reference", {text(u"Ref"), element(alpha)}, {u"Beta"}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(found(c.pairs), c.expected) << c.what;
    }
}

TEST_F(GetByValuesTest, EveryPairMustHoldWhateverTheirOrder) {
    std::vector<Variant> const textIsAcme = {text(u"Text"), text(u"acme")};
    std::vector<Variant> const i32is5 = {text(u"I32"), std::vector<int>{5}};
    std::vector<Variant> const insensitive = {text(u"CaseSensitive"), std::vector<bool>{false}};
    // Ignoring case, the text holds for all three objects; I32 5 then drops Gamma, which has 6.
    EXPECT_EQ(found(join(join(textIsAcme, i32is5), insensitive)), (Names{u"Alpha", u"Beta"}));
    // The option applies to the text pair although it stands before it.
    EXPECT_EQ(found(join(join(i32is5, insensitive), textIsAcme)), (Names{u"Alpha", u"Beta"}));
    // Without the option, "acme" fits Gamma alone, and Gamma has I32 6, so no object meets both
    // conditions.
    EXPECT_EQ(found(join(i32is5, textIsAcme)), Names{});
    // Each condition holds for some object, 6 for Gamma and the name for Alpha, but for no single
    // one.
    EXPECT_EQ(found({text(u"I32"), std::vector<int>{6}, text(u"Name"), text(u"Alpha")}), Names{});
}

TEST_F(GetByValuesTest, AnEmptyListMatchesOnlyAnEmptyManyValuedProperty) {
    // Alpha and Beta hold no I32s, so the empty list equals theirs.
    EXPECT_EQ(found({text(u"I32s"), std::vector<int>{}}), (Names{u"Alpha", u"Beta"}));
    EXPECT_EQ(found({text(u"I32s"), std::vector<int>{1, 2}}), Names{u"Gamma"});
    // A single-valued property holds one value, so an empty list cannot equal it.
    EXPECT_EQ(found({text(u"I32"), std::vector<int>{}}), Names{});
    EXPECT_EQ(found({text(u"Text"), texts({})}), Names{});
}

TEST_F(GetByValuesTest, TheOptionIsCheckedBeforeAnyConditionIsBuilt) {
    // Expected when the option has a value that is not exactly one logical or one double.
    Raised const wrongOption =
        message("targetrepository:Command/IncorrectCaseSensitiveSpecifierType");
    // Expected for a Variant holding nothing, whether it stands for the option or for a property.
    Raised const emptyVariant = internal("runtime_error", emptyVariantText);
    struct Case {
        char const* what;
        std::vector<Variant> arguments;
        Raised expected;
    };
    // The row with both an empty property value and a text as the option fixes the order: the
    // option's error has to win although its pair comes second. The integer 1 is refused, although
    // the double 1.0 would be of an accepted type.
    std::vector<Case> const cases = {
        {"a text", {text(u"CaseSensitive"), text(u"false")}, wrongOption},
        {"an empty logical list", {text(u"CaseSensitive"), std::vector<bool>{}}, wrongOption},
        {"two logicals", {text(u"CaseSensitive"), std::vector<bool>{true, false}}, wrongOption},
        {"an integer", {text(u"CaseSensitive"), std::vector<int>{1}}, wrongOption},
        {"two numbers", {text(u"CaseSensitive"), std::vector<double>{1.0, 0.0}}, wrongOption},
        {"a wrong option before an empty property value",
         {text(u"Text"), Variant{}, text(u"CaseSensitive"), text(u"no")},
         wrongOption},
        {"the empty alternative as the option", {text(u"CaseSensitive"), Variant{}}, emptyVariant},
        {"the empty alternative as a property value", {text(u"Text"), Variant{}}, emptyVariant},
        {"a name that is neither a property nor the option",
         {text(u"Colour"), text(u"red")},
         internal("invalid_argument",
                  "An argument name matches no property or option of the call.")},
    };
    for (auto const& c : cases) {
        // The result is dropped; the error raised is what gets compared.
        EXPECT_EQ(raisedBy([&] { repository.get(AllTypes::metaClass(), c.arguments); }), c.expected)
            << c.what;
    }
}

}  // namespace
