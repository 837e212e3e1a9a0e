// A save that fails or dies part-way must leave the user's file as it was before, complete.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "PersistenceSupport.hpp"
#include "bq/filesystem/ReplacementFile.hpp"
#include "bq/i18n/String.hpp"
#include "persistence/XmlSerializer.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace {

using namespace persistence;
using varnock::repository::internal::XmlSerializer;
using Step = bq::filesystem::testing::ReplaceStep;

// Enough objects that one save takes many write calls and some milliseconds.
ormel::Model largeLayer(std::u16string const& tag, int count = 3000) {
    // The tag goes into each name and alias, so layers with different tags differ in their bytes.
    // The number keeps names apart once the letters repeat: with tag "new", i = 27 gives "new cpu
    // b27".
    auto model = newModel();
    for (int i = 0; i < count; ++i) {
        auto cpu =
            make<target::Processor>(model, tag + u" cpu " + std::u16string(1, u'a' + i % 26) +
                                               bq::i18n::to_ustring(std::to_string(i)));
        cpu->getAliasListMutable().append(std::vector<std::u16string>{tag + u" alias"});
    }
    return model;
}

std::string savedBytes(ormel::Model const& model, TempFolder const& temp, std::string const& name) {
    // The file stays in the folder after its bytes are returned, so tests that list the folder
    // must expect its name as well.
    auto const path = temp.file(name);
    XmlSerializer(model).serialize(path);
    return readText(path);
}

using support::entriesOf;

// Runs body in a forked child and returns its exit status (or the signal that ended it).
template <class Body>
int inChild(Body body) {
    pid_t const pid = ::fork();
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // parent, so the test program's own output and cleanup do not happen twice.
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, for example 137 for SIGKILL (9), which
    // cannot be mistaken for the 0 of success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SafeSaveTest, AFileSizeLimitReachedMidwayLeavesTheOldFileWhole) {
    TempFolder temp;
    auto const oldBytes = savedBytes(largeLayer(u"old", 10), temp, "old.xml");
    auto const path = temp.file(u"userregistrations.xml");
    writeText(path, oldBytes);
    auto const model = largeLayer(u"new");

    // The signal setting and the size limit hold for a whole process, so they are made in a child
    // and end with it. By default SIGXFSZ would kill the child at the limit; ignored, it lets the
    // write fail with an error that the serializer can report.
    int const status = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // 64 KiB is less than the 3000 processors need, so the limit is reached after part of the
        // document has been written.
        rlimit const limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            XmlSerializer(model).serialize(path);
        } catch (varnock::repository::IException const& e) {
            return e.GetBaseMsgIDObj().messageName() == "SaveError" ? 0 : 2;
        }
        return 1;
    });

    EXPECT_EQ(status, 0) << "1: the save reported success, 2: another failure";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole documents.
    EXPECT_TRUE(readText(path) == oldBytes);
    // The full listing also shows that no temporary file stayed behind.
    EXPECT_EQ(entriesOf(temp.root), (std::vector<std::string>{"old.xml", "userregistrations.xml"}));
}

TEST(SafeSaveTest, AProcessKilledWhileSavingLeavesOneCompleteDocument) {
    TempFolder temp;
    auto const first = largeLayer(u"first");
    // The two layers differ in tag and in length, so a cut or mixed file equals neither of the
    // expected documents.
    auto const second = largeLayer(u"second", 2500);
    auto const firstBytes = savedBytes(first, temp, "first.xml");
    auto const secondBytes = savedBytes(second, temp, "second.xml");
    // The save must be long enough for a kill to have a chance of landing inside it.
    ASSERT_GT(firstBytes.size(), 256u * 1024);
    auto const path = temp.file(u"userregistrations.xml");

    // The delay grows from 5 ms in round 0 to 82 ms in round 11, so the kill lands at different
    // points of a save. The file is reset to the first document before each fork.
    for (int round = 0; round < 12; ++round) {
        writeText(path, firstBytes);
        pid_t const pid = ::fork();
        if (pid == 0) {
            // This loop has no end; the kill stops it. It begins with the second layer because the
            // file already holds the first, and then alternates so that successive saves change
            // the content.
            for (int i = 0;; ++i) {
                XmlSerializer(i % 2 == 0 ? second : first).serialize(path);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        // The child has been waited for, so nothing is writing any more. SIGKILL cannot be caught
        // and lets no cleanup code run, which is why just the document is checked here and not the
        // folder listing.
        auto const bytes = readText(path);
        EXPECT_TRUE(bytes == firstBytes || bytes == secondBytes)
            << "round " << round << ": " << bytes.size() << " bytes";
    }
}

// failNthCall is a plain function without state of its own, so what it should fail is kept in
// these variables. InjectedFault sets them.
int failingCall = 0;
Step failingStep = Step::Write;
int callsOfStep = 0;

// Returns an errno value to make the step fail, or 0 to let it go on. Other steps are not counted.
// For Write and call 4, three writes pass, the fourth gives ENOSPC and later ones pass again.
int failNthCall(Step step) {
    if (step == failingStep && ++callsOfStep == failingCall) {
        return ENOSPC;
    }
    return 0;
}

// Installs the fault for the length of a scope. The counters are set before the hook, so the hook
// starts from a clean count. Copying is ruled out because the copy's destructor would remove the
// hook while the original still needs it.
struct InjectedFault {
    InjectedFault(Step step, int call) {
        failingStep = step;
        failingCall = call;
        callsOfStep = 0;
        bq::filesystem::testing::setReplaceFault(&failNthCall);
    }
    ~InjectedFault() { bq::filesystem::testing::setReplaceFault(nullptr); }
    InjectedFault(InjectedFault const&) = delete;
    InjectedFault& operator=(InjectedFault const&) = delete;
};

TEST(SafeSaveTest, EveryFailingStepBeforeTheRenameKeepsTheOldFileAndRaisesSaveError) {
    struct Case {
        Step step;
        int call;
    };
    auto const model = largeLayer(u"new");
    // Write is tried twice: call 1 fails with nothing written, call 4 with part of the document
    // already out. That second case needs a layer large enough for four write calls.
    for (auto const c : {Case{Step::Create, 1}, Case{Step::Write, 1}, Case{Step::Write, 4},
                         Case{Step::Sync, 1}, Case{Step::Close, 1}, Case{Step::Rename, 1}}) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << ", call " << c.call);
        TempFolder temp;
        auto const existing = temp.file(u"userregistrations.xml");
        writeText(existing, "<old/>");
        auto const fresh = temp.file(u"fresh.xml");
        {
            InjectedFault const fault(c.step, c.call);
            auto const error = failureOf([&] { XmlSerializer(model).serialize(existing); });
            EXPECT_EQ(error.name, "SaveError");
            // Stops the test here if the count is wrong, since the next lines index both
            // arguments.
            ASSERT_EQ(error.arguments.size(), 2u);
            EXPECT_TRUE(holdsText(error.arguments[0], "No space left on device"));
            EXPECT_EQ(error.arguments[1], Argument(existing));
            // The first save has used up the count. Without this reset it would already be past
            // c.call, and the save to the fresh path would meet no fault.
            callsOfStep = 0;
            EXPECT_EQ(failureOf([&] { XmlSerializer(model).serialize(fresh); }).name, "SaveError");
        }
        EXPECT_EQ(readText(existing), "<old/>");
        // No temporary file is left behind, and a file that did not exist is not made.
        EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{"userregistrations.xml"});
    }
}

