// A replacement file never shows its content to more users than the file it replaces, never
// reports a failed save as done, and cleans up after saves whose process died.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bq/filesystem/ReplacementFile.hpp"
#include "support/TempFolder.hpp"
#include "support/Watchdog.hpp"

namespace fs = std::filesystem;

namespace {

using bq::filesystem::replace_file;
using bq::filesystem::testing::ReplaceFault;
using bq::filesystem::testing::ReplaceStep;
using bq::filesystem::testing::setReplaceFault;
using support::TempFolder;

using support::entriesOf;

std::string readText(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(fs::path const& path, std::string const& text) {
    std::ofstream(path, std::ios::binary) << text;
}

mode_t modeOf(fs::path const& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::string octal(mode_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

class InjectedFault {
public:
    explicit InjectedFault(ReplaceFault fault) { setReplaceFault(fault); }
    ~InjectedFault() { setReplaceFault(nullptr); }
    InjectedFault(InjectedFault const&) = delete;
    InjectedFault& operator=(InjectedFault const&) = delete;
};

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old); }
    ScopedUmask(ScopedUmask const&) = delete;
    ScopedUmask& operator=(ScopedUmask const&) = delete;

private:
    mode_t old;
};

// The folder whose temporary file the chmod step looks at, and the mode it had there.
fs::path watchedFolder;
std::optional<mode_t> temporaryModeAtCreation;

int recordTemporaryMode(ReplaceStep step) {
    if (step == ReplaceStep::Chmod) {
        for (auto const& name : entriesOf(watchedFolder)) {
            if (name.starts_with(".")) {
                temporaryModeAtCreation = modeOf(watchedFolder / name);
            }
        }
    }
    return 0;
}

TEST(ReplacementFileTest, TheTemporaryFileIsOwnerOnlyUntilItTakesTheFinalMode) {
    struct Case {
        std::optional<mode_t> old;  // none: a new file
        mode_t umask;
        mode_t final;
    };
    for (auto const c : {Case{0600, 022, 0600}, Case{0640, 022, 0640}, Case{0664, 077, 0664},
                         Case{std::nullopt, 022, 0644}, Case{std::nullopt, 002, 0664},
                         Case{std::nullopt, 077, 0600}}) {
        SCOPED_TRACE((c.old ? "old " + octal(*c.old) : std::string("new")) + ", umask " +
                     octal(c.umask));
        TempFolder temp;
        auto const path = temp.root / "data.xml";
        if (c.old) {
            writeText(path, "old");
            fs::permissions(path, fs::perms(*c.old));
        }
        ScopedUmask const mask(c.umask);
        watchedFolder = temp.root;
        temporaryModeAtCreation.reset();
        {
            InjectedFault const fault(&recordTemporaryMode);
            replace_file(path, "new");
        }
        EXPECT_EQ(temporaryModeAtCreation, mode_t{0600});
        EXPECT_EQ(modeOf(path), c.final);
        EXPECT_EQ(readText(path), "new");
    }
}

int writeNothing(ReplaceStep step) {
    return step == ReplaceStep::Write ? -1 : 0;
}

TEST(ReplacementFileTest, AWriteThatWritesNothingIsAnIoError) {
    support::Watchdog const watchdog(std::chrono::seconds(20), "a write that writes nothing");
    TempFolder temp;
    auto const path = temp.root / "data.xml";
    writeText(path, "old");
    InjectedFault const fault(&writeNothing);
    try {
        replace_file(path, "new");
        ADD_FAILURE() << "the save reported success";
    } catch (std::system_error const& error) {
        EXPECT_EQ(error.code().value(), EIO);
    }
    EXPECT_EQ(readText(path), "old");
    EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{"data.xml"});
}

ReplaceStep failingStep{};

int failStep(ReplaceStep step) {
    return step == failingStep ? ENOSPC : 0;
}

// Before the rename the old file stays; after it the new content is in place even when the folder
// sync then fails, and the failure is still raised. No temporary file is left either way.
TEST(ReplacementFileTest, AFailingStepIsRaisedAndLeavesOneWholeFile) {
    struct Case {
        ReplaceStep step;
        char const* content;
    };
    for (auto const c : {Case{ReplaceStep::Create, "old"}, Case{ReplaceStep::Chmod, "old"},
                         Case{ReplaceStep::Write, "old"}, Case{ReplaceStep::Sync, "old"},
                         Case{ReplaceStep::Close, "old"}, Case{ReplaceStep::Rename, "old"},
                         Case{ReplaceStep::SyncFolder, "new"}}) {
        SCOPED_TRACE(static_cast<int>(c.step));
        TempFolder temp;
        auto const path = temp.root / "data.xml";
        writeText(path, "old");
        failingStep = c.step;
        {
            InjectedFault const fault(&failStep);
            try {
                replace_file(path, "new");
                ADD_FAILURE() << "the save reported success";
            } catch (std::system_error const& error) {
                EXPECT_EQ(error.code().value(), ENOSPC);
            }
        }
        EXPECT_EQ(readText(path), c.content);
        EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{"data.xml"});
    }
}

