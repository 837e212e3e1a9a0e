/*
 * Follows a where query from the property it reads to the elements a get returns. The predicate
 * reads the named property of an element, wraps what it finds as a list in a Variant and hands
 * that to the condition, whose answer decides whether the element is selected. The first test
 * calls this predicate directly, the second checks the arguments of the host function, and the
 * fixture's tests run whole gets against objects in the session. Recording conditions show what
 * was handed over, and conditions made by is show what is selected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "QuerySupport.hpp"
#include "host/query/Where.hpp"
#include "ormel/Value.hpp"
#include "support/Models.hpp"
#include "support/QuietOptions.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

using namespace host;
using target::testing::AllTypes;
using varnock::repository::DataSource;
using varnock::repository::internal::kx::Where;
using Elements = std::vector<ormel::ModelElement>;
using Texts = std::vector<std::u16string>;

// The name is looked up in the meta class of AllTypes, so the result suits AllTypes objects only.
ormel::meta::Property property(std::u16string const& name) {
    return AllTypes::metaClass()->getProperty(name);
}

// Stores an empty Value made for this very property, so that the property counts as unset whatever
// it held before.
void unset(target::Object const& object, std::u16string const& name) {
    object->set(property(name), ormel::Value::createEmptyValue(property(name)),
                ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS);
}

// What the where predicate hands the condition for the property of the element, or what it
// raised.
struct Read {
    // Left at its default when reading failed, just as failure stays empty on success, so one
    // comparison covers both outcomes.
    Variant value;
    std::string failure;
    friend bool operator==(Read const&, Read const&) = default;
};

// Prints the index of the alternative, which tells a list of short from a list of int, but not the
// items themselves.
void PrintTo(Read const& read, std::ostream* os) {
    *os << "alternative " << read.value.index() << " " << read.failure;
}

// The recorder accepts whatever it gets, so an outcome of "true" means the condition was reached,
// and any other text describes the failure that came before.
Read readBy(ormel::ModelElement const& element, std::u16string const& name) {
    auto seen = std::make_shared<std::vector<Variant>>();
    // The predicate is given a plain pointer to this local wrapper. It is declared first and so
    // outlives the predicate.
    ConditionWrapper condition(std::make_shared<PropertyCondition>(recorder(seen)),
                               std::make_shared<Variant>());
    auto const predicate = Where().getWhereQuery(name, &condition);
    std::string const result = outcome([&] { return predicate(element); });
    if (result != "true") {
        return {{}, result};
    }
    // A property with many values is handed over as one list in a single call, not item by item.
    EXPECT_EQ(seen->size(), 1u);
    return {seen->front(), ""};
}

// Written as outcome() renders it, up to the arguments. The rows append these, as in
// "(target.testing.Color)". Through the host the same failure reads with a colon in place of the
// slash.
std::string const cannotCast = "ormel:messages/CannotCastIncompatibleTypes";

// Each kind of property reaches the condition as one list, by the first rule that applies;
// stored many-valued primitives come as collection objects and read as their items.
TEST(WhereTest, EachKindOfPropertyReachesTheConditionAsAList) {
    auto const model = support::newModel();
    target::Object const fresh = support::make<AllTypes>(model, u"Fresh");
    target::Object const filled = support::make<AllTypes>(model, u"Filled");
    target::Object const first = support::make<target::Processor>(model, u"First");
    target::Object const second = support::make<target::Processor>(model, u"Second");
    // Real is emptied explicitly so that its row tests an unset value, like the other single
    // values of this object.
    unset(fresh, u"Real");
    filled->setSingle(property(u"I32"), 5);
    // Above 2147483647, the largest 32-bit signed integer, so a detour through int would change
    // the value.
    filled->setSingle(property(u"U32"), 4000000000U);
    filled->setSingle(property(u"Text"), std::u16string(u"abc"));
    filled->setSingle(property(u"Color"), 3);
    filled->setSingle(property(u"Ref"), first);
    // Added against the order of creation, so the expected list of second and first shows that the
    // reference order is kept.
    filled->getReferences(property(u"Refs")).add(second);
    filled->getReferences(property(u"Refs")).add(first);
    filled->getReferences(property(u"RefSet")).add(first);
    // The items are unsorted on purpose of the comparison: b before a must come back that way. The
    // rows for PlainTexts and PlainI32s expect the same items as Texts and I32s, although nothing
    // here sets those two by name.
    filled->getSequence<std::u16string>(property(u"Texts")).assign({u"b", u"a"});
    filled->getSequence<int>(property(u"I32s")).assign({3, 1, 2});
    filled->getSequence<double>(property(u"Reals")).assign({0.5});
    filled->getSequence<bool>(property(u"Flags")).assign({true, false});
    filled->getSequence<unsigned long>(property(u"U64s")).assign({7});
    filled->getSequence<signed char>(property(u"I8s")).assign({-1});

    struct Row {
        char const* what;
        target::Object object;
        std::u16string property;
        Read read;
    };
    std::string const colorName = "target.testing.Color";
    // The element type is part of each expectation: a list of short holding 0 does not equal a
    // list of int holding 0, because they are different alternatives of the Variant.
    std::vector<Row> const rows = {
        // Unset single values read as one zero value of their type.
        {"unset Integer8", fresh, u"I8", {std::vector<signed char>{0}, ""}},
        {"unset Integer16", fresh, u"I16", {std::vector<short>{0}, ""}},
        {"unset Integer", fresh, u"I32", {std::vector<int>{0}, ""}},
        {"unset Integer64", fresh, u"I64", {std::vector<long>{0}, ""}},
        {"unset UInteger8", fresh, u"U8", {std::vector<unsigned char>{0}, ""}},
        {"unset UInteger16", fresh, u"U16", {std::vector<unsigned short>{0}, ""}},
        {"unset UnlimitedNatural", fresh, u"U32", {std::vector<unsigned int>{0}, ""}},
        {"unset UInteger64", fresh, u"U64", {std::vector<unsigned long>{0}, ""}},
        {"unset Real", fresh, u"Real", {std::vector<double>{0.0}, ""}},
        {"unset String", fresh, u"Text", {Texts{u""}, ""}},
        {"default Boolean", fresh, u"Flag", {std::vector<bool>{false}, ""}},
        {"unset reference", fresh, u"Ref", {Elements{ormel::ModelElement()}, ""}},
        // Set single values.
        {"Integer", filled, u"I32", {std::vector<int>{5}, ""}},
        {"UnlimitedNatural", filled, u"U32", {std::vector<unsigned int>{4000000000U}, ""}},
        {"String", filled, u"Text", {Texts{u"abc"}, ""}},
        {"reference", filled, u"Ref", {Elements{first}, ""}},
        // An enumeration as its enumerator's integer; many of them cannot be read.
        {"default enumeration", fresh, u"Color", {std::vector<int>{1}, ""}},
        {"enumeration", filled, u"Color", {std::vector<int>{3}, ""}},
        {"many enumerations", fresh, u"Colors", {{}, cannotCast + "(" + colorName + ")"}},
        // References in their order, none as the empty list.
        {"references", filled, u"Refs", {Elements{second, first}, ""}},
        {"no references", fresh, u"Refs", {Elements{}, ""}},
        {"unordered references", filled, u"RefSet", {Elements{first}, ""}},
        // Plain sequences.
        {"plain texts", filled, u"PlainTexts", {Texts{u"b", u"a"}, ""}},
        {"plain integers", filled, u"PlainI32s", {std::vector<int>{3, 1, 2}, ""}},
        {"no plain texts", fresh, u"PlainTexts", {Texts{}, ""}},
        {"sequence of a single-valued property", fresh, u"OddSingle", {std::vector<int>{1, 2}, ""}},
        // Primitive collections, like plain sequences of their element type.
        {"texts", filled, u"Texts", {Texts{u"b", u"a"}, ""}},
        {"integers", filled, u"I32s", {std::vector<int>{3, 1, 2}, ""}},
        {"reals", filled, u"Reals", {std::vector<double>{0.5}, ""}},
        {"logicals", filled, u"Flags", {std::vector<bool>{true, false}, ""}},
        {"UInteger64s", filled, u"U64s", {std::vector<unsigned long>{7}, ""}},
        {"Integer8s", filled, u"I8s", {std::vector<signed char>{-1}, ""}},
        {"no texts", fresh, u"Texts", {Texts{}, ""}},
        {"collection value without collection",
         fresh,
         u"NoCollection",
         {{}, cannotCast + "(ormel.Integer)"}},
    };
    // Each row is read with a fresh recorder, so values from one row cannot show up in another.
    for (Row const& row : rows) {
        EXPECT_EQ(readBy(row.object, row.property), row.read) << row.what;
    }
}

// The where function over the host: a name that is not one text is refused, and so is a
// condition argument without a Condition, before a query is made.
TEST(WhereTest, TheNameMustBeOneTextAndTheConditionACondition) {
    Host::get();
    Array const condition = is(number(1).get());
    auto* function = kelvo::KvsDictionary::findFunction("targetrepository.query.where");
    // Gives the identifier of the error raised, or "none" when the call returned a query. The
    // output count goes in as 0 and must come back as 1, so one query is made even when no output
    // was asked for.
    auto const call = [&](zxArray_tag* name, zxArray_tag* cond) {
        int nlhs = 0;
        return raised([&] {
            Array const made =
                driver::callRaw(function, nlhs, {driver::slot(name), driver::slot(cond)});
            EXPECT_EQ(nlhs, 1);
            EXPECT_EQ(zxGetClassName(made.get()), elementQueryClass);
        });
    };
    std::u16string const twoNames = u"I3I6";
    // Two rows of characters are text data but not one text, so they are refused, as are two
    // strings in one array. A string array with exactly one element is accepted like a character
    // row.
    Array const rows(zxCreateCharMatrix(2, 2, twoNames));
    Array const texts(zxCreateStringArray(1, 2, {u"I32", u"I64"}));
    Array const scalar(zxCreateStringArray(1, 1, {u"I32"}));
    Array const numeric = number(1);
    std::string const refused = "targetrepository:QueryAPI:InvalidWherePropertyType";
    EXPECT_EQ(call(numeric.get(), condition.get()), refused);
    EXPECT_EQ(call(rows.get(), condition.get()), refused);
    EXPECT_EQ(call(texts.get(), condition.get()), refused);
    EXPECT_EQ(call(text(u"I32").get(), condition.get()), "none");
    EXPECT_EQ(call(scalar.get(), condition.get()), "none");

    auto const native = wrapperOf<IConditionWrapper>(condition.get())->getCondition();
    // Taken after the successful calls, whose queries are gone by now, and including the share
    // held by native itself. The same count at the end shows that refused calls keep no hold on
    // the condition.
    long const owners = native.use_count();
    Array deleted = is(number(2).get());
    driver::deleteObjects(deleted.get());
    Array const empty(omCreateKELVOEmpty(kelvo::internal::makeInterned(conditionClass)));
    Array const query = hostQuery(varnock::repository::query::ElementQuery());
    // Three ways of lacking a Condition: an array without elements, an object whose native side
    // has been deleted, and an object of another class. They are refused with the same error.
    for (zxArray_tag* wrong : {empty.get(), deleted.get(), query.get()}) {
        EXPECT_EQ(call(text(u"I32").get(), wrong), "kelvo:Invoke:InvalidSelf");
    }
    // With both arguments wrong the error is the one for the name, so the name is checked before
    // the condition.
    EXPECT_EQ(call(numeric.get(), empty.get()), refused);
    EXPECT_EQ(native.use_count(), owners);
}

// Objects go in through a native repository and are queried through a host one. This works because
// both see the same session. Objects from other tests may still be there, so the names and
// expectations here allow for them.
class WhereInRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { Host::get(); }

    std::shared_ptr<varnock::repository::ITargetRepository> native =
        varnock::repository::createTargetRepository(false);
    Array repo = repository();

    // Adds an object of class H to the session, set up before it is added.
    template <class H>
    void put(std::u16string const& name,
             std::function<void(target::Object const&)> const& setUp = {}) {
        target::Object object(native->create(H::metaClass()));
        object->setName(name);
        // An empty function converts to false, so a call without a setup step stores an object
        // that has only its name set.
        if (setUp) {
            setUp(object);
        }
        native->add({object}, support::quietTo(DataSource::Session));
    }

    // Keeps the order of the array, so comparing two results also compares their order.
    std::vector<std::u16string> names(zxArray_tag const* found) {
        std::vector<std::u16string> result;
        for (std::size_t i = 0; i < zxGetNumberOfElements(found); ++i) {
            result.push_back(element<target::Object>(found, i)->getName());
        }
        return result;
    }
};

// Only elements of the class the get names reach the predicate: the processors of the session,
// which have no such property, are never read.
TEST_F(WhereInRepositoryTest, OnlyElementsOfTheNamedClassReachTheCondition) {
    put<AllTypes>(u"Where-One", [](auto const& o) { o->setSingle(property(u"I32"), 7); });
    put<AllTypes>(u"Where-Two", [](auto const& o) { o->setSingle(property(u"I32"), 8); });
    auto seen = std::make_shared<std::vector<Variant>>();
    // The recording condition accepts every element, so the get with the query must return exactly
    // what the get by class alone returns, while the recorder notes what was tested.
    Array const condition = hostCondition(recorder(seen));
    Array const query = where(u"I32", condition.get());
    EXPECT_EQ(zxGetClassName(query.get()), elementQueryClass);
    Array const found =
        driver::call(repo.get(), "get", {text(u"testing.AllTypes").get(), query.get()});
    Array const all = driver::call(repo.get(), "get", {text(u"testing.AllTypes").get()});
    EXPECT_EQ(names(found.get()), names(all.get()));
    // One value per element of the class, compared with the full list and not with 2, since the
    // class may have further elements. A value from a processor would make the count too high.
    EXPECT_EQ(seen->size(), zxGetNumberOfElements(all.get()));
    // A single integer arrives as a list of one, so 7 is looked for as {7}. The search ignores the
    // order in which the elements were tested.
    for (std::int32_t const value : {7, 8}) {
        EXPECT_NE(std::find(seen->begin(), seen->end(), Variant(std::vector<int>{value})),
                  seen->end());
    }
    // The condition lives on in the query.
    driver::deleteObjects(condition.get());
    // The host condition is deleted by now, so this get succeeds only because the query holds its
    // own share of the native condition.
    Array const again =
        driver::call(repo.get(), "get", {text(u"testing.AllTypes").get(), query.get()});
    EXPECT_EQ(names(again.get()), names(all.get()));
}

TEST_F(WhereInRepositoryTest, OneQuerySelectsOnlyTheClassEachGetNames) {
    put<target::Processor>(u"Where-Twin");
    // The same name in two classes means that the name test alone would match both objects. Only
    // the class named in the get can separate them.
    put<target::FPGA>(u"Where-Twin");
    put<target::FPGA>(u"Where-Single");
    Array const name = text(u"Where-Twin");
    // The host condition is a temporary that is gone after this statement, while the query made
    // from it is used in three gets.
    Array const query = where(u"Name", is(name.get()).get());
    Array const processors =
        driver::call(repo.get(), "get", {text(u"Processor").get(), query.get()});
    Array const fpgas = driver::call(repo.get(), "get", {text(u"FPGA").get(), query.get()});
    ASSERT_EQ(names(processors.get()), Texts{u"Where-Twin"});
    EXPECT_EQ(zxGetClassName(processors.get()), "target.Processor");
    ASSERT_EQ(names(fpgas.get()), Texts{u"Where-Twin"});
    EXPECT_EQ(zxGetClassName(fpgas.get()), "target.FPGA");
    // Asking for processors again after the FPGAs shows that the query did not keep the class of
    // an earlier get.
    Array const again = driver::call(repo.get(), "get", {text(u"Processor").get(), query.get()});
    EXPECT_EQ(names(again.get()), Texts{u"Where-Twin"});
}

// A failure of reading or comparing ends the get and reaches its caller.
TEST_F(WhereInRepositoryTest, AFailureWhileTestingEndsTheGet) {
    // At least one candidate is needed, because without one the predicate would not run and
    // nothing could fail.
    put<AllTypes>(u"Where-Failing");
    Array const condition = is(text(u"x").get());
    // Reading I32 works and gives a list of int. The failure comes from comparing that list with a
    // text. For Colors the read itself fails, before the condition is asked, hence the two
    // different errors.
    Array const byInteger = where(u"I32", condition.get());
    Array const byColors = where(u"Colors", condition.get());
    EXPECT_EQ(
        raised([&] {
            driver::call(repo.get(), "get", {text(u"testing.AllTypes").get(), byInteger.get()});
        }),
        "varnock:TypeManagement:InvalidTypeCollection");
    EXPECT_EQ(
        raised([&] {
            driver::call(repo.get(), "get", {text(u"testing.AllTypes").get(), byColors.get()});
        }),
        "ormel:messages:CannotCastIncompatibleTypes");
    // A class without candidates asks nothing.
    Array const none =
        driver::call(repo.get(), "get", {text(u"testing.SpecialFPGA").get(), byInteger.get()});
    // The same query that failed above yields an empty result here. A get with a query that
    // matches nothing has no elements, unlike a lookup by identifier, which returns one null
    // element.
    EXPECT_EQ(zxGetNumberOfElements(none.get()), 0u);
}

}  // namespace
