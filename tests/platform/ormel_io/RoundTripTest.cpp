/*
 * Saves models as XML, reads them back and compares their descriptions, so that a change in
 * values, order, containment or references shows. Rich builds the broad sample for the round trip
 * and the layout check, while the narrower tests build small models of their own. Two ways of
 * linking elements are covered: the system's setup, where references carry a class and an Id and a
 * processor given to the parser resolves them, and the serializer's default, where element
 * identifiers do it without a processor. With the first way, targets in a second model are found
 * only if the lookup knows that model too.
 */
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "IoSupport.hpp"

namespace {

using namespace ormel;
using namespace iotest;
using meta::PrimitiveKind;
using u16 = std::u16string;

// Texts that XML cannot carry as they are, or that it would normalise.
std::vector<u16> const awkwardTexts = {
    u"",
    u"plain",
    u"\"double\" and 'single' quotes",
    u"<tag attr=\"x\">&amp;</tag>",
    u"line\nbreak\r\nand\rreturns\tand tabs",
    u"back\\slash \\u0041 \\\\",
    u"  leading and trailing spaces  ",
    u16(u"nul\0inside", 10),
    u"\x01\x1F\x7F controls",
    u"\xD800 lone high, lone low \xDC00, reversed \xDC00\xD800",
    u"pair \xD83D\xDE00 emoji",
    u"non-characters \xFFFE \xFFFF",
    u"Gr\u00FC\u00DFe \u2211 \u65E5\u672C",
};

// One item per single-valued case, one with every many-valued property, and
// a tree of composites and references that reaches into another model.
struct Rich {
    Model model = newModel();
    // Holds only the outsider. It is not saved, so a reader can reach its element only through a
    // lookup that includes this model.
    Model other = newModel();

    // The order of creation is the order at top level, which both the file and the description
    // follow, so moving a line here changes the sample.
    Rich() {
        auto const& c = classes();
        auto outsider = make(other, c.item, u"Outsider");

        std::vector<ModelElement> items;
        // The name is handed on as a C string and ends at its first NUL: the ten-unit text with a
        // NUL inside gives the name nul, while the properties set from it keep all ten units.
        auto item = [&](u16 const& name) {
            items.push_back(make(model, c.item, name.c_str()));
            return items.back();
        };
        setSingle(item(u"flag"), u"Flag", true);
        // setSingle deduces its type from the argument, so without the cast -128 would reach
        // Value::create as an int instead of an 8-bit value.
        setSingle(item(u"i8min"), u"I8", static_cast<signed char>(-128));
        setSingle(item(u"i8max"), u"I8", static_cast<signed char>(127));
        setSingle(item(u"i16"), u"I16", std::numeric_limits<short>::min());
        setSingle(item(u"i32min"), u"I32", std::numeric_limits<int>::min());
        setSingle(item(u"i32max"), u"I32", std::numeric_limits<int>::max());
        setSingle(item(u"i64"), u"I64", std::numeric_limits<long>::min());
        setSingle(item(u"u8"), u"U8", static_cast<unsigned char>(255));
        setSingle(item(u"u16"), u"U16", std::numeric_limits<unsigned short>::max());
        setSingle(item(u"u32"), u"U32", std::numeric_limits<unsigned int>::max());
        setSingle(item(u"u64"), u"U64", std::numeric_limits<unsigned long>::max());
        // The description compares reals by bit pattern, so -0.0 and 0.0 count as different and
        // NaN equals itself. The ten items share one name and thus one Id, which works because no
        // reference points at them.
        for (double real :
             {0.1, -0.0, 0.0, std::numeric_limits<double>::denorm_min(),
              std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), 1e-300,
              std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()}) {
            setSingle(item(u"real"), u"Real", real);
        }
        // Each text is tried as an ordinary property value and again as a name, where it also ends
        // up in the identity.
        for (auto const& text : awkwardTexts) {
            setSingle(item(u"text"), u"Text", text);
            setSingle(item(text), u"Secret", text);  // in names and identities, too
        }
        set(item(u"green"), u"Color", Value::create(c.color, 2));
        set(item(u"no literal"), u"Color", Value::create(c.color, 42));
        // Empty values are assigned explicitly here, unlike the properties the other items never
        // touch.
        auto unset = item(u"unset");
        set(unset, u"Real", Value::createEmpty(standard(PrimitiveKind::Real)));
        set(unset, u"Color", Value::createEmpty(c.color));
        // Read-only properties are left out of the file, but this one has to be written; a later
        // test checks for it by name.
        setSingle(item(u"fixed"), u"Fixed", 5);

