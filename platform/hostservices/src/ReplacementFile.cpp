#include "bq/filesystem/ReplacementFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace bq::filesystem {

namespace {

namespace fs = std::filesystem;
using testing::ReplaceStep;

std::atomic<testing::ReplaceFault> injectedFault{nullptr};
std::atomic<unsigned long> temporaryCounter{0};

constexpr std::size_t chunkSize = 64 * 1024;
constexpr int maxLinkHops = 40;
constexpr std::size_t maxTemporaryNameStem = 200;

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

// A temporary file is named "." stem "." pid "." counter ".tmp". The stem is the file's name, or
// for a name too long to leave room, its start, "~" and a hash of it whole; a hashed stem is
// longer than any whole one, so a stem stands for one file and the pid is read back unambiguously.
std::string temporaryPrefix(fs::path const& target) {
    auto const name = target.filename().string();
    if (name.size() <= maxTemporaryNameStem) {
        return "." + name + ".";
    }
    std::uint64_t hash = 14695981039346656037u;
    for (unsigned char const c : name) {
        hash = (hash ^ c) * 1099511628211u;
    }
    char digits[16];
    auto const end = std::to_chars(digits, digits + 16, hash, 16).ptr;
    std::string const hex = std::string(16 - (end - digits), '0') + std::string(digits, end);
    return "." + name.substr(0, maxTemporaryNameStem - hex.size()) + "~" + hex + ".";
}

// A number as std::to_string writes it.
bool isWrittenNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (text.size() == 1 || text.front() != '0');
}

// The process that made name as a temporary file with the given prefix, or 0 when name is not
// one.
pid_t temporaryOwner(std::string_view name, std::string_view prefix) {
    std::string_view const suffix = ".tmp";
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() < prefix.size() + suffix.size()) {
        return 0;
    }
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    auto const dot = name.find('.');
    if (dot == std::string_view::npos || !isWrittenNumber(name.substr(0, dot)) ||
        !isWrittenNumber(name.substr(dot + 1))) {
        return 0;
    }
    long long pid = 0;
    if (std::from_chars(name.data(), name.data() + dot, pid).ec != std::errc() ||
        pid > std::numeric_limits<pid_t>::max()) {
        return 0;
    }
    return static_cast<pid_t>(pid);
}

// Removes the temporary files of target left by processes that ended while saving it. Best
// effort: a save does not fail for them.
void removeAbandonedTemporaries(fs::path const& target) {
    int const fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* const folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    auto const prefix = temporaryPrefix(target);
    pid_t const self = ::getpid();
    std::vector<std::string> abandoned;
    while (dirent const* entry = ::readdir(folder)) {
        pid_t const owner = temporaryOwner(entry->d_name, prefix);
        // Kept unless no process has the pid: a process that took the pid over may be saving.
        if (owner > 0 && owner != self && ::kill(owner, 0) != 0 && errno == ESRCH) {
            abandoned.emplace_back(entry->d_name);
        }
    }
    for (auto const& name : abandoned) {
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
            ::unlinkat(fd, name.c_str(), 0);
        }
    }
    ::closedir(folder);
}

int openTemporary(fs::path const& target, fs::path& temporary) {
    // Hidden, and short enough for the folder even beside a name of the longest kind.
    auto const stem = temporaryPrefix(target) + std::to_string(::getpid()) + ".";
    for (int attempt = 0;; ++attempt) {
        temporary = target.parent_path() / (stem + std::to_string(temporaryCounter++) + ".tmp");
        int const error = injected(ReplaceStep::Create);
        if (error != 0) {
            fail(error, "Cannot open the file", target);
        }
        // Owner-only until it has its final mode: whoever opens it keeps what they could open.
        int const fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST || attempt == 100) {
            fail(errno, "Cannot open the file", target);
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
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            fail(errno, "Cannot open the file", path);
        }
        return;
    }
    // A file the user may not write stays as it is, even in a folder that would allow the rename.
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        fail(errno, "Cannot open the file", path);
    }
    removeAbandonedTemporaries(target_);
    fd_ = openTemporary(target_, temporary_);
    auto mode = newFileMode();
    if (exists) {
        // Best effort for the owner: only a privileged process may give a file away.
        struct stat made {};
        if (::fstat(fd_, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
            [[maybe_unused]] int const ignored = ::fchown(fd_, old.st_uid, old.st_gid);
        }
        mode = old.st_mode & 07777;
    }
    int error = injected(ReplaceStep::Chmod);
    if (error == 0 && ::fchmod(fd_, mode) != 0) {
        error = errno;
    }
    if (error != 0) {
        discard();
        fail(error, "Cannot open the file", path);
    }
}

ReplacementFile::~ReplacementFile() {
    discard();
}

void ReplacementFile::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void ReplacementFile::write(std::string_view bytes) {
    if (fd_ < 0) {
        fail(EBADF, "Cannot write the file", target_);
    }
    while (!bytes.empty()) {
        auto const size = std::min(bytes.size(), chunkSize);
        int const error = injected(ReplaceStep::Write);
        auto const n = error == -1 ? 0 : error != 0 ? -1 : ::write(fd_, bytes.data(), size);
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
    if (fd_ < 0) {
        fail(EBADF, "Cannot write the file", target_);
    }
    if (temporary_.empty()) {
        int const fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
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
    failStep(ReplaceStep::Sync, [this] { return ::fsync(fd_); });
    failStep(ReplaceStep::Close, [this] {
        int const fd = fd_;
        fd_ = -1;
        return ::close(fd);
    });
    failStep(ReplaceStep::Rename, [this] { return ::rename(temporary_.c_str(), target_.c_str()); });
    temporary_.clear();

    // The rename is durable only once the folder is.
    int error = injected(ReplaceStep::SyncFolder);
    if (error == 0) {
        int const folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::fsync(folder) != 0) {
            error = errno;
        }
        if (folder >= 0) {
            ::close(folder);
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
