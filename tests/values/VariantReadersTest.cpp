/*
 * Checks how a Variant, which holds one list of values or nothing, is read as a wanted type: by
 * VariantTypeVisitor for single values and by get for whole lists. A table row names its reader by
 * enumerator; read() picks the typed call, and visitWith or getAs turns the answer or failure into
 * an Outcome that compares with ==. For a list it cannot take, the lenient visitor answers empty,
 * while the strict one and get raise. The last test looks at how get shares elements with the
 * value it reads.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "Failures.hpp"
#include "SampleModel.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "values/VariantTypeVisitor.hpp"
#include "values/get.hpp"
#include "varnock/utilities/types/TypeToName.hpp"

namespace {

using varnock::utilities::types::get;
using varnock::utilities::types::TypeToName;
using varnock::utilities::types::Variant;
using varnock::utilities::types::VariantTypeVisitor;

// The values run without gaps from 0 to GetElement, and the check of the empty alternative counts
// through them. A new reader therefore goes before GetElement, and it needs its own case in
// read().
enum class Reader {
    LenientBool,
    LenientText,
    LenientData,
    StrictText,
    GetBool,
    GetInt8,
    GetInt16,
    GetInt32,
    GetInt64,
    GetUInt8,
    GetUInt16,
    GetUInt32,
    GetUInt64,
    GetReal,
    GetText,
    GetElement,
};

// What a reader answered: a value (as the Variant alternative of its type), "empty", or a failure.
struct Outcome {
    // At most one of value and raised is filled; when neither is, the reader answered empty. A
    // single value is kept as a list of one, so true becomes std::vector<bool>{true}.
    std::optional<Variant> value;
    sample::Raised raised = sample::nothing;
    // Compares the list's type and items as well as the failure. NaN does not equal itself, so an
    // expected value must not hold one.
    friend bool operator==(Outcome const&, Outcome const&) = default;
};

// gtest prints outcomes with this when a row fails. For a value it shows the alternative's index,
// not the items, so the row's own text has to tell which input it was.
std::ostream& operator<<(std::ostream& os, Outcome const& o) {
    if (o.raised != sample::nothing) {
        return os << o.raised;
    }
    if (!o.value) {
        return os << "empty";
    }
    return os << "value of alternative " << o.value->index();
}

Outcome accepted(Variant value) {
    return {std::move(value), sample::nothing};
}
Outcome const empty{std::nullopt, sample::nothing};
Outcome failed(sample::Raised raised) {
    return {std::nullopt, std::move(raised)};
}

// Asks TypeToName for the name a message shows, so the expectations follow its wording while a
// wrong type is still noticed.
std::u16string displayName(char16_t const* registryName) {
    return TypeToName::get(ormel::meta::internal::getPrimitiveTypeFromMetaRegistry(registryName));
}

Outcome invalidCollection(char16_t const* registryName) {
    // The text input must be the same name that getAs hands to get, as the message repeats it.
    return failed(sample::message("varnock:TypeManagement/InvalidTypeCollection",
                                  {std::u16string(u"input"), displayName(registryName)}));
}

// The message names elements by the qualified name of their meta class, not through TypeToName as
// it does the primitive types.
Outcome invalidElementCollection() {
    return failed(sample::message(
        "varnock:TypeManagement/InvalidTypeCollection",
        {std::u16string(u"input"), ormel::ModelElement::metaClass()->getQualifiedName()}));
}

Outcome const emptyVariant = failed(sample::internalRuntimeError(sample::emptyVariantText));
// Arg and TEXT are the two texts visitWith gives the visitor: the failure for an empty list
// carries the first, the one for a wrong type both.
Outcome const invalidEmpty =
    failed(sample::message("varnock:TypeManagement/InvalidEmpty", {std::u16string(u"Arg")}));
Outcome const invalidType = failed(sample::message(
    "varnock:TypeManagement/InvalidType", {std::u16string(u"Arg"), std::u16string(u"TEXT")}));

template <class T, bool Strict>
Outcome visitWith(Variant const& value) {
    // Stays unset when the visitor raises, since the assignments inside the lambda are then not
    // reached; that is how the return tells a failure from an answer.
    std::optional<Outcome> outcome;
    auto const raised = sample::raisedBy([&] {
        // The result tests false when a lenient visitor declines the list. A strict one raises for
        // a misfit, which skips the rest of the lambda.
        auto result = std::visit(VariantTypeVisitor<T, Strict>{u"Arg", u"TEXT"}, value);
        if (!result) {
            outcome = empty;
        } else if constexpr (std::is_same_v<T, target::Data>) {
            // A target::Data is kept as a plain element, the form in which the table writes its
            // expected values.
            outcome = accepted(std::vector<ormel::ModelElement>{*result});
        } else {
            outcome = accepted(std::vector<T>{*result});
        }
    });
    return outcome ? *outcome : failed(raised);
}

template <class E>
Outcome getAs(Variant const& value) {
    // Unlike the visitor, get has no empty answer: it either returns the list or raises, so an
    // unset outcome means a failure.
    std::optional<Outcome> outcome;
    auto const raised =
        sample::raisedBy([&] { outcome = accepted(get<std::vector<E>>(value, u"input")); });
    return outcome ? *outcome : failed(raised);
}

// Turns a row's run-time choice into the template arguments that visitWith and getAs need at
// compile time.
Outcome read(Reader reader, Variant const& value) {
    switch (reader) {
        case Reader::LenientBool:
            return visitWith<bool, false>(value);
        case Reader::LenientText:
            return visitWith<std::u16string, false>(value);
        case Reader::LenientData:
            return visitWith<target::Data, false>(value);
        case Reader::StrictText:
            return visitWith<std::u16string, true>(value);
        case Reader::GetBool:
            return getAs<bool>(value);
        case Reader::GetInt8:
            return getAs<signed char>(value);
        case Reader::GetInt16:
            return getAs<short>(value);
        case Reader::GetInt32:
            return getAs<int>(value);
        case Reader::GetInt64:
            return getAs<long>(value);
        case Reader::GetUInt8:
            return getAs<unsigned char>(value);
        case Reader::GetUInt16:
            return getAs<unsigned short>(value);
        case Reader::GetUInt32:
            return getAs<unsigned int>(value);
        case Reader::GetUInt64:
            return getAs<unsigned long>(value);
        case Reader::GetReal:
            return getAs<double>(value);
        case Reader::GetText:
            return getAs<std::u16string>(value);
        case Reader::GetElement:
            return getAs<ormel::ModelElement>(value);
    }
    // Each case returns, so this is left for a number outside the enumeration; its message equals
    // no expected outcome in the table.
    return failed(sample::message("unknown reader"));
}

struct Row {
    char const* what;
    Reader reader;
    Variant value;
    Outcome expected;
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(VariantReaders, AcceptanceTable) {
    auto const model = sample::newModel();
    // object is a target::Object and note an element outside that hierarchy: both pass as model
    // elements, but only object passes as target::Data.
    ormel::ModelElement const object = sample::create(model, sample::sampleClass());
    ormel::ModelElement const note = sample::create(model, sample::noteClass());
    // A meta class is an element whose class does not conform to ormel::ModelElement.
    ormel::ModelElement const metaElement = sample::sampleClass();
    using Elements = std::vector<ormel::ModelElement>;
    using Texts = std::vector<std::u16string>;

    // The list's type counts, even when it is empty: an empty list of reals is read as int32 but
    // refused as text. Of the conversions tried here only those from reals to flags and integers
    // succeed: as uint8, -1.0 and 300.0 become 0 and 255, while an int8 holding 1 is refused. A
    // single value also needs a count of one, so the reals {0.0} give the flag false but {1.0,
    // 0.0} give empty.
    std::vector<Row> const rows = {
        // Single values take exactly one element; lists take any number.
        {"one flag", Reader::LenientBool, std::vector<bool>{true},
         accepted(std::vector<bool>{true})},
        {"two flags", Reader::LenientBool, std::vector<bool>{true, false}, empty},
        {"no flag", Reader::LenientBool, std::vector<bool>{}, empty},
        {"one integer as flag", Reader::LenientBool, std::vector<int>{1}, empty},
        {"one text as flag", Reader::LenientBool, Texts{u"true"}, empty},
        {"one text", Reader::LenientText, Texts{u"a"}, accepted(Texts{u"a"})},
        {"two texts, lenient", Reader::LenientText, Texts{u"a", u"b"}, empty},
        {"one real as text", Reader::LenientText, std::vector<double>{1.0}, empty},
        {"two flags as list", Reader::GetBool, std::vector<bool>{true, false},
         accepted(std::vector<bool>{true, false})},
        {"two texts as list", Reader::GetText, Texts{u"a", u"b"}, accepted(Texts{u"a", u"b"})},

        // Reals as truth values: anything but 0.0, so NaN is true and -0.0 false.
        {"real NaN as flag", Reader::LenientBool, std::vector<double>{nan},
         accepted(std::vector<bool>{true})},
        {"real 0.0 as flag", Reader::LenientBool, std::vector<double>{0.0},
         accepted(std::vector<bool>{false})},
        {"real -0.0 as flag", Reader::LenientBool, std::vector<double>{-0.0},
         accepted(std::vector<bool>{false})},
        {"two reals as flag", Reader::LenientBool, std::vector<double>{1.0, 0.0}, empty},
        {"reals as flags", Reader::GetBool, std::vector<double>{0.0, -0.0, nan, 2.5},
         accepted(std::vector<bool>{false, false, true, true})},

        // Reals truncate toward zero into every integer width.
        {"reals as int32", Reader::GetInt32, std::vector<double>{2.9, -2.9, 0.5},
         accepted(std::vector<int>{2, -2, 0})},
        {"reals as int8", Reader::GetInt8, std::vector<double>{-7.9},
         accepted(std::vector<signed char>{-7})},
        {"reals as uint16", Reader::GetUInt16, std::vector<double>{65535.5},
         accepted(std::vector<unsigned short>{65535})},
        {"1e19 as uint64", Reader::GetUInt64, std::vector<double>{1e19},
         accepted(std::vector<unsigned long>{10000000000000000000UL})},
        // Out of range and NaN: clamped to the nearest bound, NaN to 0.
        {"out of range as uint8", Reader::GetUInt8, std::vector<double>{-1.0, 300.0, nan},
         accepted(std::vector<unsigned char>{0, 255, 0})},
        {"out of range as int64", Reader::GetInt64, std::vector<double>{1e300, -1e300},
         accepted(std::vector<long>{std::numeric_limits<long>::max(),
                                    std::numeric_limits<long>::min()})},
        {"2^64 as uint64", Reader::GetUInt64, std::vector<double>{18446744073709551616.0},
         accepted(std::vector<unsigned long>{std::numeric_limits<unsigned long>::max()})},
        {"empty reals as int32", Reader::GetInt32, std::vector<double>{},
         accepted(std::vector<int>{})},
        {"empty int32 as int32", Reader::GetInt32, std::vector<int>{},
         accepted(std::vector<int>{})},

        // No conversion between integer widths, to reals, or to text.
        {"int32 as int64", Reader::GetInt64, std::vector<int>{1}, invalidCollection(u"Integer64")},
        {"int16 as int32", Reader::GetInt32, std::vector<short>{1}, invalidCollection(u"Integer")},
        {"uint32 as uint64", Reader::GetUInt64, std::vector<unsigned int>{1},
         invalidCollection(u"UInteger64")},
        {"int8 as uint8", Reader::GetUInt8, std::vector<signed char>{1},
         invalidCollection(u"UInteger8")},
        {"int32 as real", Reader::GetReal, std::vector<int>{1}, invalidCollection(u"Real")},
        {"real as text", Reader::GetText, std::vector<double>{1.0}, invalidCollection(u"String")},
        {"empty reals as text", Reader::GetText, std::vector<double>{},
         invalidCollection(u"String")},
        {"flag as int32", Reader::GetInt32, std::vector<bool>{true}, invalidCollection(u"Integer")},
        {"text as flag", Reader::GetBool, Texts{u"1"}, invalidCollection(u"Boolean")},
        {"uint32 is UnlimitedNatural", Reader::GetUInt32, std::vector<int>{1},
         invalidCollection(u"UnlimitedNatural")},
        {"element as text", Reader::GetText, Elements{object}, invalidCollection(u"String")},
        {"reals stay reals", Reader::GetReal, std::vector<double>{-0.0, 1.5},
         accepted(std::vector<double>{-0.0, 1.5})},

        // Element class conformance.
        {"elements", Reader::GetElement, Elements{object, note}, accepted(Elements{object, note})},
        {"no elements", Reader::GetElement, Elements{}, accepted(Elements{})},
        {"non-conforming element", Reader::GetElement, Elements{object, metaElement},
         invalidElementCollection()},
        {"null element", Reader::GetElement, Elements{ormel::ModelElement()},
         invalidElementCollection()},
        {"texts as elements", Reader::GetElement, Texts{u"a"}, invalidElementCollection()},
        {"one object", Reader::LenientData, Elements{object}, accepted(Elements{object})},
        {"one element that is no data", Reader::LenientData, Elements{note}, empty},
        {"one null element", Reader::LenientData, Elements{ormel::ModelElement()}, empty},
        {"two objects", Reader::LenientData, Elements{object, object}, empty},
        {"text as object", Reader::LenientData, Texts{u"a"}, empty},

        // The strict text reader: the element count decides before the alternative.
        {"strict, one text", Reader::StrictText, Texts{u"x"}, accepted(Texts{u"x"})},
        {"strict, no text", Reader::StrictText, Texts{}, invalidEmpty},
        {"strict, no integer", Reader::StrictText, std::vector<int>{}, invalidEmpty},
        {"strict, no element", Reader::StrictText, Elements{}, invalidEmpty},
        {"strict, two texts", Reader::StrictText, Texts{u"x", u"y"}, invalidType},
        {"strict, one integer", Reader::StrictText, std::vector<int>{1}, invalidType},
        {"strict, one flag", Reader::StrictText, std::vector<bool>{true}, invalidType},
        {"strict, two flags", Reader::StrictText, std::vector<bool>{true, true}, invalidType},
    };

    for (auto const& row : rows) {
        EXPECT_EQ(read(row.reader, row.value), row.expected) << row.what;
    }
    // The empty alternative fails in every reader, before any size or type test.
    for (int r = 0; r <= static_cast<int>(Reader::GetElement); ++r) {
        // For the lenient readers too this is a failure, not the empty outcome they give for other
        // misfits.
        EXPECT_EQ(read(static_cast<Reader>(r), std::monostate{}), emptyVariant) << "reader " << r;
    }
}

TEST(VariantReaders, GetLeavesTheValueAndSharesElements) {
    auto const model = sample::newModel();
    ormel::ModelElement const object = sample::create(model, sample::sampleClass());
    Variant const value = std::vector<ormel::ModelElement>{object};
    // Taken when object and the list in value already hold their handles, so the one more counted
    // below belongs to the returned list.
    auto const before = object->getReferenceCount();

    auto const elements = get<std::vector<ormel::ModelElement>>(value, u"input");

    ASSERT_EQ(elements.size(), 1U);
    // The same address means that the returned list refers to the element itself, not to a copy of
    // it.
    EXPECT_EQ(elements.front().get(), object.get());
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    // Alternative 12 is the element list. Had get moved the items out, the size would have
    // changed, and std::get would throw if the value now held another alternative.
    EXPECT_EQ(std::get<12>(value).size(), 1U);
}

}  // namespace
