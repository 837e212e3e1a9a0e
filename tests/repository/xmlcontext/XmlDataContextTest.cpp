/*
 * Tests layers that are kept in XML files: restore reads a file into its layer, and adds and
 * removes that yield results write the layer back. A test usually works on one XmlLayers object
 * and then opens another over the same paths, so that what it compares has really been through the
 * file. The failure tests spoil the file or its folder and check three things: the name and
 * arguments of the error, the content left in memory, and the content left on disk. A layer is
 * restored before it is changed, since the outcome of that read decides whether a later write may
 * replace the file.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "XmlLayers.hpp"
#include "bq/i18n/String.hpp"
#include "repository/subscribe/FunctionListener.hpp"
#include "target/Alias.hpp"
#include "target/BuildMethod.hpp"
#include "target/DataTypes.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace {

using namespace xmllayers;

using support::make;

// Searches through the repository and not in one layer, so the object found may come from any of
// them; tests that care ask for its data source.
target::Object find(XmlLayers const& layers, ormel::meta::Class const& cls,
                    std::u16string const& id) {
    return layers.repository.get(cls, id);
}

// Keeps the order of the objects, so comparisons with the result check order as well as content.
std::vector<std::u16string> idsOf(std::vector<target::Object> const& objects) {
    std::vector<std::u16string> ids;
    for (auto const& object : objects) {
        ids.push_back(object->getId());
    }
    return ids;
}

// Three sets of layers share two paths: the first writes, the second reads and then removes an
// alias, the third shows that the removal reached the file.
TEST(XmlDataContextTest, ALayerRoundTripsThroughItsFile) {
    TempFolder temp;
    auto const installPath = temp.file(u"data.xml");
    auto const userPath = temp.file(u"Varnock/userregistrations.xml");
    auto const scratch = newModel();

    XmlLayers first(installPath, userPath);
    first.repository.restore();
    // P0 goes into the installation layer first, so that the build method of the user layer can
    // refer to something outside its own file.
    auto const p0 = make<target::Processor>(scratch, u"P0");
    first.add(DataSource::ZorbelInstall, {p0});

    // Sets values at several depths: a list on the processor, an attribute of the language
    // implementation, and one in its nested data types. A writer that stopped at the top level
    // would lose the last two.
    auto const cpu = make<target::Processor>(scratch, u"X1");
    cpu->getAliasListMutable().append(std::u16string(u"x-1"));
    auto const li = make<target::LanguageImplementation>(scratch, u"X1 C");
    li->setWordSize(64);
    li->getDataTypes()->getInt()->setSize(16);
    cpu->getLanguageImplementationsMutable().append(li);
    auto const alias = make<target::Alias>(scratch, u"X1 alias");
    alias->setFor(cpu);
    auto const method = make<target::BuildMethod>(scratch, u"make");
    method->getSupportedHardwareMutable().append(target::physical::Component(cpu));
    method->getSupportedHardwareMutable().append(target::physical::Component(p0));
    // Three objects are passed and four are stored: the language implementation comes in through
    // the processor and is listed as X1 C.
    first.add(DataSource::UserInstall, {cpu, alias, method});
    ASSERT_TRUE(fs::exists(fs::path(userPath)));

    XmlLayers second(installPath, userPath);
    second.repository.restore();

    auto const written = first.user->getObjects();
    auto const restored = second.user->getObjects();
    EXPECT_EQ(idsOf(restored), (std::vector<std::u16string>{u"X1", u"X1 C", u"X1 alias", u"make"}));
    // Must hold before the loop, which uses one index for both vectors.
    ASSERT_EQ(restored.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Compares by value, since the two sets of layers hold different objects for the same
        // content.
        EXPECT_TRUE(written[i]->equalTo(restored[i])) << bq::i18n::to_string(written[i]->getId());
    }
    // The defaults of what was read did not stay beside the file's values.
    EXPECT_EQ(elementCount(*second.user), elementCount(*first.user));
    // References within the file and into the installation layer resolve to the objects the
    // restored repository holds.
    target::BuildMethod const restoredMethod(
        find(second, target::BuildMethod::metaClass(), u"make"));
    auto const hardware = restoredMethod->getSupportedHardware().toVector();
    ASSERT_EQ(hardware.size(), 2u);
    EXPECT_EQ(ormel::ModelElement(hardware[0]),
              ormel::ModelElement(find(second, target::Processor::metaClass(), u"X1")));
    EXPECT_EQ(ormel::ModelElement(hardware[1]),
              ormel::ModelElement(second.install->getObjects()[0]));
    // The reference leads to the processor in the user layer itself, not to a detached copy, which
    // would have no place in a layer.
    EXPECT_EQ(second.repository.getDataSource(target::Object(hardware[0])),
              DataSource::UserInstall);

    // A change is saved, and the next restore reads it.
    second.remove({find(second, target::Alias::metaClass(), u"X1 alias")});
    XmlLayers third(installPath, userPath);
    third.repository.restore();
    // Removing the alias leaves the processor it stood for and that processor's language
    // implementation.
    EXPECT_EQ(idsOf(third.user->getObjects()),
              (std::vector<std::u16string>{u"X1", u"X1 C", u"make"}));
}

// A missing file is no error on restore. Reading must not make the file or its folder either, so
// both are checked on disk.
TEST(XmlDataContextTest, AMissingFileLoadsAsAnEmptyLayerAndCreatesNothing) {
    TempFolder temp;
    auto const userPath = temp.file(u"Varnock/userregistrations.xml");
    XmlLayers layers(temp.file(u"data.xml"), userPath);

    layers.repository.restore();

    EXPECT_TRUE(layers.user->getObjects().empty());
    EXPECT_TRUE(layers.install->getObjects().empty());
    EXPECT_FALSE(fs::exists(temp.root / "Varnock"));
    EXPECT_FALSE(fs::exists(temp.root / "data.xml"));
}

// A layer whose lookups fail once armed, as a layer whose lock cannot be taken would.
class FailingLookupLayer : public ConcurrentMemory {
public:
    FailingLookupLayer()
        : ConcurrentMemory(std::make_shared<MemoryDataContext>(newFrozenModel())) {}

    // Looking up references while a file is read can reach this layer, which lets a test raise an
    // exception in the middle of a restore.
    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) const override {
        // An empty function means not armed, and lookups then go to the base class. When armed,
        // the functions used here throw, so the base lookup is not reached.
        if (fail) {
            fail();
        }
        return ConcurrentMemory::getTargetObject(cls, id);
    }

    std::function<void()> fail;
};

TEST(XmlDataContextTest, AnUnreadableFileGivesParseErrorAndLeavesTheLayerEmpty) {
    using targetrepository::Operations::InvalidOperation;
    // Well-formed text that parses, with a reference to a processor that the file does not
    // contain. Resolving it has to go on to the other layers, where the armed session layer fails.
    std::string const refersElsewhere =
        "<ormel-model version=\"1\"><element class=\"target.BuildMethod\" id=\"m\">"
        "<attribute name=\"Name\" value=\"m\"/><refers name=\"SupportedHardware\">"
        "<target class=\"target.Processor\" id=\"nowhere\"/></refers></element></ormel-model>";
    // The reason arrives as std::string for parser and file errors and as UTF-16 for the lookup
    // failures below. Its wording is left open here; only the type is checked.
    auto const eightBit = [](Argument const& reason) {
        EXPECT_TRUE(std::holds_alternative<std::string>(reason));
    };
    // spoil damages the file at the given path, lookupFailure arms the session layer or is null to
    // leave it alone, and checkReason examines the first argument of the error.
    struct Case {
        char const* what;
        std::function<void(std::u16string const&)> spoil;
        std::function<void()> lookupFailure;
        std::function<void(Argument const&)> checkReason;
    };
    for (auto const& c : {
             Case{"not well-formed", [](auto const& path) { writeText(path, "<ormel-model"); },
                  nullptr, eightBit},
             Case{"a folder in its place",
                  [](auto const& path) {
                      // The add before this has written a file at the path. It has to go first,
                      // since a directory cannot be created over an existing file.
                      fs::remove(fs::path(path));
                      fs::create_directory(fs::path(path));
                  },
                  nullptr, eightBit},
             Case{"a lookup in another layer fails with a message",
                  [&](auto const& path) { writeText(path, refersElsewhere); },
                  [] { throw varnock::repository::Exception<InvalidOperation>(); },
                  [](Argument const& reason) {
                      // An exception of the repository passes its own message on as the reason.
                      EXPECT_EQ(
                          reason,
                          Argument(varnock::repository::Exception<InvalidOperation>().ToUstring()));
                  }},
             Case{"a lookup in another layer fails with anything else",
                  [&](auto const& path) { writeText(path, refersElsewhere); }, [] { throw 7; },
                  [](Argument const& reason) {
                      // A thrown int carries no message, so a fixed text takes its place and the
                      // caller still gets a ParseError.
                      EXPECT_EQ(reason, Argument(std::u16string(u"Unknown error.")));
                  }},
         }) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        auto const userPath = temp.file(u"userregistrations.xml");
        auto const session = std::make_shared<FailingLookupLayer>();
        XmlLayers layers(temp.file(u"data.xml"), userPath, session);
        layers.repository.restore();
        auto const scratch = newModel();
        // Gives the layer an object and the file some content, so the empty layer at the end is an
        // effect of the failed restore and not its starting state.
        layers.add(DataSource::UserInstall, {make<target::Processor>(scratch, u"X1")});
        ASSERT_EQ(layers.user->getObjects().size(), 1u);
        // Spoiled and armed only after the setup: the first restore and the add have to succeed,
        // and that add would write to the very file that is being spoiled.
        c.spoil(userPath);
        session->fail = c.lookupFailure;

        // Restores the user layer alone, so the error can only stem from its file.
        auto const error = failureOf([&] { layers.repository.restore(DataSource::UserInstall); });

        EXPECT_EQ(error.name, "ParseError");
        ASSERT_EQ(error.arguments.size(), 2u);
        c.checkReason(error.arguments[0]);
        EXPECT_EQ(error.arguments[1], Argument(userPath));
        // Emptied before the read; what the read made is rolled back.
        EXPECT_TRUE(layers.user->getObjects().empty());
        // Counts elements in addition to objects, which would reveal parts of a half-read object
        // that the object list does not show.
        EXPECT_EQ(elementCount(*layers.user), 0u);
    }
}

// A save happens after the change is committed. If it fails, the caller gets a SaveError, but the
// object stays in the layer and listeners have been told; calling code must not take the error to
// mean that nothing was added.
TEST(XmlDataContextTest, AFailedWriteKeepsTheCommittedChangeAndTheNextWriteSavesIt) {
    TempFolder temp;
    // Two folder levels are missing: only one is ever made.
    auto const userPath = temp.file(u"prefs/Varnock/userregistrations.xml");
    XmlLayers layers(temp.file(u"data.xml"), userPath);
    layers.repository.restore();
    int told = 0;
    auto const subscription = layers.user->subscribe(
        std::make_shared<varnock::repository::subscribe::FunctionListener>([&told] { ++told; }));

    // Both prefs and the folder below it are missing, so the write fails after X1 has been added.
    auto const error = failureOf(
        [&] { layers.add(DataSource::UserInstall, {make<target::Processor>(newModel(), u"X1")}); });

    EXPECT_EQ(error.name, "SaveError");
    ASSERT_EQ(error.arguments.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<std::string>(error.arguments[0]));
    EXPECT_EQ(error.arguments[1], Argument(userPath));
    // Told once despite the error, in keeping with the object that is now in the layer.
    EXPECT_EQ(told, 1);
    auto const x1 = find(layers, target::Processor::metaClass(), u"X1");
    ASSERT_TRUE(x1);
    EXPECT_EQ(layers.repository.getDataSource(x1), DataSource::UserInstall);
    // The failed attempt leaves no part of the folder path behind.
    EXPECT_FALSE(fs::exists(temp.root / "prefs"));

    // With one level missing the folder is made, and the whole layer is written.
    fs::create_directory(temp.root / "prefs");
    // Adds only X2, yet the file afterwards holds X1 as well: a write covers the whole layer,
    // which is how the change of the failed save gets to disk.
    layers.add(DataSource::UserInstall, {make<target::Processor>(newModel(), u"X2")});
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(fs::is_directory(temp.root / "prefs" / "Varnock"));

    XmlLayers reread(temp.file(u"data.xml"), userPath);
    reread.repository.restore();
    EXPECT_EQ(idsOf(reread.user->getObjects()), (std::vector<std::u16string>{u"X1", u"X2"}));
}

// The trigger for a write is an add or remove with results in this layer. Changes to other layers
// and edits do not write the file.
TEST(XmlDataContextTest, TheFileIsWrittenOnlyAfterAddsAndRemovesWithResults) {
    TempFolder temp;
    auto const userPath = temp.file(u"userregistrations.xml");
    XmlLayers layers(temp.file(u"data.xml"), userPath);
    layers.repository.restore();
    auto const scratch = newModel();
    // Neither add concerns the user layer, so its file is still missing at the first check.
    layers.add(DataSource::ZorbelInstall, {make<target::Processor>(scratch, u"P0")});
    layers.add(DataSource::Session, {make<target::Processor>(scratch, u"S1")});

    // A remove that finds nothing in the layer.
    layers.remove({find(layers, target::Processor::metaClass(), u"S1")});
    EXPECT_FALSE(fs::exists(fs::path(userPath)));

    // An add made only of a reference to an equal object of another layer.
    layers.add(DataSource::UserInstall, {make<target::Processor>(scratch, u"P0")});
    // The installation layer already holds an equal P0, so no second one is stored. The add still
    // counts as having a result, and the file is written although the layer is empty.
    EXPECT_TRUE(layers.user->getObjects().empty());
    ASSERT_TRUE(fs::exists(fs::path(userPath)));

    // An edit reaches the file with the next write.
    layers.add(DataSource::UserInstall, {make<target::Processor>(scratch, u"X1")});
    auto const x1 = find(layers, target::Processor::metaClass(), u"X1");
    // The edit changes the object in memory only. The next two checks tell the states apart: the
    // new name is absent from the file until the add of X2 writes the layer again.
    layers.user->edit([&x1] { x1->setName(u"Renamed"); });
    EXPECT_EQ(readText(userPath).find("Renamed"), std::string::npos);
    layers.add(DataSource::UserInstall, {make<target::Processor>(scratch, u"X2")});
    EXPECT_NE(readText(userPath).find("Renamed"), std::string::npos);
}

// After a failed read the layer in memory is empty, and saving it would destroy whatever the file
// still holds. Writes are therefore refused for as long as that file is there.
TEST(XmlDataContextTest, AFileThatCouldNotBeReadIsNotOverwritten) {
    TempFolder temp;
    auto const userPath = temp.file(u"userregistrations.xml");
    writeText(userPath, "<ormel-model");
    XmlLayers layers(temp.file(u"data.xml"), userPath);
    EXPECT_EQ(failureOf([&] { layers.repository.restore(); }).name, "ParseError");

    // The add fails only in its save: X1 is in the layer afterwards, while the file keeps its text
    // unchanged.
    auto const error = failureOf(
        [&] { layers.add(DataSource::UserInstall, {make<target::Processor>(newModel(), u"X1")}); });

    EXPECT_EQ(error.name, "SaveError");
    ASSERT_EQ(error.arguments.size(), 2u);
    // The refusal gives its reason as UTF-16 text, whereas the missing folder in the earlier test
    // gave an 8-bit one.
    EXPECT_TRUE(std::holds_alternative<std::u16string>(error.arguments[0]));
    EXPECT_EQ(error.arguments[1], Argument(userPath));
    EXPECT_EQ(readText(userPath), "<ormel-model");
    EXPECT_TRUE(find(layers, target::Processor::metaClass(), u"X1"));

    // Once the file is gone there is nothing left to lose.
    fs::remove(fs::path(userPath));
    // With the file removed, the same layers can save again without another restore. X1 from the
    // refused save is written together with X2.
    layers.add(DataSource::UserInstall, {make<target::Processor>(newModel(), u"X2")});
    XmlLayers reread(temp.file(u"data.xml"), userPath);
    reread.repository.restore();
    EXPECT_EQ(idsOf(reread.user->getObjects()), (std::vector<std::u16string>{u"X1", u"X2"}));
}

}  // namespace
