#include "bq/filesystem/ReplacementFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace bq::filesystem {

namespace detail {

void FileDescriptor::reset(int fd) noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

void RemovedFile::remove() noexcept {
    if (!path_.empty()) {
        ::unlink(path_.c_str());
        path_.clear();
    }
}

}  // namespace detail

namespace {

namespace fs = std::filesystem;
using detail::FileDescriptor;
using detail::RemovedFile;
using testing::ReplaceStep;

std::atomic<testing::ReplaceFault> injectedFault{nullptr};

constexpr std::size_t chunkSize = 64 * 1024;
constexpr int maxLinkHops = 40;
constexpr std::size_t maxTemporaryNameStem = 200;
constexpr int maxCreateAttempts = 100;

[[noreturn]] void fail(int error, char const* what, fs::path const& path) {
    throw std::system_error(error, std::generic_category(),
                            std::string(what) + " \"" + path.string() + "\"");
}

// The fault a test injected for this step, or 0.
int injected(ReplaceStep step) {
    auto const fault = injectedFault.load();
    return fault == nullptr ? 0 : fault(step);
}

// Follows links until path names no link, so the link's target is replaced, not the link.
fs::path resolveLinks(fs::path path) {
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        if (hops == maxLinkHops) {
            fail(ELOOP, "Cannot open the file", path);
        }
        std::error_code error;
        auto const link = fs::read_symlink(path, error);
        if (error) {
            fail(error.value(), "Cannot open the file", path);
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
}

fs::path folderOf(fs::path const& path) {
    auto folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The permission bits a new file gets. The umask is read without setting it, which would change
// it for every thread for a moment; where it cannot be read, a new file stays owner-only.
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        std::string_view const key = "Umask:";
        if (line.starts_with(key)) {
            auto const first = line.find_first_not_of(" \t", key.size());
            unsigned mask = 0;
            auto const end = line.data() + line.size();
            if (first != std::string::npos &&
                std::from_chars(line.data() + first, end, mask, 8).ptr == end && mask <= 0777) {
                return static_cast<mode_t>(0666 & ~mask);
            }
            break;
        }
    }
    return S_IRUSR | S_IWUSR;
}

// Who may open a file: its owner, group, permission bits and access ACL, empty where it has none.
struct Access {
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::string acl;
};

char const* const aclAttribute = "system.posix_acl_access";

// Reads path's access ACL into acl, left empty where the file or its file system has none; 0 or
// the errno of the failure.
int readAcl(fs::path const& path, std::string& acl) {
    acl.clear();
    for (;;) {
        auto const size = ::getxattr(path.c_str(), aclAttribute, nullptr, 0);
        if (size > 0) {
            acl.resize(static_cast<std::size_t>(size));
            auto const read = ::getxattr(path.c_str(), aclAttribute, acl.data(), acl.size());
            if (read >= 0) {
                acl.resize(static_cast<std::size_t>(read));
                return 0;
            }
            acl.clear();
        }
        if (size == 0) {
            return 0;
        }
        // Grown between the calls: read it again.
        if (errno != ERANGE) {
            return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
        }
    }
}

// The permission bits of the old mode that let no one in the old mode kept out, once the owner or
// the group is not the old one: whoever leaves the owner's or the group's class falls under the
// group's or the others' bits, and gets no more there than it had.
mode_t keptMode(mode_t old, bool ownerKept, bool groupKept) {
    mode_t mode = old & 07777;
    mode_t const ownerBits = (old >> 6) & 07;
    mode_t const groupBits = (old >> 3) & 07;
    if (!groupKept) {
        mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID | (07 & ~groupBits));
    }
    if (!ownerKept) {
        mode_t const ownerLacks = 07 & ~ownerBits;
        mode &= ~static_cast<mode_t>(S_ISUID | ownerLacks << 3 | ownerLacks);
    }
    return mode;
}