// After the rename the new document is in place, but it is not known to survive a crash.
TEST(SafeSaveTest, AFailedFolderSyncIsReportedWithTheNewFileInPlace) {
    TempFolder temp;
    auto const model = largeLayer(u"new", 5);
    // The expected bytes are saved before the fault is installed, as this save has to succeed.
    auto const newBytes = savedBytes(model, temp, "reference.xml");
    auto const path = temp.file(u"userregistrations.xml");
    writeText(path, "<old/>");

    InjectedFault const fault(Step::SyncFolder, 1);
    EXPECT_EQ(failureOf([&] { XmlSerializer(model).serialize(path); }).name, "SaveError");
    EXPECT_TRUE(readText(path) == newBytes);
}

TEST(SafeSaveTest, PermissionsAndLinksSurviveASave) {
    TempFolder temp;
    auto const model = largeLayer(u"new", 5);
    auto const newBytes = savedBytes(model, temp, "reference.xml");

    auto const restricted = temp.file(u"restricted.xml");
    writeText(restricted, "<old/>");
    // The save puts a new file under the old name, so these permissions last only if they are
    // carried over to it.
    fs::permissions(restricted,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    XmlSerializer(model).serialize(restricted);
    EXPECT_TRUE(readText(restricted) == newBytes);
    EXPECT_EQ(fs::status(restricted).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The temporary file beside a name of the longest kind still fits the folder.
    auto const longName = temp.file(std::string(251, 'n') + ".xml");
    // 251 letters and ".xml" make 255 bytes, the usual limit for one name on Linux. A temporary
    // name made by adding to this one would be too long.
    XmlSerializer(model).serialize(longName);
    EXPECT_TRUE(readText(longName) == newBytes);
    fs::remove(longName);

    // A link, relative and through a second link, keeps pointing at the file it pointed at.
    fs::create_directory(temp.root / "real");
    writeText(temp.root / "real" / "data.xml", "<old/>");
    // A relative link is resolved from the folder it lies in, so outer.xml leads through inner.xml
    // to real/data.xml. Renaming over outer.xml itself would replace the link with a plain file,
    // which the is_symlink checks would show.
    fs::create_symlink("real/data.xml", temp.root / "inner.xml");
    fs::create_symlink("inner.xml", temp.root / "outer.xml");
    XmlSerializer(model).serialize(temp.file(u"outer.xml"));
    EXPECT_TRUE(fs::is_symlink(temp.root / "outer.xml"));
    EXPECT_TRUE(fs::is_symlink(temp.root / "inner.xml"));
    EXPECT_TRUE(readText(temp.root / "real" / "data.xml") == newBytes);
    EXPECT_EQ(entriesOf(temp.root / "real"), std::vector<std::string>{"data.xml"});

    // A link to a file not made yet makes that file.
    fs::create_symlink("real/later.xml", temp.root / "dangling.xml");
    XmlSerializer(model).serialize(temp.file(u"dangling.xml"));
    EXPECT_TRUE(fs::is_symlink(temp.root / "dangling.xml"));
    EXPECT_TRUE(readText(temp.root / "real" / "later.xml") == newBytes);
}

}  // namespace
