/*
 * Checks the file export from the job handed out by the repository to the bytes on disk. A test
 * takes a job, sets its path and overwrite flag, runs it over objects and then looks at the file,
 * at the exception or at what is left in a scratch folder. The expectations fix an order: path,
 * existing file and content are judged before anything is written, the text is complete before the
 * file is touched, and the write replaces an older file as a whole or not at all.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>

#include "ExportFixture.hpp"
#include "bq/filesystem/PathForm.hpp"
#include "bq/filesystem/ReplacementFile.hpp"
#include "errors/InternalErrors.hpp"
#include "support/RepositoryFailure.hpp"
#include "target/DataType.hpp"
#include "target/DataTypes.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/ExportMessages.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/repository/FileExportType.hpp"
#include "varnock/repository/IFileExport.hpp"

namespace {

using namespace exportfixture;
using Argument = resource_core::BaseMsgID::Argument;
using varnock::repository::FileExportType;
using varnock::repository::IFileExport;

// Each test has its own repository layers and its own scratch folder, which lets tests claim that
// the folder is empty or holds a single entry.
class FileExportTest : public ::testing::Test {
protected:
    std::unique_ptr<IFileExport> job() {
        auto made = layers.repository.getFileExport(FileExportType::Zorbel);
        EXPECT_NE(made, nullptr);
        return made;
    }

    // A job writing to name in the test's folder.
    std::unique_ptr<IFileExport> jobFor(std::string const& name) {
        // The overwrite flag keeps its default, off, so tests that write over a file have to set
        // it themselves.
        auto made = job();
        made->setPath(folder.file(name));
        return made;
    }

    // Makes a new, equal processor on each call. Tests that need the same object twice have to
    // keep the handle.
    target::Processor widget() { return processor(layers.repository, u"Acme", u"Widget"); }

    Layers layers;
    TempFolder folder{"k-export"};
};

TEST_F(FileExportTest, RepositoryHandsOutAZorbelJobWithTheDefaultsAndNothingForOtherTypes) {
    auto const made = job();
    EXPECT_EQ(made->getPath(), u"registerTargets.zbl");
    EXPECT_FALSE(made->getOverwriteOutput());
    made->setOverwriteOutput(true);
    // The setter takes the text without judging it; a path is checked only when the job runs.
    made->setPath(u"any text at all");
    EXPECT_TRUE(made->getOverwriteOutput());
    EXPECT_EQ(made->getPath(), u"any text at all");

    // Values outside the one supported type give a null pointer, not an exception.
    for (int type : {0, 2, -1}) {
        EXPECT_EQ(layers.repository.getFileExport(static_cast<FileExportType>(type)), nullptr)
            << type;
    }
}

TEST_F(FileExportTest,
       WritesTheFunctionFileForAProcessorWithItsLanguageImplementationAliasAndBuild) {
    auto& repository = layers.repository;
    // This compiler goes into the installation layer, so the processor below refers to it with
    // target.get while Acme-C gets a block of its own.
    auto const shipped = make<target::LanguageImplementation>(repository, u"Shipped-C");
    layers.put(DataSource::ZorbelInstall, objects({shipped}));

    auto const cpu = widget();
    auto const compiler = make<target::LanguageImplementation>(repository, u"Acme-C");
    compiler->setWordSize(32);
    compiler->getDataTypes()->getChar()->setSize(8);
    cpu->getLanguageImplementationsMutable().append(compiler);
    cpu->getLanguageImplementationsMutable().append(shipped);
    cpu->getAliasListMutable().append(u"W-1");
    cpu->getAliasListMutable().append(u"W-2");
    auto const w1 = make<target::Alias>(repository, u"W1");
    w1->setFor(cpu);
    auto const build = make<target::BuildMethod>(repository, u"Make");
    build->getSupportedHardwareMutable().append(cpu);

    auto const export_ = jobFor("registerTargets.zbl");
    // Acme-C is not passed in but is reached through the processor, so it is created ahead of it.
    // It is missing from targetObjects, which lists only the objects given to run. The alias and
    // the build method both refer to the processor's existing variable.
    export_->run(objects({cpu, w1, build}));

    EXPECT_EQ(readText(folder.file("registerTargets.zbl")),
              "function registeredObjects = registerTargets(varargin)\n"
              "% This function was generated using target data export.\n"
              "\n"
              "    % Create target.LanguageImplementation \"Acme-C\"\n"
              "    languageimplementation = target.create(\"LanguageImplementation\");\n"
              "    languageimplementation.Name = \"Acme-C\";\n"
              "    languageimplementation.WordSize = 32;\n"
              "    languageimplementation.DataTypes.Char.Size = 8;\n"
              "\n"
              "    % Create target.Processor \"Acme->Widget\"\n"
              "    processor = target.create(\"Processor\");\n"
              "    processor.Name = \"Widget\";\n"
              "    processor.Manufacturer = \"Acme\";\n"
              "    processor.AliasList = [\"W-1\", ...\n"
              "        \"W-2\"];\n"
              "    processor.LanguageImplementations(1) = languageimplementation;\n"
              "    processor.LanguageImplementations(2) = target.get(\"LanguageImplementation\", "
              "\"Shipped-C\");\n"
              "\n"
              "    % Create target.Alias \"W1\"\n"
              "    alias = target.create(\"Alias\");\n"
              "    alias.Name = \"W1\";\n"
              "    alias.For = processor;\n"
              "\n"
              "    % Create target.BuildMethod \"Make\"\n"
              "    buildmethod = target.create(\"BuildMethod\");\n"
              "    buildmethod.Name = \"Make\";\n"
              "    buildmethod.SupportedHardware(1) = processor;\n"
              "\n"
              "    targetObjects = [processor, alias, buildmethod];\n"
              "\n"
              "    % Add the target objects to ZORBEL memory\n"
              "    registeredObjects = target.add(targetObjects, varargin{:});\n"
              "end\n");
    // Running the job leaves its path as it was set.
    EXPECT_EQ(export_->getPath(), folder.file("registerTargets.zbl"));
}

TEST_F(FileExportTest, ASingleObjectGoesIntoTheAddCallWithoutAList) {
    auto const export_ = jobFor("one.zbl");
    export_->run(objects({make<target::BuildMethod>(layers.repository, u"Make")}));
    // The function is named after the file, here one. With a single variable there is no
    // targetObjects line, and the variable goes straight into target.add.
    EXPECT_EQ(readText(folder.file("one.zbl")),
              "function registeredObjects = one(varargin)\n"
              "% This function was generated using target data export.\n"
              "\n"
              "    % Create target.BuildMethod \"Make\"\n"
              "    buildmethod = target.create(\"BuildMethod\");\n"
              "    buildmethod.Name = \"Make\";\n"
              "\n"
              "    % Add the target objects to ZORBEL memory\n"
              "    registeredObjects = target.add(buildmethod, varargin{:});\n"
              "end\n");
}

TEST_F(FileExportTest, TheListNamesEveryInputObjectInInputOrderAndAnObjectGivenTwiceTwice) {
    auto const cpu = widget();
    auto const w1 = make<target::Alias>(layers.repository, u"W1");
    w1->setFor(cpu);
    struct Case {
        std::vector<target::Object> input;
        std::string list;
    };
    // In the first case the processor is created while the alias is being written, but the list
    // still has to follow the input and put alias first. Repeated inputs stay repeated in the
    // list.
    Case const cases[] = {
        // The alias refers to the processor, which is named inside the alias's graph.
        {objects({w1, cpu}), "    targetObjects = [alias, processor];\n"},
        {objects({cpu, cpu}), "    targetObjects = [processor, processor];\n"},
        {objects({cpu, w1, cpu}), "    targetObjects = [processor, alias, processor];\n"},
    };
    int n = 0;
    for (auto const& c : cases) {
        // Each case writes a file of its own, list0.zbl and so on, because a second run onto the
        // same name would be refused with overwrite off.
        std::string const name = "list" + std::to_string(n++) + ".zbl";
        jobFor(name)->run(c.input);
        std::string const text = readText(folder.file(name));
        EXPECT_NE(text.find(c.list + "\n    % Add the target objects to ZORBEL memory\n"
                                     "    registeredObjects = target.add(targetObjects, "
                                     "varargin{:});\nend\n"),
                  std::string::npos)
            << text;
        // Each object is created once, whatever the input repeats.
        EXPECT_EQ(text.find("processor = target.create"), text.rfind("processor = target.create"));
    }
}

// ---- the path ----

TEST_F(FileExportTest, APathWithoutExtensionIsWrittenWithTheZblExtensionAndNamesTheFunction) {
    auto const export_ = jobFor("myTargets");
    export_->run(objects({widget()}));
    // The extension is added only for the file that is written: nothing appears under the bare
    // name, the function is still called myTargets, and getPath returns the path as the caller set
    // it.
    EXPECT_FALSE(std::filesystem::exists(folder.root / "myTargets"));
    std::string const text = readText(folder.file("myTargets.zbl"));
    EXPECT_EQ(text.substr(0, text.find('\n')), "function registeredObjects = myTargets(varargin)");
    EXPECT_EQ(export_->getPath(), folder.file("myTargets"));
}

TEST_F(FileExportTest, APathThatIsNoHostFunctionFileIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::string name;
        std::string argument;  // the file name in the error, in the test's folder
    };
    // The rows cover a wrong or upper-case extension, a first character that is a digit,
    // characters not allowed in a name, reserved words and a name that is one character too long.
    // "function" has no extension, so .zbl is added before the check and shows up in the reported
    // name.
    Case const cases[] = {
        {"upper.ZBL", "upper.ZBL"},
        {"notes.txt", "notes.txt"},
        {"double.zbl.txt", "double.zbl.txt"},
        {"1st.zbl", "1st.zbl"},
        {"with-dash.zbl", "with-dash.zbl"},
        {"with space.zbl", "with space.zbl"},
        {"end.zbl", "end.zbl"},
        {"function", "function.zbl"},
        {std::string(64, 'a') + ".zbl", std::string(64, 'a') + ".zbl"},
    };
    for (auto const& c : cases) {
        auto const export_ = jobFor(c.name);
        // Overwriting is allowed here to show that the flag does not loosen the check of the name.
        export_->setOverwriteOutput(true);
        auto const arguments =
            failureOf<varnock::Export::NotZORBELFile>([&] { export_->run(objects({widget()})); });
        // The argument is the full path in the test's folder, not just the file name.
        EXPECT_EQ(arguments, std::vector<Argument>{Argument(folder.file(c.argument))}) << c.name;
    }
    // Checked once after all the rows, so a single file left by any of them would show.
    EXPECT_TRUE(std::filesystem::is_empty(folder.root));

    // The longest name the host takes still passes.
    jobFor(std::string(63, 'a') + ".zbl")->run(objects({widget()}));
    // 63 characters before the extension pass, while the row with 64 is refused; the extension
    // does not count towards the limit.
    EXPECT_TRUE(std::filesystem::exists(folder.root / (std::string(63, 'a') + ".zbl")));
}

TEST_F(FileExportTest, AnEmptyPathIsRefusedAsNoHostFunctionFile) {
    auto const export_ = job();
    export_->setPath(u"");
    auto const arguments =
        failureOf<varnock::Export::NotZORBELFile>([&] { export_->run(objects({widget()})); });
    // The extension is added to the empty path as to any path without one, and the resulting .zbl
    // is reported as it stands, without a folder in front.
    EXPECT_EQ(arguments, std::vector<Argument>{Argument(std::u16string(u".zbl"))});
    EXPECT_EQ(export_->getPath(), u"");
}

TEST_F(FileExportTest, AnExistingFileIsKeptUnlessOverwriteIsSet) {
    std::u16string const file = folder.file("registerTargets.zbl");
    writeText(file, "old content");
    auto const export_ = jobFor("registerTargets.zbl");

    // Also when nothing would have been exported.
    for (auto const& input : {objects({widget()}), objects({})}) {
        // The empty input shows the order of the checks: the existing file is reported before the
        // lack of objects. If the order were turned round, this run would end with
        // NoObjectsExported.
        auto const arguments = failureOf<varnock::Export::FileExists>([&] { export_->run(input); });
        EXPECT_EQ(arguments, std::vector<Argument>{Argument(file)});
        EXPECT_EQ(readText(file), "old content");
    }

    // The same job can be run again after a refusal; only the flag has changed.
    export_->setOverwriteOutput(true);
    export_->run(objects({widget()}));
    EXPECT_NE(readText(file).find("processor = target.create(\"Processor\");"), std::string::npos);
}

TEST_F(FileExportTest, RunningTheSameJobTwiceWithoutOverwriteFailsTheSecondTime) {
    auto const export_ = jobFor("twice.zbl");
    // The first run leaves the file that makes the next one fail, so the job gets no exemption for
    // a file it wrote itself.
    export_->run(objects({widget()}));
    std::string const first = readText(folder.file("twice.zbl"));
    auto const arguments =
        failureOf<varnock::Export::FileExists>([&] { export_->run(objects({widget()})); });
    EXPECT_EQ(arguments, std::vector<Argument>{Argument(folder.file("twice.zbl"))});

    // Each run starts afresh: the same objects get the same names again.
    export_->setOverwriteOutput(true);
    export_->run(objects({widget()}));
    // widget() gives a new but equal processor each time, so identical text means that no variable
    // number was carried over from the earlier runs; a carried count would give processor2.
    EXPECT_EQ(readText(folder.file("twice.zbl")), first);
}

TEST_F(FileExportTest, AMissingFolderIsReportedAndNeverCreated) {
    // Both settings are tried because permission to overwrite a file must not turn into permission
    // to create a folder.
    for (bool overwrite : {false, true}) {
        auto const export_ = jobFor("missing/out.zbl");
        export_->setOverwriteOutput(overwrite);
        auto const arguments = failureOf<varnock::Export::DirectoryDoesNotExist>(
            [&] { export_->run(objects({widget()})); });
        // The argument is the parent folder, not the file that was asked for.
        EXPECT_EQ(arguments, std::vector<Argument>{Argument(folder.file("missing"))});
        EXPECT_FALSE(std::filesystem::exists(folder.root / "missing"));
    }
}

TEST_F(FileExportTest, ARelativePathIsCheckedAndReportedInItsNativeForm) {
    auto const export_ = job();
    // The folder is looked for below the working directory of the test process and has to be
    // absent there for this test to hold.
    export_->setPath(u"k-export-no-such-folder/out.zbl");
    auto const arguments = failureOf<varnock::Export::DirectoryDoesNotExist>(
        [&] { export_->run(objects({widget()})); });
    // The expected text is built with the same path function instead of a literal, because the
    // result depends on the working directory. Only the reported path is made absolute; getPath
    // keeps the relative text.
    std::u16string const expected =
        bq::filesystem::detail::make_native_form(u"k-export-no-such-folder", true);
    EXPECT_EQ(arguments, std::vector<Argument>{Argument(expected)});
    EXPECT_TRUE(std::filesystem::path(expected).is_absolute());
    EXPECT_EQ(export_->getPath(), u"k-export-no-such-folder/out.zbl");
}

// ---- nothing to export ----

TEST_F(FileExportTest, NoExportedObjectWritesNoFile) {
    auto const shipped = widget();
    layers.put(DataSource::ZorbelInstall, objects({shipped}));
    std::u16string const file = folder.file("registerTargets.zbl");

    auto const export_ = jobFor("registerTargets.zbl");
    // Only the kind of failure matters here, so the arguments are dropped; failureOf itself fails
    // the test when nothing is thrown.
    failureOf<varnock::Export::NoObjectsExported>([&] { export_->run({}); });
    failureOf<varnock::Export::NoObjectsExported>([&] { export_->run(objects({shipped})); });
    // An empty input and an input of installation objects alone both end before a file is created.
    EXPECT_TRUE(std::filesystem::is_empty(folder.root));

    // With overwrite on, an existing file is left as it was.
    writeText(file, "old content");
    export_->setOverwriteOutput(true);
    failureOf<varnock::Export::NoObjectsExported>([&] {
        // The caller's object and the one held by the installation layer are passed together; both
        // count as shipped, so there is still nothing to export.
        export_->run(objects({shipped, layers.stored(shipped)}));
    });
    EXPECT_EQ(readText(file), "old content");
}

TEST_F(FileExportTest, AnInstallationObjectAmongOthersLeavesASkipCommentAndNoVariable) {
    auto const shipped = widget();
    layers.put(DataSource::ZorbelInstall, objects({shipped}));
    auto const export_ = jobFor("mixed.zbl");
    export_->run(objects({shipped, make<target::BuildMethod>(layers.repository, u"Make")}));
    std::string const text = readText(folder.file("mixed.zbl"));
    // The skip comment follows the blank line of the file header and has no blank line of its own
    // after it, so the next block starts on the very next line.
    EXPECT_NE(text.find("\n\n    % Export skipped for 'target.Processor' 'Acme->Widget' object is "
                        "included with ZORBEL.\n    % Create target.BuildMethod \"Make\"\n"),
              std::string::npos)
        << text;
    // Two objects go in but only one has a variable, so the call takes the form for a single
    // object, without a list.
    EXPECT_NE(text.find("registeredObjects = target.add(buildmethod, varargin{:});"),
              std::string::npos);
}

// ---- failures of the generation and of the write ----

TEST_F(FileExportTest, ACollectionOfOtherElementsEndsTheRunWithTheInternalErrorAndWritesNothing) {
    auto const notes = make<target::testing::NoteHolder>(layers.repository, u"Notes");
    auto const export_ = jobFor("notes.zbl");
    try {
        // The processor comes first so that part of the text has already been generated when the
        // collection in notes fails. The empty folder afterwards shows that the file is not
        // started until the whole text exists.
        export_->run(objects({widget(), notes}));
        FAIL() << "expected the internal error";
    } catch (std::logic_error const& error) {
        EXPECT_STREQ(error.what(),
                     varnock::repository::internal_errors::SerializerNonObjectCollection);
        // The error is caught as a logic_error and must also carry the common exception interface,
        // so that code handling that interface sees it as well.
        EXPECT_NE(dynamic_cast<foundation::core::except::IException const*>(&error), nullptr);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.root));
}

TEST_F(FileExportTest, AFileThatCannotBeWrittenIsReportedInsteadOfPassingForSuccess) {
    // A folder where the file should be: every check passes with overwrite on, the open fails.
    std::filesystem::create_directory(folder.root / "taken.zbl");
    auto const export_ = jobFor("taken.zbl");
    export_->setOverwriteOutput(true);
    try {
        export_->run(objects({widget()}));
        FAIL() << "expected SaveError";
    } catch (varnock::repository::Exception<targetrepository::Operations::SaveError> const& error) {
        auto const& arguments = error.GetBaseMsgIDObj().arguments();
        // Fatal, because the next line reads the second argument. The first is the system's own
        // error text and is not compared here.
        ASSERT_EQ(arguments.size(), 2U);
        EXPECT_EQ(arguments[1], Argument(folder.file("taken.zbl")));
    }
    // The folder in the way has to survive the failed write.
    EXPECT_TRUE(std::filesystem::is_directory(folder.root / "taken.zbl"));
}

// Counts down the calls of failingStep: with 1 the first such call fails, with 2 it would be the
// second. Both variables are global because the hook is a plain function pointer and cannot
// capture anything.
int failingCall = 0;
bq::filesystem::testing::ReplaceStep failingStep{};

int failAtStep(bq::filesystem::testing::ReplaceStep step) {
    // The counter is lowered only when the step matches, so other steps do not use it up. With
    // failingCall at 1, the first match brings it to 0 and returns EIO; a later match brings it to
    // -1 and passes. Zero means that the step goes ahead.
    return step == failingStep && --failingCall == 0 ? EIO : 0;
}

// The previous export stays whole whichever step of the write fails, and no temporary file is
// left beside it.
TEST_F(FileExportTest, AFailingWriteKeepsThePreviousExportWhole) {
    using Step = bq::filesystem::testing::ReplaceStep;
    std::u16string const file = folder.file("registerTargets.zbl");
    auto const export_ = jobFor("registerTargets.zbl");
    export_->setOverwriteOutput(true);
    for (auto const step : {Step::Create, Step::Write, Step::Sync, Step::Close, Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Written again in each round, so that a round starts from known content even if an
        // earlier one damaged it.
        writeText(file, "previous export");
        failingStep = step;
        // Has to be set in each round, since the previous failure has used the counter up.
        failingCall = 1;
        bq::filesystem::testing::setReplaceFault(&failAtStep);
        // The helper from support is named in full because this test compares the failure's name
        // along with its arguments, while the fixture's own failureOf returns the arguments alone.
        auto const failure = support::failureOf([&] { export_->run(objects({widget()})); });
        // Taken out as soon as the run is over. The hook is not tied to the job, so it would
        // otherwise stay in place for writes in later tests.
        bq::filesystem::testing::setReplaceFault(nullptr);
        EXPECT_EQ(failure.name, "SaveError");
        // EIO appears as its system text, followed by the path of the export itself and not that
        // of a temporary file.
        EXPECT_EQ(failure.arguments,
                  (std::vector<Argument>{std::string("Input/output error"), file}));
        EXPECT_EQ(readText(file), "previous export");
        // The one entry is the previous export. A temporary file left behind by the failed step
        // would make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(FileExportTest, AnExportThroughALinkReplacesTheLinkedFileAndKeepsItsPermissions) {
    namespace fs = std::filesystem;
    fs::create_directory(folder.root / "real");
    writeText(folder.root / "real" / "registerTargets.zbl", "previous export");
    // Owner-only access is narrower than what a new file usually gets, so a replacement that did
    // not take over the old permissions would be noticed.
    fs::permissions(folder.root / "real" / "registerTargets.zbl",
                    fs::perms::owner_read | fs::perms::owner_write);
    // The link's target is relative and is resolved from the folder that holds the link.
    fs::create_symlink("real/registerTargets.zbl", folder.root / "registerTargets.zbl");

    auto const export_ = jobFor("registerTargets.zbl");
    export_->setOverwriteOutput(true);
    export_->run(objects({widget()}));

    // Renaming the new file over the path as given would have replaced the link with a regular
    // file and left the old content in real. The link has to be followed before the replacement
    // takes place.
    EXPECT_TRUE(fs::is_symlink(folder.root / "registerTargets.zbl"));
    EXPECT_NE(readText(folder.root / "real" / "registerTargets.zbl").find("target.create"),
              std::string::npos);
    EXPECT_EQ(fs::status(folder.root / "real" / "registerTargets.zbl").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// ---- texts ----

TEST_F(FileExportTest, TextsWithQuotesAndLineBreaksKeepEveryStatementOnItsOwnLine) {
    auto const cpu = processor(layers.repository, u"Acme \"Labs\"", u"Two\nLines");
    auto const export_ = jobFor("texts.zbl");
    export_->run(objects({cpu}));
    // The same name is written in two ways. In the comment the line break becomes a space and the
    // quotes stay single, since a break there would turn the rest of the name into a statement. In
    // the value the text is split at the break and joined with char(10), and quotes are doubled.
    EXPECT_EQ(readText(folder.file("texts.zbl")),
              "function registeredObjects = texts(varargin)\n"
              "% This function was generated using target data export.\n"
              "\n"
              "    % Create target.Processor \"Acme \"Labs\"->Two Lines\"\n"
              "    processor = target.create(\"Processor\");\n"
              "    processor.Name = \"Two\" + char(10) + \"Lines\";\n"
              "    processor.Manufacturer = \"Acme \"\"Labs\"\"\";\n"
              "\n"
              "    % Add the target objects to ZORBEL memory\n"
              "    registeredObjects = target.add(processor, varargin{:});\n"
              "end\n");
}

TEST_F(FileExportTest, TextBeyondAsciiIsWrittenAsUtf8WithoutAByteOrderMark) {
    auto const cpu = processor(layers.repository, u"Ünïcode", u"Δelta");
    jobFor("utf8.zbl")->run(objects({cpu}));
    std::string const text = readText(folder.file("utf8.zbl"));
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. A byte order mark would put three bytes in front of the word and fail it.
    EXPECT_EQ(text.rfind("function", 0), 0U);
    EXPECT_NE(text.find(narrow(u"    processor.Name = \"Δelta\";\n")), std::string::npos);
    EXPECT_NE(text.find(narrow(u"    processor.Manufacturer = \"Ünïcode\";\n")), std::string::npos);
}

}  // namespace