// Gives the open temporary file fd the access old describes, the owner and group where allowed,
// at most cap of the permission bits and less what keptMode takes away; target is the file it
// replaces. 0 or the errno of the failure.
int giveAccess(int fd, fs::path const& target, Access const& old, mode_t cap) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        return errno;
    }
    if (made.st_uid != old.owner || made.st_gid != old.group) {
        // Best effort: only a privileged process may give a file away, but a member of the old
        // group may give it that group.
        if (::fchown(fd, old.owner, old.group) != 0 && made.st_gid != old.group) {
            [[maybe_unused]] int const ignored = ::fchown(fd, static_cast<uid_t>(-1), old.group);
        }
        if (::fstat(fd, &made) != 0) {
            return errno;
        }
    }
    bool const ownerKept = made.st_uid == old.owner;
    bool const groupKept = made.st_gid == old.group;
    mode_t mode = keptMode(old.mode, ownerKept, groupKept) & cap;
    if (!ownerKept) {
        // The saver, now the owner, reads it only where it could read the old file.
        if (::faccessat(AT_FDCWD, target.c_str(), R_OK, AT_EACCESS) != 0) {
            mode &= ~static_cast<mode_t>(S_IRUSR);
        }
    }
    if (!old.acl.empty() && ownerKept && groupKept) {
        if (::fsetxattr(fd, aclAttribute, old.acl.data(), old.acl.size(), 0) != 0) {
            return errno;
        }
    } else {
        // What the temporary file took from the folder's default ACL is not the old file's.
        if (::fremovexattr(fd, aclAttribute) != 0 && errno != ENODATA && errno != ENOTSUP) {
            return errno;
        }
        // The old ACL's entries were given in view of an owner and group the file no longer has.
        if (!old.acl.empty()) {
            mode &= static_cast<mode_t>(S_ISUID | S_IRWXU);
        }
    }
    // Sets the ACL's owner, mask and others entries too, so the bits narrow the copied ACL.
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// Sixteen hex digits.
std::string hex(std::uint64_t value) {
    char digits[16];
    auto const end = std::to_chars(digits, digits + 16, value, 16).ptr;
    return std::string(16 - (end - digits), '0') + std::string(digits, end);
}

// A temporary file is named "." stem "." pid "." random ".tmp", random being sixteen hex digits
// (a count from 0 before). The stem is the file's name, or for a name too long to leave room,
// its start, "~" and a hash of it whole; a hashed stem is longer than any whole one, so a stem
// stands for one file. The pid tells people whose save it was; it says nothing of whether the
// save is alive. The random part is what no other user can guess, so no one can take every name
// a save would try.
std::string temporaryPrefix(fs::path const& target) {
    auto const name = target.filename().string();
    if (name.size() <= maxTemporaryNameStem) {
        return "." + name + ".";
    }
    std::uint64_t hash = 14695981039346656037u;
    for (unsigned char const c : name) {
        hash = (hash ^ c) * 1099511628211u;
    }
    auto const digits = hex(hash);
    return "." + name.substr(0, maxTemporaryNameStem - digits.size()) + "~" + digits + ".";
}

// The random part of a temporary file's name, or the errno of the failure.
int randomPart(std::string& part) {
    std::uint64_t value = 0;
    for (;;) {
        auto const n = ::getrandom(&value, sizeof value, 0);
        if (n == static_cast<ssize_t>(sizeof value)) {
            part = hex(value);
            return 0;
        }
        if (n >= 0 || errno != EINTR) {
            return n >= 0 ? EIO : errno;
        }
    }
}

// A number as std::to_string writes it.
bool isWrittenNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (text.size() == 1 || text.front() != '0');
}

bool isRandomPart(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Whether name is the name of a temporary file with the given prefix.
bool isTemporaryName(std::string_view name, std::string_view prefix) {
    std::string_view const suffix = ".tmp";
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() < prefix.size() + suffix.size()) {
        return false;
    }
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    auto const dot = name.find('.');
    if (dot == std::string_view::npos || !isWrittenNumber(name.substr(0, dot)) ||
        !(isRandomPart(name.substr(dot + 1)) || isWrittenNumber(name.substr(dot + 1)))) {
        return false;
    }
    long long pid = 0;
    return std::from_chars(name.data(), name.data() + dot, pid).ec == std::errc() && pid > 0 &&
           pid <= std::numeric_limits<pid_t>::max();
}