// A file made and locked the way a saver holds its temporary file, until destroyed.
class HeldFile {
public:
    explicit HeldFile(fs::path path) : path(std::move(path)) {
        fd = ::open(this->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0) << this->path;
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << this->path;
        EXPECT_EQ(::write(fd, "unfinished", 10), 10);
    }
    ~HeldFile() { ::close(fd); }
    HeldFile(HeldFile const&) = delete;
    HeldFile& operator=(HeldFile const&) = delete;

    fs::path const path;

private:
    int fd = -1;
};

int exitBeforeWriting(ReplaceStep step) {
    if (step == ReplaceStep::Write) {
        ::_exit(0);
    }
    return 0;
}

// The pid of a child that ended at once.
pid_t endedProcess() {
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Starts a save of path in a child that dies before writing, and returns the temporary file it
// left behind.
std::string temporaryLeftBy(fs::path const& path) {
    auto const before = entriesOf(path.parent_path());
    pid_t const pid = ::fork();
    if (pid == 0) {
        setReplaceFault(&exitBeforeWriting);
        try {
            replace_file(path, "unfinished");
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> added;
    auto const after = entriesOf(path.parent_path());
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    EXPECT_EQ(added.size(), 1u);
    return added.empty() ? std::string() : added.front();
}

TEST(ReplacementFileTest, ASaveRemovesOnlyItsFilesTemporariesLeftByEndedProcesses) {
    TempFolder temp;
    auto const path = temp.root / "data.xml";
    writeText(path, "old");
    // Names of the longest kind that differ only past the part a temporary file's name can hold.
    std::string const longStem(240, 'n');
    auto const longPath = temp.root / (longStem + ".a");
    auto const otherLongPath = temp.root / (longStem + ".b");

    auto const dead = temporaryLeftBy(path);
    auto const deadLong = temporaryLeftBy(longPath);
    std::vector<std::string> const kept = {
        temporaryLeftBy(temp.root / "other.xml"),
        temporaryLeftBy(temp.root / "data.xml.1"),
        temporaryLeftBy(temp.root / "data"),
        temporaryLeftBy(otherLongPath),
    };
    // Saves under way in this process and in a live process of someone else's: their savers hold
    // them locked.
    auto const ended = std::to_string(endedProcess());
    HeldFile const ownSave(temp.root / (".data.xml." + std::to_string(::getpid()) + ".0.tmp"));
    HeldFile const othersSave(temp.root / (".data.xml." + std::to_string(::getppid()) + ".0.tmp"));
    std::vector<std::string> const madeUp = {
        ownSave.path.filename().string(),
        othersSave.path.filename().string(),
        // Near misses for an ended process.
        ".data.xml." + ended + ".tmp",
        ".data.xml." + ended + ".0.tmp~",
        ".data.xml." + ended + ".0x.tmp",
        ".data.xml.0" + ended + ".0.tmp",
        ".data.xml.-" + ended + ".0.tmp",
        ".data.xml." + ended + ".0.1.tmp",
        "data.xml." + ended + ".0.tmp",
        ".data.xml." + ended + "..tmp",
        ".data.xml." + ended + ".0123456789abcde.tmp",
        ".data.xml." + ended + ".0123456789ABCDEF.tmp",
    };
    for (auto const& name : madeUp) {
        if (!fs::exists(temp.root / name)) {
            writeText(temp.root / name, "unfinished");
        }
    }
    // A folder of the pattern's name is not a temporary file.
    fs::create_directory(temp.root / (".data.xml." + ended + ".1.tmp"));

    replace_file(path, "new");
    replace_file(longPath, "new");

    std::vector<std::string> expected = {"data.xml", longPath.filename().string(),
                                         ".data.xml." + ended + ".1.tmp"};
    expected.insert(expected.end(), kept.begin(), kept.end());
    expected.insert(expected.end(), madeUp.begin(), madeUp.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(temp.root), expected) << "removed: " << dead << ", " << deadLong;
    EXPECT_EQ(readText(path), "new");
}

TEST(ReplacementFileTest, SavesKilledPartWayLeaveNoTemporaryAfterTheNextSave) {
    TempFolder temp;
    auto const path = temp.root / "large.bin";
    std::string const content(8 * 1024 * 1024, 'x');
    std::string const other(8 * 1024 * 1024 + 1, 'y');
    writeText(path, content);

    bool leftSome = false;
    // Six rounds at least, more on a loaded machine until one kill lands part-way.
    for (int round = 0; round < 6 || (!leftSome && round < 40); ++round) {
        pid_t const pid = ::fork();
        if (pid == 0) {
            try {
                for (int i = 0;; ++i) {
                    replace_file(path, i % 2 == 0 ? other : content);
                }
            } catch (...) {
            }
            ::_exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 15 * (round % 6)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        leftSome = leftSome || entriesOf(temp.root).size() > 1;
    }
    EXPECT_TRUE(leftSome) << "no save was killed part-way";

    replace_file(path, content);
    EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{"large.bin"});
    EXPECT_TRUE(readText(path) == content);
}

// A pipe whose ends close with it.
class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0); }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(Pipe const&) = delete;
    Pipe& operator=(Pipe const&) = delete;

    int readEnd() const { return ends[0]; }
    int writeEnd() const { return ends[1]; }
    // Closes an end, so that the other sees the end of the data once the child's copy closes too.
    void closeEnd(int end) {
        if (ends[end] >= 0) {
            ::close(ends[end]);
            ends[end] = -1;
        }
    }

private:
    std::array<int, 2> ends{-1, -1};
};

