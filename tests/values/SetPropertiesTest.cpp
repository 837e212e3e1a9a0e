/*
 * Checks how setProperties writes a map of property names and value lists onto one model element.
 * Each test has a fresh element of the sample class, writes through the fixture, which turns a
 * thrown failure into a comparable Raised, and reads the stored values back with the sample
 * helpers. Together the tests fix the rules: a many-valued property takes the whole list, a single
 * one its first item, the list's type must fit the property, and a failing pair ends the writing
 * without undoing earlier ones.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Failures.hpp"
#include "SampleModel.hpp"
#include "values/setProperties.hpp"

namespace {

using varnock::repository::internal::setProperties;
using varnock::utilities::types::PropertyMap;
using varnock::utilities::types::Variant;

class SetProperties : public ::testing::Test {
protected:
    ormel::Model model = sample::newModel();
    // Must stay declared after model: members are initialised in declaration order, and the
    // element is created in that model.
    target::Data object = target::Data(sample::create(model, sample::sampleClass()));

    sample::Raised write(PropertyMap const& properties) {
        return sample::raisedBy([&] { setProperties{}(object, properties); });
    }
    sample::Raised write(std::u16string const& name, Variant value) {
        return write(PropertyMap{{name, std::move(value)}});
    }

    // The message's one argument is the type the property expects, not the one offered: a list of
    // reals for I32 names ormel.Integer.
    sample::Raised incompatible(char16_t const* qualifiedTypeName) const {
        return sample::message("ormel:messages/CannotCastIncompatibleTypes",
                               {std::u16string(qualifiedTypeName)});
    }
};

TEST_F(SetProperties, EmptyMapChangesNothing) {
    // Values are stored beforehand, since on an untouched element a wrongly cleared property would
    // look the same as a kept one.
    sample::setSingle<int>(object, u"I32", 5);
    sample::setSequence<std::u16string>(object, u"Texts", {u"a"});

    EXPECT_EQ(write(PropertyMap{}), sample::nothing);

    EXPECT_EQ(sample::single<int>(object, u"I32"), 5);
    EXPECT_EQ(sample::items<std::u16string>(object, u"Texts"), std::vector<std::u16string>{u"a"});
}

TEST_F(SetProperties, ManyValuedPropertyTakesTheWholeList) {
    // The old items would show up in the checks below if the write appended instead of replacing.
    sample::setSequence<int>(object, u"I32s", {9, 9});
    sample::setSequence<int>(object, u"UniqueI32s", {9});
    sample::setSequence<std::u16string>(object, u"Texts", {u"old"});

    ASSERT_EQ(write(u"I32s", std::vector<int>{3, 1, 3, 2}), sample::nothing);
    // A unique property keeps the first of equal items in its place and drops later ones: 3, 1, 3,
    // 2 is stored as 3, 1, 2.
    ASSERT_EQ(write(u"UniqueI32s", std::vector<int>{3, 1, 3, 2}), sample::nothing);
    ASSERT_EQ(write(u"UniqueTexts", std::vector<std::u16string>{u"b", u"a", u"b"}),
              sample::nothing);
    // An empty list is a write like any other and clears the old item.
    ASSERT_EQ(write(u"Texts", std::vector<std::u16string>{}), sample::nothing);

    EXPECT_EQ(sample::items<int>(object, u"I32s"), (std::vector<int>{3, 1, 3, 2}));
    EXPECT_EQ(sample::items<int>(object, u"UniqueI32s"), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(sample::items<std::u16string>(object, u"UniqueTexts"),
              (std::vector<std::u16string>{u"b", u"a"}));
    EXPECT_TRUE(sample::items<std::u16string>(object, u"Texts").empty());
}

TEST_F(SetProperties, ManyValuedPropertiesOfEveryPrimitiveType) {
    // The values sit where a wrong width or sign would show: 1 << 40 does not fit 32 bits, 255 and
    // 65535 are the largest of their types, and 4000000000 and 1 << 63 are beyond the signed types
    // of their size. The shift by 40 needs a 64-bit long.
    ASSERT_EQ(write({{u"Flags", std::vector<bool>{true, false, true}},
                     {u"I8s", std::vector<signed char>{-1, 1}},
                     {u"I16s", std::vector<short>{-300}},
                     {u"I64s", std::vector<long>{1L << 40}},
                     {u"U8s", std::vector<unsigned char>{255}},
                     {u"U16s", std::vector<unsigned short>{65535}},
                     {u"U32s", std::vector<unsigned int>{4000000000U}},
                     {u"U64s", std::vector<unsigned long>{1UL << 63}},
                     {u"Reals", std::vector<double>{-0.0, 2.5}}}),
              sample::nothing);

    EXPECT_EQ(sample::items<bool>(object, u"Flags"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(sample::items<signed char>(object, u"I8s"), (std::vector<signed char>{-1, 1}));
    EXPECT_EQ(sample::items<short>(object, u"I16s"), (std::vector<short>{-300}));
    EXPECT_EQ(sample::items<long>(object, u"I64s"), (std::vector<long>{1L << 40}));
    EXPECT_EQ(sample::items<unsigned char>(object, u"U8s"), (std::vector<unsigned char>{255}));
    EXPECT_EQ(sample::items<unsigned short>(object, u"U16s"), (std::vector<unsigned short>{65535}));
    EXPECT_EQ(sample::items<unsigned int>(object, u"U32s"),
              (std::vector<unsigned int>{4000000000U}));
    EXPECT_EQ(sample::items<unsigned long>(object, u"U64s"),
              (std::vector<unsigned long>{1UL << 63}));
    // Vector comparison uses ==, for which -0.0 equals 0.0, so a lost sign would pass here; the
    // single-valued test looks at the sign bit.
    EXPECT_EQ(sample::items<double>(object, u"Reals"), (std::vector<double>{-0.0, 2.5}));
}

TEST_F(SetProperties, SingleValuedPropertyTakesTheFirstItemOrItsEmptyValue) {
    // Surplus items are dropped without a failure: 4, 5 stores 4.
    ASSERT_EQ(write({{u"I32", std::vector<int>{4, 5}},
                     {u"Text", std::vector<std::u16string>{u"first", u"second"}},
                     {u"U32", std::vector<unsigned int>{7}},
                     {u"Real", std::vector<double>{-0.0}},
                     {u"Flag", std::vector<bool>{true}}}),
              sample::nothing);
    EXPECT_EQ(sample::single<int>(object, u"I32"), 4);
    EXPECT_EQ(sample::single<std::u16string>(object, u"Text"), u"first");
    EXPECT_EQ(sample::single<unsigned int>(object, u"U32"), 7U);
    EXPECT_TRUE(std::signbit(sample::single<double>(object, u"Real")));
    EXPECT_TRUE(sample::single<bool>(object, u"Flag"));

    ASSERT_EQ(write({{u"I32", std::vector<int>{}}, {u"Text", std::vector<std::u16string>{}}}),
              sample::nothing);
    auto const access = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;
    // An empty list leaves the property unset, which isSet() tells apart from a stored 0 or an
    // empty text.
    EXPECT_FALSE(object->isSet(sample::property(object, u"I32"), access));
    EXPECT_FALSE(object->isSet(sample::property(object, u"Text"), access));
}

TEST_F(SetProperties, EnumerationPropertyTakesIntegersOnly) {
    struct Row {
        char const* what;
        Variant value;
        int stored;  // 3, the value before, when the list is refused
    };
    // The integer rows store 1 or 2 and never 3, so that 3 can mark a refusal. The real 1.0 and
    // the text Red are refused although a matching literal exists: reals are not converted, and
    // texts are not looked up by name.
    std::vector<Row> const rows = {
        {"int8", std::vector<signed char>{1}, 1},
        {"int16", std::vector<short>{2}, 2},
        {"int32", std::vector<int>{1}, 1},
        {"int64", std::vector<long>{2}, 2},
        {"uint8", std::vector<unsigned char>{1}, 1},
        {"uint16", std::vector<unsigned short>{2}, 2},
        {"uint32", std::vector<unsigned int>{1}, 1},
        {"uint64", std::vector<unsigned long>{2}, 2},
        {"logical", std::vector<bool>{true}, 3},
        {"real", std::vector<double>{1.0}, 3},
        {"text", std::vector<std::u16string>{u"Red"}, 3},
    };
    for (auto const& row : rows) {
        // Set back to 3 before each row, so a refused write must leave it and an accepted one must
        // replace it.
        sample::setSingle<int>(object, u"Color", 3);
        EXPECT_EQ(write(u"Color", row.value),
                  row.stored == 3 ? incompatible(u"varnocktest.Color") : sample::nothing)
            << row.what;
        EXPECT_EQ(sample::single<int>(object, u"Color"), row.stored) << row.what;
    }
}

TEST_F(SetProperties, ValuesOfTheWrongKindAreRefused) {
    struct Row {
        char const* what;
        std::u16string property;
        Variant value;
        sample::Raised expected;
    };
    // The list's type decides, not its items: an empty element list is still refused for I32s, and
    // the 64-bit 1 for I32 although it would fit. NoCollection and NoReferences are offered a
    // fitting type, but their value has no collection object to fill, which gives the same
    // message. The empty alternative holds no list at all and raises an internal error instead.
    std::vector<Row> const rows = {
        {"reals for an integer", u"I32", std::vector<double>{1.0}, incompatible(u"ormel.Integer")},
        {"text for a logical", u"Flag", std::vector<std::u16string>{u"true"},
         incompatible(u"ormel.Boolean")},
        {"int64 for an int32", u"I32", std::vector<long>{1}, incompatible(u"ormel.Integer")},
        {"int32 for UnlimitedNatural", u"U32", std::vector<int>{1},
         incompatible(u"ormel.UnlimitedNatural")},
        {"integers for many texts", u"Texts", std::vector<int>{1}, incompatible(u"ormel.String")},
        {"integers for many enumeration values", u"Colors", std::vector<int>{1},
         incompatible(u"varnocktest.Color")},
        {"integers for references", u"Refs", std::vector<int>{1}, incompatible(u"target.Object")},
        {"elements for many integers", u"I32s", std::vector<ormel::ModelElement>{},
         incompatible(u"ormel.Integer")},
        {"sequence value without sequence", u"NoCollection", std::vector<int>{1},
         incompatible(u"ormel.Integer")},
        {"reference value without collection", u"NoReferences", std::vector<ormel::ModelElement>{},
         incompatible(u"target.Object")},
        {"empty alternative", u"I32", std::monostate{},
         sample::internalRuntimeError(sample::emptyVariantText)},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(write(row.property, row.value), row.expected) << row.what;
    }
}

// A real is never taken for an integer property, and none is converted on the way to that
// refusal: not NaN, an infinity, nor one beyond the property's range.
TEST_F(SetProperties, ARealForAnIntegerPropertyIsRefusedUnconverted) {
    struct Property {
        std::u16string name;
        char16_t const* type;
    };
    std::vector<Property> const properties = {
        {u"I8", u"ormel.Integer8"},          {u"I16", u"ormel.Integer16"},
        {u"I32", u"ormel.Integer"},          {u"I64", u"ormel.Integer64"},
        {u"U8", u"ormel.UInteger8"},         {u"U16", u"ormel.UInteger16"},
        {u"U32", u"ormel.UnlimitedNatural"}, {u"U64", u"ormel.UInteger64"}};
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    auto const access = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;
    for (auto const& p : properties) {
        std::string const name(p.name.begin(), p.name.end());
        // Beside values that no integer type holds stand some that a few could: 2.5e9 fits U32 but
        // not I32, 1.8446744073709552e19 is 2^64, one past the largest U64, and 7.0 would fit all
        // eight types and is still refused.
        for (double const value : {nan, inf, -inf, 1e300, -1e300, 2.5e9, -2.5e9,
                                   1.8446744073709552e19, -1.0, 2.5, 7.0}) {
            EXPECT_EQ(write(p.name, std::vector<double>{value}), incompatible(p.type))
                << name << " " << value;
            // Nothing else in this test sets the property, so isSet() turning true would mean that
            // a refused write had stored something.
            EXPECT_FALSE(object->isSet(sample::property(object, p.name), access))
                << name << " " << value;
        }
    }
}

TEST_F(SetProperties, ReferencesKeepRepeatsAndOrder) {
    auto const a = sample::createObject(model, sample::otherClass());
    auto const b = sample::createObject(model, sample::otherClass());
    // b is there beforehand, so a write that appended, or skipped elements already present, would
    // not end in a, b, a.
    sample::references(object, u"Refs").add(b);

    ASSERT_EQ(write(u"Refs", std::vector<ormel::ModelElement>{a, b, a}), sample::nothing);
    EXPECT_EQ(sample::references(object, u"Refs").getItems(),
              (std::vector<ormel::ModelElement>{a, b, a}));

    ASSERT_EQ(write(u"Ref", std::vector<ormel::ModelElement>{b, a}), sample::nothing);
    EXPECT_EQ(sample::single<ormel::ModelElement>(object, u"Ref"), b);

    ASSERT_EQ(write(u"Ref", std::vector<ormel::ModelElement>{}), sample::nothing);
    // After an empty list the property reads as a null element, which tests false.
    EXPECT_FALSE(sample::single<ormel::ModelElement>(object, u"Ref"));

    ASSERT_EQ(write(u"Refs", std::vector<ormel::ModelElement>{}), sample::nothing);
    EXPECT_TRUE(sample::references(object, u"Refs").getItems().empty());
}

TEST_F(SetProperties, PairsBeforeTheFailingOneStayWritten) {
    // Only the I32 pair has the wrong type. Which pairs come before it depends on the map's
    // iteration order.
    PropertyMap const properties = {{u"I16", std::vector<short>{1}},
                                    {u"I32", std::vector<double>{2.0}},
                                    {u"I64", std::vector<long>{3}}};
    EXPECT_EQ(write(properties), incompatible(u"ormel.Integer"));

    // The loop walks the same map object as the write and so meets the pairs in the same order,
    // whatever that is. Pairs met before I32 must be set; those after it must not, as the writing
    // ended there.
    bool failedYet = false;
    for (auto const& [name, value] : properties) {
        if (name == u"I32") {
            failedYet = true;
            continue;
        }
        auto const access = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;
        EXPECT_EQ(object->isSet(sample::property(object, name), access), !failedYet)
            << std::string(name.begin(), name.end());
    }
    // The loop passes over the failing property itself, which must be unset wherever it stood in
    // the order.
    EXPECT_FALSE(object->isSet(sample::property(object, u"I32"),
                               ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS));
}

}  // namespace
