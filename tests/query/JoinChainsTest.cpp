#include <chrono>
#include <cstddef>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "SampleModel.hpp"
#include "support/Watchdog.hpp"
#include "varnock/query/Condition.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/query/Query.hpp"

namespace {

using varnock::repository::query::Condition;
using varnock::repository::query::ElementQuery;
using varnock::repository::query::PointerCondition;
using varnock::repository::query::Query;

using Log = std::shared_ptr<std::vector<int>>;

// A predicate that writes its number into the log and gives a fixed answer.
struct Logged {
    int number;
    bool answer;
    Log log;

    template <class Arg>
    bool operator()(Arg const&) const {
        log->push_back(number);
        return answer;
    }
};

// How each kind of joinable is made from a predicate and asked about one argument.
template <class P>
struct Kind;

template <>
struct Kind<Query<int>> {
    static Query<int> make(Logged leaf) { return Query<int>(leaf); }
    static bool ask(Query<int> const& query) { return query(7); }
};

template <>
struct Kind<Condition<int*>> {
    static Condition<int*> make(Logged leaf) { return Condition<int*>(leaf); }
    static bool ask(Condition<int*> const& condition) {
        int value = 7;
        return condition(&value);
    }
};

template <>
struct Kind<PointerCondition<int>> {
    static PointerCondition<int> make(Logged leaf) { return PointerCondition<int>(leaf); }
    static bool ask(PointerCondition<int> const& condition) {
        int value = 7;
        return condition(&value);
    }
};

template <>
struct Kind<ElementQuery> {
    static ElementQuery make(Logged leaf) {
        return ElementQuery(sample::sampleClass(), Query<ormel::ModelElement>(leaf));
    }
    static bool ask(ElementQuery const& query) {
        static ormel::Model const model = sample::newModel();
        static ormel::ModelElement const element = sample::create(model, sample::sampleClass());
        return query.invoke(element);
    }
};

// Reads shapes such as "a & (b | c)": leaves a, b, ... joined as in C++, & before |, each
// operator from the left.
template <class P>
class ShapeReader {
public:
    ShapeReader(std::string_view shape, std::vector<P> const& leaves)
        : shape(shape), leaves(leaves) {}

    P read() { return either(); }

private:
    P either() {
        P result = both();
        while (next() == '|') {
            ++at;
            result = result | both();
        }
        return result;
    }

    P both() {
        P result = leaf();
        while (next() == '&') {
            ++at;
            result = result & leaf();
        }
        return result;
    }

    P leaf() {
        char const c = next();
        ++at;
        if (c == '(') {
            P inner = either();
            ++at;  // ')'
            return inner;
        }
        return leaves.at(static_cast<std::size_t>(c - 'a'));
    }

    char next() {
        while (at < shape.size() && shape[at] == ' ') {
            ++at;
        }
        return at < shape.size() ? shape[at] : '\0';
    }

