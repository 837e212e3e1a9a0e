/*
 * Exercises Value: which C++ types it can be read as, how data is converted when it is made, and
 * how data is compared, hashed, cloned and deleted. The largest test crosses rows, which make
 * values, with columns, which ask about one C++ type in a boolean and a throwing form, and
 * compares the names of the passing columns with the set stored in the row. The conversion test is
 * table-driven too, turning each outcome into text so that refusals and results compare alike.
 * Fixture supplies a live model where elements are needed, and must outlive the values and rows
 * made from it. The last test covers the filtering of repeated items in sequences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "TestModel.hpp"

namespace {

using namespace ormel;
using meta::PrimitiveKind;
using ormeltest::model;
using ormeltest::standard;
using ormeltest::Thing;
using Incompatible =
    foundation::core::except::Exception<messages::CannotCastIncompatibleTypes, std::exception>;
constexpr auto PUBLIC = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// Carries a list of types as a template argument only, so that the functions below can deduce the
// pack from an empty object.
template <class... Ts>
struct TypeList {};
using Primitives = TypeList<bool, signed char, short, int, long, unsigned char, unsigned short,
                            unsigned int, unsigned long, double, std::u16string>;
// Runs parallel to Primitives, and addAllTypeRows also uses the index as a PrimitiveKind. All
// three orders have to agree: index 3 is int, "i32" and the kind with value 3. A type added in one
// place must be added at the same position in the others.
char const* const primitiveNames[] = {"bool", "i8",  "i16", "i32",  "i64",   "u8",
                                      "u16",  "u32", "u64", "real", "string"};

// One question put to every value, in two forms that must agree: test returns false exactly when
// check throws Incompatible. The name is the key that rows list in passes, so a changed name has
// to be changed there too.
struct Column {
    std::string name;
    std::function<bool(Value const&)> test;   // the isCompatible form
    std::function<void(Value const&)> check;  // the checkCompatible form
};

// Adds three columns for a type: the single value, a plain vector and a reference to the sequence
// object. For int they are "i32", "vector<i32>" and "Seq<i32>&".
template <class T>
void addPrimitiveColumns(std::vector<Column>& columns, std::string const& n) {
    columns.push_back({n, [](Value const& v) { return v.isCompatible<T>(); },
                       [](Value const& v) { v.checkCompatible<T>(); }});
    columns.push_back({"vector<" + n + ">",
                       [](Value const& v) { return v.isCompatible<std::vector<T>>(); },
                       [](Value const& v) { v.checkCompatible<std::vector<T>>(); }});
    columns.push_back({"Seq<" + n + ">&",
                       [](Value const& v) { return v.isCompatible<PrimitiveSequence<T>&>(); },
                       [](Value const& v) { v.checkCompatible<PrimitiveSequence<T>&>(); }});
}

template <class... Ts>
void addAll(std::vector<Column>& columns, TypeList<Ts...>) {
    // The fold over the comma operator runs from left to right, which keeps i in step with the
    // types.
    int i = 0;
    (addPrimitiveColumns<Ts>(columns, primitiveNames[i++]), ...);
}

// Built once and then shared: three columns for each of the 11 primitive types plus the six added
// below, 39 in all.
std::vector<Column> const& columns() {
    static std::vector<Column> const all = [] {
        std::vector<Column> c;
        addAll(c, Primitives{});
        c.push_back({"Element", [](Value const& v) { return v.isCompatible<ModelElement>(); },
                     [](Value const& v) { v.checkCompatible<ModelElement>(); }});
        c.push_back({"Thing", [](Value const& v) { return v.isCompatible<Thing>(); },
                     [](Value const& v) { v.checkCompatible<Thing>(); }});
        c.push_back({"APC&",
                     [](Value const& v) { return v.isCompatible<AbstractPrimitiveCollection&>(); },
                     [](Value const& v) { v.checkCompatible<AbstractPrimitiveCollection&>(); }});
        c.push_back({"RC&", [](Value const& v) { return v.isCompatible<ReferenceCollection&>(); },
                     [](Value const& v) { v.checkCompatible<ReferenceCollection&>(); }});
        // The exact test has no raising form; it is checked against itself.
        c.push_back({"exact", [](Value const& v) { return v.isCompatible<ModelElement>(true); },
                     [](Value const& v) {
                         if (!v.isCompatible<ModelElement>(true)) {
                             v.raiseIncompatible();
                         }
                     }});
        // With false, the class of the value may be a subclass, so things and parts pass. With
        // true, as in the column above, only a value typed ModelElement itself does.
        c.push_back({"conforms", [](Value const& v) { return v.isCompatible<ModelElement>(false); },
                     [](Value const& v) {
                         if (!v.isCompatible<ModelElement>(false)) {
                             v.raiseIncompatible();
                         }
                     }});
        return c;
    }();
    return all;
}

// The passes set is complete: a column that is not named there must refuse the value. make runs
// when the row is tested, not when the table is built.
struct Row {
    std::string name;
    std::function<Value()> make;
    std::set<std::string> passes;
};

// A single enum value can be read as any of these integer types, but not as bool, real or string.
std::set<std::string> const integers = {"i8", "i16", "i32", "i64", "u8", "u16", "u32", "u64"};

// Adds five rows for a type, and shows that the match is exact: an i32 value does not pass as i64,
// although the number would fit.
template <class T>
void addTypeRows(std::vector<Row>& rows, std::string const& n, PrimitiveKind kind) {
    rows.push_back({"single " + n, [kind] { return Value::create(standard(kind), T()); }, {n}});
    // The type alone decides compatibility, so a missing datum changes nothing.
    rows.push_back({"single " + n + " without datum",
                    [kind] { return Value::createEmpty(standard(kind)); },
                    {n}});
    // A plain sequence passes only as a vector. It is not a collection object, so both the Seq and
    // the APC& columns refuse it.
    rows.push_back({"plain sequence of " + n,
                    [kind] { return Value::createSequence(standard(kind), std::vector<T>(2)); },
                    {"vector<" + n + ">"}});
    rows.push_back({"collection object of " + n,
                    [kind] {
                        return Value::createCollection(standard(kind), Value::sequenceKind, nullptr,
                                                       {});
                    },
                    {"Seq<" + n + ">&", "APC&"}});
    // An unordered collection is still a primitive collection, but not a PrimitiveSequence, so
    // only the general APC& column accepts it.
    rows.push_back(
        {"unordered collection of " + n,
         [kind] { return Value::createCollection(standard(kind), Value::setKind, nullptr, {}); },
         {"APC&"}});
}

template <class... Ts>
void addAllTypeRows(std::vector<Row>& rows, TypeList<Ts...>) {
    // The index is used twice in one call, so it is advanced in a separate step afterwards.
    // Incrementing it inside an argument would leave it open which value the other argument sees.
    int i = 0;
    ((addTypeRows<Ts>(rows, primitiveNames[i], static_cast<PrimitiveKind>(i)), ++i), ...);
}

// The model comes first because both elements are instantiated in it.
struct Fixture {
    Model m = Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
    ModelElement thing = model().thing->instantiate(m, {});
    ModelElement part = model().part->instantiate(m, {});
};

// Several rows capture f by reference, so the result must not be used after f is gone. The 55 rows
// for the primitive types and the 14 below make 69, and against 39 columns that gives 2691
// combinations.
std::vector<Row> rows(Fixture& f) {
    std::vector<Row> r;
    addAllTypeRows(r, Primitives{});
    auto const color = model().color;
    auto unite = [](std::set<std::string> a, std::set<std::string> const& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    r.push_back({"single enum", [color] { return Value::create(color, 2); }, integers});
    r.push_back(
        {"single enum without datum", [color] { return Value::createEmpty(color); }, integers});
    // Follows the single enum: a vector of any of the eight integer types passes, while vectors of
    // bool, real and string do not.
    r.push_back({"plain sequence of an enum",
                 [color] {
                     return Value::createSequence(color, std::vector<int>{1, 3});
                 },
                 {"vector<i8>", "vector<i16>", "vector<i32>", "vector<i64>", "vector<u8>",
                  "vector<u16>", "vector<u32>", "vector<u64>"}});
    // Passes as a reference collection and not as a primitive one, unlike the integer collection
    // in the next row. A separate test below shows what such a value really holds.
    r.push_back({"enum collection object",
                 [&f] { return f.thing->get(model()(u"Colors"), PUBLIC); },
                 {"RC&"}});
    r.push_back({"integer collection object",
                 [&f] { return f.thing->get(model()(u"Ints"), PUBLIC); },
                 {"Seq<i32>&", "APC&"}});
    r.push_back(
        {"reference sequence", [&f] { return f.thing->get(model()(u"Refs"), PUBLIC); }, {"RC&"}});
    r.push_back(
        {"reference set", [&f] { return f.thing->get(model()(u"RefSet"), PUBLIC); }, {"RC&"}});
    r.push_back({"element of the class",
                 [&f] { return Value::createElement(f.thing, {}); },
                 {"Element", "Thing", "conforms"}});
    // Differs from the row above only in the element: a Part conforms to ModelElement but is no
    // Thing.
    r.push_back({"element of another class",
                 [&f] { return Value::createElement(f.part, {}); },
                 {"Element", "conforms"}});
    // There is no element to look at, so the given type decides, and the empty value still passes
    // as a Thing.
    r.push_back({"empty element",
                 [] { return Value::createElement(ModelElement(), model().thing); },
                 {"Element", "Thing", "conforms"}});
    // The one row that passes the exact column. It fails "Thing", because conformance runs from a
    // subclass to its base and not the other way.
    r.push_back({"element typed ModelElement itself",
                 [] { return Value::createEmpty(ModelElement::metaClass()); },
                 {"Element", "exact", "conforms"}});
    // A class object held in an element handle. It is refused by every column, "Element" included,
    // although the handle has that very type.
    r.push_back({"meta-level element",
                 [] { return Value::createElement(ModelElement(model().thing), {}); },
                 {}});
    r.push_back({"null type", [] { return Value::createEmpty(meta::Type()); }, {}});
    r.push_back({"no value", [] { return Value(); }, {}});
    (void)unite;
    return r;
}

TEST(ValueChecks, EveryCheckAndTestOverEveryKindOfValue) {
    Fixture f;
    // Each value goes through both forms of every column. The inner loop checks that the forms
    // agree and collects the names that pass; the comparison of sets at the end then catches a
    // missing pass as well as an unexpected one.
    for (auto const& row : rows(f)) {
        Value const v = row.make();
        std::set<std::string> passed;
        for (auto const& column : columns()) {
            bool const test = column.test(v);
            bool raised = false;
            try {
                column.check(v);
            } catch (Incompatible const& e) {
                raised = true;
                auto const& args = e.GetBaseMsgIDObj().arguments();
                // Stops the test when the count is wrong, so that args[0] below is not read from
                // an empty list.
                ASSERT_EQ(args.size(), 1U);
                // The exception names the type of the refused value. A value without a type, as in
                // the last two rows, gives an empty name.
                auto const expected = v.getType() ? v.getType()->getQualifiedName() : u"";
                EXPECT_EQ(std::get<std::u16string>(args[0]), expected) << row.name;
                EXPECT_EQ(e.GetBaseMsgIDObj().catalog(), "ormel:messages");
            }
            EXPECT_EQ(test, !raised) << row.name << " / " << column.name;
            if (test) {
                passed.insert(column.name);
            }
        }
        EXPECT_EQ(passed, row.passes) << row.name;
    }
}

// Passing the check for ReferenceCollection& does not promise a reference collection: for an enum
// collection the pointer is null and the data sits in the primitive collection. Code that relies
// on the check still has to test the pointer.
TEST(ValueChecks, AnEnumCollectionPassesTheReferenceCheckButHoldsNoReferenceCollection) {
    Fixture f;
    Value const colors = f.thing->get(model()(u"Colors"), PUBLIC);
    colors.checkCompatible<ReferenceCollection&>();
    EXPECT_EQ(colors.getReferenceCollection(), nullptr);
    EXPECT_NE(colors.getPrimitiveCollection(), nullptr);
}

TEST(ValueReads, GetValueReadsDataEnumsAndElements) {
    auto const integer = standard(PrimitiveKind::Integer);
    // A missing datum reads as the default of the type instead of raising.
    EXPECT_EQ(Value::createEmpty(integer).getValue<int>(), 0);
    EXPECT_EQ(Value::create(integer, 42).getValue<int>(), 42);
    EXPECT_EQ(Value::create(model().color, 3).getValue<int>(), 3);
    // An enum datum is given in one integer type and read in another. The next line shows that it
    // is held as int, even though an unsigned char was passed in.
    EXPECT_EQ(Value::create(model().color, static_cast<unsigned char>(3)).getValue<long>(), 3L);
    EXPECT_EQ(*Value::create(model().color, static_cast<unsigned char>(3)).getDatumAs<int>(), 3);
    // An integer type is stricter than an enum: it is read only as its own C++ type, even where
    // the conversion would lose nothing.
    EXPECT_THROW((void)Value::create(integer, 42).getValue<long>(), Incompatible);
    // Unlike a single enum datum, the items are read back here in the element type they were given
    // in.
    EXPECT_EQ(Value::createSequence(model().color, std::vector<unsigned char>{1, 2})
                  .getSequence<unsigned char>(),
              (std::vector<unsigned char>{1, 2}));
    Fixture f;
    // The handle type used to store an element does not limit the one used to read it: a Thing
    // comes back as a ModelElement, and the other way round.
    EXPECT_TRUE(Value::createElement(Thing(f.thing), {}).getValue<ModelElement>() == f.thing);
    EXPECT_TRUE(Value::createElement(f.thing, {}).getValue<Thing>() == f.thing);
    EXPECT_FALSE(Value::createElement(ModelElement(), model().thing).getValue<ModelElement>());
}

// A real given for an integer type is truncated toward zero when the result is a value of the
// type; any other real (NaN, an infinity, one beyond the range) is refused before it is converted.
template <class R>
std::function<std::string()> createdFrom(PrimitiveKind kind, double datum) {
    // Returns a closure, so nothing is converted until the table is run. R must be the C++ type
    // that belongs to the kind: getValue raises the same exception for a mismatch, which would
    // look like a refused conversion.
    return [kind, datum] {
        try {
            // std::to_string has no overload for the character types, so they are promoted to int
            // and print as digits: 127.9 as i8 gives "127".
            return std::to_string(Value::create(standard(kind), datum).getValue<R>());
        } catch (Incompatible const&) {
            return std::string("incompatible");
        }
    };
}

template <class R>
std::function<std::string()> sequenceFrom(PrimitiveKind kind, std::vector<double> items) {
    // One unfit item refuses the whole sequence, so 1.5 with NaN yields no partial text. Otherwise
    // each item is followed by a space, and 1.5 and -2.5 read as "1 -2 ".
    return [kind, items] {
        try {
            std::string read;
            for (R item : Value::createSequence(standard(kind), items).getSequence<R>()) {
                read += std::to_string(item) + " ";
            }
            return read;
        } catch (Incompatible const&) {
            return std::string("incompatible");
        }
    };
}

TEST(ValueConversion, ARealForAnIntegerTypeIsConvertedOnlyWhenItFits) {
    using K = PrimitiveKind;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // Both powers are exact as doubles, but the largest 64-bit integers, one below them, are not
    // and would round up to these values. An upper limit therefore has to be exclusive. Doubles
    // just below 2^64 are 2048 apart, so 2^64 - 2048 is the largest that fits u64.
    double const two63 = 9223372036854775808.0;
    double const two64 = 18446744073709551616.0;
    std::string const refused = "incompatible";
    struct Row {
        std::string what;
        std::function<std::string()> read;
        std::string expected;
    };
    // The range applies to the truncated result, so the accepted reals lie strictly between the
    // minimum less one and the maximum plus one. For i8 that is -129 to 128: -128.9 becomes -128,
    // while -129 and 128 are refused. For unsigned types the lower bound is -1, so -0.5 becomes 0.
    std::vector<Row> rows = {
        {"i8 127.9", createdFrom<signed char>(K::Integer8, 127.9), "127"},
        {"i8 -128.9", createdFrom<signed char>(K::Integer8, -128.9), "-128"},
        {"i8 128", createdFrom<signed char>(K::Integer8, 128.0), refused},
        {"i8 -129", createdFrom<signed char>(K::Integer8, -129.0), refused},
        {"i16 -32768.5", createdFrom<short>(K::Integer16, -32768.5), "-32768"},
        {"i16 32768", createdFrom<short>(K::Integer16, 32768.0), refused},
        {"i32 2.5", createdFrom<int>(K::Integer, 2.5), "2"},
        {"i32 -2.5", createdFrom<int>(K::Integer, -2.5), "-2"},
        {"i32 2147483647.9", createdFrom<int>(K::Integer, 2147483647.9), "2147483647"},
        {"i32 -2147483648.9", createdFrom<int>(K::Integer, -2147483648.9), "-2147483648"},
        {"i32 2147483648", createdFrom<int>(K::Integer, 2147483648.0), refused},
        {"i32 -2147483649", createdFrom<int>(K::Integer, -2147483649.0), refused},
        {"i32 2.5e9", createdFrom<int>(K::Integer, 2.5e9), refused},
        {"i32 1e300", createdFrom<int>(K::Integer, 1e300), refused},
        {"i32 -1e300", createdFrom<int>(K::Integer, -1e300), refused},
        {"i64 -2^63", createdFrom<long>(K::Integer64, -two63), "-9223372036854775808"},
        {"i64 2^63", createdFrom<long>(K::Integer64, two63), refused},
        {"i64 2.5e9", createdFrom<long>(K::Integer64, 2.5e9), "2500000000"},
        {"u8 255.9", createdFrom<unsigned char>(K::UInteger8, 255.9), "255"},
        {"u8 256", createdFrom<unsigned char>(K::UInteger8, 256.0), refused},
        {"u8 -1", createdFrom<unsigned char>(K::UInteger8, -1.0), refused},
        {"u8 -0.5", createdFrom<unsigned char>(K::UInteger8, -0.5), "0"},
        {"u8 -0", createdFrom<unsigned char>(K::UInteger8, -0.0), "0"},
        {"u16 65536", createdFrom<unsigned short>(K::UInteger16, 65536.0), refused},
        {"u32 4294967295", createdFrom<unsigned int>(K::UnlimitedNatural, 4294967295.0),
         "4294967295"},
        {"u32 4294967296", createdFrom<unsigned int>(K::UnlimitedNatural, 4294967296.0), refused},
        {"u32 -1", createdFrom<unsigned int>(K::UnlimitedNatural, -1.0), refused},
        {"u64 2^64 - 2048", createdFrom<unsigned long>(K::UInteger64, two64 - 2048.0),
         "18446744073709549568"},
        {"u64 2^64", createdFrom<unsigned long>(K::UInteger64, two64), refused},
        {"u64 -1", createdFrom<unsigned long>(K::UInteger64, -1.0), refused},
        // A truth value is defined for every real.
        {"bool NaN", createdFrom<bool>(K::Boolean, nan), "1"},
        {"bool -0", createdFrom<bool>(K::Boolean, -0.0), "0"},
        {"sequence i32 1.5 -2.5", sequenceFrom<int>(K::Integer, {1.5, -2.5}), "1 -2 "},
        {"sequence i32 1.5 NaN", sequenceFrom<int>(K::Integer, {1.5, nan}), refused},
        {"sequence u16 -1", sequenceFrom<unsigned short>(K::UInteger16, {-1.0}), refused},
    };
    // Adds NaN and both infinities for each of the eight integer kinds, singly and in a sequence,
    // which makes 48 more rows. Boolean is left out because it accepts any real.
    for (K const kind : {K::Integer8, K::Integer16, K::Integer, K::Integer64, K::UInteger8,
                         K::UInteger16, K::UnlimitedNatural, K::UInteger64}) {
        for (double const datum : {nan, inf, -inf}) {
            rows.push_back(
                {"kind " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(datum),
                 [kind, datum] {
                     // The kind is known only at run time here, so no matching R can be named to
                     // read the value back. Reporting "made" is enough, since every one of these
                     // rows expects a refusal.
                     try {
                         (void)Value::create(standard(kind), datum);
                         return std::string("made");
                     } catch (Incompatible const&) {
                         return std::string("incompatible");
                     }
                 },
                 refused});
            rows.push_back({"sequence of kind " + std::to_string(static_cast<int>(kind)) + " " +
                                std::to_string(datum),
                            [kind, datum] {
                                try {
                                    (void)Value::createSequence(standard(kind),
                                                                std::vector<double>{datum});
                                    return std::string("made");
                                } catch (Incompatible const&) {
                                    return std::string("incompatible");
                                }
                            },
                            refused});
        }
    }
    for (auto const& row : rows) {
        EXPECT_EQ(row.read(), row.expected) << row.what;
    }
}

// The comparators take pointers, and null stands for no datum: two nulls are equal, and a null
// never equals a present datum, not even zero.
TEST(DatumOperations, ComparatorsFollowTheirTypesRules) {
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const zero = 0.0;
    double const minusZero = -0.0;
    double const one = 1.0;
    // Both pointers are the same, yet the result is false, so the comparator must not take a
    // shortcut on equal addresses.
    EXPECT_FALSE(Value::genericComparator<double>(&nan, &nan));
    EXPECT_TRUE(Value::genericComparator<double>(&zero, &minusZero));
    EXPECT_FALSE(Value::genericComparator<double>(&zero, &one));
    EXPECT_TRUE(Value::genericComparator<double>(nullptr, nullptr));
    EXPECT_FALSE(Value::genericComparator<double>(&zero, nullptr));
    EXPECT_FALSE(Value::genericComparator<double>(nullptr, &zero));
    std::u16string const a = u"ab";
    // The explicit length keeps the trailing null character, so b has three characters. A
    // comparison that stopped at the first null would wrongly call the strings equal.
    std::u16string const b(u"ab\0", 3);
    EXPECT_FALSE(Value::genericComparator<std::u16string>(&a, &b));

    Fixture f;
    ModelElement const same = f.thing;
    Thing const typed(f.thing);
    ModelElement const other = f.part;
    EXPECT_TRUE(Value::genericComparator<ModelElement>(&f.thing, &same));
    EXPECT_FALSE(Value::genericComparator<ModelElement>(&f.thing, &other));
    EXPECT_TRUE(Value::genericComparator<Thing>(&typed, &typed));
}

TEST(DatumOperations, HashersClonersAndDeleters) {
    double const zero = 0.0;
    double const minusZero = -0.0;
    // The two zeros compare equal, so they need equal hashes, although their bit patterns differ.
    EXPECT_EQ(Value::genericHasher<double>(&zero), Value::genericHasher<double>(&minusZero));
    signed char const minusOne = -1;
    // Integers hash to their value widened to 64 bits. A signed -1 is sign-extended to all ones,
    // while the unsigned 65535 below keeps its value.
    EXPECT_EQ(Value::genericHasher<signed char>(&minusOne), ~std::uint64_t{0});
    unsigned short const big = 65535;
    EXPECT_EQ(Value::genericHasher<unsigned short>(&big), 65535U);
    bool const yes = true;
    EXPECT_EQ(Value::genericHasher<bool>(&yes), 1U);
    std::u16string const text = u"x";
    EXPECT_EQ(Value::genericHasher<std::u16string>(&text), std::hash<std::u16string>{}(text));

    Fixture f;
    ModelElement const empty;
    EXPECT_EQ(Value::genericHasher<ModelElement>(&empty), 0U);
    // The hash comes from the element's id, so any handle type for the same element gives the same
    // result, and an empty handle gives 0.
    EXPECT_EQ(Value::genericHasher<ModelElement>(&f.thing),
              services::hashers::ORMELHasher{}(f.thing->getElementId()));
    Thing const typed(f.thing);
    EXPECT_EQ(Value::genericHasher<Thing>(&typed), Value::genericHasher<ModelElement>(&f.thing));

    // The clone is a handle of its own that owns one more reference, so the count rises by one and
    // falls back when the deleter runs. The clone is an untyped pointer, so the deleter has to be
    // given the type it was cloned with.
    auto const count = f.thing->getReferenceCount();
    void* clone = Value::genericCloner<ModelElement>(&f.thing);
    EXPECT_EQ(f.thing->getReferenceCount(), count + 1);
    EXPECT_TRUE(*static_cast<ModelElement*>(clone) == f.thing);
    Value::genericDeleter<ModelElement>(clone);
    EXPECT_EQ(f.thing->getReferenceCount(), count);
    // Null is accepted by both: cloning it gives null, and deleting it does nothing.
    EXPECT_EQ(Value::genericCloner<int>(nullptr), nullptr);
    Value::genericDeleter<int>(nullptr);
}

TEST(ValueEquality, KindsTypesAndData) {
    auto const integer = standard(PrimitiveKind::Integer);
    auto const real = standard(PrimitiveKind::Real);
    double const nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Value::create(integer, 3) == Value::create(integer, 3));
    // Blue is 3 as well, but values of different types are not equal even when their numbers are.
    EXPECT_FALSE(Value::create(integer, 3) == Value::create(model().color, 3));
    EXPECT_FALSE(Value::create(integer, 3) == Value::createEmpty(integer));
    EXPECT_TRUE(Value::createEmpty(integer) == Value::createEmpty(integer));
    // Equality follows the comparator of the datum, so a value holding NaN does not equal another
    // one made the same way.
    EXPECT_FALSE(Value::create(real, nan) == Value::create(real, nan));
    EXPECT_EQ(Value::createEmpty(integer).hash(), 0U);
    EXPECT_EQ(Value::create(integer, 3).hash(), Value::create(integer, 3).hash());

    Fixture f;
    auto const ints = model()(u"Ints");
    auto other = model().thing->instantiate(f.m, {});
    f.thing->getSequence<int>(ints).append(std::vector<int>{1, 2});
    other->getSequence<int>(ints).append(std::vector<int>{1, 2});
    // Collections are compared by content: these belong to two different things and are equal
    // while both hold 1, 2. The 3 appended to one of them ends that.
    EXPECT_TRUE(f.thing->get(ints, PUBLIC) == other->get(ints, PUBLIC));
    other->getSequence<int>(ints).append(3);
    EXPECT_FALSE(f.thing->get(ints, PUBLIC) == other->get(ints, PUBLIC));
    // Element values: identity, whatever handle type carries the element.
    auto const ref = model()(u"Ref");
    f.thing->set(ref, Value::createElement(Thing(other), model().thing), PUBLIC);
    EXPECT_TRUE(f.thing->get(ref, PUBLIC) == Value::createElement(Thing(other), model().thing));
    EXPECT_EQ(f.thing->get(ref, PUBLIC).hash(),
              Value::createElement(Thing(other), model().thing).hash());
    EXPECT_FALSE(f.thing->get(ref, PUBLIC) == Value::createElement(Thing(f.thing), model().thing));
    // The Ref of other was never set; it reads as equal to an empty element value of the
    // property's type.
    EXPECT_TRUE(other->get(ref, PUBLIC) == Value::createElement(ModelElement(), model().thing));
    Value copy = f.thing->get(ints, PUBLIC);
    // After the move only the target is used, and it must still equal a value newly read from the
    // property.
    Value moved = std::move(copy);
    EXPECT_TRUE(moved == f.thing->get(ints, PUBLIC));
}

// getUniqueItems returns only the items to be added, in their order of arrival, and not those
// already present. The bool case gets its own check because std::vector<bool> hands out proxy
// objects instead of references.
TEST(PrimitiveSequenceUnique, FirstOccurrenceWinsAndPresentItemsAreNeverRepeated) {
    std::vector<bool> const present{true};
    std::vector<bool> const more{false, true, false};
    EXPECT_EQ(PrimitiveSequence<bool>::getUniqueItems(present, more.begin(), more.end()),
              std::vector<bool>{false});
    std::vector<int> const items{3, 1, 3, 2};
    EXPECT_EQ(PrimitiveSequence<int>::getUniqueItems({}, items.begin(), items.end()),
              (std::vector<int>{3, 1, 2}));
    // From 3, 1, 3, 2 the 1 is dropped because it is already present and the second 3 because it
    // repeats, which leaves 3, 2. The 5 that was present does not appear in the result.
    EXPECT_EQ(PrimitiveSequence<int>::getUniqueItems({1, 5}, items.begin(), items.end()),
              (std::vector<int>{3, 2}));
}

}  // namespace