        // Order and repeats matter in these lists: a reader that sorted 3, 1, 3, 2 or dropped the
        // second 3 would change the description. UniqueInts gets distinct values, in an order that
        // is not sorted either.
        auto lists = item(u"lists");
        set(lists, u"Flags",
            Value::createSequence(standard(PrimitiveKind::Boolean),
                                  std::vector<bool>{true, false, true}));
        set(lists, u"I8s",
            Value::createSequence(standard(PrimitiveKind::Integer8),
                                  std::vector<signed char>{-128, 0, 127}));
        set(lists, u"I16s",
            Value::createSequence(standard(PrimitiveKind::Integer16), std::vector<short>{-1, 1}));
        set(lists, u"I32s",
            Value::createSequence(standard(PrimitiveKind::Integer), std::vector<int>{3, 1, 3, 2}));
        set(lists, u"I64s",
            Value::createSequence(standard(PrimitiveKind::Integer64),
                                  std::vector<long>{std::numeric_limits<long>::max()}));
        set(lists, u"U8s",
            Value::createSequence(standard(PrimitiveKind::UInteger8),
                                  std::vector<unsigned char>{0, 255, 0}));
        set(lists, u"U16s",
            Value::createSequence(standard(PrimitiveKind::UInteger16),
                                  std::vector<unsigned short>{7}));
        set(lists, u"U32s",
            Value::createSequence(standard(PrimitiveKind::UnlimitedNatural),
                                  std::vector<unsigned int>{1, 2}));
        set(lists, u"U64s",
            Value::createSequence(standard(PrimitiveKind::UInteger64),
                                  std::vector<unsigned long>{9, 8}));
        set(lists, u"Reals",
            Value::createSequence(
                standard(PrimitiveKind::Real),
                std::vector<double>{std::numeric_limits<double>::quiet_NaN(), -0.0, 1.5, 1.5}));
        set(lists, u"Texts", Value::createSequence(standard(PrimitiveKind::String), awkwardTexts));
        set(lists, u"Colors", Value::createSequence(c.color, std::vector<int>{3, 1, 3, 42}));
        set(lists, u"UniqueInts",
            Value::createSequence(standard(PrimitiveKind::Integer), std::vector<int>{3, 1, 2}));

        // Composites three levels deep, references forward, backward, to
        // itself, repeated, and into the other model.
        auto tree = item(u"tree");
        auto first = item(u"first");
        // A new part starts at top level and moves into its container once it is assigned to a
        // containment property.
        auto part = c.part->instantiate(model, {});
        setSingle(part, u"Value", -3);
        auto sub = c.part->instantiate(model, {});
        setSingle(sub, u"Text", u16(u"deep \"sub\"\n"));
        // The innermost of the three levels: tree holds part, part holds sub and sub holds this
        // one, whose Tag leads back out to a top-level item.
        auto subsub = c.part->instantiate(model, {});
        setRef(subsub, u"Tag", first);
        setRef(sub, u"Sub", subsub);
        setRef(part, u"Sub", sub);
        setRef(tree, u"Part", part);
        for (int i = 0; i < 3; ++i) {
            auto p = c.part->instantiate(model, {});
            setSingle(p, u"Value", i);
            // The parts with Value 0 and 2 point back at their own container, the one with Value 1
            // into the other model.
            setRef(p, u"Tag", i == 1 ? outsider : tree);
            addRef(tree, u"Parts", p);
        }
        auto last = item(u"last");
        setRef(tree, u"Ref", last);
        // An element that refers to itself has to be found while its own references are being
        // resolved.
        setRef(last, u"Ref", last);
        setRef(first, u"Ref", outsider);
        // The list names first twice and ends with tree itself, so Refs has to keep a repeat and a
        // self-reference in place.
        for (auto const& target : {first, last, first, outsider, tree}) {
            addRef(tree, u"Refs", target);
            addRef(tree, u"RefSet", target);
        }
        // A top-level part between items keeps its place.
        setSingle(c.part->instantiate(model, {}), u"Value", 100);
        item(u"after");
    }
};

