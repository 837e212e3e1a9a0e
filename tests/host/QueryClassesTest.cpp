#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuerySupport.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "support/Models.hpp"
#include "support/QuietOptions.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

using namespace host;
using varnock::repository::DataSource;
using varnock::repository::query::ElementQuery;
using ElementPredicate = varnock::repository::query::Query<ormel::ModelElement>;

std::shared_ptr<Variant> valueOf(zxArray_tag const* condition) {
    return wrapperOf<IConditionWrapper>(condition)->getValue();
}

Array combine(zxArray_tag* left, char const* how, zxArray_tag* right) {
    return driver::call(left, how, {right});
}

// Calls "and" of the class with the slots as given, past the host's signature matching.
std::string rawAnd(char const* className, zxArray_tag* self, zxArray_tag* other) {
    auto* method = driver::methods(className, "and").at(0);
    int nlhs = 1;
    return raised([&] {
        driver::callRaw(method, nlhs, {driver::slot(self), driver::slot(other)});
    });
}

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
    Array const never =
        hostQuery(ElementQuery(ormel::ModelElement::metaClass(),
                               ElementPredicate([](ormel::ModelElement) { return false; })));
    Array const always = hostQuery(ElementQuery());
    Array const throwing = hostQuery(ElementQuery(
        ormel::ModelElement::metaClass(),
        ElementPredicate([](ormel::ModelElement) -> bool { throw std::runtime_error("asked"); })));
    auto const run = [&](Array const& query) {
        return outcome([&] {
            return wrapperOf<IElementQueryWrapper>(query.get())->getElementQuery()->invoke(cpu);
        });
    };
    EXPECT_EQ(run(combine(never.get(), "and", throwing.get())), "false");
    EXPECT_EQ(run(combine(always.get(), "or", throwing.get())), "true");
    EXPECT_EQ(run(combine(throwing.get(), "or", always.get())), "internal: asked");
}

TEST_F(QueryClassesTest, AResultWorksAfterItsOperandsAreDeleted) {
    Array a = isNot(three.get());
    Array b = is(two.get());
    Array const both = combine(a.get(), "and", b.get());
    Array const either = combine(a.get(), "or", b.get());
    auto const value = valueOf(a.get());
    driver::deleteObjects(a.get());
    driver::deleteObjects(b.get());
    a.reset();
    b.reset();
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
    long const owners = valueOf(a.get()).use_count();
    for (zxArray_tag* other : {empty.get(), query.get(), deleted.get(), one.get()}) {
        EXPECT_EQ(rawAnd(conditionClass, a.get(), other), "kelvo:Invoke:InvalidSelf");
    }
    EXPECT_EQ(valueOf(a.get()).use_count(), owners);
    EXPECT_EQ(rawAnd(elementQueryClass, query.get(), a.get()), "kelvo:Invoke:InvalidSelf");
    EXPECT_EQ(rawAnd(conditionClass, deleted.get(), a.get()), "kelvo:Invoke:InvalidSelf");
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
    EXPECT_EQ(outcome([&] { return combined->invoke(fpga); }), "false");
    EXPECT_EQ(outcome([&] { return combined->invoke(cpu); }), "bad_function_call");
    EXPECT_EQ(zxGetClassName(either.get()), elementQueryClass);

    auto const native = varnock::repository::createTargetRepository(false);
    native->add({target::Object(native->create(target::FPGA::metaClass()))},
                support::quietTo(DataSource::Session));
    Array const all = hostQuery(ElementQuery());
    Array const repo = repository();
    Array const found = driver::call(repo.get(), "get", {text(u"FPGA").get(), all.get()});
    Array const everything = driver::call(repo.get(), "get", {text(u"FPGA").get()});
    EXPECT_GE(zxGetNumberOfElements(found.get()), 1u);
    EXPECT_EQ(zxGetNumberOfElements(found.get()), zxGetNumberOfElements(everything.get()));
    EXPECT_TRUE(wrapperOf<IElementQueryWrapper>(all.get())->getElementQuery()->invoke(cpu));
}

}  // namespace