// A pid no process has here, as the pid of a save in another pid namespace, or on another host
// sharing the folder, may be.
pid_t pidOfNoProcessHere() {
    pid_t pid = (1 << 22) + 12345;
    while (::kill(pid, 0) == 0 || errno != ESRCH) {
        ++pid;
    }
    return pid;
}

// A child process that does what hold does, true once it holds what it should, then stays until
// killed; its pid once it holds it.
template <class Hold>
pid_t holdingChild(Hold hold, std::string const& what) {
    Pipe ready;
    pid_t const pid = ::fork();
    if (pid == 0) {
        if (!hold() || ::write(ready.writeEnd(), "x", 1) != 1) {
            ::_exit(1);
        }
        for (;;) {
            ::pause();
        }
    }
    ready.closeEnd(1);
    char byte = 0;
    EXPECT_EQ(::read(ready.readEnd(), &byte, 1), 1) << what;
    return pid;
}

// A child that holds temporary as a live save elsewhere holds its temporary file, until killed.
pid_t saveElsewhere(fs::path const& temporary) {
    return holdingChild(
        [&] {
            int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        },
        "the save elsewhere did not start");
}

TEST(ReplacementFileTest, ATemporaryOfALiveSaveElsewhereStaysUntilThatSaveEnds) {
    support::Watchdog const watchdog(std::chrono::seconds(20), "a save beside one elsewhere");
    TempFolder temp;
    auto const path = temp.root / "data.xml";
    writeText(path, "old");
    auto const name = ".data.xml." + std::to_string(pidOfNoProcessHere()) + ".0.tmp";
    pid_t const saver = saveElsewhere(temp.root / name);

    replace_file(path, "new");
    EXPECT_EQ(entriesOf(temp.root), (std::vector<std::string>{name, "data.xml"}));

    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    replace_file(path, "newer");
    EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{"data.xml"});
    EXPECT_EQ(readText(path), "newer");
}

// The step at which a child's save tells that it got there and waits for leave to go on.
ReplaceStep pauseStep{};
int pausedFd = -1;
int resumeFd = -1;

int pauseAtStep(ReplaceStep step) {
    if (step == pauseStep) {
        char byte = 0;
        if (::write(pausedFd, "x", 1) != 1 || ::read(resumeFd, &byte, 1) != 1) {
            ::_exit(2);
        }
    }
    return 0;
}