// One combination of reader and layout for the round trip.
struct Setup {
    // Chooses the builder that gives new elements their defaults before the file's values arrive;
    // those defaults must not show in the result.
    bool initializing;
    // Affects only the white space of the file, so both settings must read back alike.
    bool indent;
};

class SystemRoundTrip : public ::testing::TestWithParam<Setup> {};

TEST_P(SystemRoundTrip, ReadsBackWhatWasWritten) {
    Rich rich;
    TempFolder dir{"ormel_io"};
    auto const path = dir.file("model.xml");
    io::XmlSerializer serializer;
    configureLikeSystem(serializer.getCustomizer(), GetParam().indent);
    save(rich.model, path, serializer);

    auto readBack = newModel();
    // The model being filled is searched as well, since most targets come from the same file; the
    // other model supplies the outsider.
    NamedLookup lookup({readBack, rich.other});
    std::unique_ptr<io::ModelBuilder> builder = GetParam().initializing
                                                    ? std::make_unique<InitializingBuilder>()
                                                    : std::make_unique<io::ModelBuilder>();
    auto parser = makeParser(readBack, std::move(builder), &lookup);
    load(*parser, path);

    EXPECT_EQ(describe(readBack), describe(rich.model));
    // Written once more, the read-back model gives the same file.
    auto const again = dir.file("again.xml");
    // Comparing bytes also catches differences that the description does not express.
    save(readBack, again, serializer);
    EXPECT_EQ(readBytes(again), readBytes(path));

    // The processor is asked with the exact class and the Id of each target.
    auto const calls = lookup.calls;
    // Without calls the loop below would check nothing and still pass.
    ASSERT_FALSE(calls.empty());
    for (auto const& call : calls) {
        auto const target = lookup(readBack, call.cls, io::ElementId(call.text));
        ASSERT_TRUE(target) << "unresolved reference";
        EXPECT_EQ(target->getMetaClass(), call.cls);
    }
}

// All four combinations of builder and layout.
INSTANTIATE_TEST_SUITE_P(Setups, SystemRoundTrip,
                         ::testing::Values(Setup{false, true}, Setup{false, false},
                                           Setup{true, true}, Setup{true, false}));

// The writer prints one top-level element at a time; what it writes must be what pugixml writes
// when it saves the whole document at once.
TEST(XmlFormat, WritesWhatSavingTheWholeDocumentWrites) {
    Rich rich;
    auto empty = newModel();
    auto single = newModel();
    make(single, classes().item, u"only");
    TempFolder dir{"ormel_io"};
    auto const path = dir.file("model.xml");
    for (bool const indent : {true, false}) {
        // Besides the rich sample these are the boundary cases: no top-level element at all, and
        // exactly one.
        for (auto const* model : {&rich.model, &empty, &single}) {
            io::XmlSerializer serializer;
            configureLikeSystem(serializer.getCustomizer(), indent);
            save(*model, path, serializer);
            auto const written = readBytes(path);

            pugi::xml_document whole;
            // Parsing escapes keeps &amp; from being escaped a second time on saving, and parsing
            // the declaration keeps it in the tree; otherwise pugixml would drop it and write its
            // default one. Line ends and white space in attributes are not converted, so the texts
            // survive as written.
            ASSERT_TRUE(whole.load_buffer(written.data(), written.size(),
                                          pugi::parse_escapes | pugi::parse_declaration));
            std::ostringstream saved;
            // The two spaces take effect only with format_indent; format_raw ignores them.
            whole.save(saved, "  ", indent ? pugi::format_indent : pugi::format_raw,
                       pugi::encoding_utf8);
            EXPECT_EQ(written, saved.str()) << "indent " << indent;
        }
    }
}

