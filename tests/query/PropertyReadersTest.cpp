/*
 * Checks what the property readers of an object query hand to their condition, for different kinds
 * of property and requested element types. A recording condition stores the list or null it
 * receives in a shared Variant and accepts it, so a test runs the query on the fixture's object
 * and then inspects the record. The reader function chooses the query factory at run time, which
 * lets the cases be written as a table of property, reader and expected record. Later tests cover
 * errors raised while reading, empty lists, repeated reads of a changed object and a condition
 * over a single text.
 */
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "Failures.hpp"
#include "SampleModel.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/query/Is.hpp"
#include "varnock/query/Query.hpp"

namespace {

using varnock::repository::query::Is;
using varnock::repository::query::IsNot;
using varnock::repository::query::PointerCondition;
using varnock::utilities::types::Variant;
using ObjectQuery = varnock::repository::query::Query<target::Object>;

// The 64-bit names stand for long and unsigned long in the switch below, so they hold 64 bits only
// on platforms where long does.
enum class Reader { Bool, I8, I16, I32, I64, U8, U16, U32, U64, Real, Text, Elements };

// A condition that notes what the reader handed it: the list, or monostate for null.
template <class T>
PointerCondition<std::vector<T>> recorder(std::shared_ptr<Variant> const& seen) {
    // The lambda holds its own shared pointer, so the record lives as long as the query that
    // contains the condition, and the caller sees what is written through its own pointer.
    return PointerCondition<std::vector<T>>([seen](std::vector<T>* values) {
        *seen = values == nullptr ? Variant() : Variant(*values);
        // Null is accepted too, so a true answer from the query shows only that the condition was
        // called, not that the property had the requested type.
        return true;
    });
}

// Covers the flag, integer and real readers; texts and elements go through other factories and so
// have their own cases in reader.
template <class T>
ObjectQuery primitiveReader(std::u16string const& name, std::shared_ptr<Variant> const& seen) {
    return ObjectQuery::WherePrimitiveSequence<std::u16string, T>(name, recorder<T>(seen));
}

ObjectQuery reader(Reader r, std::u16string const& name, std::shared_ptr<Variant> const& seen) {
    // Template arguments must be known at compile time, so each run-time value needs a case that
    // names its type.
    switch (r) {
        case Reader::Bool:
            return primitiveReader<bool>(name, seen);
        case Reader::I8:
            return primitiveReader<signed char>(name, seen);
        case Reader::I16:
            return primitiveReader<short>(name, seen);
        case Reader::I32:
            return primitiveReader<int>(name, seen);
        case Reader::I64:
            return primitiveReader<long>(name, seen);
        case Reader::U8:
            return primitiveReader<unsigned char>(name, seen);
        case Reader::U16:
            return primitiveReader<unsigned short>(name, seen);
        case Reader::U32:
            return primitiveReader<unsigned int>(name, seen);
        case Reader::U64:
            return primitiveReader<unsigned long>(name, seen);
        case Reader::Real:
            return primitiveReader<double>(name, seen);
        case Reader::Text:
            return ObjectQuery::Where<std::u16string>(name, recorder<std::u16string>(seen));
        case Reader::Elements:
            return ObjectQuery::WhereCollection<std::u16string, ormel::ReferenceCollection,
                                                ormel::ModelElement>(
                name, recorder<ormel::ModelElement>(seen));
    }
    // Reached only with a value outside the enumerators. The returned query has no predicate, and
    // calling it would throw std::bad_function_call.
    return {};
}

class PropertyReaders : public ::testing::Test {
protected:
    ormel::Model model = sample::newModel();
    target::Object object = sample::createObject(model, sample::sampleClass());
    target::Object first = sample::createObject(model, sample::otherClass());
    target::Object second = sample::createObject(model, sample::otherClass());

    // Text, Texts, I64, Flag and Ref are left unset on purpose: the rows for default values read
    // them as they are after creation.
    void SetUp() override {
        sample::setSingle<int>(object, u"I32", 5);
        sample::setSingle<double>(object, u"Real", 2.5);
        sample::setSingle<int>(object, u"Color", 2);
        // Larger than 2147483647, the greatest 32-bit signed integer, so the value would not
        // survive a detour through int.
        sample::setSingle<unsigned int>(object, u"U32", 4000000000U);
        sample::setSequence<int>(object, u"I32s", {1, 2});
        sample::setSequence<int>(object, u"Colors", {1, 3});
        sample::setSequence<std::u16string>(object, u"UniqueTexts", {u"x", u"y"});
        // The element created second is added first, so a reader that returned references in
        // creation order would fail the table.
        sample::references(object, u"Refs").add(second);
        sample::references(object, u"Refs").add(first);
    }

