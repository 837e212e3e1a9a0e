/*
 * Feeds the XML reader files that it has to refuse and checks both the refusal and the state left
 * behind. The parameterized test writes one bad text to a temporary folder, parses it into a new
 * model, expects io::ReadError, and then reads a valid file with the same parser. A second test
 * checks the line number in the error message, and a fixture covers paths that fail before there
 * is XML to judge. The small text builders at the top supply the valid wrapping, so that a table
 * row needs to spell out little more than its fault.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "IoSupport.hpp"

namespace {

using namespace ormel;
using namespace iotest;

// One row of the table. The label is printed on failure and also becomes the test's name through
// the generator at the end of the table; the text is written to disk byte for byte.
struct BadFile {
    char const* what;
    std::string text;
};

// The body is inserted as it is, without escaping, so a row can place broken markup or raw bytes
// inside a valid root.
std::string model(std::string const& body) {
    return R"(<?xml version="1.0"?><ormel-model version="1">)" + body + "</ormel-model>";
}

// Puts the body inside a single iotest.Item, where property tags are expected: item("x") gives the
// root, the opening element tag, x, and the two closing tags.
std::string item(std::string const& body) {
    return model(R"(<element class="iotest.Item">)" + body + "</element>");
}

// Writes all the opening texts first and then as many closing ones, in a loop, so building the
// text uses no deep call stack. With "<a>", "</a>" and 2 the result is <a><a></a></a>; with 0
// levels it is empty.
std::string nested(std::string const& open, std::string const& close, int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

class MalformedFile : public ::testing::TestWithParam<BadFile> {};

// Every file is refused with a ReadError, the parse leaves nothing behind once
// the caller's transaction rolls back, and a valid file read afterwards with
// the same parser still works.
TEST_P(MalformedFile, IsRefused) {
    TempFolder dir{"ormel_io"};
    auto const path = dir.file("bad.xml");
    writeBytes(path, GetParam().text);
    auto target = newModel();
    // Declared before the parser because makeParser() registers a callback that keeps this
    // pointer. Locals are destroyed in reverse order, so the lookup outlives the parser that may
    // call it.
    NamedLookup lookup({target});
    auto parser = makeParser(target, std::make_unique<InitializingBuilder>(), &lookup);
    {
        // Nothing commits this transaction. The enclosing block ends it before the element count
        // is checked, and also before load() starts its own transaction on the same model.
        auto transaction = target->beginTransaction(true);
        try {
            parser->parseFile(path, io::UpdateModelURI::No);
            // FAIL() returns from the test at once, so after a wrongly accepted file the checks
            // below do not run.
            FAIL() << "accepted: " << GetParam().what;
        } catch (io::ReadError const& e) {
            // Only io::ReadError is caught. Any other exception leaves the test body and is
            // reported by GoogleTest as a failure, so a refusal with the wrong type does not pass.
            EXPECT_NE(std::string(e.what()).find("Cannot read the file"), std::string::npos);
        }
    }
    EXPECT_EQ(target->getElementCount(), 0u);

    // Overwrites the bad file under the same path. One Item is expected to count as exactly one
    // element: InitializingBuilder does run initialize(), but Item's implementation class creates
    // no children there, unlike Holder's.
    writeBytes(path, item(R"(<attribute name="Name" value="fine"/>)"));
    load(*parser, path);
    EXPECT_EQ(target->getElementCount(), 1u);
}

// A chain of 100000 Parts, each the Sub of the one before, with two tags per level. The innermost
// contains tag stays empty. The last table row hangs the chain below an Item's Part property,
// since a Part chain needs a valid owner to be reached at all.
std::string const manyParts = nested(R"(<element class="iotest.Part"><contains name="Sub">)",
                                     "</contains></element>", 100000);

// Rows using model() or item() keep the wrapper valid, so the refusal has to come from the body.
// Limits are missed by one: 128 follows 127, the largest Integer8, and 18446744073709551616 is
// 2^64, one above the largest UInteger64. Raw strings carry backslashes to the file unchanged,
// whereas the UTF-8 rows use ordinary literals to produce bytes: C3 opens a two-byte sequence but
// 28 cannot continue it, and ED A0 80 would encode the surrogate D800. A new row needs a label
// that stays unique after the name generator below.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFile,
    ::testing::Values(
        BadFile{"empty file", ""}, BadFile{"no XML", "hello"},
        BadFile{"truncated", R"(<ormel-model version="1"><element class="iotest.Item">)"},
        BadFile{"mismatched tags", model(R"(<element class="iotest.Item"></contains>)")},
        BadFile{"another root", R"(<model version="1"/>)"},
        BadFile{"another version", R"(<ormel-model version="2"/>)"},
        BadFile{"no version", R"(<ormel-model/>)"},
        BadFile{"two roots", R"(<ormel-model version="1"/><ormel-model version="1"/>)"},
        BadFile{"doctype", R"(<!DOCTYPE x [<!ENTITY a "aaaa">]><ormel-model version="1"/>)"},
        BadFile{"text in the root", model("text")}, BadFile{"unknown tag", model("<thing/>")},
        BadFile{"unknown attribute", model(R"(<element class="iotest.Item" colour="red"/>)")},
        BadFile{"repeated attribute", model(R"(<element class="iotest.Item" id="a" id="b"/>)")},
        BadFile{"no class", model("<element/>")},
        BadFile{"unknown class", model(R"(<element class="iotest.Nothing"/>)")},
        BadFile{"abstract class", model(R"(<element class="iotest.Named"/>)")},
        BadFile{"enumeration as class", model(R"(<element class="iotest.Color"/>)")},
        BadFile{"primitive as class", model(R"(<element class="ormel.Integer"/>)")},
        BadFile{"meta class", model(R"(<element class="ormel.meta.Class"/>)")},
        BadFile{"unknown property", item(R"(<attribute name="Colour" value="Red"/>)")},
        BadFile{"property without name", item(R"(<attribute value="1"/>)")},
        BadFile{"derived property", item(R"(<attribute name="Id" value="x"/>)")},
        BadFile{"read-only property", item(R"(<attribute name="Locked" value="1"/>)")},
        BadFile{"property twice",
                item(R"(<attribute name="I32" value="1"/><attribute name="I32" value="2"/>)")},
        BadFile{"text in an element", item("words")},
        BadFile{"CDATA in an element", item("<![CDATA[x]]>")},
        BadFile{"Integer8 overflow", item(R"(<attribute name="I8" value="128"/>)")},
        BadFile{"negative unsigned", item(R"(<attribute name="U8" value="-1"/>)")},
        BadFile{"UInteger64 overflow",
                item(R"(<attribute name="U64" value="18446744073709551616"/>)")},
        BadFile{"fraction for an integer", item(R"(<attribute name="I32" value="1.5"/>)")},
        BadFile{"padded integer", item(R"(<attribute name="I32" value=" 1"/>)")},
        BadFile{"plus sign", item(R"(<attribute name="I32" value="+1"/>)")},
        BadFile{"empty integer", item(R"(<attribute name="I64" value=""/>)")},
        BadFile{"hex integer", item(R"(<attribute name="I32" value="0x10"/>)")},
        BadFile{"yes for a Boolean", item(R"(<attribute name="Flag" value="yes"/>)")},
        BadFile{"word for a Real", item(R"(<attribute name="Real" value="abc"/>)")},
        BadFile{"lower-case inf", item(R"(<attribute name="Real" value="inf"/>)")},
        BadFile{"Real overflow", item(R"(<attribute name="Real" value="1e999"/>)")},
        BadFile{"bad escape", item(R"(<attribute name="Text" value="a\qb"/>)")},
        BadFile{"short escape", item(R"(<attribute name="Text" value="a\u12"/>)")},
        BadFile{"trailing backslash", item(R"(<attribute name="Text" value="a\"/>)")},
        BadFile{"ill-formed UTF-8", item("<attribute name=\"Text\" value=\"\xC3\x28\"/>")},
        BadFile{"UTF-8 surrogate", item("<attribute name=\"Text\" value=\"\xED\xA0\x80\"/>")},
        BadFile{"unknown literal", item(R"(<attribute name="Color" value="Purple"/>)")},
        BadFile{"bad item",
                item(R"(<attribute name="I32s"><item value="1"/><item value="x"/></attribute>)")},
        BadFile{"item without value", item(R"(<attribute name="I32s"><item/></attribute>)")},
        BadFile{"value for a list", item(R"(<attribute name="I32s" value="1"/>)")},
        BadFile{"items for a single value",
                item(R"(<attribute name="I32"><item value="1"/></attribute>)")},
        BadFile{"values for a containment", item(R"(<attribute name="Part" value="x"/>)")},
        BadFile{"containment of values", item(R"(<contains name="I32"/>)")},
        BadFile{"references for a containment", item(R"(<refers name="Part"/>)")},
        BadFile{"containment for references", item(R"(<contains name="Ref"/>)")},
        BadFile{"two children for one",
                item(R"(<contains name="Part"><element class="iotest.Part"/>)"
                     R"(<element class="iotest.Part"/></contains>)")},
        BadFile{"child of the wrong class",
                item(R"(<contains name="Parts"><element class="iotest.Item"/></contains>)")},
        BadFile{"text as a child", item(R"(<contains name="Parts">x</contains>)")},
        BadFile{"target of the wrong class",
                item(R"(<refers name="PartRef"><target class="iotest.Item" id="x"/></refers>)")},
        BadFile{"target naming nothing",
                item(R"(<refers name="Ref"><target class="iotest.Item"/></refers>)")},
        BadFile{"two targets for one",
                item(R"(<refers name="Ref"><target class="iotest.Item" id="a"/>)"
                     R"(<target class="iotest.Item" id="b"/></refers>)")},
        BadFile{"unknown element identifier",
                item(R"(<refers name="PartRef"><target class="iotest.Part" )"
                     R"(uuid="0b9f2f3c-5a62-4b8e-9a51-3c1d2e4f5a6b"/></refers>)")},
        BadFile{"malformed element identifier",
                model(R"(<element class="iotest.Part" uuid="not-a-uuid"/>)")},
        BadFile{
            "braced element identifier",
            model(
                R"(<element class="iotest.Part" uuid="{0b9f2f3c-5a62-4b8e-9a51-3c1d2e4f5a6b}"/>)")},
        BadFile{
            "nil element identifier",
            model(R"(<element class="iotest.Part" uuid="00000000-0000-0000-0000-000000000000"/>)")},
        BadFile{
            "repeated element identifier",
            model(R"(<element class="iotest.Part" uuid="0b9f2f3c-5a62-4b8e-9a51-3c1d2e4f5a6b"/>)"
                  R"(<element class="iotest.Part" uuid="0b9f2f3c-5a62-4b8e-9a51-3c1d2e4f5a6b"/>)")},
        BadFile{"deep foreign tags", model(nested("<a>", "</a>", 200000))},
        BadFile{"deep containment", item(R"(<contains name="Part">)" + manyParts + "</contains>")}),
    [](::testing::TestParamInfo<BadFile> const& info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name and requires
        // names to be unique. "UTF-8 surrogate" becomes UTF_8_surrogate; two labels that differ
        // only in punctuation would collide.
        std::string name;
        for (char ch : std::string(info.param.what)) {
            // The cast matters because std::isalnum is undefined for negative values, which a
            // plain char can hold.
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// Messages name the line of the fault in the file as written, also after the parse has rewritten
// the text before it in place (a line break inside a value, one right after a tag's name).
TEST(MalformedFile, MessagesNameTheLineAsWritten) {
    // Builds the test's meta classes before the parse. Nothing else here would: newModel() does
    // not touch them, and makeParser() does so only when it is given a lookup, yet the file names
    // iotest.Item.
    classes();
    std::string const head =
        "<?xml version=\"1.0\"?>\n<ormel-model version=\"1\">\n<element\nclass=\"iotest.Item\">\n"
        "<attribute name=\"Text\" value=\"two\nlines\"/>\n";
    std::string const tail = "</element>\n</ormel-model>\n";
    struct Case {
        char const* what;
        std::string text;
        char const* line;
    };
    for (auto const& [what, text, line] : {
             Case{"tags that do not match", head + "<attribute name=\"Name\">\n</wrong>\n" + tail,
                  "(line 8)"},
             Case{"an unknown property", head + "<attribute name=\"NoSuch\" value=\"x\"/>\n" + tail,
                  "(line 7)"},
             Case{"a reference to nothing",
                  head +
                      "<refers name=\"Ref\">\n\n<target class=\"iotest.Item\" id=\"nobody\"/>\n" +
                      "</refers>\n" + tail,
                  "(line 9)"},
         }) {
        TempFolder dir{"ormel_io"};
        auto const path = dir.file("bad.xml");
        writeBytes(path, text);
        auto target = newModel();
        auto parser = makeParser(target, std::make_unique<io::ModelBuilder>(), nullptr);
        // Never committed. Being declared last, it ends before the parser and the model are
        // destroyed at the end of each pass.
        auto transaction = target->beginTransaction(true);
        try {
            parser->parseFile(path, io::UpdateModelURI::No);
            // Unlike FAIL(), this does not return, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << what;
        } catch (io::ReadError const& e) {
            EXPECT_NE(std::string(e.what()).find(line), std::string::npos)
                << what << ": " << e.what();
        }
    }
}

// GoogleTest creates a new fixture object for each test, so each test gets its own temporary
// folder.
class UnreadableFile : public ::testing::Test {
protected:
    // Opens no transaction around the parse, so the zero count is not the result of a rollback by
    // the caller: the refusal itself must leave the model empty.
    void expectRefused(std::u16string const& path) {
        auto target = newModel();
        auto parser = makeParser(target, std::make_unique<io::ModelBuilder>(), nullptr);
        EXPECT_THROW(parser->parseFile(path, io::UpdateModelURI::No), io::ReadError);
        EXPECT_EQ(target->getElementCount(), 0u);
    }
    TempFolder dir{"ormel_io"};
};

TEST_F(UnreadableFile, MissingFileFolderAndOversizedFileAreRefused) {
    expectRefused(dir.file("missing.xml"));
    expectRefused(dir.root.u16string());
    // A sparse file just over the limit costs no disk and is never loaded.
    auto const huge = dir.file("huge.xml");
    // resize_file() needs an existing file, so a small valid model is written first. The file is
    // then extended to one byte beyond the limit, and the added bytes read as zeros.
    writeBytes(huge, model(""));
    std::filesystem::resize_file(std::filesystem::path(huge), io::maxFileSize + 1);
    expectRefused(huge);
}

}  // namespace