// A save of path in a child process that stops at a step, with the fault hook given (which calls
// pauseAtStep), until let go on.
class PausedSave {
public:
    PausedSave(fs::path const& path, ReplaceStep step, int (*fault)(ReplaceStep)) {
        pid = ::fork();
        if (pid == 0) {
            pauseStep = step;
            pausedFd = paused.writeEnd();
            resumeFd = resume.readEnd();
            setReplaceFault(fault);
            try {
                replace_file(path, "paused save");
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        paused.closeEnd(1);
        resume.closeEnd(0);
        char byte = 0;
        reached = ::read(paused.readEnd(), &byte, 1) == 1;
        if (!reached) {
            ::waitpid(pid, nullptr, 0);
        }
    }
    PausedSave(PausedSave const&) = delete;
    PausedSave& operator=(PausedSave const&) = delete;

    // Whether the save got to the step and waits there.
    bool waits() const { return reached; }

    // Lets it go on and expects it to complete.
    void finish() {
        EXPECT_EQ(::write(resume.writeEnd(), "x", 1), 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

private:
    Pipe paused;
    Pipe resume;
    pid_t pid = -1;
    bool reached = false;
};

// Another save of the same file, while one is paused at a step from its temporary file's creation
// to the rename, leaves that temporary file alone, and the paused save then completes.
TEST(ReplacementFileTest, ASaveUnderWayKeepsItsTemporaryFromCreationToRename) {
    support::Watchdog const watchdog(std::chrono::seconds(30), "saves beside a paused one");
    for (auto const step :
         {ReplaceStep::Chmod, ReplaceStep::Write, ReplaceStep::Close, ReplaceStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        TempFolder temp;
        auto const path = temp.root / "data.xml";
        writeText(path, "old");
        PausedSave paused(path, step, &pauseAtStep);
        if (!paused.waits()) {
            ADD_FAILURE() << "the save did not reach the step";
            continue;
        }
        auto const during = entriesOf(temp.root);
        EXPECT_EQ(during.size(), 2u);

        replace_file(path, "other save");
        EXPECT_EQ(entriesOf(temp.root), during);

        paused.finish();
        EXPECT_EQ(readText(path), "paused save");
        EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{"data.xml"});
    }
}

// Only a regular file no one holds goes: a held one stays, a link is neither followed nor taken
// for a file, and a pipe with no writer does not hold the save up.
TEST(ReplacementFileTest, ASaveRemovesOnlyUnheldRegularFilesNamedAsItsTemporaries) {
    support::Watchdog const watchdog(std::chrono::seconds(20), "a save beside odd temporaries");
    TempFolder temp;
    auto const path = temp.root / "data.xml";
    writeText(path, "old");
    writeText(temp.root / "elsewhere.txt", "someone's");
    auto const pid = std::to_string(pidOfNoProcessHere());
    auto const named = [&](int counter) {
        return ".data.xml." + pid + "." + std::to_string(counter) + ".tmp";
    };
    HeldFile const held(temp.root / named(0));
    fs::create_symlink("elsewhere.txt", temp.root / named(1));
    ASSERT_EQ(::mkfifo((temp.root / named(2)).c_str(), 0600), 0);
    writeText(temp.root / named(3), "unfinished");

    replace_file(path, "new");

    EXPECT_EQ(entriesOf(temp.root), (std::vector<std::string>{named(0), named(1), named(2),
                                                              "data.xml", "elsewhere.txt"}));
    EXPECT_EQ(readText(temp.root / "elsewhere.txt"), "someone's");
    EXPECT_EQ(readText(path), "new");
}

// In a child: saves content to path and ends the child with the errno the save raised, 0 when it
// succeeded.
[[noreturn]] void saveAndExit(fs::path const& path, std::string const& content) {
    try {
        replace_file(path, content);
    } catch (std::system_error const& error) {
        ::_exit(std::clamp(error.code().value(), 1, 249));
    } catch (...) {
        ::_exit(251);
    }
    ::_exit(0);
}

// Saves path as uid with primary group gid and the supplementary groups, in a child; the errno the
// save raised, 0 when it succeeded.
int saveAs(fs::path const& path, uid_t uid, gid_t gid, std::vector<gid_t> const& groups) {
    pid_t const pid = ::fork();
    if (pid == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0) {
            ::_exit(250);
        }
        // Empty: a write by a user without the privilege clears setuid and setgid itself, which
        // would hide the mode the save gave.
        saveAndExit(path, "");
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A user who may write another's file, but not give the replacement its owner, gets it: users of
// the group it ends up with, when that is not the old group, get no rights, and neither setuid nor
// setgid passes to a user or group that did not have it.
TEST(ReplacementFileTest, AReplacementThatCannotKeepItsOwnerOrGroupOpensToNoOneNew) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "saving as other users needs root";
    }
    constexpr uid_t saver = 1002;
    constexpr gid_t saverGroup = 1002;
    constexpr gid_t oldGroup = 1003;
    struct Case {
        char const* what;
        uid_t oldOwner;
        mode_t oldMode;
        std::vector<gid_t> saverGroups;  // beside its own
        gid_t group;
        mode_t mode;
    };
    for (auto const& c : {
             Case{"a member of the old group keeps it", 1001, 0660, {oldGroup}, oldGroup, 0660},
             Case{"another group gets no rights", 1001, 0666, {}, saverGroup, 0606},
             Case{"another owner gets no setuid", 1001, 06770, {oldGroup}, oldGroup, 02770},
             Case{"another owner and group", 1001, 06776, {}, saverGroup, 0706},
             Case{"the owner keeps all", saver, 06770, {oldGroup}, oldGroup, 06770},
             Case{"the owner out of the old group", saver, 02660, {}, saverGroup, 0600},
         }) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        ASSERT_EQ(::chmod(temp.root.c_str(), 0777), 0);
        auto const path = temp.root / "data.xml";
        writeText(path, "old");
        // chown clears setuid and setgid, so the mode comes after.
        ASSERT_EQ(::chown(path.c_str(), c.oldOwner, oldGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);

        EXPECT_EQ(saveAs(path, saver, saverGroup, c.saverGroups), 0);

        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, saver);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(octal(info.st_mode & 07777), octal(c.mode));
        EXPECT_EQ(info.st_size, 0);
        EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{"data.xml"});
    }
}

// A user of a shared machine: its uid and the groups it is in, its own first.
struct User {
    uid_t uid;
    std::vector<gid_t> groups;
};

// Runs body in a child as user and returns its exit status, or -1 when the child did not exit.
template <class Body>
int asUser(User const& user, Body body) {
    pid_t const pid = ::fork();
    if (pid == 0) {
        if (::setgroups(user.groups.size(), user.groups.data()) != 0 ||
            ::setgid(user.groups.front()) != 0 || ::setuid(user.uid) != 0) {
            ::_exit(250);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool mayOpen(fs::path const& path, User const& user, int flags) {
    int const status = asUser(user, [&] {
        return ::open(path.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) >= 0 ? 0 : 1;
    });
    EXPECT_TRUE(status == 0 || status == 1) << "status " << status;
    return status == 0;
}

User const root{0, {0}};
User const owner{1001, {1001}};
User const member{1002, {1002, 1003}};
User const otherMember{1005, {1005, 1003}};
User const outsider{1004, {1004}};
gid_t const sharedGroup = 1003;
// Everyone but root, whom no mode keeps out.
std::vector<User> const everyone = {owner, member, otherMember, outsider};

// Which of everyone may read path.
std::vector<uid_t> readersOf(fs::path const& path) {
    std::vector<uid_t> readers;
    for (auto const& user : everyone) {
        if (mayOpen(path, user, O_RDONLY)) {
            readers.push_back(user.uid);
        }
    }
    return readers;
}

std::string describe(fs::path const& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return "gone";
    }
    return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " +
           octal(info.st_mode & 07777);
}

// Every reader of the new file could read the old one.
void expectNoNewReaders(std::vector<uid_t> const& before, fs::path const& path) {
    for (auto const uid : readersOf(path)) {
        EXPECT_TRUE(std::find(before.begin(), before.end(), uid) != before.end())
            << uid << " reads the new file, " << describe(path);
    }
}

// Whoever saves, and whoever owns the file, no one reads the new file who could not read the old:
// not the old group's members when the group changes, nor the old owner when the owner does.
TEST(ReplacementFileTest, NoOneReadsTheNewFileWhoCouldNotReadTheOld) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "saving and reading as other users needs root";
    }
    support::Watchdog const watchdog(std::chrono::seconds(120), "saves as every user");
    for (auto const& fileOwner : {owner, member}) {
        for (mode_t const mode : {0604, 0606, 0640, 02770, 0602, 0646, 0660, 0664, 0066}) {
            User const& otherInGroup = fileOwner.uid == member.uid ? otherMember : member;
            for (auto const& saver : {root, fileOwner, otherInGroup, outsider}) {
                SCOPED_TRACE(std::to_string(fileOwner.uid) + ":" + std::to_string(sharedGroup) +
                             " " + octal(mode) + " saved by " + std::to_string(saver.uid));
                TempFolder temp;
                ASSERT_EQ(::chmod(temp.root.c_str(), 0777), 0);
                auto const path = temp.root / "data.xml";
                writeText(path, "old");
                ASSERT_EQ(::chown(path.c_str(), fileOwner.uid, sharedGroup), 0);
                ASSERT_EQ(::chmod(path.c_str(), mode), 0);
                auto const before = readersOf(path);
                bool const mayWrite = saver.uid == 0 || mayOpen(path, saver, O_WRONLY);

                int const error = saveAs(path, saver.uid, saver.groups.front(), saver.groups);

                EXPECT_EQ(error, mayWrite ? 0 : EACCES) << describe(path);
                EXPECT_EQ(readText(path), mayWrite ? "" : "old");
                expectNoNewReaders(before, path);
            }
        }
    }
}

// An ACL as its extended attribute holds it: a version, then the entries by tag and id.
std::string acl(std::vector<std::array<std::uint32_t, 3>> const& entries) {
    auto const put = [](std::string& bytes, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    std::string bytes;
    put(bytes, 2, 4);
    for (auto const& [tag, perm, id] : entries) {
        put(bytes, tag, 2);
        put(bytes, perm, 2);
        put(bytes, id, 4);
    }
    return bytes;
}

constexpr std::uint32_t tagUserObj = 0x01, tagUser = 0x02, tagGroupObj = 0x04, tagMask = 0x10,
                        tagOther = 0x20, noId = 0xffffffff;
char const* const accessAcl = "system.posix_acl_access";
char const* const defaultAcl = "system.posix_acl_default";

bool setAcl(fs::path const& path, char const* name, std::string const& bytes) {
    return ::setxattr(path.c_str(), name, bytes.data(), bytes.size(), 0) == 0;
}

// The ACL the folder gives new files, or the old file has, keeps no one out the save lets in: an
// ACL the old file has not goes, the old file's goes with the file where its owner and group stay,
// and where they cannot, the file is its owner's alone.
TEST(ReplacementFileTest, NoOneReadsTheNewFileWhomTheOldFilesAclKeptOut) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "saving and reading as other users needs root";
    }
    {
        TempFolder probe;
        writeText(probe.root / "probe", "");
        if (!setAcl(probe.root / "probe", accessAcl,
                    acl({{tagUserObj, 6, noId}, {tagGroupObj, 4, noId}, {tagOther, 0, noId}}))) {
            GTEST_SKIP() << "the file system refuses ACLs: " << std::strerror(errno);
        }
    }
    support::Watchdog const watchdog(std::chrono::seconds(60), "saves of files with ACLs");
    struct Case {
        char const* what;
        std::string folderAcl;  // empty: none
        std::string fileAcl;    // empty: none, and mode 0640
        User fileOwner;
        User saver;
        bool keepsReaders;  // owner and group stay, and so do the old file's readers
    };
    // The folder lets the outsider read and write what is made in it; the old file does not.
    auto const inherited = acl({{tagUserObj, 7, noId},
                                {tagUser, 6, outsider.uid},
                                {tagGroupObj, 5, noId},
                                {tagMask, 7, noId},
                                {tagOther, 0, noId}});
    // The group reads nothing, though the mask, for the outsider's entry, shows it reading.
    auto const groupKeptOut = acl({{tagUserObj, 6, noId},
                                   {tagUser, 4, outsider.uid},
                                   {tagGroupObj, 0, noId},
                                   {tagMask, 4, noId},
                                   {tagOther, 0, noId}});
    // The member may write, and so save, but the rest of the group reads nothing.
    auto const memberWrites = acl({{tagUserObj, 6, noId},
                                   {tagUser, 6, member.uid},
                                   {tagGroupObj, 0, noId},
                                   {tagMask, 6, noId},
                                   {tagOther, 0, noId}});
    for (auto const& c : {
             Case{"a folder's ACL, saved by root", inherited, "", owner, root, true},
             Case{"a folder's ACL, saved by an owner in the group", inherited, "", member, member,
                  true},
             Case{"a folder's ACL, saved by an owner out of the group", inherited, "", owner, owner,
                  false},
             Case{"a group kept out, saved by root", "", groupKeptOut, owner, root, true},
             Case{"a group kept out, saved by an owner in it", "", groupKeptOut, member, member,
                  true},
             Case{"a group kept out, saved by an owner out of it", "", groupKeptOut, owner, owner,
                  false},
             Case{"a group kept out, saved by a user the ACL names", "", memberWrites, owner,
                  member, false},
         }) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        ASSERT_EQ(::chmod(temp.root.c_str(), 0777), 0);
        auto const path = temp.root / "data.xml";
        writeText(path, "old");
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner.uid, sharedGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        if (!c.fileAcl.empty()) {
            ASSERT_TRUE(setAcl(path, accessAcl, c.fileAcl)) << std::strerror(errno);
        }
        if (!c.folderAcl.empty()) {
            ASSERT_TRUE(setAcl(temp.root, defaultAcl, c.folderAcl)) << std::strerror(errno);
        }
        auto const before = readersOf(path);