    // What the reader handed its condition, or what it raised.
    std::pair<Variant, sample::Raised> readBy(Reader r, std::u16string const& name) {
        // Starts with a value that no row expects. If the condition were not called at all, the
        // record would keep -12345 and could not pass for null or for an empty list.
        auto seen = std::make_shared<Variant>(std::vector<int>{-12345});
        auto const query = reader(r, name, seen);
        // When reading raises an error, the expectation around the query is not evaluated and the
        // error is returned in the second member, with the record still at its starting value.
        auto raised = sample::raisedBy([&] { EXPECT_TRUE(query(object)); });
        return {*seen, raised};
    }
};

using Elements = std::vector<ormel::ModelElement>;
using Texts = std::vector<std::u16string>;
// The same alternative that the recorder stores for a null pointer, so it can be compared with a
// record directly.
Variant const null = std::monostate{};

TEST_F(PropertyReaders, HandTheConditionWhatThePropertyHolds) {
    struct Row {
        char const* what;
        std::u16string property;
        Reader reader;
        Variant seen;
    };
    // A property of the wrong type is not an error: the condition is still called, with null. An
    // empty list means something else, namely a many-valued property of the right type with no
    // items, and an unset single reference gives a list holding one null element.
    std::vector<Row> const rows = {
        // Single-valued: a one-item list, the zero value when unset.
        {"set integer", u"I32", Reader::I32, std::vector<int>{5}},
        {"set real", u"Real", Reader::Real, std::vector<double>{2.5}},
        {"UnlimitedNatural", u"U32", Reader::U32, std::vector<unsigned int>{4000000000U}},
        {"unset text", u"Text", Reader::Text, Texts{u""}},
        {"unset integer", u"I64", Reader::I64, std::vector<long>{0}},
        {"unset flag", u"Flag", Reader::Bool, std::vector<bool>{false}},
        // No conversion between primitive types.
        {"integer by real", u"I32", Reader::Real, null},
        {"integer by wider integer", u"I32", Reader::I64, null},
        {"integer by unsigned", u"I32", Reader::U32, null},
        {"text by integer", u"Text", Reader::I32, null},
        {"flag by integer", u"Flag", Reader::I8, null},
        // An enumeration reads as any integer, never as a flag, real or text.
        {"enumeration by int32", u"Color", Reader::I32, std::vector<int>{2}},
        {"enumeration by uint8", u"Color", Reader::U8, std::vector<unsigned char>{2}},
        {"enumeration by real", u"Color", Reader::Real, null},
        {"enumeration by text", u"Color", Reader::Text, null},
        {"enumeration by flag", u"Color", Reader::Bool, null},
        // Many-valued: the items in order, an empty list when there are none.
        {"integers", u"I32s", Reader::I32, std::vector<int>{1, 2}},
        {"no texts", u"Texts", Reader::Text, Texts{}},
        {"unique texts", u"UniqueTexts", Reader::Text, Texts{u"x", u"y"}},
        {"integers by text", u"I32s", Reader::Text, null},
        {"integers by wider integer", u"I32s", Reader::I64, null},
        {"texts by integer", u"Texts", Reader::I32, null},
        // A collection of enumeration values is no primitive collection.
        {"enumeration values by int32", u"Colors", Reader::I32, null},
        {"enumeration values by text", u"Colors", Reader::Text, null},
        // References.
        {"references in order", u"Refs", Reader::Elements, Elements{second, first}},
        {"unset reference", u"Ref", Reader::Elements, Elements{ormel::ModelElement()}},
        {"reference by integer", u"Ref", Reader::I32, null},
        {"references by integer", u"Refs", Reader::I32, null},
        {"integers by reference reader", u"I32s", Reader::Elements, null},
        {"integer by reference reader", u"I32", Reader::Elements, null},
        // Values of unusual shape.
        {"single-valued holding a sequence", u"OddSingle", Reader::I32, null},
        {"many-valued plain sequence", u"PlainTexts", Reader::Text, null},
    };
    for (auto const& row : rows) {
        auto const [seen, raised] = readBy(row.reader, row.property);
        EXPECT_EQ(raised, sample::nothing) << row.what;
        // Variants are equal only when they hold the same alternative, so a list of long
        // containing 5 would not pass for a list of int containing 5. The printed index tells such
        // cases apart.
        EXPECT_EQ(seen, row.seen) << row.what << ": got alternative " << seen.index();
    }

    // Has to come after the table, which expects Text to be unset and to read as one empty text.
    sample::setSingle<std::u16string>(object, u"Text", u"now set");
    EXPECT_EQ(readBy(Reader::Text, u"Text").first, Variant(Texts{u"now set"}));
}

TEST_F(PropertyReaders, MissingCollectionObjectIsACastFailure) {
    // Unlike a type mismatch, a collection that is absent raises an error. The message is filled
    // with the name of the property's item type, which differs in the three cases here.
    EXPECT_EQ(readBy(Reader::I32, u"NoCollection").second,
              sample::message("ormel:messages/CannotCastIncompatibleTypes",
                              {std::u16string(u"ormel.Integer")}));
    EXPECT_EQ(readBy(Reader::Elements, u"NoReferences").second,
              sample::message("ormel:messages/CannotCastIncompatibleTypes",
                              {std::u16string(u"target.Object")}));
    // An enumeration type counts as a class, so its values pass for a reference collection that
    // is not there.
    EXPECT_EQ(readBy(Reader::Elements, u"Colors").second,
              sample::message("ormel:messages/CannotCastIncompatibleTypes",
                              {std::u16string(u"varnocktest.Color")}));
    // Only the identifier is compared. A name that the class does not have fails with a different
    // error from a property whose collection object is absent.
    EXPECT_EQ(readBy(Reader::I32, u"NoSuchProperty").second.id, "internal:invalid_argument");
}

TEST_F(PropertyReaders, EmptyListsAgainstManyAndSingleValuedProperties) {
    // Nothing was added to Texts, so it reads as an empty list and equals the empty list given
    // here.
    auto const emptyTexts = ObjectQuery::Where<std::u16string>(u"Texts", Is<std::u16string>({}));
    auto const notEmptyTexts =
        ObjectQuery::Where<std::u16string>(u"Texts", IsNot<std::u16string>({}));
    // Text is unset as well but single-valued, so it reads as a list with one empty text. One item
    // against none is a mismatch.
    auto const emptyText = ObjectQuery::Where<std::u16string>(u"Text", Is<std::u16string>({}));
    // The integer reader hands null for this property, as the table above shows. Is rejects null
    // whatever values it was given, and IsNot therefore accepts it.
    auto const oddSingle =
        ObjectQuery::WherePrimitiveSequence<std::u16string, int>(u"OddSingle", Is<int>({7}));
    auto const notOddSingle =
        ObjectQuery::WherePrimitiveSequence<std::u16string, int>(u"OddSingle", IsNot<int>({7}));
    EXPECT_TRUE(emptyTexts(object));
    EXPECT_FALSE(notEmptyTexts(object));
    EXPECT_FALSE(emptyText(object));
    EXPECT_FALSE(oddSingle(object));
    EXPECT_TRUE(notOddSingle(object));
}

TEST_F(PropertyReaders, EachCallReadsTheObjectAnew) {
    auto const query =
        ObjectQuery::WherePrimitiveSequence<std::u16string, int>(u"I32s", Is<int>({1, 2, 3}));
    EXPECT_FALSE(query(object));
    // The object starts with {1, 2} and becomes {1, 2, 3}, so the same query turns from false to
    // true. A query that kept the list from its first call would stay false.
    sample::sequence<int>(object, u"I32s").append(3);
    EXPECT_TRUE(query(object));
}

TEST_F(PropertyReaders, OneTextReader) {
    auto seen = std::make_shared<std::optional<std::u16string>>();
    // This condition is over one text instead of a list of texts. It answers whether it received a
    // text, so the query result and the record must agree in each row.
    PointerCondition<std::u16string> const note([seen](std::u16string* text) {
        *seen = text == nullptr ? std::nullopt : std::optional<std::u16string>(*text);
        return text != nullptr;
    });
    struct Row {
        char const* property;
        // An engaged optional holding an empty text means that the property was read and is empty;
        // nullopt means that the condition received null.
        std::optional<std::u16string> seen;
    };
    // Only the single-valued text property gives a text. The many-valued one gives null even
    // though it holds texts, and so do the integer and the enumeration.
    std::vector<Row> const rows = {
        {"Text", u""},
        {"Texts", std::nullopt},
        {"I32", std::nullopt},
        {"Color", std::nullopt},
    };
    for (auto const& row : rows) {
        auto const query = ObjectQuery::Where<char const*, std::u16string>(row.property, note);
        EXPECT_EQ(query(object), row.seen.has_value()) << row.property;
        EXPECT_EQ(*seen, row.seen) << row.property;
    }
    sample::setSingle<std::u16string>(object, u"Text", u"set");
    EXPECT_TRUE((ObjectQuery::Where<char const*, std::u16string>("Text", note)(object)));
    EXPECT_EQ(*seen, std::optional<std::u16string>(u"set"));
}

}  // namespace
