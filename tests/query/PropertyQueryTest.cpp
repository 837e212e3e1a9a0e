/*
 * Builds queries from maps of property names to value lists and checks which sample elements they
 * accept. The fixture creates one model and gives its elements overlapping values, so that a map
 * can tell them apart by value, by letter case or by class. Most tests go through the two matches
 * overloads: one turns a map into a query for the sample class, the other runs a query over five
 * of the elements and returns the accepted ones in a fixed order, which expected lists must
 * follow. The remaining tests call the query directly, to check when a failure is raised.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Failures.hpp"
#include "SampleModel.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/query/PropertyQuery.hpp"

namespace {

using varnock::repository::internal::makePropertyQuery;
using varnock::repository::query::ElementQuery;
using varnock::utilities::types::PropertyMap;
using varnock::utilities::types::Variant;
using Texts = std::vector<std::u16string>;
using Elements = std::vector<ormel::ModelElement>;

class PropertyQueries : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the model has to stay above the elements
    // created in it.
    ormel::Model model = sample::newModel();
    // Serves only as the target of references. It is left out of the elements that matches runs
    // over, so it does not appear in expected lists even when the query asks for its class.
    ormel::ModelElement referenced = sample::create(model, sample::otherClass());
    ormel::ModelElement upper = sample::create(model, sample::sampleClass());
    ormel::ModelElement lower = sample::create(model, sample::sampleClass());
    ormel::ModelElement derived = sample::create(model, sample::derivedClass());
    ormel::ModelElement other = sample::create(model, sample::otherClass());
    ormel::ModelElement note = sample::create(model, sample::noteClass());

    void SetUp() override {
        for (auto const& e : {upper, lower, derived}) {
            sample::setSingle<int>(e, u"I32", 5);
            sample::setSingle<int>(e, u"Color", 2);
        }
        // Upper and lower differ only in letter case, derived repeats the text of upper, and other
        // has that text too but belongs to another class, so only the class test can keep it out.
        sample::setSingle<std::u16string>(upper, u"Text", u"Alpha");
        sample::setSingle<std::u16string>(derived, u"Text", u"Alpha");
        sample::setSingle<std::u16string>(lower, u"Text", u"alpha");
        sample::setSingle<std::u16string>(other, u"Text", u"Alpha");
        sample::setSequence<std::u16string>(upper, u"Texts", {u"a", u"b"});
        sample::setSequence<std::u16string>(lower, u"Texts", {u"A", u"B"});
        sample::setSequence<int>(derived, u"I32s", {1});
        // Refs is filled only on upper and Ref only on lower; the rows for unset references depend
        // on the others staying empty.
        sample::references(upper, u"Refs").add(referenced);
        sample::setElement(lower, u"Ref", referenced);
    }

    // The elements the query accepts, in the order upper, lower, derived, other, note.
    std::vector<ormel::ModelElement> matches(ElementQuery const& query) const {
        std::vector<ormel::ModelElement> accepted;
        for (auto const& e : {upper, lower, derived, other, note}) {
            if (query.invoke(e)) {
                accepted.push_back(e);
            }
        }
        return accepted;
    }

    std::vector<ormel::ModelElement> matches(PropertyMap const& properties,
                                             bool caseSensitive = true) const {
        return matches(makePropertyQuery{caseSensitive}(sample::sampleClass(), properties));
    }
};

TEST_F(PropertyQueries, EmptyMapMatchesEveryObjectOfTheClass) {
    EXPECT_EQ(matches(PropertyMap{}), (Elements{upper, lower, derived}));
    EXPECT_EQ(matches(makePropertyQuery{true}(sample::otherClass(), {})), (Elements{other}));
}

TEST_F(PropertyQueries, PairsMatchWholeValues) {
    // A default-constructed element is the null element. An unset single reference reads as a list
    // with this one null item, so {none} matches upper and derived while an empty list matches
    // nothing.
    ormel::ModelElement const none;
    struct Row {
        char const* what;
        PropertyMap properties;
        bool caseSensitive;
        Elements expected;
    };
    // A single value is compared as a one-item list, so with I32 at 5 the list {5} matches but {5,
    // 5} and {} do not. A many-valued property with nothing in it equals the empty list, which is
    // why I32s with {} finds upper and lower but not derived, which holds {1}.
    std::vector<Row> const rows = {
        {"one text", {{u"Text", Texts{u"Alpha"}}}, true, {upper, derived}},
        {"one text, any case", {{u"Text", Texts{u"ALPHA"}}}, false, {upper, lower, derived}},
        {"texts, any case", {{u"Texts", Texts{u"a", u"b"}}}, false, {upper, lower}},
        {"texts, exact case", {{u"Texts", Texts{u"a", u"b"}}}, true, {upper}},
        {"texts, any case, other order", {{u"Texts", Texts{u"b", u"a"}}}, false, {}},
        {"texts, any case, fewer", {{u"Texts", Texts{u"a"}}}, false, {}},
        {"integer, either case flag",
         {{u"I32", std::vector<int>{5}}},
         false,
         {upper, lower, derived}},
        {"two items for a single value", {{u"I32", std::vector<int>{5, 5}}}, true, {}},
        {"no item for a single value", {{u"I32", std::vector<int>{}}}, true, {}},
        {"no item for a many-valued property",
         {{u"I32s", std::vector<int>{}}},
         true,
         {upper, lower}},
        {"wider integer type", {{u"I32", std::vector<long>{5}}}, true, {}},
        {"enumeration as uint8",
         {{u"Color", std::vector<unsigned char>{2}}},
         true,
         {upper, lower, derived}},
        {"references", {{u"Refs", Elements{referenced}}}, true, {upper}},
        {"unset reference", {{u"Ref", Elements{none}}}, true, {upper, derived}},
        {"set reference", {{u"Ref", Elements{referenced}}}, true, {lower}},
        {"no element for a single reference", {{u"Ref", Elements{}}}, true, {}},
        {"both pairs hold",
         {{u"I32", std::vector<int>{5}}, {u"Text", Texts{u"Alpha"}}},
         true,
         {upper, derived}},
        {"one of two pairs fails",
         {{u"I32", std::vector<int>{5}}, {u"Texts", Texts{u"A", u"B"}}, {u"Text", Texts{u"x"}}},
         false,
         {}},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(matches(row.properties, row.caseSensitive), row.expected) << row.what;
    }
}

TEST_F(PropertyQueries, MapOrderDoesNotChangeTheMatches) {
    // Ignoring case, Text accepts upper, lower and derived, and Texts then drops derived, which
    // has none. With exact case, Text leaves only lower, whose Texts is {A, B} and not {a, B}, so
    // nothing remains.
    std::vector<std::pair<std::u16string, Variant>> const pairs = {
        {u"I32", std::vector<int>{5}},
        {u"Color", std::vector<short>{2}},
        {u"Text", Texts{u"alpha"}},
        {u"Texts", Texts{u"a", u"B"}},
    };
    // The same pairs inserted forwards and backwards into maps of several bucket counts.
    for (std::size_t buckets : {1U, 7U, 64U}) {
        for (bool backwards : {false, true}) {
            PropertyMap properties(buckets);
            if (backwards) {
                properties.insert(pairs.rbegin(), pairs.rend());
            } else {
                properties.insert(pairs.begin(), pairs.end());
            }
            EXPECT_EQ(matches(properties, false), (Elements{upper, lower}))
                << buckets << (backwards ? " backwards" : " forwards");
            EXPECT_EQ(matches(properties, true), Elements{}) << buckets;
        }
    }
}

TEST_F(PropertyQueries, QueryOwnsItsValues) {
    ElementQuery query;
    {
        PropertyMap properties = {{u"Texts", Texts{u"a", u"b"}}};
        query = makePropertyQuery{true}(sample::sampleClass(), properties);
        // The list is emptied and the map then goes out of scope before the query runs. Had the
        // query shared the emptied list, it would match derived, whose Texts is unset, and not
        // upper.
        std::get<Texts>(properties.at(u"Texts")).clear();
    }
    EXPECT_EQ(matches(query), (Elements{upper}));
}

TEST_F(PropertyQueries, EmptyAlternativeFailsWhileBuilding) {
    EXPECT_EQ(
        sample::raisedBy([&] {
            (void)makePropertyQuery{true}(sample::sampleClass(), {{u"I32", std::monostate{}}});
        }),
        sample::internalRuntimeError(sample::emptyVariantText));
}

TEST_F(PropertyQueries, FailuresOfTheReadersPassOutWhenTheQueryRuns) {
    // Building the query succeeds, because the property is not read until an element of the right
    // class is tested.
    auto const query =
        makePropertyQuery{true}(sample::sampleClass(), {{u"NoCollection", std::vector<int>{}}});
    EXPECT_EQ(sample::raisedBy([&] { (void)query.invoke(upper); }),
              sample::message("ormel:messages/CannotCastIncompatibleTypes",
                              {std::u16string(u"ormel.Integer")}));
    // This element fails the class test first, so the reader that raises the error above is not
    // reached.
    EXPECT_EQ(sample::raisedBy([&] { (void)query.invoke(other); }), sample::nothing);
}

}  // namespace