        EXPECT_EQ(saveAs(path, c.saver.uid, c.saver.groups.front(), c.saver.groups), 0);

        EXPECT_EQ(readText(path), "");
        expectNoNewReaders(before, path);
        if (c.keepsReaders) {
            EXPECT_EQ(readersOf(path), before) << describe(path);
        }
    }
}

// The change a save's first write makes to the old file, and that file.
void (*changeDuringSave)(fs::path const&) = nullptr;
fs::path changedFile;

int changeAtFirstWrite(ReplaceStep step) {
    if (step == ReplaceStep::Write && changeDuringSave != nullptr) {
        changeDuringSave(changedFile);
        changeDuringSave = nullptr;
    }
    return 0;
}

// The file made private while the save writes stays private; made wider, it keeps the mode it had.
TEST(ReplacementFileTest, ARestrictionMadeDuringTheSaveStays) {
    struct Case {
        char const* what;
        mode_t old;
        void (*change)(fs::path const&);
        mode_t mode;
        bool toOtherGroup;
    };
    for (auto const& c : {
             Case{"made owner-only", 0644,
                  [](fs::path const& path) { ASSERT_EQ(::chmod(path.c_str(), 0600), 0); }, 0600,
                  false},
             Case{"closed to others", 0664,
                  [](fs::path const& path) { ASSERT_EQ(::chmod(path.c_str(), 0660), 0); }, 0660,
                  false},
             Case{"opened wider", 0640,
                  [](fs::path const& path) { ASSERT_EQ(::chmod(path.c_str(), 0666), 0); }, 0640,
                  false},
             Case{"given another group", 0640,
                  [](fs::path const& path) { ASSERT_EQ(::chown(path.c_str(), -1, 1005), 0); }, 0640,
                  true},
         }) {
        SCOPED_TRACE(c.what);
        if (c.toOtherGroup && ::geteuid() != 0) {
            std::printf("skipped: giving a file another group needs root\n");
            continue;
        }
        TempFolder temp;
        auto const path = temp.root / "data.xml";
        writeText(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.old), 0);
        struct stat old {};
        ASSERT_EQ(::stat(path.c_str(), &old), 0);
        changedFile = path;
        changeDuringSave = c.change;
        {
            InjectedFault const fault(&changeAtFirstWrite);
            replace_file(path, "new");
        }
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(octal(info.st_mode & 07777), octal(c.mode));
        EXPECT_EQ(info.st_gid, c.toOtherGroup ? gid_t{1005} : old.st_gid);
        EXPECT_EQ(readText(path), "new");
    }
}

