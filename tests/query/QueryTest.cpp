/*
 * Checks how queries and conditions join with & and |, and how an element query puts a class test
 * in front of its predicate. The predicates count their calls in a counter shared by their copies,
 * so a test can tell whether an operand was reached after being copied into a query and then into
 * a join. One truth table drives the join tests for plain predicates and for element queries. The
 * fixture tests then show which elements reach a predicate, which class a joined query keeps and
 * how exceptions pass out.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "SampleModel.hpp"
#include "varnock/query/Condition.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/query/Query.hpp"
#include "varnock/values/Variant.hpp"

namespace {

using varnock::repository::query::Condition;
using varnock::repository::query::ElementQuery;
using varnock::repository::query::PointerCondition;
using varnock::repository::query::Query;

// A predicate with a fixed answer that counts its calls.
struct Counted {
    bool answer;
    // Shared by the copies of this object. Queries store copies of their predicate, and a plain
    // int would leave the test's own object at 0.
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    // Takes an argument of any type, so one predicate can serve queries over integers, pointers
    // and elements.
    template <class Arg>
    bool operator()(Arg const&) const {
        ++*calls;
        return answer;
    }
};

enum class Op { And, Or };

struct JoinRow {
    Op op;
    bool left;
    bool right;
    bool expected;
    // False where the left answer already decides the result: a false left side for And, a true
    // one for Or.
    bool rightCalled;
};

std::vector<JoinRow> const joinRows = {
    {Op::And, false, false, false, false}, {Op::And, false, true, false, false},
    {Op::And, true, false, false, true},   {Op::And, true, true, true, true},
    {Op::Or, false, false, false, true},   {Op::Or, false, true, true, true},
    {Op::Or, true, false, true, false},    {Op::Or, true, true, true, false},
};

// Joins two counted predicates as P (a Query or a Condition) and calls the result with arg.
template <class P, class Arg>
void checkJoins(Arg arg) {
    for (auto const& row : joinRows) {
        // New counters for each row, so the counts checked below belong to one call of one join.
        Counted left{row.left};
        Counted right{row.right};
        P const l(left);
        P const r(right);
        P const joined = row.op == Op::And ? (l & r) : (l | r);
        EXPECT_EQ(joined(arg), row.expected);
        EXPECT_EQ(*left.calls, 1);
        EXPECT_EQ(*right.calls, row.rightCalled ? 1 : 0)
            << (row.op == Op::And ? "&" : "|") << " left " << row.left;
    }
}

TEST(QueryJoins, LeftFirstWithShortCircuit) {
    checkJoins<Query<int>>(1);
    int value = 0;
    // The pointer is passed on without being dereferenced, since the counting predicate ignores
    // its argument.
    checkJoins<Condition<int*>>(&value);
    checkJoins<PointerCondition<int>>(&value);
    auto const model = sample::newModel();
    checkJoins<Query<ormel::ModelElement>>(sample::create(model, sample::sampleClass()));
}

TEST(QueryJoins, AJoinKeepsWhatItsOperandsWereWhenJoined) {
    Query<int> a([](int x) { return x > 0; });
    Query<int> const b([](int x) { return x < 10; });
    Query<int> const both = a & b;
    // Replaces the left operand after the join. Both still tests x > 0 and x < 10, so it accepts
    // 5; a join that referred back to its operand would now reject it.
    a = Query<int>([](int) { return false; });
    EXPECT_TRUE(both(5));
    EXPECT_FALSE(a(5));
}

TEST(QueryJoins, EmptyPredicateFailsOnlyWhenReached) {
    Query<int> const yes([](int) { return true; });
    Query<int> const no([](int) { return false; });
    Query<int> const none;
    // An operand without a function does no harm while the other side decides first: false ends an
    // And and true ends an Or before it is called.
    EXPECT_FALSE((no & none)(1));
    EXPECT_TRUE((yes | none)(1));
    EXPECT_THROW((yes & none)(1), std::bad_function_call);
    // The empty operand is on the left here and is called first, so the call throws although the
    // right side would accept.
    EXPECT_THROW((none | yes)(1), std::bad_function_call);

    Condition<int*> const empty;
    int value = 0;
    EXPECT_THROW(empty(&value), std::bad_function_call);
}

TEST(QueryJoins, PointerConditionsConvertBothWays) {
    PointerCondition<std::vector<int>> const nonEmpty(
        [](std::vector<int>* p) { return p != nullptr && !p->empty(); });
    PointerCondition<std::vector<int>> const small(
        [](std::vector<int>* p) { return p != nullptr && p->size() < 3; });
    // The join is stored as a condition on a pointer type and then turned back into a pointer
    // condition. The null pointer still arrives as null at the end of this chain, where the left
    // operand rejects it.
    Condition<std::vector<int>*> const joined = nonEmpty & small;
    PointerCondition<std::vector<int>> const back = joined;

    std::vector<int> one{1};
    std::vector<int> four{1, 2, 3, 4};
    EXPECT_TRUE(back(&one));
    EXPECT_FALSE(back(&four));
    EXPECT_FALSE(back(nullptr));

    // The host binding's conditions are over whole property values.
    using varnock::utilities::types::Variant;
    // Index 4 is the alternative that holds a list of int, as the value assigned to ints below
    // confirms. Changing the order of the Variant's alternatives would break this test.
    PointerCondition<Variant> const holdsInts(
        [](Variant* v) { return v != nullptr && v->index() == 4; });
    // std::get throws std::bad_variant_access when another alternative is held, so this condition
    // has to stand to the right of the index test. With the operands swapped, the texts below
    // would throw instead of being rejected.
    PointerCondition<Variant> const hasOne(
        [](Variant* v) { return v != nullptr && std::get<4>(*v).size() == 1; });
    PointerCondition<Variant> const both = holdsInts & hasOne;
    Variant ints = std::vector<int>{1};
    Variant texts = std::vector<std::u16string>{u"a"};
    EXPECT_TRUE(both(&ints));
    EXPECT_FALSE(both(&texts));
}

class ElementQueries : public ::testing::Test {
protected:
    // The derived element passes a test for the sample class, while the other and note elements do
    // not. The note element is also no target::Object, which the typed query test relies on.
    ormel::Model model = sample::newModel();
    ormel::ModelElement sampleElement = sample::create(model, sample::sampleClass());
    ormel::ModelElement derivedElement = sample::create(model, sample::derivedClass());
    ormel::ModelElement otherElement = sample::create(model, sample::otherClass());
    ormel::ModelElement noteElement = sample::create(model, sample::noteClass());
};

TEST_F(ElementQueries, DefaultAcceptsEveryElement) {
    // Without a class and a predicate, the query accepts whatever it is given. This differs from a
    // query built with an empty predicate, which throws once that predicate is reached.
    ElementQuery const all;
    for (auto const& element : {sampleElement, derivedElement, otherElement, noteElement}) {
        EXPECT_TRUE(all.invoke(element));
    }
}

TEST_F(ElementQueries, ClassTestComesBeforeThePredicate) {
    for (bool answer : {true, false}) {
        Counted predicate{answer};
        ElementQuery const query(sample::sampleClass(), Query<ormel::ModelElement>(predicate));

        EXPECT_FALSE(query.invoke(otherElement));
        EXPECT_FALSE(query.invoke(noteElement));
        // A count of 0 shows that the class test alone rejected both elements; checking only the
        // false results could not show this when the predicate answers false anyway.
        EXPECT_EQ(*predicate.calls, 0);

        EXPECT_EQ(query.invoke(sampleElement), answer);
        EXPECT_EQ(query.invoke(derivedElement), answer);
        // One call for each of the two conforming elements.
        EXPECT_EQ(*predicate.calls, 2);
    }
}

TEST_F(ElementQueries, JoinedQueriesKeepTheLeftClass) {
    Counted left{true};
    Counted right{true};
    ElementQuery a(sample::sampleClass(), Query<ormel::ModelElement>(left));
    ElementQuery const b(sample::otherClass(), Query<ormel::ModelElement>(right));

    EXPECT_FALSE(b.invoke(sampleElement));
    ElementQuery const both = a & b;
    ElementQuery const either = a | b;
    EXPECT_TRUE(both.invoke(sampleElement));
    // The call of b above stopped at its class test, so this one call comes from the join. It
    // shows that the join uses the predicate of b but not its class.
    EXPECT_EQ(*right.calls, 1);
    EXPECT_FALSE(both.invoke(otherElement));
    // Alone, b would accept this element. Joined on the right, it cannot widen the class taken
    // from the left query, even with |.
    EXPECT_FALSE(either.invoke(otherElement));

    // Changing an operand afterwards leaves the joined queries as they were.
    a.setQueryClass(sample::otherClass());
    EXPECT_TRUE(a.invoke(otherElement));
    EXPECT_FALSE(a.invoke(sampleElement));
    EXPECT_TRUE(both.invoke(sampleElement));
    EXPECT_FALSE(both.invoke(otherElement));
    EXPECT_TRUE(either.invoke(derivedElement));
}

TEST_F(ElementQueries, JoinedElementQueriesShortCircuit) {
    for (auto const& row : joinRows) {
        Counted left{row.left};
        Counted right{row.right};
        ElementQuery const l(sample::sampleClass(), Query<ormel::ModelElement>(left));
        ElementQuery const r(sample::sampleClass(), Query<ormel::ModelElement>(right));
        ElementQuery const joined = row.op == Op::And ? (l & r) : (l | r);
        EXPECT_EQ(joined.invoke(sampleElement), row.expected);
        EXPECT_EQ(*right.calls, row.rightCalled ? 1 : 0);
    }
}

TEST_F(ElementQueries, EmptyPredicateIsReachedOnlyByConformingElements) {
    ElementQuery const query(sample::sampleClass(), Query<ormel::ModelElement>());
    EXPECT_FALSE(query.invoke(otherElement));
    EXPECT_THROW(query.invoke(sampleElement), std::bad_function_call);
}

TEST_F(ElementQueries, PredicateFailuresPassOutUnchanged) {
    ElementQuery const query(sample::sampleClass(),
                             Query<ormel::ModelElement>([](ormel::ModelElement const&) -> bool {
                                 // The test expects this very type, so an exception caught and
                                 // replaced by an unrelated one on its way out would fail it.
                                 throw std::out_of_range("from the predicate");
                             }));
    EXPECT_THROW(query.invoke(sampleElement), std::out_of_range);
}

TEST_F(ElementQueries, TypedQueryGetsTheClassTestOfItsType) {
    std::vector<ormel::ModelElementImpl*> seen;
    // Raw pointers are collected to compare identity: the typed handle given to the predicate must
    // refer to the same object as the element passed to invoke.
    Query<target::Object> const typed([&](target::Object object) {
        seen.push_back(object.get());
        return true;
    });
    // No class is named here. The test comes from the parameter type of the query, so the note
    // element is turned away before the lambda runs.
    ElementQuery const query(typed);

    EXPECT_FALSE(query.invoke(noteElement));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(query.invoke(sampleElement));
    EXPECT_TRUE(query.invoke(otherElement));
    EXPECT_EQ(seen,
              (std::vector<ormel::ModelElementImpl*>{sampleElement.get(), otherElement.get()}));
}

TEST_F(ElementQueries, GeneralQueryOfElementsPassesTheElementOn) {
    std::vector<ormel::ModelElementImpl*> seen;
    Query<ormel::ModelElement> const q([&](ormel::ModelElement element) {
        seen.push_back(element.get());
        // Answers false so that the result can be told apart from that of a query accepting
        // everything.
        return false;
    });
    auto const general = ElementQuery::makeQueryGeneral(q);
    EXPECT_FALSE(general(noteElement));
    EXPECT_EQ(seen, std::vector<ormel::ModelElementImpl*>{noteElement.get()});
}

}  // namespace