TEST(XmlFormat, WritesIdentitiesButNoDerivedReadOnlyOrElementIdentifiers) {
    auto model = newModel();
    auto const& c = classes();
    auto item = make(model, c.item, u"A \"quoted\" name");
    // Written straight into the slot, so that Locked does hold a value and its absence from the
    // file is not just a matter of being empty.
    item->writeSlot(c(c.item, u"Locked"), 77);
    setSingle(item, u"Secret", u16(u"hidden but data"));
    setSingle(item, u"Fixed", 5);
    auto target = make(model, c.item, u"B");
    setRef(item, u"Ref", target);
    TempFolder dir{"ormel_io"};
    io::XmlSerializer serializer;
    configureLikeSystem(serializer.getCustomizer());
    save(model, dir.file("m.xml"), serializer);
    auto const text = readBytes(dir.file("m.xml"));

    // The identity is written as an attribute of the element, where its quotes have to be escaped.
    EXPECT_NE(text.find(R"(id="A &quot;quoted&quot; name")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<target class="iotest.Item" id="B")"), std::string::npos) << text;
    // Id must not appear a second time as a property, since it is derived from Name.
    for (auto const* absent : {R"(name="Id")", R"(name="Label")", R"(name="Locked")", "uuid="}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
    }
    for (auto const* present : {R"(name="Secret")", R"(name="Fixed")"}) {
        EXPECT_NE(text.find(present), std::string::npos) << present << " not in\n" << text;
    }
}

TEST(XmlFormat, ElementIdentifiersLinkElementsWithoutIdentity) {
    auto model = newModel();
    auto const& c = classes();
    auto holder = make(model, c.item, u"holder");
    auto user = make(model, c.item, u"user");
    // Neither this part nor the loose one has an Id, so references to them can only go by element
    // identifier.
    auto contained = c.part->instantiate(model, {});
    addRef(holder, u"Parts", contained);
    auto loose = c.part->instantiate(model, {});
    // References to elements written before and after the referring one.
    setRef(user, u"PartRef", contained);
    addRef(user, u"PartRefs", loose);
    addRef(user, u"PartRefs", contained);
    setRef(holder, u"Ref", user);

    TempFolder dir{"ormel_io"};
    io::XmlSerializer serializer;  // element identifiers on, no identity
    save(model, dir.file("m.xml"), serializer);
    auto readBack = newModel();
    // There is no lookup, so the identifiers in the file have to resolve all the references.
    auto parser = makeParser(readBack, std::make_unique<io::ModelBuilder>(), nullptr);
    load(*parser, dir.file("m.xml"));

    EXPECT_EQ(describe(readBack), describe(model));
    // The elements keep their identifiers (the table order follows the file).
    auto ids = [](Model const& m) {
        // A set, so that the two models compare equal whatever order their elements are listed in.
        std::set<boost::uuids::uuid> out;
        for (auto const& element : m->getAllElements()) {
            out.insert(element->getElementId());
        }
        return out;
    };
    EXPECT_EQ(ids(readBack), ids(model));
    // Read again into the same model, the identifiers would name two elements.
    EXPECT_THROW(load(*parser, dir.file("m.xml")), io::ReadError);
    EXPECT_EQ(describe(readBack), describe(model));
}

