#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bq/i18n/String.hpp"
#include "quenby/String.hpp"
#include "support/MessageIdOf.hpp"
#include "zx/Array.hpp"
#include "zx/Matrix.hpp"

namespace {

using matrix::from_zorbel;
using support::messageIdOf;

TEST(ArrayTest, TextIsReadToItsFirstNullAndBackWhole) {
    auto const made = from_zorbel(zxCreateString_UTF16(u"ab\0cd"));
    EXPECT_EQ(zxGetChars(made.get()), u"ab");
    EXPECT_EQ(zxGetDimensions(made.get()), (std::vector<std::size_t>{1, 2}));

    auto const withNull = from_zorbel(zxCreateCharMatrix(1, 3, std::u16string(u"a\0b", 3)));
    char16_t* buffer = zxArrayToString_UTF16(withNull.get());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::u16string(buffer, 3), std::u16string(u"a\0b", 3));
    zxFreeEx(buffer);

    auto const twoRows = from_zorbel(zxCreateCharMatrix(2, 2, u"abcd"));
    EXPECT_EQ(zxArrayToString_UTF16(twoRows.get()), nullptr);
    auto const number = from_zorbel(zxCreateDoubleScalar(1));
    EXPECT_EQ(zxArrayToString_UTF16(number.get()), nullptr);
}

TEST(ArrayTest, ScalarTextIsOneRowOfCharsOrOneString) {
    struct Case {
        zxArray_tag* array;
        bool scalar;
        std::u16string text;
    };
    std::vector<Case> const cases = {
        {zxCreateString_UTF16(u"Processor"), true, u"Processor"},
        {zxCreateString_UTF16(u""), true, u""},
        {zxCreateStringArray(1, 1, {u"Board"}), true, u"Board"},
        {zxCreateStringArray(1, 2, {u"a", u"b"}), false, u""},
        {zxCreateCharMatrix(2, 1, u"ab"), false, u""},
        {zxCreateDoubleScalar(5), false, u""},
        {zxCreateCellMatrix(1, 1), false, u""},
    };
    for (auto const& c : cases) {
        auto const owner = from_zorbel(c.array);
        EXPECT_EQ(Quenby::String::isScalarText(c.array, false, true), c.scalar)
            << zxGetClassName(c.array);
        std::u16string text;
        if (c.scalar) {
            EXPECT_TRUE(Quenby::String::getScalarText(c.array, text, false));
            EXPECT_EQ(text, c.text);
        } else {
            EXPECT_EQ(messageIdOf([&] { Quenby::String::getScalarText(c.array, text, false); }),
                      "zorbel:Array:NotScalarText");
        }
    }
}

TEST(ArrayTest, CellsOwnTheirValuesAndReferencesCountDown) {
    long const before = zxLiveArrayCount();
    {
        auto const cell = from_zorbel(zxCreateCellMatrix(2, 1));
        zxArray_tag* text = zxCreateString_UTF16(u"x");
        zxSetCell(cell.get(), 0, text);
        EXPECT_EQ(zxGetCell(cell.get(), 0), text);
        EXPECT_EQ(zxGetCell(cell.get(), 1), nullptr);
        zxSetCell(cell.get(), 0, zxCreateString_UTF16(u"y"));  // the old value is released
        EXPECT_EQ(zxGetChars(zxGetCell(cell.get(), 0)), u"y");

        intrusive_ptr_add_ref(cell.get());
        EXPECT_EQ(zxGetReferenceCount(cell.get()), 2);
        intrusive_ptr_release(cell.get());
        EXPECT_EQ(zxGetReferenceCount(cell.get()), 1);
    }
    EXPECT_EQ(zxLiveArrayCount(), before);
}

TEST(ArrayTest, ClassesAndNumbers) {
    auto const handle = from_zorbel(zxCreateFunctionHandle("accept"));
    EXPECT_EQ(zxGetClassID(handle.get()), 16);
    EXPECT_EQ(zxGetFunctionName(handle.get()), "accept");

    auto const numeric =
        from_zorbel(matrix::detail::do_create_numeric({1, 1}, zxINT32_CLASS, true));
    *static_cast<std::int32_t*>(zxGetData(numeric.get())) = -7;
    EXPECT_TRUE(zxIsClass(numeric.get(), "int32"));
    EXPECT_FALSE(zxIsClass(numeric.get(), "double"));
    EXPECT_EQ(zxGetScalarValue(numeric.get()), -7);
    EXPECT_EQ(zxGetNumberOfElements(numeric.get()), 1u);

    auto const empty = from_zorbel(zxCreateNumericArray({0, 0}, zxDOUBLE_CLASS));
    EXPECT_TRUE(zxIsEmpty(empty.get()));
    EXPECT_EQ(zxGetScalarValue(empty.get()), 0);
}

TEST(ArrayTest, CountErrorsAreTheHostsErrors) {
    EXPECT_EQ(messageIdOf([] { matrix::detail::error_maxlhs(); }), "zorbel:Array:TooManyOutputs");
    EXPECT_EQ(messageIdOf([] { matrix::detail::error_maxrhs(); }), "zorbel:Array:TooManyInputs");
    EXPECT_EQ(messageIdOf([] { matrix::detail::error_minrhs(); }), "zorbel:Array:TooFewInputs");
}

TEST(ArrayTest, HostNamesStartWithALetterAndAreNoKeyword) {
    using matrix::detail::noninlined::zx_array_api::zxIsValidZblName;
    for (std::u16string const& name :
         std::vector<std::u16string>{u"a", u"registerTargets", u"x_1", u"A9", u"ends", u"functions",
                                     std::u16string(63, u'n')}) {
        EXPECT_TRUE(zxIsValidZblName(name)) << bq::i18n::to_string(name);
    }
    for (std::u16string const& name : std::vector<std::u16string>{
             u"", u"1a", u"_a", u"a-b", u"a b", u"a.b", u"\u00e9t\u00e9", u"end", u"function",
             u"while", std::u16string(64, u'n'), std::u16string(u"a\0b", 3)}) {
        EXPECT_FALSE(zxIsValidZblName(name)) << bq::i18n::to_string(name);
    }
}

}  // namespace
