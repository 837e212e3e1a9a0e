/*
 * Checks that a model written as XML reads back as an equal model, and that a write which cannot
 * complete is reported as SaveError. The round trip takes the model from Layer, writes it with
 * XmlSerializer and parses the text into a fresh model, with findIn turning the class and
 * identifier the parser asks for into an object. The failure tests run the same writer through
 * failureOf and look at the name and arguments of the error. Each test makes its own models and
 * temporary folder, so none depends on another.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PersistenceSupport.hpp"
#include "bq/i18n/String.hpp"
#include "errors/Raise.hpp"
#include "persistence/XmlParser.hpp"
#include "persistence/XmlSerializer.hpp"
#include "target/Alias.hpp"
#include "target/BuildMethod.hpp"
#include "target/DataTypes.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace {

using namespace persistence;
using varnock::repository::internal::XmlParser;
using varnock::repository::internal::XmlSerializer;

// The repository's lookup over some models: the object of exactly that class and identifier.
target::Object findIn(std::vector<ormel::Model> const& models, ormel::meta::Class const& cls,
                      std::u16string const& id) {
    // Models are searched in the order given and the first match wins, so an identifier present in
    // two of them resolves to the earlier one.
    for (auto const& model : models) {
        for (auto const& element : model->getAllElements()) {
            if (element->getMetaClass() == cls && target::Object(element)->getId() == id) {
                return target::Object(element);
            }
        }
    }
    // No match gives an empty object rather than an error.
    return {};
}

// Two models, so that the written one has a reference that leaves it: model is written, other
// holds the processor it refers to. Members are initialised in declaration order, so other must
// stay above elsewhere, which is made in it.
struct Layer {
    ormel::Model model = newModel();
    ormel::Model other = newModel();
    target::Processor elsewhere = make<target::Processor>(other, u"Elsewhere");

    Layer() {
        // The quotes in the identifier make the writer escape an attribute value.
        auto cpu = make<target::Processor>(model, u"X1 \"fast\"");
        cpu->getAliasListMutable().append(std::vector<std::u16string>{u"x1", u"X-1"});
        auto li = make<target::LanguageImplementation>(model, u"X1 C");
        li->setWordSize(64);
        li->getDataTypes()->getInt()->setSize(16);
        li->getDataTypes()->getHalf()->setIsSupported(false);
        cpu->getLanguageImplementationsMutable().append(li);
        make<target::Alias>(model, u"X1 alias")->setFor(cpu);
        // Order matters here: the round-trip test takes this method as the last top-level element,
        // and elsewhere as its last supported hardware.
        auto method = make<target::BuildMethod>(model, u"make");
        method->getSupportedHardwareMutable().append(target::physical::Component(cpu));
        method->getSupportedHardwareMutable().append(target::physical::Component(elsewhere));
    }
};

TEST(XmlSerializerTest, WritesObjectsByIdAndReadsBackEqualObjects) {
    Layer layer;
    TempFolder temp;
    auto const path = temp.file(u"userregistrations.xml");
    // Whatever the file held before is replaced.
    writeText(path, std::string(100000, 'x'));

    XmlSerializer(layer.model).serialize(path);

    auto const text = readText(path);
    EXPECT_NE(text.find("id=\"X1 &quot;fast&quot;\""), std::string::npos) << text;
    EXPECT_EQ(text.find("uuid="), std::string::npos) << text;
    // Writing over the old 100000 characters without truncating the file would leave a run of x
    // after the new text.
    EXPECT_EQ(text.find("xxxx"), std::string::npos);
    // The two positions differ only with at least two line breaks. With one they are the same, and
    // with none both are npos.
    EXPECT_NE(text.find('\n'), text.rfind('\n')) << "indented";

    auto const read = newModel();
    // The lookup covers the model being filled and the other layer. The written model is left out,
    // so a reference cannot resolve to an original object and pass by accident.
    XmlParser(read).parse(path, [&](ormel::meta::Class const& cls, std::u16string const& id) {
        return findIn({read, layer.other}, cls, id);
    });

    auto const written = layer.model->getTopLevelElements();
    auto const restored = read->getTopLevelElements();
    // Fatal on purpose, because the loop below uses positions in written to index restored.
    ASSERT_EQ(restored.size(), written.size());
    EXPECT_EQ(elementCount(read), elementCount(layer.model));
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Pairs are taken by position, so the order of the top-level elements must survive as
        // well.
        EXPECT_TRUE(target::Data(written[i])->equalTo(target::Data(restored[i])))
            << bq::i18n::to_string(target::Object(written[i])->getId());
    }
    // A reference into another layer resolves to that layer's very object.
    target::BuildMethod method(restored.back());
    EXPECT_EQ(ormel::ModelElement(method->getSupportedHardware().toVector().back()),
              ormel::ModelElement(layer.elsewhere));
}

TEST(XmlSerializerTest, AWriteIntoAMissingFolderFailsAndMakesNoFolder) {
    Layer layer;
    TempFolder temp;
    auto const path = temp.file(u"Varnock/userregistrations.xml");

    auto const error = failureOf([&] { XmlSerializer(layer.model).serialize(path); });

    EXPECT_EQ(error.catalog, "targetrepository:Operations");
    EXPECT_EQ(error.name, "SaveError");
    ASSERT_EQ(error.arguments.size(), 2u);
    // The wording of the reason is left open and only the file name is looked for in it, while the
    // second argument must be the exact path.
    EXPECT_TRUE(holdsText(error.arguments[0], "userregistrations.xml"));
    EXPECT_EQ(error.arguments[1], Argument(path));
    EXPECT_FALSE(fs::exists(temp.root / "Varnock"));
}

// The writer follows references through proxies, so a proxy whose resolution fails makes the
// write fail with that failure.
TEST(XmlSerializerTest, EveryFailureOfTheWriteBecomesSaveErrorWithItsReasonKind) {
    using targetrepository::Operations::InvalidOperation;
    auto const repositoryText = varnock::repository::Exception<InvalidOperation>().ToUstring();
    // The reason is compared by string type as well as text: a plain std::exception is expected to
    // give a narrow string, the other cases UTF-16. The host failure fits both descriptions, so
    // its UTF-16 expectation settles which one wins.
    struct Case {
        char const* what;
        std::function<void()> raise;
        Argument reason;
    };
    for (auto const& c : {
             Case{"repository message",
                  [] { throw varnock::repository::Exception<InvalidOperation>(); }, repositoryText},
             Case{"host failure that is also a std::exception",
                  [] { varnock::repository::raiseInternal<std::logic_error>("no target"); },
                  std::u16string(u"no target")},
             Case{"plain std::exception", [] { throw std::runtime_error("disk full"); },
                  std::string("disk full")},
             Case{"anything else", [] { throw 42; }, std::u16string(u"Unknown error.")},
         }) {
        SCOPED_TRACE(c.what);
        auto const model = newModel();
        auto const holder = make<target::Object>(model, u"h", target::testing::Holder::metaClass());
        // The reference is a proxy, so raise runs when the writer resolves it inside serialize,
        // not while the model is being built.
        setRef(holder, u"Other",
               ormel::ModelElementImpl::createProxy(target::Processor::metaClass(),
                                                    [&c]() -> ormel::ModelElement {
                                                        c.raise();
                                                        return {};
                                                    }));
        TempFolder temp;
        // The accented name has to come back unchanged as the second argument of the error.
        auto const path = temp.file(u"données.xml");
        writeText(path, "before");

        auto const error = failureOf([&] { XmlSerializer(model).serialize(path); });

        EXPECT_EQ(error.name, "SaveError");
        EXPECT_EQ(error.arguments, (std::vector<Argument>{c.reason, path}));
        // Nothing reached the output, so the file is as it was.
        EXPECT_EQ(readText(path), "before");
    }
}

}  // namespace
