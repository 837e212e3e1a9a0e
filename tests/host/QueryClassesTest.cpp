/*
 * Checks the host's condition and query objects when they are joined with "and" and "or": which
 * operand is asked first, which value and class the result takes over, and which operands are
 * refused. Results are built through the host methods and then evaluated natively, with the answer
 * or the error turned into text that can be compared. Operands are deleted at different moments to
 * show that a result does not depend on their host objects. The last test repeats this at a length
 * where one stack frame per join would matter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuerySupport.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "support/Models.hpp"
#include "support/QuietOptions.hpp"
#include "support/Watchdog.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

using namespace host;
using varnock::repository::DataSource;
using varnock::repository::query::ElementQuery;
using ElementPredicate = varnock::repository::query::Query<ormel::ModelElement>;

// Returns the shared pointer itself, so comparing two results asks whether they share one value,
// not whether the values are equal. While held, it also counts as an owner.
std::shared_ptr<Variant> valueOf(zxArray_tag const* condition) {
    return wrapperOf<IConditionWrapper>(condition)->getValue();
}

// Left is the object whose method runs and right is its single argument, so swapping them changes
// which one is asked first.
Array combine(zxArray_tag* left, char const* how, zxArray_tag* right) {
    return driver::call(left, how, {right});
}

// Calls "and" of the class with the slots as given, past the host's signature matching.
std::string rawAnd(char const* className, zxArray_tag* self, zxArray_tag* other) {
    // The first slot is self and the second the other operand. Being able to choose both freely
    // lets operands through that driver::call would stop by their class.
    auto* method = driver::methods(className, "and").at(0);
    int nlhs = 1;
    return raised([&] {
        driver::callRaw(method, nlhs, {driver::slot(self), driver::slot(other)});
    });
}

// The fixture is built anew for each test, so the operand arrays are not shared between tests.
class QueryClassesTest : public ::testing::Test {
protected:
    void SetUp() override { Host::get(); }

    Array two = number(2);
    Array three = number(3);
    Array word = text(u"word");
};

TEST_F(QueryClassesTest, TheResultKeepsTheLeftOperandsValue) {
    Array const a = is(two.get());
    Array const b = is(word.get());
    for (char const* how : {"and", "or"}) {
        // The same pair is joined in both orders. The value has to follow the left place: ab
        // shares it with a, ba with b.
        Array const ab = combine(a.get(), how, b.get());
        Array const ba = combine(b.get(), how, a.get());
        EXPECT_EQ(zxGetClassName(ab.get()), conditionClass);
        EXPECT_EQ(valueOf(ab.get()), valueOf(a.get())) << how;
        EXPECT_EQ(valueOf(ba.get()), valueOf(b.get())) << how;
    }
}

// The left operand is the object whose method is called, and it decides first: the right one is
// not asked when the left one settles the result, so its type error does not arise.
TEST_F(QueryClassesTest, TheLeftOperandIsAskedFirstAndMaySettleTheResult) {
    // The input below is the integer 2. Against it no gives false, yes gives true, and failing
    // raises a type error because it compares with text.
    Array const no = is(three.get());
    Array const yes = is(two.get());
    Array const failing = is(word.get());
    std::string const failure = "varnock:TypeManagement/InvalidTypeCollection(input, Integer)";
    struct Row {
        zxArray_tag* left;
        char const* how;
        zxArray_tag* right;
        std::string result;
    };
    // False settles "and", true settles "or". So no "and" failing gives false without asking
    // failing, while yes "and" failing has to ask it and reports the error. With failing on the
    // left the error always comes out.
    std::vector<Row> const rows = {
        {no.get(), "and", failing.get(), "false"},  {failing.get(), "and", no.get(), failure},
        {yes.get(), "and", failing.get(), failure}, {yes.get(), "or", failing.get(), "true"},
        {failing.get(), "or", yes.get(), failure},  {no.get(), "or", failing.get(), failure},
        {yes.get(), "and", no.get(), "false"},      {no.get(), "or", yes.get(), "true"},
    };
    for (Row const& row : rows) {
        Array const made = combine(row.left, row.how, row.right);
        EXPECT_EQ(applied(made.get(), std::vector<int>{2}), row.result)
            << zxGetClassName(row.left) << " " << row.how;
    }
    // Element queries alike, whatever the right predicate would raise.
    auto const model = support::newModel();
    target::Object const cpu = support::make<target::Processor>(model, u"Cpu");
    // Three queries over the base element class, so the cpu passes the class check of each and the
    // predicates alone decide.
    Array const never =
        hostQuery(ElementQuery(ormel::ModelElement::metaClass(),
                               ElementPredicate([](ormel::ModelElement) { return false; })));
    Array const always = hostQuery(ElementQuery());
    Array const throwing = hostQuery(ElementQuery(
        ormel::ModelElement::metaClass(),
        ElementPredicate([](ormel::ModelElement) -> bool { throw std::runtime_error("asked"); })));
    // Evaluates the native query behind the host object. An exception from the predicate comes
    // back as text, as in "internal: asked".
    auto const run = [&](Array const& query) {
        return outcome([&] {
            return wrapperOf<IElementQueryWrapper>(query.get())->getElementQuery()->invoke(cpu);
        });
    };
    EXPECT_EQ(run(combine(never.get(), "and", throwing.get())), "false");
    EXPECT_EQ(run(combine(always.get(), "or", throwing.get())), "true");
    // Here the throwing predicate is on the left, so it is asked although the right one would have
    // made the result true.
    EXPECT_EQ(run(combine(throwing.get(), "or", always.get())), "internal: asked");
}

TEST_F(QueryClassesTest, AResultWorksAfterItsOperandsAreDeleted) {
    Array a = isNot(three.get());
    Array b = is(two.get());
    Array const both = combine(a.get(), "and", b.get());
    Array const either = combine(a.get(), "or", b.get());
    // Keeps the value alive past the deletion of a, so the comparison at the end cannot match
    // another object placed at the same address.
    auto const value = valueOf(a.get());
    // The native side ends with the deletion, and the resets below release the host arrays as
    // well.
    driver::deleteObjects(a.get());
    driver::deleteObjects(b.get());
    a.reset();
    b.reset();
    // Traced with a as "not 3" and b as "is 2": 2 satisfies both, 3 satisfies neither, and 4
    // satisfies only a. So 4 is the input that tells "and" from "or".
    for (auto const& [property, expectBoth, expectEither] :
         {std::tuple{2, "true", "true"}, std::tuple{3, "false", "false"},
          std::tuple{4, "false", "true"}}) {
        EXPECT_EQ(applied(both.get(), std::vector<int>{property}), expectBoth) << property;
        EXPECT_EQ(applied(either.get(), std::vector<int>{property}), expectEither) << property;
    }
    EXPECT_EQ(valueOf(both.get()), value);
}

TEST_F(QueryClassesTest, AnOperandMayBeCombinedWithItself) {
    Array const a = is(two.get());
    Array const aa = combine(a.get(), "and", a.get());
    Array const a_or_a = combine(a.get(), "or", a.get());
    // A match, a mismatch and an empty sequence. The expected text comes from a itself, so the
    // self-join has to agree with it whatever a says about the empty sequence.
    for (Variant const& property : {Variant(std::vector<int>{2}), Variant(std::vector<int>{3}),
                                    Variant(std::vector<int>{})}) {
        EXPECT_EQ(applied(aa.get(), property), applied(a.get(), property));
        EXPECT_EQ(applied(a_or_a.get(), property), applied(a.get(), property));
    }
    EXPECT_EQ(valueOf(aa.get()), valueOf(a.get()));
}

// An operand that holds no object of the class is refused like an invalid self, before anything
// is combined: nothing new shares the left operand's value.
TEST_F(QueryClassesTest, AWrongOperandIsRefusedAndMakesNothing) {
    Array const a = is(two.get());
    Array deleted = is(three.get());
    driver::deleteObjects(deleted.get());
    Array const query = hostQuery(ElementQuery());
    Array const empty(omCreateKELVOEmpty(kelvo::internal::makeInterned(conditionClass)));
    Array const one = number(1);
    // The temporary pointer is counted here and again in the check below, so it cancels out. A
    // combined condition left behind would share this value and raise the count.
    long const owners = valueOf(a.get()).use_count();
    // An empty array of the right class, an object of another class, a deleted object and a plain
    // number.
    for (zxArray_tag* other : {empty.get(), query.get(), deleted.get(), one.get()}) {
        EXPECT_EQ(rawAnd(conditionClass, a.get(), other), "kelvo:Invoke:InvalidSelf");
    }
    EXPECT_EQ(valueOf(a.get()).use_count(), owners);
    // The roles are reversed: the query is self and the condition is the wrong operand. The next
    // line puts a deleted object in the place of self.
    EXPECT_EQ(rawAnd(elementQueryClass, query.get(), a.get()), "kelvo:Invoke:InvalidSelf");
    EXPECT_EQ(rawAnd(conditionClass, deleted.get(), a.get()), "kelvo:Invoke:InvalidSelf");
    // Through the ordinary call the wrong class already fails at signature matching, with another
    // identifier, which is why the checks above use rawAnd.
    EXPECT_EQ(raised([&] { driver::call(a.get(), "and", {query.get()}); }),
              "kelvo:Invoke:NoMatchingSignature");
}

// The combined query has the left operand's class; a repository get with a class name uses the
// named class instead and leaves the query as it was.
TEST_F(QueryClassesTest, ACombinedQueryHasTheLeftOperandsClass) {
    auto const model = support::newModel();
    target::Object const cpu = support::make<target::Processor>(model, u"Cpu");
    target::Object const fpga = support::make<target::FPGA>(model, u"Fpga");
    Array const processors = hostQuery(ElementQuery(target::Processor::metaClass(), {}));
    Array const fpgas = hostQuery(ElementQuery(target::FPGA::metaClass(), {}));
    // The predicates are empty: they are never reached for an element of another class.
    Array const either = combine(processors.get(), "or", fpgas.get());
    auto const combined = wrapperOf<IElementQueryWrapper>(either.get())->getElementQuery();
    // The result takes its class from processors, so an FPGA is turned away with false although
    // the right operand was made for that class.
    EXPECT_EQ(outcome([&] { return combined->invoke(fpga); }), "false");
    // A processor passes the class check and reaches the empty predicate, whose call throws. That
    // shows the class check comes first.
    EXPECT_EQ(outcome([&] { return combined->invoke(cpu); }), "bad_function_call");
    EXPECT_EQ(zxGetClassName(either.get()), elementQueryClass);

    // Adds an FPGA natively to the session, so the two counts compared below cannot both be zero.
    auto const native = varnock::repository::createTargetRepository(false);
    native->add({target::Object(native->create(target::FPGA::metaClass()))},
                support::quietTo(DataSource::Session));
    Array const all = hostQuery(ElementQuery());
    Array const repo = repository();
    Array const found = driver::call(repo.get(), "get", {text(u"FPGA").get(), all.get()});
    Array const everything = driver::call(repo.get(), "get", {text(u"FPGA").get()});
    // At least one, not exactly one, because other tests in the same process may have added more.
    EXPECT_GE(zxGetNumberOfElements(found.get()), 1u);
    EXPECT_EQ(zxGetNumberOfElements(found.get()), zxGetNumberOfElements(everything.get()));
    // The get was limited to FPGA, yet the query itself still accepts a processor: its own class
    // was not changed.
    EXPECT_TRUE(wrapperOf<IElementQueryWrapper>(all.get())->getElementQuery()->invoke(cpu));
}

// Chains of 100,000 joins made through the host's "and" and "or", built left-deep (the chain is
// the object called) or right-deep (the chain is the argument). Each operand is deleted once
// joined, so the chain outlives all its operands; the leaves are asked in order up to the one
// that settles the chain, and the chain is destroyed without a stack frame per join.
struct HostChainRow {
    char const* how;
    bool leftDeep;
    // Index of the first leaf whose answer decides the chain, counted from the left.
    long settling;  // none when the chain's length
};

constexpr long hostChainLength = 100000;

std::vector<HostChainRow> const hostChainRows = {
    {"and", true, hostChainLength},
    {"or", true, hostChainLength / 3},
    {"or", false, hostChainLength},
};

// Makes the chain with leaf(i, answer, log), asks it with ask, and checks answer and order.
template <class Leaf, class Ask>
void checkHostChains(Leaf const& leaf, Ask const& ask) {
    for (HostChainRow const& row : hostChainRows) {
        // True settles "or" and false settles "and". Every other leaf gives the opposite answer,
        // which leaves the result open.
        bool const settlingAnswer = std::string(row.how) == "or";
        auto const log = std::make_shared<std::vector<int>>();
        auto const make = [&](long i) {
            return leaf(static_cast<int>(i), i == row.settling ? settlingAnswer : !settlingAnswer,
                        log);
        };
        // A left-deep chain starts with leaf 0 and appends 1, 2 and so on. A right-deep one starts
        // with leaf 99999 and puts 99998 in front of it, then 99997. Either way leaf 0 is the
        // leftmost and is asked first.
        Array chain = make(row.leftDeep ? 0 : hostChainLength - 1);
        for (long k = 1; k < hostChainLength; ++k) {
            Array next = make(row.leftDeep ? k : hostChainLength - 1 - k);
            Array joined = row.leftDeep ? combine(chain.get(), row.how, next.get())
                                        : combine(next.get(), row.how, chain.get());
            // Both operands are deleted in every round, so from here on joined has to hold what it
            // needs of them by itself.
            driver::deleteObjects(chain.get());
            driver::deleteObjects(next.get());
            chain = std::move(joined);
        }
        bool const settled = row.settling < hostChainLength;
        // The leaves up to and including the settling one are expected, hence the plus one.
        std::vector<int> expected(
            static_cast<std::size_t>(settled ? row.settling + 1 : hostChainLength));
        std::iota(expected.begin(), expected.end(), 0);
        std::string const what = std::string(row.how) + (row.leftDeep ? " left" : " right") +
                                 " settled at " + std::to_string(row.settling);
        // Without a settling leaf the chain takes the common answer of its leaves: true for "and",
        // false for "or".
        bool const answer = settled ? settlingAnswer : !settlingAnswer;
        EXPECT_EQ(ask(chain.get()), answer ? "true" : "false") << what;
        EXPECT_TRUE(*log == expected) << what << ": " << log->size() << " leaves asked";
        // Deleting the last host object lets go of the whole chain at once, which is where
        // destruction one frame per join would run out of stack.
        driver::deleteObjects(chain.get());
    }
}

TEST_F(QueryClassesTest, ChainsOfAHundredThousandJoinsOutliveTheirOperands) {
    // Covers both kinds of chain below, conditions first and element queries second.
    support::Watchdog const watchdog(std::chrono::seconds(300), "host chains of 100,000 joins");
    using Log = std::shared_ptr<std::vector<int>>;
    checkHostChains(
        [](int number, bool answer, Log const& log) {
            // The leaf copies the shared pointer to the log, so the log lives as long as any leaf
            // that writes to it.
            return hostCondition(PropertyCondition([number, answer, log](Variant*) {
                log->push_back(number);
                return answer;
            }));
        },
        [](zxArray_tag* chain) { return applied(chain, std::vector<int>{2}); });

    auto const model = support::newModel();
    target::Object const cpu = support::make<target::Processor>(model, u"Cpu");
    // The same rows for element queries, whose leaves are predicates over one processor.
    checkHostChains(
        [](int number, bool answer, Log const& log) {
            return hostQuery(
                ElementQuery(ormel::ModelElement::metaClass(),
                             ElementPredicate([number, answer, log](ormel::ModelElement) {
                                 log->push_back(number);
                                 return answer;
                             })));
        },
        [&](zxArray_tag* chain) {
            // The native query is held just for the evaluation. It is released before the chain's
            // host object is deleted.
            auto const native = wrapperOf<IElementQueryWrapper>(chain)->getElementQuery();
            return outcome([&] { return native->invoke(cpu); });
        });
}

}  // namespace
