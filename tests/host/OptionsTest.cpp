/*
 * Checks the option and export objects that host code passes to repository calls: their defaults,
 * how property values are stored and read back, which arguments are refused, and how long a file
 * export lives. Properties are set through the driver and then read back through it or in the
 * native record behind the wrapper. Refusals are compared by message identifier, and several tests
 * also check that a refused call left the property or the file as it was. Exports come from a
 * repository and take their path from a property that has to be set before run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostSupport.hpp"
#include "host/repository/AddOptionsWrapper.hpp"
#include "host/repository/FileExportWrapper.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "support/TextFiles.hpp"

namespace {

using namespace host;
using varnock::repository::internal::kx::IAddOptionsWrapper;
using varnock::repository::internal::kx::IFileExportWrapper;

// Goes through a repository because the FileExport class cannot be constructed by itself.
Array fileExport(zxArray_tag* repo) {
    return driver::call(repo, "getFileExport", {enumerator(exportTypeClass, "Zorbel")});
}

// Creates a Processor, adds it and returns the array from add, which the export tests pass on to
// run.
Array sessionObject(zxArray_tag* repo, std::u16string const& id) {
    Array const made = driver::call(
        repo, "create", {text(u"Processor").get(), text(u"Name").get(), text(id).get()});
    Array const options = addOptions();
    return driver::call(repo, "add", {made.get(), options.get()});
}

TEST(OptionsTest, NewOptionsHoldTheDefaults) {
    Host::get();
    Array const add = driver::construct(addOptionsClass);
    EXPECT_EQ(zxGetClassName(driver::getProperty(add.get(), "DataSource").get()), dataSourceClass);
    // 3 is the value of a fresh object. The next test sets UserInstall and reads 2, so the two can
    // be told apart.
    EXPECT_EQ(enumerationValue(driver::getProperty(add.get(), "DataSource").get()), 3);
    Array const remove = driver::construct(removeOptionsClass);
    // Holds a bare pointer, so add and remove have to stay alive until the loop is done.
    struct Case {
        zxArray_tag* object;
        char const* property;
        bool value;
    };
    for (Case const& c : std::vector<Case>{{add.get(), "AddHiddenAssociations", false},
                                           {add.get(), "SuppressOutput", false},
                                           {remove.get(), "IncludeAssociations", false},
                                           {remove.get(), "IgnoreReusedObjects", true},
                                           {remove.get(), "RemoveHiddenAssociations", false},
                                           {remove.get(), "SuppressOutput", false}}) {
        // The scalar read from the host is compared with a bool, so true stands for 1.
        // IgnoreReusedObjects is the one default in the table that is true.
        EXPECT_EQ(zxGetScalarValue(driver::getProperty(c.object, c.property).get()), c.value)
            << c.property;
    }
}

TEST(OptionsTest, EachObjectHasARecordOfItsOwnReadWhenACallIsMade) {
    Host::get();
    Array const first = driver::construct(addOptionsClass);
    Array const second = driver::construct(addOptionsClass);
    driver::setProperty(first.get(), "DataSource", enumerator(dataSourceClass, "UserInstall"));
    EXPECT_EQ(enumerationValue(driver::getProperty(first.get(), "DataSource").get()), 2);
    // The second object still reads 3 after the first was changed to 2, so the two do not share a
    // record.
    EXPECT_EQ(enumerationValue(driver::getProperty(second.get(), "DataSource").get()), 3);

    // The record is fetched before SuppressOutput is set. Seeing the new value through it shows
    // that the setter writes into the existing record and does not put another in its place.
    auto const record =
        kelvo::factory::detail::boundWrapper<IAddOptionsWrapper>(first.get())->getOptions();
    driver::setProperty(first.get(), "SuppressOutput", logical(true).get());
    EXPECT_TRUE(record->SuppressOutput);

    Array const repo = repository();
    Array const options = addOptions("Session");
    Array const made = driver::call(
        repo.get(), "create",
        {text(u"Processor").get(), text(u"Name").get(), text(u"OptionsReadAtCall").get()});
    driver::call(repo.get(), "add", {made.get(), options.get()});
    // Changes the data source after add has returned. If the options were read any later than the
    // call, the object could end up in the user file.
    driver::setProperty(options.get(), "DataSource", enumerator(dataSourceClass, "UserInstall"));
    fs::path const user = Host::get().userFile();
    // The user file need not exist at all, so a missing file passes as well as one without the id.
    EXPECT_TRUE(!fs::exists(user) ||
                support::readText(user).find("OptionsReadAtCall") == std::string::npos);
}

TEST(OptionsTest, EnumerationArgumentsMustBeObjectsOfTheirClass) {
    Host::get();
    Array const options = driver::construct(addOptionsClass);
    Array const empty(omCreateKELVOEmpty(kelvo::internal::makeInterned(dataSourceClass)));
    // One value has the right class but no element, the other has an element of another
    // enumeration. Both must fail with the same identifier.
    for (zxArray_tag* value : {empty.get(), enumerator(exportTypeClass, "Zorbel")}) {
        EXPECT_EQ(raised([&] {
                      driver::setPropertySlot(options.get(), "DataSource", driver::slot(value));
                  }),
                  "kelvo:Invoke:InvalidArgument");
    }
    // Neither refused value was stored, so the default is still there.
    EXPECT_EQ(enumerationValue(driver::getProperty(options.get(), "DataSource").get()), 3);

    Array const repo = repository();
    // The same rule for a method argument: an empty array of the enumeration class is refused by
    // restore as it was by the property.
    auto const restore =
        driver::methods("varnock.internal.repository.TargetRepository", "restore")[1];
    int nlhs = 0;
    EXPECT_EQ(
        raised([&] {
            driver::callRaw(restore, nlhs, {driver::slot(repo.get()), driver::slot(empty.get())});
        }),
        "kelvo:Invoke:InvalidArgument");
}

TEST(OptionsTest, OptionsOfAnotherClassOrDeletedAreRefused) {
    Array const repo = repository();
    Array const made = driver::call(repo.get(), "create", {text(u"Processor").get()});
    Array const wrongClass = driver::construct(removeOptionsClass);
    Array const deleted = addOptions();
    driver::deleteObjects(deleted.get());
    Array const empty(omCreateKELVOEmpty(kelvo::internal::makeInterned(addOptionsClass)));
    auto const add = driver::methods("varnock.internal.repository.TargetRepository", "add")[1];
    // The options argument is checked the way a self is: another class, a deleted object and an
    // empty array each give InvalidSelf, not InvalidArgument. The slots are filled directly, so
    // the call reaches the method's own check.
    for (zxArray_tag* options : {wrongClass.get(), deleted.get(), empty.get()}) {
        int nlhs = 1;
        EXPECT_EQ(raised([&] {
                      driver::callRaw(add, nlhs,
                                      {driver::slot(repo.get()), driver::slot(made.get()),
                                       driver::slot(options)});
                  }),
                  "kelvo:Invoke:InvalidSelf");
    }
}

TEST(OptionsTest, AFileExportComesOnlyFromARepository) {
    Array const repo = repository();
    EXPECT_EQ(raised([] { driver::construct("varnock.internal.repository.FileExport"); }),
              "kelvo:Invoke:AbstractClass");
    Array const job = fileExport(repo.get());
    EXPECT_EQ(chars(driver::getProperty(job.get(), "Path").get()), u"registerTargets.zbl");
    EXPECT_EQ(zxGetScalarValue(driver::getProperty(job.get(), "OverwriteOutput").get()), 0);
    driver::setProperty(job.get(), "Path", text(u"folder/mine.zbl").get());
    EXPECT_EQ(chars(driver::getProperty(job.get(), "Path").get()), u"folder/mine.zbl");
    // Five characters with a null in third place. The path read back is ab, cut at the null.
    driver::setProperty(job.get(), "Path",
                        Array(zxCreateCharMatrix(1, 5, std::u16string(u"ab\0cd", 5))).get());
    EXPECT_EQ(chars(driver::getProperty(job.get(), "Path").get()), u"ab");
    EXPECT_EQ(raised([&] { driver::setProperty(job.get(), "Path", number(4).get()); }),
              "zorbel:Array:NotScalarText");
}

TEST(OptionsTest, RunsRefuseWhatCannotBeExported) {
    Array const repo = repository();
    Array const job = fileExport(repo.get());
    fs::path const file = Host::get().scratch() / "nothing.zbl";
    driver::setProperty(job.get(), "Path", text(file.u16string()).get());
    // An empty array of the right class gets as far as the export itself, which then finds nothing
    // to write.
    Array const none(omCreateKELVOEmpty(kelvo::internal::makeInterned("target.Object")));
    EXPECT_EQ(raised([&] { driver::call(job.get(), "run", {none.get()}); }),
              "varnock:Export:NoObjectsExported");
    // The refusal has to come before the file is created, and Path must survive the failed run.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(chars(driver::getProperty(job.get(), "Path").get()), file.u16string());

    // A null character would open the file before it, past the extension check.
    fs::path const notes = Host::get().scratch() / "notes.txt";
    support::writeText(notes, "keep");
    // The 11 counts the null and the ten characters after it, so the whole text ends in .zbl while
    // the part before the null ends in .txt.
    std::u16string const sneaky = notes.u16string() + std::u16string(u"\0/x/out.zbl", 11);
    Array const sneakyPath(zxCreateCharMatrix(1, sneaky.size(), sneaky));
    driver::setProperty(job.get(), "Path", sneakyPath.get());
    // With overwriting allowed, the existing notes.txt cannot be the cause of the refusal, which
    // leaves the extension.
    driver::setProperty(job.get(), "OverwriteOutput", logical(true).get());
    Array const cpu = sessionObject(repo.get(), u"OptionsSneaky");
    EXPECT_EQ(raised([&] { driver::call(job.get(), "run", {cpu.get()}); }),
              "varnock:Export:NotZORBELFile");
    // The old content shows that the file was not opened for writing on the way to the error.
    EXPECT_EQ(support::readText(notes), "keep");
}

TEST(OptionsTest, AFileExportKeepsItsRepositoryAndLetsGoWhenDeleted) {
    Array repo = repository();
    Array const cpu = sessionObject(repo.get(), u"OptionsOutlived");
    Array const job = fileExport(repo.get());
    // Held weakly, so that the test does not itself keep the export alive.
    auto const weak =
        kelvo::factory::detail::boundWrapper<IFileExportWrapper>(job.get())->getFileExport();
    fs::path const file = Host::get().scratch() / "outlived.zbl";
    driver::setProperty(job.get(), "Path", text(file.u16string()).get());
    // Deletes the host object and then drops the array too, so nothing on the host side holds the
    // repository when run is called.
    driver::deleteObjects(repo.get());
    repo.reset();
    driver::call(job.get(), "run", {cpu.get()});
    EXPECT_NE(support::readText(file).find("processor.Name = \"OptionsOutlived\";"),
              std::string::npos);
    EXPECT_FALSE(weak.expired());
    // The array job still exists after this. The export ends with the deletion of its host object
    // and does not wait for the array to be released.
    driver::deleteObjects(job.get());
    EXPECT_TRUE(weak.expired());
}

}  // namespace
