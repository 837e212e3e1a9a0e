/*
 * Drives create, add, get, remove, restore and getFileExport through the host's call interface and
 * then looks at the native objects behind the returned arrays. An object is first created, which
 * stores nothing, and then added to a data source, after which get finds it by class and
 * identifier. Repositories obtained separately see the same stored objects, so the tests use
 * different names, and those that need an empty session restore it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostSupport.hpp"
#include "host/binding/ObjectPolicy.hpp"
#include "support/TextFiles.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"

namespace {

using namespace host;

// Only the Name is set, yet the lookups below find the object by identifier, because for the
// classes used here the identifier follows the name.
Array created(zxArray_tag* repo, std::u16string const& cls, std::u16string const& id) {
    return driver::call(repo, "create", {text(cls).get(), text(u"Name").get(), text(id).get()});
}

// The source is the name of a data source enumerator: Session lasts until a restore, whereas
// UserInstall is also written to the user file.
Array added(zxArray_tag* repo, std::u16string const& cls, std::u16string const& id,
            char const* source = "Session") {
    Array const made = created(repo, cls, id);
    Array const options = addOptions(source);
    return driver::call(repo, "add", {made.get(), options.get()});
}

Array byId(zxArray_tag* repo, std::u16string const& cls, std::u16string const& id) {
    return driver::call(repo, "get", {text(cls).get(), text(id).get()});
}

// A lookup that finds nothing still returns one element, a target.Object holding null. The test is
// therefore whether that element is set, since the element count would be 1 either way.
bool present(zxArray_tag* repo, std::u16string const& cls, std::u16string const& id) {
    return static_cast<bool>(element<target::Object>(byId(repo, cls, id).get()));
}

TEST(TargetRepositoryTest, AProtectedRepositoryHandsOutCopies) {
    Array const plain = repository();
    added(plain.get(), u"Processor", u"RepoShared");
    Array const stored = byId(plain.get(), u"Processor", u"RepoShared");
    // The identifier is matched without regard to case, and an unprotected repository returns the
    // stored object itself, so both lookups give the same native object.
    EXPECT_EQ(hostObject(byId(plain.get(), u"Processor", u"reposhared").get()),
              hostObject(stored.get()));
    Array const guarded = repository(true);
    Array const copy = byId(guarded.get(), u"Processor", u"RepoShared");
    // The protected repository finds what was added through the plain one but returns a different
    // native object with the same identifier, so changes to the copy do not go to the stored
    // object.
    EXPECT_NE(hostObject(copy.get()), hostObject(stored.get()));
    EXPECT_EQ(element<target::Object>(copy.get())->getId(), u"RepoShared");
}

TEST(TargetRepositoryTest, AddWithoutOptionsGoesToTheSessionAndReports) {
    Array const repo = repository();
    Array const made = created(repo.get(), u"Processor", u"RepoReported");
    // Capturing starts after the object is created, so the single expected write belongs to add
    // alone.
    services::io::uout.beginCapture();
    Array const result = driver::call(repo.get(), "add", {made.get()});
    auto const writes = services::io::uout.endCapture();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes.front().find(u"RepoReported"), std::u16string::npos);
    EXPECT_EQ(zxGetNumberOfElements(result.get()), 1u);
    // Restoring just the session makes the object disappear, which proves that add without options
    // had put it there and not in a layer kept on disk.
    Array const restored =
        driver::call(repo.get(), "restore", {enumerator(dataSourceClass, "Session")});
    EXPECT_FALSE(present(repo.get(), u"Processor", u"RepoReported"));
}

TEST(TargetRepositoryTest, GetsByClassClassNameIdAndNameValuePairs) {
    Array const repo = repository();
    added(repo.get(), u"Processor", u"RepoFound");
    Array const missing = byId(repo.get(), u"Processor", u"RepoNowhere");
    EXPECT_EQ(zxGetClassName(missing.get()), "target.Object");
    EXPECT_EQ(zxGetNumberOfElements(missing.get()), 1u);
    EXPECT_FALSE(element<target::Object>(missing.get()));

    // With three arguments the second is a property name and the third its value, whereas with two
    // the second is an identifier.
    Array const byPairs =
        driver::call(repo.get(), "get",
                     {text(u"Processor").get(), text(u"Name").get(), text(u"RepoFound").get()});
    ASSERT_EQ(zxGetNumberOfElements(byPairs.get()), 1u);
    EXPECT_EQ(element<target::Object>(byPairs.get())->getId(), u"RepoFound");

    Array const all = driver::call(repo.get(), "get", {text(u"Processor").get()});
    // The class may also be given as a host object over the meta class. It must select as many
    // elements as the class name does.
    Array const cls(varnock::repository::internal::kx::announceElement(
        target::Processor::metaClass(), kelvo::internal::makeInterned("ormel.meta.Class")));
    Array const allByClass = driver::call(repo.get(), "get", {cls.get()});
    EXPECT_EQ(zxGetNumberOfElements(allByClass.get()), zxGetNumberOfElements(all.get()));
    EXPECT_GE(zxGetNumberOfElements(all.get()), 1u);

    // A number is neither a class object nor a text, so the first argument is refused even though
    // more arguments follow.
    EXPECT_EQ(
        raised([&] {
            driver::call(repo.get(), "get", {number(5).get(), text(u"x").get(), number(1).get()});
        }),
        "zorbel:Array:NotScalarText");
}

TEST(TargetRepositoryTest, CreateWithPairsSetsTheProperties) {
    Array const repo = repository();
    // The language is created but not added: an object outside the repository can still serve as a
    // property value.
    Array const language = created(repo.get(), u"LanguageImplementation", u"RepoLang");
    Array const cpu =
        driver::call(repo.get(), "create",
                     {text(u"Processor").get(), text(u"Name").get(), text(u"RepoCpu").get(),
                      text(u"LanguageImplementations").get(), language.get()});
    EXPECT_EQ(zxGetClassName(cpu.get()), "target.Processor");
    auto const processor = element<target::Processor>(cpu.get());
    EXPECT_EQ(processor->getName(), u"RepoCpu");
    EXPECT_EQ(processor->getLanguageImplementations().size(), 1u);
    // create only builds the object. Until add is called, a lookup does not find it.
    EXPECT_FALSE(present(repo.get(), u"Processor", u"RepoCpu"));
}

TEST(TargetRepositoryTest, RemoveByClassNamesAndIds) {
    Array const repo = repository();
    Array const options = removeOptions();
    auto const names = [](std::vector<std::u16string> const& texts) {
        return Array(zxCreateStringArray(1, texts.size(), texts));
    };
    struct Case {
        std::vector<std::u16string> classes;
        std::vector<std::u16string> ids;
        std::vector<bool> remaining;  // of a, b, c as processors, then b as a board
        std::string raised;
    };
    // One class applies to all identifiers. Several classes pair with identifiers by position:
    // Processor and Board with RmA, RmB, RmC remove the processor RmA and the board RmB, and the
    // surplus RmC is ignored. An empty list on either side removes nothing, and more classes than
    // identifiers is an error that leaves even the first pair in place.
    std::vector<Case> const cases = {
        {{u"Processor"}, {u"RmA", u"RmB", u"RmC"}, {false, false, false, true}, "none"},
        {{u"Processor", u"Board"}, {u"RmA", u"RmB", u"RmC"}, {false, true, true, false}, "none"},
        {{}, {u"RmA", u"RmB"}, {true, true, true, true}, "none"},
        {{u"Processor"}, {}, {true, true, true, true}, "none"},
        {{u"Processor", u"Board"},
         {u"RmA"},
         {true, true, true, true},
         "internal: Every class name needs an identifier."},
    };
    // Each case adds its four objects anew and ends by restoring the session, so what one case
    // removes does not affect the next.
    for (Case const& c : cases) {
        for (auto const* id : {u"RmA", u"RmB", u"RmC"}) {
            added(repo.get(), u"Processor", id);
        }
        // The board shares its identifier with a processor, which shows whether removal respects
        // the class.
        added(repo.get(), u"Board", u"RmB");
        Array const classes = names(c.classes);
        Array const ids = names(c.ids);
        EXPECT_EQ(raised([&] {
                      driver::call(repo.get(), "remove", {classes.get(), ids.get(), options.get()});
                  }),
                  c.raised);
        std::vector<bool> const remaining{
            present(repo.get(), u"Processor", u"RmA"), present(repo.get(), u"Processor", u"RmB"),
            present(repo.get(), u"Processor", u"RmC"), present(repo.get(), u"Board", u"RmB")};
        EXPECT_EQ(remaining, c.remaining)
            << c.classes.size() << " classes, " << c.ids.size() << " ids";
        driver::call(repo.get(), "restore", {enumerator(dataSourceClass, "Session")});
    }
}

TEST(TargetRepositoryTest, RestoreRereadsTheLayersFromTheirFiles) {
    Array const repo = repository();
    added(repo.get(), u"Processor", u"RepoOnDisk", "UserInstall");
    added(repo.get(), u"Processor", u"RepoInSession");
    fs::path const user = Host::get().userFile();
    // The saved text contains RepoOnDisk but not RepoLater. Writing it back below changes the file
    // without the repository's knowledge, so only a real reread can make RepoLater vanish.
    std::string const saved = support::readText(user);
    added(repo.get(), u"Processor", u"RepoLater", "UserInstall");
    support::writeText(user, saved);

    driver::call(repo.get(), "restore", {enumerator(dataSourceClass, "UserInstall")});
    EXPECT_FALSE(present(repo.get(), u"Processor", u"RepoLater"));
    EXPECT_TRUE(present(repo.get(), u"Processor", u"RepoOnDisk"));
    // Restoring one named layer leaves the others alone, so the session object survives here. The
    // call without arguments further down empties the session too.
    EXPECT_TRUE(present(repo.get(), u"Processor", u"RepoInSession"));

    driver::call(repo.get(), "restore", {});
    EXPECT_TRUE(present(repo.get(), u"Processor", u"RepoOnDisk"));
    EXPECT_FALSE(present(repo.get(), u"Processor", u"RepoInSession"));
}

TEST(TargetRepositoryTest, OnlyTheHostLanguageExportExists) {
    Array const repo = repository();
    // The enumeration value is built from the bare integer 2, to have a valid object of the type
    // for which no export exists.
    Array const other = driver::construct(exportTypeClass, {Array(zxCreateInt32Scalar(2)).get()});
    // Counted after the argument exists, so an equal count afterwards means the failing call
    // released every array it made.
    long const before = zxLiveArrayCount();
    EXPECT_EQ(raised([&] { driver::call(repo.get(), "getFileExport", {other.get()}); }),
              "internal: There is no file export of that type.");
    EXPECT_EQ(zxLiveArrayCount(), before);
    Array const job =
        driver::call(repo.get(), "getFileExport", {enumerator(exportTypeClass, "Zorbel")});
    EXPECT_EQ(zxGetClassName(job.get()), "varnock.internal.repository.FileExport");
}

}  // namespace