bool sameFile(struct stat const& a, struct stat const& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in folder still names the open file fd.
bool namesFile(int folder, char const* name, int fd) {
    struct stat named {};
    struct stat open {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           sameFile(named, open);
}

// Whether the open file fd is held by no lock of any kind, the flock a saver holds now taken
// by this process, so that none can come; false where locks are refused, when it cannot be told.
bool lockedAlone(int fd) {
    if (injected(ReplaceStep::Lock) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    // Any record lock, POSIX or of an open file description, on any part of the file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
}

// Whether the open file fd is a regular file linked under one name only.
bool singleRegularFile(int fd, struct stat& info) {
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// Removes name when it is a temporary file no saver holds. The lock, not the pid in the name,
// tells: the saver holds it for the temporary file's whole life, and the kernel drops it when the
// saver dies, in whatever pid namespace or on whatever host the saver ran. Anything else stays: a
// file with another link, whose removal would take a link from a file someone keeps, and what is
// no regular file.
void removeIfAbandoned(int folder, char const* name) {
    // Looked at first through a descriptor that opens nothing, so a link, pipe or device under
    // the name is never opened, whatever the name names by then.
    FileDescriptor const handle(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat looked {};
    if (!handle || !singleRegularFile(handle.get(), looked)) {
        return;
    }
    // Opened through that descriptor, so the file looked at; for reading, which breaks no lease a
    // reader holds and wakes nothing waiting for a writer.
    auto const self = "/proc/self/fd/" + std::to_string(handle.get());
    FileDescriptor const fd(::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd || !singleRegularFile(fd.get(), info) || !sameFile(info, looked) ||
        !lockedAlone(fd.get())) {
        return;
    }
    // Once locked, the file is checked to be still alone under the name: a new save may have made
    // a new file there since the listing. Removed before the unlock, so no saver sees it unlocked.
    if (singleRegularFile(fd.get(), info) && namesFile(folder, name, fd.get())) {
        ::unlinkat(folder, name, 0);
    }
}

struct ClosesFolder {
    void operator()(DIR* folder) const noexcept { ::closedir(folder); }
};

// Removes the temporary files of target that no saver holds any more, those of saves killed
// part-way. Best effort: a save does not fail for them.
void removeAbandonedTemporaries(fs::path const& target) {
    FileDescriptor fd(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return;
    }
    // The stream takes the descriptor over once made.
    std::unique_ptr<DIR, ClosesFolder> const folder(::fdopendir(fd.get()));
    if (!folder) {
        return;
    }
    int const folderFd = fd.release();
    auto const prefix = temporaryPrefix(target);
    std::vector<std::string> candidates;
    while (dirent const* entry = ::readdir(folder.get())) {
        if (isTemporaryName(entry->d_name, prefix)) {
            candidates.emplace_back(entry->d_name);
        }
    }
    for (auto const& name : candidates) {
        removeIfAbandoned(folderFd, name.c_str());
    }
}

// Creates the temporary file, named in temporary, and locks it for its whole life, so that no
// other save takes it for abandoned.
FileDescriptor openTemporary(fs::path const& target, RemovedFile& temporary) {
    // Hidden, and short enough for the folder even beside a name of the longest kind.
    auto const stem = temporaryPrefix(target) + std::to_string(::getpid()) + ".";
    for (int attempt = 0;; ++attempt) {
        std::string part;
        int error = randomPart(part);
        if (error == 0) {
            error = injected(ReplaceStep::Create);
        }
        if (error != 0) {
            fail(error, "Cannot open the file", target);
        }
        auto name = target.parent_path() / (stem + part + ".tmp");
        // Owner-only until it has its final mode: whoever opens it keeps what they could open.
        FileDescriptor fd(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!fd) {
            if (errno != EEXIST || attempt == maxCreateAttempts) {
                fail(errno, "Cannot open the file", target);
            }
            continue;
        }
        temporary.assign(std::move(name));
        int lockError = injected(ReplaceStep::Lock);
        if (lockError == 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            lockError = errno;
        }
        // Checked under the lock: another save may have locked and removed it between the create
        // and the lock, and some save may have made a new file under the name since. Where the
        // file system refuses locks, the save goes on without: a cleanup there removes nothing
        // it cannot lock, so it leaves this file too.
        if (!namesFile(AT_FDCWD, temporary.path().c_str(), fd.get())) {
            temporary.release();
        } else if (lockError != EWOULDBLOCK) {
            return fd;
        }
        temporary.release();
        if (attempt == maxCreateAttempts) {
            fail(EEXIST, "Cannot open the file", target);
        }
    }
}

}  // namespace

ReplacementFile::ReplacementFile(fs::path const& path) : target_(resolveLinks(path)) {
    struct stat old {};
    bool const exists = ::stat(target_.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        fail(EISDIR, "Cannot open the file", path);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        fd_.reset(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!fd_) {
            fail(errno, "Cannot open the file", path);
        }
        return;
    }
    // A file the user may not write stays as it is, even in a folder that would allow the rename.
    // Asked for the ids the process acts with, which decide everything else it does to the file.
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(errno, "Cannot open the file", path);
    }
    removeAbandonedTemporaries(target_);
    // What is opened from here on closes, and the temporary file goes, however the constructor
    // ends early.
    fd_ = openTemporary(target_, temporary_);
    // Holds the lock once the written descriptor is closed, until the rename.
    lockFd_.reset(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!lockFd_) {
        fail(errno, "Cannot open the file", path);
    }
    int error = injected(ReplaceStep::Chmod);
    if (error == 0 && !exists && ::fchmod(fd_.get(), newFileMode()) != 0) {
        error = errno;
    }
    if (error == 0 && exists) {
        Access access{old.st_uid, old.st_gid, old.st_mode & 07777, {}};
        error = readAcl(target_, access.acl);
        if (error == 0) {
            error = giveAccess(fd_.get(), target_, access, 07777);
        }
    }
    if (error != 0) {
        fail(error, "Cannot open the file", path);
    }
}

ReplacementFile::~ReplacementFile() {
    discard();
}

void ReplacementFile::discard() noexcept {
    // Removed while still locked: unlocked, the name could go to another save's new file first.
    temporary_.remove();
    fd_.reset();
    lockFd_.reset();
}

void ReplacementFile::write(std::string_view bytes) {
    if (!fd_) {
        fail(EBADF, "Cannot write the file", target_);
    }
    while (!bytes.empty()) {
        auto const size = std::min(bytes.size(), chunkSize);
        int const error = injected(ReplaceStep::Write);
        auto const n = error == -1 ? 0 : error != 0 ? -1 : ::write(fd_.get(), bytes.data(), size);
        if (n < 0) {
            if (error == 0 && errno == EINTR) {
                continue;
            }
            fail(error != 0 ? error : errno, "Cannot write the file", target_);
        }
        if (n == 0) {
            // No progress and no error: retrying would loop for ever.
            fail(EIO, "Cannot write the file", target_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplacementFile::commit() {
    if (!fd_) {
        fail(EBADF, "Cannot write the file", target_);
    }
    if (temporary_.empty()) {
        if (::close(fd_.release()) != 0) {
            fail(errno, "Cannot write the file", target_);
        }
        return;
    }
    // A failure before the rename leaves the old file as it was; the destructor removes the
    // temporary file, and so does a failed commit.
    auto failStep = [this](ReplaceStep step, auto&& call) {
        int error = injected(step);
        if (error == 0 && call() != 0) {
            error = errno;
        }
        if (error != 0) {
            discard();
            fail(error, "Cannot write the file", target_);
        }
    };
    failStep(ReplaceStep::Sync, [this] { return ::fsync(fd_.get()); });
    failStep(ReplaceStep::Close, [this] { return ::close(fd_.release()); });
    // The file may have been made private, or given another group, while the content was written:
    // it takes the file's access as it is now, with no bit that either look denied.
    int const accessError = [this] {
        struct stat now {};
        struct stat made {};
        if (::stat(target_.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) {
            return 0;
        }
        if (::fstat(lockFd_.get(), &made) != 0) {
            return errno;
        }
        Access access{now.st_uid, now.st_gid, now.st_mode & 07777, {}};
        int const error = readAcl(target_, access.acl);
        return error != 0 ? error
                          : giveAccess(lockFd_.get(), target_, access, made.st_mode & 07777);
    }();
    if (accessError != 0) {
        discard();
        fail(accessError, "Cannot write the file", target_);
    }
    failStep(ReplaceStep::Rename,
             [this] { return ::rename(temporary_.path().c_str(), target_.c_str()); });
    temporary_.release();
    lockFd_.reset();

    // The rename is durable only once the folder is.
    int error = injected(ReplaceStep::SyncFolder);
    if (error == 0) {
        FileDescriptor const folder(
            ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder || ::fsync(folder.get()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        fail(error, "Cannot write the file", target_);
    }
}

void replace_file(fs::path const& path, std::string_view bytes) {
    ReplacementFile file(path);
    file.write(bytes);
    file.commit();
}

namespace testing {

void setReplaceFault(ReplaceFault fault) noexcept {
    injectedFault.store(fault);
}

}  // namespace testing

}  // namespace bq::filesystem