// The write check answers for the effective user: a process whose real user is root but which
// acts as another may not replace a file that other user may not write.
TEST(ReplacementFileTest, AFileTheEffectiveUserMayNotWriteStays) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.root.c_str(), 0777), 0);
    auto const path = temp.root / "data.xml";
    writeText(path, "old");
    ASSERT_EQ(::chown(path.c_str(), owner.uid, owner.uid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    pid_t const pid = ::fork();
    if (pid == 0) {
        gid_t const groups[] = {outsider.groups.front()};
        if (::setgroups(1, groups) != 0 || ::setegid(outsider.groups.front()) != 0 ||
            ::seteuid(outsider.uid) != 0) {
            ::_exit(250);
        }
        saveAndExit(path, "new");
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EACCES);
    EXPECT_EQ(readText(path), "old");
    EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{"data.xml"});
}

// The temporary file name a save had at its chmod step.
std::string seenTemporary;

int seeTemporary(ReplaceStep step) {
    if (step == ReplaceStep::Chmod) {
        for (auto const& name : entriesOf(watchedFolder)) {
            if (name.starts_with(".")) {
                seenTemporary = name;
            }
        }
    }
    return 0;
}

// In a folder open to all, another user who makes the names the next save would take, as guessed
// from a name an earlier save took, does not stop that save.
TEST(ReplacementFileTest, NamesAnotherUserMadeForTheNextSaveDoNotStopIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "saving as other users needs root";
    }
    support::Watchdog const watchdog(std::chrono::seconds(20), "a save beside planted names");
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.root.c_str(), 01777), 0);
    auto const path = temp.root / "data.xml";
    writeText(path, "old");
    ASSERT_EQ(::chown(path.c_str(), member.uid, member.groups.front()), 0);
    watchedFolder = temp.root;
    {
        InjectedFault const fault(&seeTemporary);
        replace_file(path, "seen");
    }
    // ".data.xml." pid "." what follows ".tmp": the guess takes it for a count.
    auto const tail = seenTemporary.substr(seenTemporary.find('.', 10) + 1);
    unsigned long seen = 0;
    std::from_chars(tail.data(), tail.data() + tail.size(), seen);

    Pipe go;
    pid_t const pid = ::fork();
    if (pid == 0) {
        go.closeEnd(1);
        char byte = 0;
        if (::read(go.readEnd(), &byte, 1) != 1 ||
            ::setgroups(member.groups.size(), member.groups.data()) != 0 ||
            ::setgid(member.groups.front()) != 0 || ::setuid(member.uid) != 0) {
            ::_exit(250);
        }
        saveAndExit(path, "new");
    }
    go.closeEnd(0);
    for (unsigned long count = seen + 1; count <= seen + 300; ++count) {
        auto const name =
            temp.root / (".data.xml." + std::to_string(pid) + "." + std::to_string(count) + ".tmp");
        int const fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(::fchown(fd, outsider.uid, outsider.groups.front()), 0);
        ::close(fd);
    }
    EXPECT_EQ(::write(go.writeEnd(), "x", 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(readText(path), "new");
}

// A child that holds path with a record lock (POSIX, or open file description) until destroyed.
class LockedElsewhere {
public:
    LockedElsewhere(fs::path const& path, int command, short type)
        : pid(holdingChild(
              [&] {
                  int const fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                  struct flock lock {};
                  lock.l_type = type;
                  lock.l_whence = SEEK_SET;
                  return fd >= 0 && ::fcntl(fd, command, &lock) == 0;
              },
              "the lock was not taken: " + path.string())) {}
    ~LockedElsewhere() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    LockedElsewhere(LockedElsewhere const&) = delete;
    LockedElsewhere& operator=(LockedElsewhere const&) = delete;

private:
    pid_t const pid;
};

nlink_t linksOf(fs::path const& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_nlink;
}

// The cleanup takes only an unlinked-elsewhere regular file that no lock of any kind holds, and
// opens it only for reading: a lease its holder has on it stays.
TEST(ReplacementFileTest, TheCleanupTouchesNothingButADeadSavesTemporary) {
    support::Watchdog const watchdog(std::chrono::seconds(20), "a save beside held names");
    TempFolder temp;
    TempFolder elsewhere;
    auto const path = temp.root / "data.xml";
    writeText(path, "old");
    auto const pid = std::to_string(pidOfNoProcessHere());
    auto const named = [&](int counter) {
        return ".data.xml." + pid + "." + std::to_string(counter) + ".tmp";
    };
    for (int i = 0; i < 7; ++i) {
        if (i != 0 && i != 1) {
            writeText(temp.root / named(i), "unfinished");
        }
    }
    writeText(temp.root / "kept.txt", "someone's");
    writeText(elsewhere.root / "kept.txt", "someone else's");
    fs::create_hard_link(temp.root / "kept.txt", temp.root / named(0));
    fs::create_hard_link(elsewhere.root / "kept.txt", temp.root / named(1));
    LockedElsewhere const posixWrite(temp.root / named(2), F_SETLK, F_WRLCK);
    LockedElsewhere const posixRead(temp.root / named(3), F_SETLK, F_RDLCK);
    LockedElsewhere const descriptionLock(temp.root / named(4), F_OFD_SETLK, F_WRLCK);
    // named(5) is a dead save's, and so is named(6), which a reader holds a lease on.
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGIO, &ignore, &old);
    int const leased = ::open((temp.root / named(6)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(leased, 0);
    bool const hasLease = ::fcntl(leased, F_SETLEASE, F_RDLCK) == 0;
    if (!hasLease) {
        std::printf("not checked: this file system gives no leases (%s)\n", std::strerror(errno));
    }

    replace_file(path, "new");

    if (hasLease) {
        EXPECT_EQ(::fcntl(leased, F_GETLEASE), F_RDLCK) << "the lease was broken";
        ::fcntl(leased, F_SETLEASE, F_UNLCK);
    }
    ::close(leased);
    ::sigaction(SIGIO, &old, nullptr);
    EXPECT_EQ(entriesOf(temp.root),
              (std::vector<std::string>{named(0), named(1), named(2), named(3), named(4),
                                        "data.xml", "kept.txt"}));
    EXPECT_EQ(linksOf(temp.root / "kept.txt"), 2u);
    EXPECT_EQ(linksOf(elsewhere.root / "kept.txt"), 2u);
    EXPECT_EQ(readText(elsewhere.root / "kept.txt"), "someone else's");
}

// A name that turns from a file to a pipe and back while saves clean up never has the pipe
// opened: whoever has its other end open would see a writer come and go.
TEST(ReplacementFileTest, TheCleanupNeverOpensAPipeSwappedInForAFile) {
    support::Watchdog const watchdog(std::chrono::seconds(30), "saves beside a swapped name");
    TempFolder temp;
    auto const path = temp.root / "data.xml";
    writeText(path, "old");
    auto const name = temp.root / (".data.xml." + std::to_string(pidOfNoProcessHere()) + ".0.tmp");
    auto const spare = temp.root / "spare";
    // Held, so that no save removes it and the swapping goes on.
    HeldFile const held(name);
    ASSERT_EQ(::mkfifo(spare.c_str(), 0600), 0);
    int const reader = ::open(spare.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
        }
    });
    auto const opened = [&] {
        pollfd poll{reader, POLLIN, 0};
        return ::poll(&poll, 1, 0) == 1 && (poll.revents & POLLHUP) != 0;
    };
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int saves = 0;
    while (std::chrono::steady_clock::now() < end && !opened()) {
        replace_file(path, "new");
        ++saves;
    }
    stop = true;
    swapper.join();
    EXPECT_FALSE(opened()) << "the pipe was opened, within " << saves << " saves";
    ::close(reader);
}

