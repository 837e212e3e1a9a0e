/*
 * Checks the conditions Is, IsNot and CaseInsensitiveIs by handing them pointers to lists
 * directly, without a query or a property reader. A typed suite runs the same cases for each
 * supported element type, taking two unequal values from the Two specialisations. Separate tests
 * cover equality rules that matter for one type: NaN and signed zero for reals, case and composed
 * characters for texts, content and null items for elements. The conditions take non-const
 * pointers, so the tables' lists are copied into locals before their address is passed.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleModel.hpp"
#include "varnock/query/CaseInsensitiveIs.hpp"
#include "varnock/query/Is.hpp"

namespace {

using varnock::repository::query::CaseInsensitiveIs;
using varnock::repository::query::Is;
using varnock::repository::query::IsNot;

ormel::Model const& sharedModel() {
    // Created on the first call and kept until the program ends, so the elements made by the
    // helpers do not outlive their model.
    static ormel::Model const model = sample::newModel();
    return model;
}

// Each call creates a new element. Two calls with the same text give elements that are equal in
// content but not identical.
ormel::ModelElement sampleWithText(std::u16string const& text) {
    auto element = sample::create(sharedModel(), sample::sampleClass());
    sample::setSingle<std::u16string>(element, u"Text", text);
    return element;
}

// Two different values of each element type.
template <class T>
struct Two;
// The general template is declared but not defined, so using an element type without its own
// specialisation fails to compile.
template <>
struct Two<bool> {
    static bool a() { return true; }
    static bool b() { return false; }
};
template <>
struct Two<double> {
    static double a() { return 1.5; }
    static double b() { return -2.0; }
};
template <>
struct Two<std::u16string> {
    static std::u16string a() { return u"a"; }
    static std::u16string b() { return u"b"; }
};
template <>
struct Two<ormel::ModelElement> {
    static ormel::ModelElement a() { return sampleWithText(u"a"); }
    static ormel::ModelElement b() { return sampleWithText(u"b"); }
};
// Gives the greatest value and the one below it, for example 127 and 126 for signed char. With a
// 64-bit long, these two would become equal if a comparison went through double. The cast is there
// because arithmetic on the narrow types is done in int.
#define VARNOCK_TWO_INTEGERS(T)                                                    \
    template <>                                                                    \
    struct Two<T> {                                                                \
        static T a() { return std::numeric_limits<T>::max(); }                     \
        static T b() { return static_cast<T>(std::numeric_limits<T>::max() - 1); } \
    };
VARNOCK_TWO_INTEGERS(signed char)
VARNOCK_TWO_INTEGERS(short)
VARNOCK_TWO_INTEGERS(int)
VARNOCK_TWO_INTEGERS(long)
VARNOCK_TWO_INTEGERS(unsigned char)
VARNOCK_TWO_INTEGERS(unsigned short)
VARNOCK_TWO_INTEGERS(unsigned int)
VARNOCK_TWO_INTEGERS(unsigned long)
#undef VARNOCK_TWO_INTEGERS

template <class T>
class ValueConditions : public ::testing::Test {};

using ElementTypes =
    ::testing::Types<bool, signed char, short, int, long, unsigned char, unsigned short,
                     unsigned int, unsigned long, double, std::u16string, ormel::ModelElement>;
// Each typed test below is compiled once for each type in the list, with TypeParam naming it. A
// type added to the list also needs a specialisation of Two.
TYPED_TEST_SUITE(ValueConditions, ElementTypes);

// Whole lists in order: the count and the order of the items matter, null never matches Is,
// and IsNot answers the opposite of Is for every input.
TYPED_TEST(ValueConditions, IsMatchesTheWholeListInOrder) {
    using T = TypeParam;
    using List = std::vector<T>;
    T const a = Two<T>::a();
    T const b = Two<T>::b();

    struct Row {
        char const* what;
        List given;
        std::optional<List> property;  // empty: null pointer
        bool is;
    };
    std::vector<Row> const rows = {
        {"empty, empty", {}, List{}, true},
        {"empty, null", {}, std::nullopt, false},
        {"empty, one item", {}, List{a}, false},
        {"one, null", {a}, std::nullopt, false},
        {"one, same", {a}, List{a}, true},
        {"one, other", {a}, List{b}, false},
        {"one, repeated", {a}, List{a, a}, false},
        {"repeated, repeated", {a, a}, List{a, a}, true},
        {"two, same order", {a, b}, List{a, b}, true},
        {"two, other order", {a, b}, List{b, a}, false},
        {"two, first only", {a, b}, List{a}, false},
    };
    for (auto const& row : rows) {
        auto const is = Is<T>(row.given);
        auto const isNot = IsNot<T>(row.given);
        List property = row.property.value_or(List{});
        // Keeps null apart from an empty list. With no values given, Is accepts a pointer to an
        // empty list but rejects null, and IsNot does the reverse.
        List* const pointer = row.property ? &property : nullptr;
        EXPECT_EQ(is(pointer), row.is) << row.what;
        EXPECT_EQ(isNot(pointer), !row.is) << row.what;
    }
}

TYPED_TEST(ValueConditions, ConditionKeepsItsOwnCopyOfTheValues) {
    using T = TypeParam;
    std::vector<T> given{Two<T>::a()};
    auto const is = Is<T>(given);
    auto const isNot = IsNot<T>(given);
    std::vector<T> property = given;
    // Overwrites the source list after both conditions were built. If they referred to it, {a}
    // would now be compared with {b, b} and both expectations would fail.
    given = {Two<T>::b(), Two<T>::b()};
    EXPECT_TRUE(is(&property));
    EXPECT_FALSE(isNot(&property));
}

TEST(ValueConditionsReal, IeeeEquality) {
    double const nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> nans{nan};
    std::vector<double> one{1.0};
    std::vector<double> zero{0.0};
    std::vector<double> negativeZero{-0.0};

    // NaN is not equal to itself, so a list holding it does not match even the same list, and
    // IsNot accepts it.
    EXPECT_FALSE(Is<double>({nan})(&nans));
    EXPECT_FALSE(Is<double>({nan})(&one));
    EXPECT_TRUE(IsNot<double>({nan})(&nans));
    EXPECT_TRUE(IsNot<double>({nan})(&one));
    // The two zeros compare equal although their bits differ, so comparing the lists bytewise
    // would break these expectations.
    EXPECT_TRUE(Is<double>({0.0})(&negativeZero));
    EXPECT_TRUE(Is<double>({-0.0})(&zero));
    EXPECT_FALSE(IsNot<double>({0.0})(&negativeZero));
}

TEST(ValueConditionsText, CaseAndComposedFormsMatterOnlyToIs) {
    std::u16string const composed = u"caf\u00e9";
    // The accent is a separate combining character here, which makes five UTF-16 units against
    // four in the composed word. Ignoring case by comparing unit by unit would therefore not be
    // enough to make the two match.
    std::u16string const decomposedUpper = u"CAFE\u0301";
    struct Row {
        std::vector<std::u16string> given;
        std::vector<std::u16string> property;
        bool is;
        bool caseInsensitive;
    };
    // Ignoring case relaxes only the comparison of single texts. The number and order of items
    // still count, so {a, b} matches neither {B, A} nor {A}.
    std::vector<Row> const rows = {
        {{u"abc"}, {u"abc"}, true, true},
        {{u"abc"}, {u"ABC"}, false, true},
        {{composed}, {u"cafe\u0301"}, false, true},
        {{composed}, {decomposedUpper}, false, true},
        {{u"abc"}, {u"abd"}, false, false},
        {{u"a", u"b"}, {u"B", u"A"}, false, false},
        {{u"a", u"b"}, {u"A"}, false, false},
        {{u"a"}, {u"A", u"a"}, false, false},
        {{}, {}, true, true},
    };
    for (auto const& row : rows) {
        auto property = row.property;
        EXPECT_EQ(Is<std::u16string>(row.given)(&property), row.is);
        EXPECT_EQ(CaseInsensitiveIs(row.given)(&property), row.caseInsensitive);
    }
    // Null is rejected even when no values are given, although an empty list would match.
    EXPECT_FALSE(CaseInsensitiveIs({})(nullptr));
}

TEST(ValueConditionsElement, DataEqualityAndNullItems) {
    auto const a = sampleWithText(u"same");
    // A second element with the same class and text, used to show that equality goes by content
    // and not by identity.
    auto const equalToA = sampleWithText(u"same");
    auto const different = sampleWithText(u"different");
    auto const other = sample::create(sharedModel(), sample::otherClass());
    // Has the same text as the first element, so that the class is what makes them unequal.
    sample::setSingle<std::u16string>(other, u"Text", u"same");
    auto const note = sample::create(sharedModel(), sample::noteClass());
    // Notes are compared by identity: each equals itself, but two of them created in the same way
    // do not match.
    auto const sameTextNote = sample::create(sharedModel(), sample::noteClass());
    // Null matches only null, and position counts: {a, none} matches {equalToA, none} item by item
    // but not {none, a}.
    ormel::ModelElement const none;
    using Elements = std::vector<ormel::ModelElement>;

    struct Row {
        char const* what;
        Elements given;
        Elements property;
        bool is;
    };
    std::vector<Row> const rows = {
        {"the same element", {a}, {a}, true},
        {"an equal copy", {a}, {equalToA}, true},
        {"different content", {a}, {different}, false},
        {"another class", {a}, {other}, false},
        {"null property item", {a}, {none}, false},
        {"null given item", {none}, {a}, false},
        {"null on both sides", {none}, {none}, true},
        {"null in place", {a, none}, {equalToA, none}, true},
        {"null out of place", {a, none}, {none, a}, false},
        {"no data: the same element", {note}, {note}, true},
        {"no data: another element", {note}, {sameTextNote}, false},
        {"no data against data", {note}, {a}, false},
    };
    for (auto const& row : rows) {
        auto property = row.property;
        EXPECT_EQ(Is<ormel::ModelElement>(row.given)(&property), row.is) << row.what;
        EXPECT_EQ(IsNot<ormel::ModelElement>(row.given)(&property), !row.is) << row.what;
    }
}

}  // namespace
