/*
 * Builds host arrays of many classes and checks which property value the dispatcher makes of each.
 * Numeric, logical and text arrays become vectors, even when they hold one element, and values
 * without a counterpart become an empty Variant.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kelvo/driver/HostDriver.hpp"
#include "varnock/utilities/kx/KELVOTypeDispatch.hpp"
#include "zx/Array.hpp"

namespace {

using varnock::utilities::kx::KELVOTypeDispatch;
using varnock::utilities::types::Variant;
using Array = kelvo::driver::Array;

// Makes a row vector by copying raw bytes, so T must have the size and layout of one element of
// cls. Logical values come in as uint8_t because std::vector<bool> has no data() to copy from.
template <class T>
Array numbers(zxClassID cls, std::vector<T> const& values) {
    Array array(zxCreateNumericArray({1, values.size()}, cls));
    std::memcpy(zxGetData(array.get()), values.data(), values.size() * sizeof(T));
    return array;
}

Array cellOf(std::vector<zxArray_tag*> const& values) {
    Array cell(zxCreateCellMatrix(values.size(), 1));
    for (std::size_t i = 0; i < values.size(); ++i) {
        zxSetCell(cell.get(), i, values[i]);
    }
    return cell;
}

TEST(TypeDispatchTest, EachHostValueBecomesItsPropertyValue) {
    struct Case {
        Array value;
        Variant expected;
    };
    std::vector<Case> cases;
    cases.push_back(
        {numbers<std::uint8_t>(zxLOGICAL_CLASS, {1, 0}), std::vector<bool>{true, false}});
    cases.push_back({numbers<std::int8_t>(zxINT8_CLASS, {-3}), std::vector<signed char>{-3}});
    cases.push_back(
        {numbers<std::uint16_t>(zxUINT16_CLASS, {7, 8}), std::vector<unsigned short>{7, 8}});
    cases.push_back({numbers<std::int32_t>(zxINT32_CLASS, {-1}), std::vector<int>{-1}});
    // 1L << 40 does not fit in 32 bits, so a narrowing conversion would show.
    cases.push_back(
        {numbers<std::int64_t>(zxINT64_CLASS, {1L << 40}), std::vector<long>{1L << 40}});
    cases.push_back({numbers<std::uint64_t>(zxUINT64_CLASS, {5}), std::vector<unsigned long>{5}});
    cases.push_back({numbers<double>(zxDOUBLE_CLASS, {2.5, -0.5}), std::vector<double>{2.5, -0.5}});
    // Single precision widens to double; 1.5 is exact in both, so plain equality works.
    cases.push_back({numbers<float>(zxSINGLE_CLASS, {1.5f}), std::vector<double>{1.5}});
    cases.push_back({Array(zxCreateString_UTF16(u"Name")), std::vector<std::u16string>{u"Name"}});
    // Characters are stored column by column: "acbd" has columns "ac" and "bd", which read across
    // give the rows "ab" and "cd".
    cases.push_back(
        {Array(zxCreateCharMatrix(2, 2, u"acbd")), std::vector<std::u16string>{u"ab", u"cd"}});
    cases.push_back(
        {Array(zxCreateStringArray(1, 2, {u"x", u"y"})), std::vector<std::u16string>{u"x", u"y"}});
    cases.push_back({cellOf({zxCreateString_UTF16(u"p"), zxCreateString_UTF16(u"q")}),
                     std::vector<std::u16string>{u"p", u"q"}});
    // One cell that is not text makes the whole cell array unconvertible; the text beside it is
    // not kept.
    cases.push_back({cellOf({zxCreateString_UTF16(u"p"), zxCreateDoubleScalar(1)}), Variant{}});
    cases.push_back({Array(zxCreateFunctionHandle("f")), Variant{}});
    KELVOTypeDispatch const convert;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(convert(cases[i].value.get()), cases[i].expected) << "case " << i;
    }
    // A null array is accepted and gives the same empty value.
    EXPECT_EQ(convert(nullptr), Variant{});
}

}  // namespace
