/*
 * Writes small XML documents to a temporary folder, reads them with XmlParser into a fresh model
 * and checks what arrives. The first tests look at how values and children from the file combine
 * with the initialiser's defaults, one of them through repeated saves with XmlSerializer.
 * References to target objects go to the lookup function passed to parse, so the tests record its
 * calls or let it throw. The failure tests check that errors from the lookup or from the file come
 * out as ParseError, with the reason first and the path second.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PersistenceSupport.hpp"
#include "errors/Raise.hpp"
#include "persistence/XmlParser.hpp"
#include "persistence/XmlSerializer.hpp"
#include "target/DataTypes.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace {

using namespace persistence;
using varnock::repository::internal::XmlParser;
using varnock::repository::internal::XmlSerializer;

// The elements go in unchecked, so a test can name a class that does not exist and still have a
// well-formed file.
std::string document(std::string const& elements) {
    return "<?xml version=\"1.0\"?>\n<ormel-model version=\"1\">\n" + elements + "</ormel-model>\n";
}

// A resolver that answers nothing and fails the test when it is asked.
target::Object noLookup(ormel::meta::Class const&, std::u16string const&) {
    // ADD_FAILURE records the failure without leaving the function, which still has to return an
    // object. FAIL would not compile here, as it returns without a value.
    ADD_FAILURE() << "nothing should be resolved";
    return {};
}

// A language implementation whose file either leaves out its data types, holds them with one
// data type of its own, or holds them empty.
TEST(XmlParserTest, FileValuesReplaceTheDefaultsInsteadOfStandingBesideThem) {
    // The expected defaults are taken from an implementation made in a separate model, so the test
    // follows the initialiser if its values change and the scratch elements do not enter the
    // counts.
    auto const scratch = newModel();
    auto const defaults = make<target::LanguageImplementation>(scratch, u"defaults");
    int const defaultCharSize = defaults->getDataTypes()->getChar()->getSize();
    int const defaultIntSize = defaults->getDataTypes()->getInt()->getSize();
    // If the default were 16 too, the case that reads 16 from the file would pass even if the
    // value were ignored.
    ASSERT_NE(defaultIntSize, 16);

    // The element is left open here; the case adds its data types and the closing tag follows when
    // the file is written.
    std::string const head =
        "<element class=\"target.LanguageImplementation\" id=\"li\">"
        "<attribute name=\"Name\" value=\"li\"/><attribute name=\"WordSize\" value=\"16\"/>";
    struct Case {
        char const* what;
        std::string dataTypes;
        std::size_t elements;  // in the model after the read
        bool hasDataTypes;
        // Not compared when hasDataTypes is false, so the 0 of the last case is a filler.
        int intSize;
    };
    // The language implementation, its data types and their eleven children.
    std::size_t const whole = 13;
    // 13 is 1 implementation, 1 DataTypes and 11 children. With Int in the file the count must
    // stay 13, as its Int takes the place of the default one; standing beside it would give 14.
    // The empty tag counts as a value too: it leaves the property unset, and 1 element remains.
    for (auto const& c : {
             Case{"not in the file", "", whole, true, defaultIntSize},
             Case{"one child from the file",
                  "<contains name=\"DataTypes\"><element class=\"target.DataTypes\">"
                  "<contains name=\"Int\"><element class=\"target.DataType\">"
                  "<attribute name=\"Size\" value=\"16\"/></element></contains>"
                  "</element></contains>",
                  whole, true, 16},
             Case{"empty in the file", "<contains name=\"DataTypes\"/>", 1, false, 0},
         }) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        auto const path = temp.file(u"data.xml");
        writeText(path, document(head + c.dataTypes + "</element>"));
        auto model = newModel();

        XmlParser(model).parse(path, noLookup);

        ASSERT_EQ(model->getTopLevelElements().size(), 1u);
        EXPECT_EQ(elementCount(model), c.elements);
        target::LanguageImplementation li(model->getTopLevelElements().front());
        EXPECT_EQ(li->getWordSize(), 16);
        // Not in the file: the initialiser's value.
        EXPECT_EQ(li->getAtomicIntegerSize(), defaults->getAtomicIntegerSize());
        EXPECT_EQ(li->getEndianess(), defaults->getEndianess());
        auto const dataTypes = li->getDataTypes();
        // A wrong answer ends the test here, before the data types are used.
        ASSERT_EQ(static_cast<bool>(dataTypes), c.hasDataTypes);
        if (dataTypes) {
            EXPECT_EQ(dataTypes->getInt()->getSize(), c.intSize);
            // In the second case the file gives Int a Size and nothing else, and does not mention
            // Char. The supported flag and the size of Char must therefore come from the defaults
            // even though their parent was read from the file.
            EXPECT_TRUE(dataTypes->getInt()->isSupported());
            EXPECT_EQ(dataTypes->getChar()->getSize(), defaultCharSize);
            // The link back to the owner must hold for data types from the file as well as for
            // default ones.
            EXPECT_EQ(dataTypes->getLanguageImplementation(), li);
        }
    }
}

// A contained collection holds exactly the file's children, not the initialiser's beside them:
// otherwise every save and reload would add another default child. The writer leaves an empty
// collection out, so a collection the file does not hold reads as empty.
TEST(XmlParserTest, ContainedCollectionsHoldExactlyTheFilesChildren) {
    auto const children = [](std::string const& contained) {
        return document(
            "<element class=\"target.testing.DefaultChildren\" id=\"d\">"
            "<attribute name=\"Name\" value=\"d\"/>" +
            contained + "</element>");
    };
    struct Case {
        char const* what;
        std::string text;
        std::vector<int> values;
    };
    // The second case holds the same value as the default child, so a default kept beside it would
    // show as {1, 1}. In the last case the default child must be gone, although the file says
    // nothing about the collection.
    for (auto const& c : {
             Case{"two children",
                  children("<contains name=\"Children\">"
                           "<element class=\"target.testing.Detail\">"
                           "<attribute name=\"Value\" value=\"5\"/></element>"
                           "<element class=\"target.testing.Detail\">"
                           "<attribute name=\"Value\" value=\"6\"/></element></contains>"),
                  {5, 6}},
             Case{"the default child as the file holds it",
                  children("<contains name=\"Children\">"
                           "<element class=\"target.testing.Detail\">"
                           "<attribute name=\"Value\" value=\"1\"/></element></contains>"),
                  {1}},
             Case{"no children", children(""), {}},
         }) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        auto const path = temp.file(u"data.xml");
        writeText(path, c.text);
        auto model = newModel();

        XmlParser(model).parse(path, noLookup);

        ASSERT_EQ(model->getTopLevelElements().size(), 1u);
        auto const holder = model->getTopLevelElements().front();
        // Collected in the order of the collection, so the comparison checks order as well as
        // content.
        std::vector<int> values;
        for (auto const& child :
             holder->getReferences(propertyOf(holder, u"Children")).getItems()) {
            values.push_back(child->get(propertyOf(child, u"Value"), publicAccess).getValue<int>());
        }
        EXPECT_EQ(values, c.values);
        // One for the holder plus its children. This also catches a default child that was taken
        // out of the collection but is still in the model.
        EXPECT_EQ(elementCount(model), 1 + c.values.size());
    }
}

// Saved and read back again and again, a layer stays as it is.
TEST(XmlParserTest, RepeatedSavesAndReloadsKeepAContainedCollectionAsItIs) {
    TempFolder temp;
    auto const path = temp.file(u"userregistrations.xml");
    auto model = newModel();
    make<target::Object>(model, u"d", target::testing::DefaultChildren::metaClass());
    // What one round reads is what the next round saves, so an error would add up. 2 is the holder
    // and its one child; a default added at each read would give 3 in round 0 and 4 in round 1.
    for (int round = 0; round < 3; ++round) {
        XmlSerializer(model).serialize(path);
        model = newModel();
        XmlParser(model).parse(path, noLookup);
        EXPECT_EQ(elementCount(model), 2u) << round;
    }
}

TEST(XmlParserTest, TargetObjectReferencesGoThroughTheResolver) {
    // P1 lives in another model, so the reader can reach it through the resolver alone.
    auto const elsewhere = newModel();
    auto const p1 = make<target::Processor>(elsewhere, u"P1");
    struct Call {
        std::u16string cls;
        std::u16string id;
    };
    std::vector<Call> calls;
    // Notes each request before answering. An identifier other than P1 gets an empty object, which
    // stands for "not found".
    auto const resolver = [&](ormel::meta::Class const& cls, std::u16string const& id) {
        calls.push_back({cls->getQualifiedName(), id});
        return id == u"P1" ? target::Object(p1) : target::Object();
    };

    TempFolder temp;
    auto const path = temp.file(u"data.xml");
    // The holder covers the possible outcomes: Other is found, Part is not, and the collection
    // Items has one target of each kind, the missing one first.
    writeText(
        path,
        document("<element class=\"target.testing.Holder\" id=\"h\">"
                 "<attribute name=\"Name\" value=\"h\"/>"
                 "<refers name=\"Other\"><target class=\"target.Processor\" id=\"P1\"/></refers>"
                 "<refers name=\"Part\"><target class=\"target.FPGA\" id=\"gone\"/></refers>"
                 "<refers name=\"Items\"><target class=\"target.Processor\" id=\"gone\"/>"
                 "<target class=\"target.Processor\" id=\"P1\"/></refers>"
                 "</element>"));
    auto model = newModel();

    XmlParser(model).parse(path, resolver);

    ASSERT_EQ(model->getTopLevelElements().size(), 1u);
    auto const holder = model->getTopLevelElements().front();
    // The very object of the other layer; an identifier nobody holds leaves the reference unset.
    EXPECT_EQ(getRef(holder, u"Other"), p1);
    EXPECT_FALSE(getRef(holder, u"Part"));
    // A missing target is dropped from a collection and leaves no empty entry, so Items has one
    // element and not two.
    EXPECT_EQ(holder->getReferences(propertyOf(holder, u"Items")).getItems(),
              (std::vector<ormel::ModelElement>{p1}));
    // One call each for Other and Part and two for Items. P1 is asked for again although Other has
    // already resolved it.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].cls, u"target.Processor");
    EXPECT_EQ(calls[0].id, u"P1");
    // The class handed to the resolver is the one named in the target tag.
    EXPECT_EQ(calls[1].cls, u"target.FPGA");
    EXPECT_EQ(calls[1].id, u"gone");
}

TEST(XmlParserTest, EveryFailureOfTheReadBecomesParseErrorWithItsReasonKind) {
    using targetrepository::Operations::InvalidOperation;
    // Taken from an equal exception, so the test does not depend on the wording of the message.
    auto const repositoryText = varnock::repository::Exception<InvalidOperation>().ToUstring();
    struct Case {
        char const* what;
        std::function<void()> raise;
        // The kind of string matters as well as its text: arguments that hold different
        // alternatives of the variant are unequal, so "lookup failed" as std::string does not
        // match the same words as std::u16string.
        Argument reason;
    };
    // The second failure can be caught in two ways. Its reason is expected as 16-bit text, so the
    // repository's own form must win over the plain std::exception form, whose reason is 8-bit. A
    // thrown int carries no text and gets the fixed one.
    for (auto const& c : {
             Case{"repository message",
                  [] { throw varnock::repository::Exception<InvalidOperation>(); }, repositoryText},
             Case{"host failure that is also a std::exception",
                  [] { varnock::repository::raiseInternal<std::logic_error>("broken lookup"); },
                  std::u16string(u"broken lookup")},
             Case{"plain std::exception", [] { throw std::runtime_error("lookup failed"); },
                  std::string("lookup failed")},
             Case{"anything else", [] { throw 42; }, std::u16string(u"Unknown error.")},
         }) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        // The accent shows that a path outside ASCII comes back unchanged in the error.
        auto const path = temp.file(u"données.xml");
        // The reference is what makes the reader call the resolver; without it the failure would
        // not be raised.
        writeText(path, document("<element class=\"target.testing.Holder\" id=\"h\">"
                                 "<refers name=\"Other\"><target class=\"target.Processor\" "
                                 "id=\"P1\"/></refers></element>"));
        auto const error = failureOf([&] {
            XmlParser(newModel())
                .parse(path, [&](ormel::meta::Class const&, std::u16string const&) {
                    // raise() throws, so the return after it is not reached. It gives the lambda
                    // the return type that parse needs.
                    c.raise();
                    return target::Object();
                });
        });
        EXPECT_EQ(error.catalog, "targetrepository:Operations");
        EXPECT_EQ(error.name, "ParseError");
        EXPECT_EQ(error.arguments, (std::vector<Argument>{c.reason, path}));
    }
}

TEST(XmlParserTest, FilesTheFrameworkCannotReadGiveParseErrorWithItsText) {
    TempFolder temp;
    struct Case {
        char const* what;
        std::u16string path;
        std::string content;  // none: no file
    };
    // The first file never closes its root element, the second is well-formed but names an unknown
    // class, and the third is not written at all because its content is empty.
    for (auto const& c : {
             Case{"not well-formed", temp.file(u"broken.xml"), "<ormel-model version=\"1\">"},
             Case{"unknown class", temp.file(u"unknown.xml"),
                  document("<element class=\"no.Such\" id=\"x\"/>")},
             Case{"missing file", temp.file(u"missing.xml"), ""},
         }) {
        SCOPED_TRACE(c.what);
        if (!c.content.empty()) {
            writeText(c.path, c.content);
        }
        auto const error = failureOf([&] { XmlParser(newModel()).parse(c.path, noLookup); });
        EXPECT_EQ(error.name, "ParseError");
        // Both arguments are indexed below, so a wrong count has to end the test here.
        ASSERT_EQ(error.arguments.size(), 2u);
        // The framework's reader fails with a plain std::exception: an 8-bit reason.
        EXPECT_TRUE(std::holds_alternative<std::string>(error.arguments[0]));
        EXPECT_EQ(error.arguments[1], Argument(c.path));
    }
}

}  // namespace
