#pragma once

#include <filesystem>
#include <string_view>
#include <utility>

namespace bq::filesystem {

namespace detail {

// An open file descriptor, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives up the descriptor without closing it.
    int release() noexcept { return std::exchange(fd_, -1); }
    void reset(int fd = -1) noexcept;

private:
    int fd_ = -1;
};

// A file's name, removed when it goes unless released first.
class RemovedFile {
public:
    RemovedFile() = default;
    RemovedFile(RemovedFile const&) = delete;
    RemovedFile& operator=(RemovedFile const&) = delete;
    ~RemovedFile() { remove(); }

    std::filesystem::path const& path() const noexcept { return path_; }
    bool empty() const noexcept { return path_.empty(); }
    void assign(std::filesystem::path path) { path_ = std::move(path); }
    void release() noexcept { path_.clear(); }
    void remove() noexcept;

private:
    std::filesystem::path path_;
};

}  // namespace detail

// New content for a file, written to a temporary file beside it and renamed over it on commit, so
// the file holds its old content or the new one whole, whenever the process dies. A link is
// followed: the file it points to is replaced and the link stays. The replacement keeps the old
// file's owner and group where allowed (a member of the old group keeps the group), its access
// ACL where it keeps both, and its permission bits, less those that would let in someone the old
// file kept out: the group's bits and setgid when the group is not the old one, setuid when the
// owner is not, and for whoever falls under other bits than before, more than they had. An ACL
// the temporary file took from its folder goes; a file whose ACL cannot stay becomes its owner's
// alone. Just before the rename the file is looked at again, and a restriction made meanwhile is
// kept. A new file gets the usual permissions. The temporary file is owner-only until it has its
// final ones. A path that names something other than a regular file (a device, a pipe) cannot be
// replaced and is written in place. Only a user who may write the file replaces it.
//
// Every failure raises std::system_error naming the step and the path. Until commit renames the
// temporary file over the file, the old file is untouched; a replacement destroyed without
// commit, or whose commit failed or threw, removes its temporary file. A replacement holds its
// temporary file locked (flock) from its creation to the rename, where the file system gives
// locks; when the next replacement of the same file starts, it removes the regular files named as
// that file's temporaries that it can lock and that no lock of any kind holds, those of saves
// killed part-way, wherever they ran. It leaves files with another link, links and other kinds
// of file alone, and where locks are refused it removes none.
class ReplacementFile {
public:
    // Resolves links and creates the temporary file.
    explicit ReplacementFile(std::filesystem::path const& path);
    ReplacementFile(ReplacementFile const&) = delete;
    ReplacementFile& operator=(ReplacementFile const&) = delete;
    ~ReplacementFile();

    void write(std::string_view bytes);
    // Syncs the data, renames it over the file and syncs the folder. A failure before the rename
    // leaves the old file. When only the folder sync fails, the failure is raised although the
    // file then already holds the new content: it may not survive a crash.
    void commit();

private:
    void discard() noexcept;

    std::filesystem::path target_;
    detail::FileDescriptor lockFd_;  // shares fd_'s lock and outlives it until the rename
    detail::FileDescriptor fd_;
    // Declared last, so removed first, whatever way the replacement ends: unlocked, the name
    // could go to another save's new file first. Empty when written in place.
    detail::RemovedFile temporary_;
};

// The whole replacement in one call.
void replace_file(std::filesystem::path const& path, std::string_view bytes);

namespace testing {

// The system calls of a replacement, for tests that make each of them fail in turn.
enum class ReplaceStep { Create, Chmod, Write, Sync, Close, Rename, SyncFolder, Lock };
// Called before each step; a positive result makes that step fail with it as errno, and -1 makes a
// write step write nothing and return 0; what it throws, the step throws. The chmod step comes once
// the temporary file exists. One write step is one write call of at most 64 KiB. A lock step comes
// before the lock of the temporary file and before each lock the cleanup tries. Null (the default)
// injects nothing.
using ReplaceFault = int (*)(ReplaceStep);
void setReplaceFault(ReplaceFault fault) noexcept;

}  // namespace testing

}  // namespace bq::filesystem
