/*
 * Checks how the query conditions Is and IsNot compare a property's value with a given one, and
 * how the host functions built on them behave. The first test works natively: compare makes a
 * condition from the given value, applies it to the property and returns a text, either "true",
 * "false" or the failure message, so that results and errors fit one table. The later tests go
 * through host arrays and the registered functions, and apply the resulting Condition with
 * applied, which yields the same kind of text. Two rules link them: the type check happens when a
 * condition is applied, not when it is made, and the property's type drives it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "QuerySupport.hpp"
#include "host/query/PropertyConditionFunction.hpp"
#include "support/Models.hpp"
#include "target/Processor.hpp"

namespace {

using namespace host;
using varnock::repository::internal::kx::Is;
using varnock::repository::internal::kx::IsNot;
using varnock::repository::internal::kx::PropertyConditionFunction;
using Elements = std::vector<ormel::ModelElement>;
using Texts = std::vector<std::u16string>;

// Serves two opposite expectations below: as a given real it converts to logical true, yet as a
// real it is unequal even to itself.
double const nan = std::numeric_limits<double>::quiet_NaN();

// The name is that of the property's element type, not of the given value: integers given to a
// real property yield "varnock:TypeManagement/InvalidTypeCollection(input, Real)".
std::string invalidType(char const* typeName) {
    return std::string("varnock:TypeManagement/InvalidTypeCollection(input, ") + typeName + ")";
}

// Expected whichever side holds nothing, the property or the given value.
std::string const emptyVariant = "internal: Cannot handle empty variant. Type is std::monostate.";

// Tag selects Is or IsNot; the rest of the path is the same for both, so a difference between two
// results for one row comes from the tag alone.
template <class Tag>
std::string compare(Variant const& property, Variant const& given) {
    // The wrapper comes back as a raw pointer that the caller owns, and it stays alive here until
    // the condition has been applied.
    std::unique_ptr<IConditionWrapper> const made(
        PropertyConditionFunction<Tag>::getConditionWrapper(given));
    auto const condition = made->getCondition();
    // The condition takes the address of a Variant, so it gets a copy and the row's property is
    // unchanged for the second run with the other tag.
    Variant value = property;
    // Just the application is turned into text. An exception from making the wrapper or the
    // condition would leave compare and fail the test, so the rows expecting a message also show
    // that making the condition succeeded.
    return outcome([&] { return (*condition)(&value); });
}

// The property's element type decides the conversion of the given value; isNot is the exact
// negation of is wherever neither fails, and fails alike where is fails.
TEST(IsTest, ComparesTheGivenValueAsThePropertysElementType) {
    auto const model = support::newModel();
    target::Object const cpu = support::make<target::Processor>(model, u"Cpu");
    // A second object with the same name as cpu: the "equal element" row would fail if elements
    // were compared by identity.
    target::Object const twin = support::make<target::Processor>(model, u"Cpu");
    target::Object const other = support::make<target::Processor>(model, u"Other");
    // Failures name the general ModelElement class, although the elements in the rows are
    // Processors.
    std::string const elementName =
        bq::i18n::to_string(ormel::ModelElement::metaClass()->getQualifiedName());

    // A label with two types names the given one first: "int32, int64" gives an int to a property
    // of long. The member is holds the text expected from Is; IsNot needs no column, as its
    // expectation is derived from the result of Is.
    struct Row {
        char const* what;
        Variant property;
        Variant given;
        std::string is;
    };
    // An empty list and an empty variant are different cases: std::vector<int>{} against an empty
    // list of reals is "true", while std::monostate on either side fails. For truncation, 2.9
    // becomes 2, so it equals 2 and not 3; -2.9 becomes -2, where rounding down would give -3.
    std::vector<Row> const rows = {
        // A real reaches every integer type, truncated toward zero.
        {"real, int8", std::vector<signed char>{5}, std::vector<double>{5.0}, "true"},
        {"real, int16", std::vector<short>{5}, std::vector<double>{5.0}, "true"},
        {"real, int32", std::vector<int>{5}, std::vector<double>{5.0}, "true"},
        {"real, int64", std::vector<long>{5}, std::vector<double>{5.0}, "true"},
        {"real, uint8", std::vector<unsigned char>{5}, std::vector<double>{5.0}, "true"},
        {"real, uint16", std::vector<unsigned short>{5}, std::vector<double>{5.0}, "true"},
        {"real, uint32", std::vector<unsigned int>{5}, std::vector<double>{5.0}, "true"},
        {"real, uint64", std::vector<unsigned long>{5}, std::vector<double>{5.0}, "true"},
        {"truncated", std::vector<int>{2}, std::vector<double>{2.9}, "true"},
        {"truncated toward zero", std::vector<long>{-2}, std::vector<double>{-2.9}, "true"},
        {"not rounded", std::vector<unsigned char>{3}, std::vector<double>{2.9}, "false"},
        {"another integer", std::vector<short>{6}, std::vector<double>{5.0}, "false"},
        // A real reaches the logicals; NaN is not zero.
        {"zero is false", std::vector<bool>{false}, std::vector<double>{0.0}, "true"},
        {"zero is not true", std::vector<bool>{true}, std::vector<double>{0.0}, "false"},
        {"NaN is true", std::vector<bool>{true}, std::vector<double>{nan}, "true"},
        {"two is true", std::vector<bool>{true}, std::vector<double>{2.0}, "true"},
        {"logicals", std::vector<bool>{true, false}, std::vector<bool>{true, false}, "true"},
        // No widening between integer widths, and no integer to real, logical or text.
        {"int32, int64", std::vector<long>{5}, std::vector<int>{5}, invalidType("Integer64")},
        {"int32, int32", std::vector<int>{5}, std::vector<int>{5}, "true"},
        {"int64, int32", std::vector<int>{5}, std::vector<long>{5}, invalidType("Integer")},
        {"uint8, uint16", std::vector<unsigned short>{5}, std::vector<unsigned char>{5},
         invalidType("UInteger16")},
        {"int32, uint32", std::vector<unsigned int>{5}, std::vector<int>{5},
         invalidType("UnlimitedNatural")},
        {"uint32, uint64", std::vector<unsigned long>{5}, std::vector<unsigned int>{5},
         invalidType("UInteger64")},
        {"int8, int16", std::vector<short>{5}, std::vector<signed char>{5},
         invalidType("Integer16")},
        {"uint64, int8", std::vector<signed char>{5}, std::vector<unsigned long>{5},
         invalidType("Integer8")},
        {"uint16, uint8", std::vector<unsigned char>{5}, std::vector<unsigned short>{5},
         invalidType("UInteger8")},
        {"integer, real", std::vector<double>{5.0}, std::vector<int>{5}, invalidType("Real")},
        {"integer, logical", std::vector<bool>{true}, std::vector<int>{1}, invalidType("Boolean")},
        {"logical, integer", std::vector<int>{1}, std::vector<bool>{true}, invalidType("Integer")},
        {"real, text", Texts{u"5"}, std::vector<double>{5.0}, invalidType("String")},
        // Length and order count.
        {"longer", std::vector<int>{1}, std::vector<double>{1.0, 2.0}, "false"},
        {"other order", std::vector<int>{1, 2}, std::vector<double>{2.0, 1.0}, "false"},
        {"same order", std::vector<int>{1, 2}, std::vector<double>{1.0, 2.0}, "true"},
        // Empty lists: equal to each other; the type rule holds whatever the length.
        {"empty property", std::vector<int>{}, std::vector<double>{1.0}, "false"},
        {"both empty", std::vector<int>{}, std::vector<double>{}, "true"},
        {"empty real, text", Texts{}, std::vector<double>{}, invalidType("String")},
        {"empty text property", Texts{}, Texts{u"a"}, "false"},
        // Reals as IEEE numbers.
        {"NaN", std::vector<double>{nan}, std::vector<double>{nan}, "false"},
        {"signed zero", std::vector<double>{-0.0}, std::vector<double>{0.0}, "true"},
        // Texts code unit by code unit.
        {"letter case", Texts{u"ABC"}, Texts{u"abc"}, "false"},
        {"same text", Texts{u"abc"}, Texts{u"abc"}, "true"},
        // Elements and texts never meet.
        {"elements, text", Texts{u"Cpu"}, Elements{cpu}, invalidType("String")},
        {"text, elements", Elements{cpu}, Texts{u"Cpu"}, invalidType(elementName.c_str())},
        // Elements compare as target data; a null element equals only a null one, and is never
        // a given value.
        {"equal element", Elements{cpu}, Elements{twin}, "true"},
        {"other element", Elements{cpu}, Elements{other}, "false"},
        {"no element", Elements{ormel::ModelElement()}, Elements{cpu}, "false"},
        {"null given", Elements{ormel::ModelElement()}, Elements{ormel::ModelElement()},
         invalidType(elementName.c_str())},
        // Nothing on either side.
        {"nothing given", std::vector<int>{0}, std::monostate{}, emptyVariant},
        {"nothing held", std::monostate{}, std::vector<double>{0.0}, emptyVariant},
        {"nothing at all", std::monostate{}, std::monostate{}, emptyVariant},
    };
    for (Row const& row : rows) {
        std::string const is = compare<Is>(row.property, row.given);
        EXPECT_EQ(is, row.is) << row.what;
        // Derived from the computed text rather than from row.is, so this checks that the two tags
        // agree even in a row where Is itself gives an unexpected result.
        EXPECT_EQ(compare<IsNot>(row.property, row.given), negated(is)) << row.what;
    }
}

// One condition made from the real 5 meets an integer, a text and an unsigned property in turn.
// The failure in the middle must not spoil the use after it.
TEST(IsTest, AConditionIsTypedAnewAtEveryUse) {
    Host::get();
    Array const condition = is(number(5).get());
    EXPECT_EQ(applied(condition.get(), std::vector<int>{5}), "true");
    EXPECT_EQ(applied(condition.get(), Texts{u"5"}), invalidType("String"));
    EXPECT_EQ(applied(condition.get(), std::vector<unsigned char>{5}), "true");
    // The held value is still the real 5.0 after two conversions to integer types; storing a
    // converted value would tie the condition to the first property it met.
    EXPECT_EQ(*wrapperOf<IConditionWrapper>(condition.get())->getValue(),
              Variant(std::vector<double>{5.0}));
}

// Both packages offer the same three functions, each registration with an object of its own, and
// a call that asks for no output still gets one Condition.
TEST(IsTest, TheQueryFunctionsOfBothPackagesBehaveAlike) {
    Host::get();
    for (std::string const name : {"where", "is", "isNot"}) {
        auto* internal =
            kelvo::KvsDictionary::findFunction("varnock.internal.repository.query." + name);
        auto* shortName = kelvo::KvsDictionary::findFunction("targetrepository.query." + name);
        ASSERT_NE(internal, nullptr) << name;
        ASSERT_NE(shortName, nullptr) << name;
        // Distinct objects are required here, so equal behaviour has to be shown through the
        // signatures, which are compared by their types.
        EXPECT_NE(internal, shortName) << name;
        auto const* a = internal->getMethodSignature();
        auto const* b = shortName->getMethodSignature();
        EXPECT_EQ(a->getInputTypes(), b->getInputTypes()) << name;
        EXPECT_EQ(a->getOutputType(), b->getOutputType()) << name;
    }
    for (std::string const package :
         {"varnock.internal.repository.query.", "targetrepository.query."}) {
        for (auto const& [function, expected] :
             {std::pair{"is", "true"}, std::pair{"isNot", "false"}}) {
            // Property and given value are both "Cpu", hence "true" from is and "false" from
            // isNot.
            Array const given = text(u"Cpu");
            // The 0 is the number of outputs asked for; an array must come back all the same.
            Array const made = driver::callFunction(package + function, {given.get()}, 0);
            ASSERT_TRUE(made) << package << function;
            EXPECT_EQ(zxGetClassName(made.get()), conditionClass);
            EXPECT_EQ(applied(made.get(), Texts{u"Cpu"}), expected) << package << function;
        }
    }
    // Spelled out for one registration of is; the loop above has already matched its types with
    // those of the other package.
    auto const* signature =
        kelvo::KvsDictionary::findFunction("targetrepository.query.is")->getMethodSignature();
    ASSERT_EQ(signature->getInputTypes().size(), 1u);
    // The input is declared as "any" because the type to compare with is unknown until a property
    // arrives.
    EXPECT_EQ(kelvo::internal::nameOf(signature->getInputTypes()[0]), "any");
    EXPECT_EQ(kelvo::internal::nameOf(signature->getOutputType()),
              "varnock.internal.repository.query.Condition scalar");
}

// A host value the conversion cannot take still makes a Condition; applying it fails.
TEST(IsTest, AGivenValueOfNothingFailsOnlyWhenApplied) {
    Host::get();
    Array const handle(zxCreateFunctionHandle("disp"));
    // Uses isNot so that the last check also shows a failure staying a failure instead of being
    // negated to "true".
    Array const condition = isNot(handle.get());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        *wrapperOf<IConditionWrapper>(condition.get())->getValue()));
    EXPECT_EQ(applied(condition.get(), std::vector<double>{1.0}), emptyVariant);
}

}  // namespace