TEST(XmlFormat, ProcessorAnswersDecideReferences) {
    auto model = newModel();
    auto const& c = classes();
    auto item = make(model, c.item, u"item");
    auto kept = make(model, c.item, u"kept");
    auto gone = make(model, c.item, u"gone");
    setRef(item, u"Ref", gone);
    // Of kept, gone, kept the processor will know only the outer two.
    for (auto const& target : {kept, gone, kept}) {
        addRef(item, u"Refs", target);
    }
    TempFolder dir{"ormel_io"};
    io::XmlSerializer serializer;
    configureLikeSystem(serializer.getCustomizer());
    save(model, dir.file("m.xml"), serializer);

    // The processor knows "kept" only, and only in another model.
    auto elsewhere = newModel();
    auto keptElsewhere = make(elsewhere, c.item, u"kept");
    auto readBack = newModel();
    NamedLookup lookup({elsewhere});
    auto parser = makeParser(readBack, std::make_unique<io::ModelBuilder>(), &lookup);
    load(*parser, dir.file("m.xml"));

    auto const top = readBack->getTopLevelElements();
    // The elements themselves are read as usual; only the references between them depend on the
    // processor.
    ASSERT_EQ(top.size(), 3u);
    // A target the processor does not know leaves a single reference empty and is no error.
    EXPECT_FALSE(get(top[0], u"Ref").getElement());
    auto const* refs = get(top[0], u"Refs").getReferenceCollection();
    // In a list the unknown target is left out without a gap: three written references become two.
    ASSERT_EQ(refs->size(), 2u);
    // The model just read has an item named kept as well, but the processor's answer counts, not a
    // search by the reader.
    EXPECT_EQ((*refs)[0], keptElsewhere);
    EXPECT_EQ((*refs)[1], keptElsewhere);

    // An answer that is not of the property's type is refused.
    auto wrong = newModel();
    auto wrongParser = makeParser(wrong, std::make_unique<io::ModelBuilder>(), nullptr);
    // This processor answers each question with a part, which Ref and Refs cannot hold. The lambda
    // owns a handle to it, so the element outlives this statement.
    wrongParser->getCustomizer().registerIdentifierProcessor(
        c.named, [part = c.part->instantiate(elsewhere, {})](
                     Model const&, meta::Class const&, io::ElementId const&) { return part; });
    EXPECT_THROW(load(*wrongParser, dir.file("m.xml")), io::ReadError);
}

TEST(XmlFormat, ProcessorAndBuilderFailuresPassThroughUnchanged) {
    auto model = newModel();
    auto const& c = classes();
    setRef(make(model, c.item, u"a"), u"Ref", make(model, c.item, u"b"));
    TempFolder dir{"ormel_io"};
    io::XmlSerializer serializer;
    configureLikeSystem(serializer.getCustomizer());
    save(model, dir.file("m.xml"), serializer);

    auto readBack = newModel();
    auto parser = makeParser(readBack, std::make_unique<io::ModelBuilder>(), nullptr);
    // Throws a standard exception that has nothing to do with reading, to see whether the reader
    // wraps it.
    parser->getCustomizer().registerIdentifierProcessor(
        c.named, [](Model const&, meta::Class const&, io::ElementId const&) -> ModelElement {
            throw std::out_of_range("lookup failed");
        });
    // Written out instead of EXPECT_THROW because the message has to be checked as well as the
    // type.
    try {
        load(*parser, dir.file("m.xml"));
        FAIL() << "no failure";
    } catch (io::IoError const&) {
        FAIL() << "the processor's failure was replaced";
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "lookup failed");
    }
    EXPECT_EQ(readBack->getElementCount(), 0u) << "the transaction rolls back what was read";

    // Registering for the same class again takes the place of the first processor; otherwise its
    // out_of_range would come out once more. This one fails with the toolkit's own kind of
    // exception.
    parser->getCustomizer().registerIdentifierProcessor(
        c.named, [](Model const&, meta::Class const&, io::ElementId const&) -> ModelElement {
            reportException(messages::CannotCastIncompatibleTypes(u"x"));
        });
    EXPECT_THROW(load(*parser, dir.file("m.xml")), foundation::core::except::IMsgIDException);
}

