#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "foundation/core/except/IException.hpp"
#include "ormel/Value.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "target/MetaEnum.hpp"
#include "varnock/foundation/utils/ValueToString.hpp"

namespace varnock::foundation::utils {
namespace {

using ormel::Value;
using ormel::meta::PrimitiveKind;

ormel::meta::Type type(PrimitiveKind kind) {
    return ormel::meta::MetaRegistry::getPrimitiveType(kind);
}

TEST(ValueToString, WritesEachValueAsTheHostReadsItBack) {
    ormel::meta::Enum const endianess = target::metaEnum<target::Endianess>();
    struct Row {
        Value value;
        char16_t const* text;
    };
    Row const rows[] = {
        {Value::create(type(PrimitiveKind::Boolean), true), u"true"},
        {Value::create(type(PrimitiveKind::Boolean), false), u"false"},
        {Value::create(type(PrimitiveKind::Integer8), static_cast<signed char>(-5)), u"-5"},
        {Value::create(type(PrimitiveKind::UInteger8), static_cast<unsigned char>(200)), u"200"},
        {Value::create(type(PrimitiveKind::Integer64), std::numeric_limits<long>::min()),
         u"-9223372036854775808"},
        {Value::create(type(PrimitiveKind::UInteger64), std::numeric_limits<unsigned long>::max()),
         u"18446744073709551615"},
        {Value::create(type(PrimitiveKind::Real), 0.1), u"0.1"},
        {Value::create(type(PrimitiveKind::Real), 1.5e300), u"1.5e+300"},
        {Value::create(type(PrimitiveKind::Real), -0.0), u"-0"},
        {Value::create(type(PrimitiveKind::Real), std::numeric_limits<double>::quiet_NaN()),
         u"NaN"},
        {Value::create(type(PrimitiveKind::Real), std::numeric_limits<double>::infinity()), u"Inf"},
        {Value::create(type(PrimitiveKind::Real), -std::numeric_limits<double>::infinity()),
         u"-Inf"},
        {Value::create(type(PrimitiveKind::String), std::u16string(u"say \"hi\"")), u"say \"hi\""},
        {Value::create(endianess, 3), u"Little"},
        {Value::create(endianess, 42), u"42"},
        {Value::createEmpty(type(PrimitiveKind::String)), u""},
        {Value::createEmpty(type(PrimitiveKind::Integer)), u"0"},
        {Value::createEmpty(type(PrimitiveKind::Boolean)), u"false"},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(ValueToString::convert(row.value), row.text);
    }
}

TEST(ValueToString, RefusesValuesThatAreNoSinglePrimitive) {
    Value const sequence = Value::createSequence(type(PrimitiveKind::Integer), std::vector<int>{1});
    EXPECT_THROW(ValueToString::convert(sequence), ::foundation::core::except::IException);
    EXPECT_THROW(ValueToString::convert(Value()), ::foundation::core::except::IException);
}

}  // namespace
}  // namespace varnock::foundation::utils