int refusedLock = 0;

int refuseLocks(ReplaceStep step) {
    return step == ReplaceStep::Lock ? refusedLock : 0;
}

int refuseLocksAndPause(ReplaceStep step) {
    return step == ReplaceStep::Lock ? refusedLock : pauseAtStep(step);
}

// Where the file system refuses locks, saves go on without them, and the cleanup, which cannot
// tell a live save's temporary file from a dead one's, removes none: not one left by a dead save,
// nor one of a save under way.
TEST(ReplacementFileTest, WhereLocksAreRefusedSavesWorkAndTheCleanupRemovesNothing) {
    support::Watchdog const watchdog(std::chrono::seconds(30), "saves without locks");
    for (int const error : {ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL}) {
        SCOPED_TRACE(std::strerror(error));
        TempFolder temp;
        auto const path = temp.root / "data.xml";
        writeText(path, "old");
        auto const dead = temporaryLeftBy(path);
        refusedLock = error;
        {
            InjectedFault const fault(&refuseLocks);
            replace_file(path, "new");
        }
        EXPECT_EQ(readText(path), "new");
        EXPECT_EQ(entriesOf(temp.root), (std::vector<std::string>{dead, "data.xml"}));

        PausedSave paused(path, ReplaceStep::Write, &refuseLocksAndPause);
        if (!paused.waits()) {
            ADD_FAILURE() << "the save did not reach its write";
            continue;
        }
        auto const during = entriesOf(temp.root);
        EXPECT_EQ(during.size(), 3u);
        {
            InjectedFault const fault(&refuseLocks);
            replace_file(path, "other save");
        }
        EXPECT_EQ(entriesOf(temp.root), during);
        paused.finish();
        EXPECT_EQ(readText(path), "paused save");
        EXPECT_EQ(entriesOf(temp.root), (std::vector<std::string>{dead, "data.xml"}));
    }
}

