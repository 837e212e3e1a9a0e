#include "bq/filesystem/ReplacementFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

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

int openTemporary(fs::path const& target, fs::path& temporary) {
    // Hidden, and short enough for the folder even beside a name of the longest kind.
    auto const stem = "." + target.filename().string().substr(0, maxTemporaryNameStem) + "." +
                      std::to_string(::getpid()) + ".";
    for (int attempt = 0;; ++attempt) {
        temporary = target.parent_path() / (stem + std::to_string(temporaryCounter++) + ".tmp");
        int const error = injected(ReplaceStep::Create);
        if (error != 0) {
            fail(error, "Cannot open the file", target);
        }
        int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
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
    fd_ = openTemporary(target_, temporary_);
    if (int const error = injected(ReplaceStep::Chmod); error != 0) {
        discard();
        fail(error, "Cannot open the file", path);
    }
    if (exists) {
        // Best effort for the owner: only a privileged process may give a file away.
        struct stat made {};
        if (::fstat(fd_, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
            [[maybe_unused]] int const ignored = ::fchown(fd_, old.st_uid, old.st_gid);
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            int const error = errno;
            discard();
            fail(error, "Cannot open the file", path);
        }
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