    std::string_view shape;
    std::vector<P> const& leaves;
    std::size_t at = 0;
};

struct OrderRow {
    char const* shape;
    std::vector<bool> answers;  // of leaf a, b, ...
    bool expected;
    std::vector<int> asked;  // the leaves asked, in order: 0 for a
};

// Left first, and the right operand only when the left one does not settle the join.
std::vector<OrderRow> const orderRows = {
    {"a & b & c", {true, true, true}, true, {0, 1, 2}},
    {"a & b & c", {true, false, true}, false, {0, 1}},
    {"a & b & c", {false, true, true}, false, {0}},
    {"a | b | c", {false, false, true}, true, {0, 1, 2}},
    {"a | b | c", {false, true, false}, true, {0, 1}},
    {"a | b | c", {false, false, false}, false, {0, 1, 2}},
    {"a & (b & c)", {true, true, false}, false, {0, 1, 2}},
    {"a | (b | c)", {false, true, false}, true, {0, 1}},
    {"a & b | c", {false, true, true}, true, {0, 2}},
    {"a & b | c", {true, true, false}, true, {0, 1}},
    {"a | b & c", {false, false, true}, false, {0, 1}},
    {"a | b & c", {true, false, false}, true, {0}},
    {"(a | b) & (c | d)", {false, true, false, true}, true, {0, 1, 2, 3}},
    {"(a | b) & (c | d)", {false, false, true, true}, false, {0, 1}},
    {"(a & b) | (c & d)", {true, false, true, true}, true, {0, 1, 2, 3}},
    {"a & (b | c) & d", {true, false, true, false}, false, {0, 1, 2, 3}},
    {"(a & (b | (c & d))) | e", {true, false, true, false, true}, true, {0, 1, 2, 3, 4}},
    {"a & a", {true}, true, {0, 0}},
    {"a | a", {false}, false, {0, 0}},
};

template <class P>
void checkOrder() {
    for (OrderRow const& row : orderRows) {
        auto const log = std::make_shared<std::vector<int>>();
        P joined;
        {
            std::vector<P> leaves;
            for (std::size_t i = 0; i < row.answers.size(); ++i) {
                leaves.push_back(Kind<P>::make(Logged{static_cast<int>(i), row.answers[i], log}));
            }
            joined = ShapeReader<P>(row.shape, leaves).read();
        }
        EXPECT_EQ(Kind<P>::ask(joined), row.expected) << row.shape;
        EXPECT_EQ(*log, row.asked) << row.shape;
    }
}

TEST(JoinChains, LeavesAreAskedInTheirOrderUntilTheResultIsSettled) {
    checkOrder<Query<int>>();
    checkOrder<Condition<int*>>();
    checkOrder<PointerCondition<int>>();
    checkOrder<ElementQuery>();
}

enum class Join { And, Or };
enum class Shape { LeftDeep, RightDeep };

struct ChainRow {
    Join join;
    Shape shape;
    long settling;  // the leaf whose answer settles the chain; every leaf is asked when none does
};

constexpr long chainLength = 100000;

std::vector<ChainRow> const chainRows = {
    {Join::And, Shape::LeftDeep, chainLength},  {Join::And, Shape::LeftDeep, chainLength / 2},
    {Join::Or, Shape::LeftDeep, chainLength},   {Join::Or, Shape::LeftDeep, chainLength / 3},
    {Join::And, Shape::RightDeep, chainLength}, {Join::Or, Shape::RightDeep, 17},
};

// The joined chain of 100,000 leaves, built as makePropertyQuery builds its joins (left-deep) or
// from the far end (right-deep). The leaves are gone when it is asked, and the chain is destroyed
// at the end, which must not take a stack frame per join either.
template <class P>
void checkChains() {
    for (ChainRow const& row : chainRows) {
        bool const settlingAnswer = row.join == Join::Or;
        auto const log = std::make_shared<std::vector<int>>();
        log->reserve(chainLength);
        P chain;
        {
            std::vector<P> leaves;
            for (long i = 0; i < chainLength; ++i) {
                bool const answer = i == row.settling ? settlingAnswer : !settlingAnswer;
                leaves.push_back(Kind<P>::make(Logged{static_cast<int>(i), answer, log}));
            }
            auto const join = [&](P const& left, P const& right) {
                return row.join == Join::And ? (left & right) : (left | right);
            };
            if (row.shape == Shape::LeftDeep) {
                chain = leaves.front();
                for (long i = 1; i < chainLength; ++i) {
                    chain = join(chain, leaves[static_cast<std::size_t>(i)]);
                }
            } else {
                chain = leaves.back();
                for (long i = chainLength - 2; i >= 0; --i) {
                    chain = join(leaves[static_cast<std::size_t>(i)], chain);
                }
            }
        }
        bool const settled = row.settling < chainLength;
        std::vector<int> expected(
            static_cast<std::size_t>(settled ? row.settling + 1 : chainLength));
        std::iota(expected.begin(), expected.end(), 0);
        std::string const what = std::string(row.join == Join::And ? "and" : "or") +
                                 (row.shape == Shape::LeftDeep ? " left-deep" : " right-deep") +
                                 " settled at " + std::to_string(row.settling);
        EXPECT_EQ(Kind<P>::ask(chain), settled ? settlingAnswer : !settlingAnswer) << what;
        EXPECT_TRUE(*log == expected) << what << ": " << log->size() << " leaves asked";
        // Copies share the chain: asking a copy and dropping it changes nothing.
        {
            P const copy = chain;
            log->clear();
            EXPECT_EQ(Kind<P>::ask(copy), Kind<P>::ask(chain)) << what;
        }
    }
}

TEST(JoinChains, ChainsOfAHundredThousandJoinsAreAskedAndDestroyed) {
    support::Watchdog const watchdog(std::chrono::seconds(120), "chains of 100,000 joins");
    checkChains<Query<int>>();
    checkChains<PointerCondition<int>>();
    checkChains<ElementQuery>();
}

// A chain whose every operand is the same query: one leaf shared by all the joins.
TEST(JoinChains, AChainOfOneSharedOperand) {
    support::Watchdog const watchdog(std::chrono::seconds(120), "a chain of one operand");
    auto const log = std::make_shared<std::vector<int>>();
    Query<int> chain(Logged{0, true, log});
    Query<int> const leaf = chain;
    for (long i = 1; i < chainLength; ++i) {
        chain = chain & leaf;
    }
    EXPECT_TRUE(chain(1));
    EXPECT_EQ(log->size(), static_cast<std::size_t>(chainLength));
}

}  // namespace