// The descriptors this process has open.
std::size_t openDescriptors() {
    return entriesOf("/proc/self/fd").size();
}

ReplaceStep throwingStep{};

int throwAtStep(ReplaceStep step) {
    if (step == throwingStep) {
        throw std::bad_alloc();
    }
    return 0;
}

// Something thrown part-way, once the cleanup has its folder open or the temporary file exists,
// leaves no descriptor open and no temporary file of the failed save behind.
TEST(ReplacementFileTest, AThrowPartWayClosesWhatTheSaveOpened) {
    for (auto const step : {ReplaceStep::Lock, ReplaceStep::Chmod}) {
        SCOPED_TRACE(static_cast<int>(step));
        TempFolder temp;
        auto const path = temp.root / "data.xml";
        writeText(path, "old");
        // Gives the cleanup a file to lock.
        auto const dead = temporaryLeftBy(path);
        auto const before = openDescriptors();
        throwingStep = step;
        {
            InjectedFault const fault(&throwAtStep);
            EXPECT_THROW(replace_file(path, "new"), std::bad_alloc);
        }
        EXPECT_EQ(openDescriptors(), before);
        EXPECT_EQ(readText(path), "old");
        auto expected = std::vector<std::string>{"data.xml"};
        if (step == ReplaceStep::Lock) {
            expected.insert(expected.begin(), dead);
        }
        EXPECT_EQ(entriesOf(temp.root), expected);
    }
}

}  // namespace