// The system's builder replaces a default child of a single-valued
// containment; for collections the file's children join the default ones.
TEST(XmlFormat, InitializingBuilderMeetsDefaultChildren) {
    auto model = newModel();
    auto const& c = classes();
    // The file will give this holder a part with Value 99 and a list with one part of Value 5,
    // while the initializer adds one default part to each property.
    auto withChild = make(model, c.holder, u"with child");
    auto part = c.part->instantiate(model, {});
    setSingle(part, u"Value", 99);
    setRef(withChild, u"Part", part);
    auto listed = c.part->instantiate(model, {});
    setSingle(listed, u"Value", 5);
    addRef(withChild, u"Parts", listed);
    make(model, c.holder, u"without child");  // raw: no default children

    TempFolder dir{"ormel_io"};
    io::XmlSerializer serializer;
    configureLikeSystem(serializer.getCustomizer());
    save(model, dir.file("m.xml"), serializer);
    auto readBack = newModel();
    auto parser = makeParser(readBack, std::make_unique<InitializingBuilder>(), nullptr);
    load(*parser, dir.file("m.xml"));

    auto const top = readBack->getTopLevelElements();
    ASSERT_EQ(top.size(), 2u) << "no default child is left behind at top level";
    // The default part had to give way, as a single-valued containment has room for one.
    EXPECT_EQ(get(get(top[0], u"Part").getElement(), u"Value").getValue<int>(), 99);
    auto const* parts = get(top[0], u"Parts").getReferenceCollection();
    // The default part was there first, so the file's part is appended behind it.
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ(get((*parts)[0], u"Value").getValue<int>(), 7);  // the initializer's
    EXPECT_EQ(get((*parts)[1], u"Value").getValue<int>(), 5);
    EXPECT_FALSE(get(top[1], u"Part").getElement()) << "the file's empty containment holds";
    // holder, file part, default and file list parts; then holder, default list part.
    EXPECT_EQ(readBack->getElementCount(), 6u);
}

// Containment depth: the limit round-trips, one level more is refused by
// the writer and by the reader.
TEST(XmlFormat, NestingIsBoundedAlike) {
    auto const& c = classes();
    // Builds a top item with the given number of parts nested in it. The first part is made before
    // the loop, which is why counting starts at 1: with 3 levels the loop adds two more.
    auto chain = [&](Model const& model, std::size_t levels) {
        auto top = make(model, c.item, u"top");
        auto parent = c.part->instantiate(model, {});
        setRef(top, u"Part", parent);
        for (std::size_t i = 1; i < levels; ++i) {
            auto child = c.part->instantiate(model, {});
            setRef(parent, u"Sub", child);
            parent = child;
        }
    };
    TempFolder dir{"ormel_io"};
    io::XmlSerializer serializer;
    auto deepest = newModel();
    chain(deepest, io::maxNestingDepth);
    save(deepest, dir.file("deepest.xml"), serializer);
    // Reading at exactly the limit must work too, so writer and reader agree on where it lies.
    auto readBack = newModel();
    auto parser = makeParser(readBack, std::make_unique<io::ModelBuilder>(), nullptr);
    load(*parser, dir.file("deepest.xml"));
    EXPECT_EQ(describe(readBack), describe(deepest));

    auto tooDeep = newModel();
    chain(tooDeep, io::maxNestingDepth + 1);
    writeBytes(dir.file("kept.xml"), "old content");
    // The refusal must come before the target file is touched.
    EXPECT_THROW(save(tooDeep, dir.file("kept.xml"), serializer), io::WriteError);
    EXPECT_EQ(readBytes(dir.file("kept.xml")), "old content");

    // The same file made by hand: one more level inside the deepest part.
    auto text = readBytes(dir.file("deepest.xml"));
    std::string const empty = R"(<contains name="Sub"/>)";
    // Each part but the deepest has a filled Sub, so the first empty one marks the deepest level.
    auto const at = text.find(empty);
    // If the writer's format changes, the test stops here instead of editing the text at a wrong
    // place.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, empty.size(),
                 R"(<contains name="Sub"><element class="iotest.Part" /></contains>)");
    writeBytes(dir.file("deeper.xml"), text);
    auto other = newModel();
    auto rejecting = makeParser(other, std::make_unique<io::ModelBuilder>(), nullptr);
    // The writer cannot produce this file, so the reader has to keep the limit by itself.
    EXPECT_THROW(load(*rejecting, dir.file("deeper.xml")), io::ReadError);
}

}  // namespace
