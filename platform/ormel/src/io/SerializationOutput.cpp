#include "ormel/io/SerializationOutput.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "bq/i18n/String.hpp"

namespace ormel::io {

namespace {

std::string describe(std::u16string const& path, char const* what, int error) {
    return std::string(what) + " \"" + bq::i18n::to_string(path) + "\": " + std::strerror(error);
}

}  // namespace

SerializationOutput SerializationOutput::forFile(std::u16string const& path,
                                                 log::Span const& span) {
    std::filesystem::path native;
    try {
        native = std::filesystem::path(path);
    } catch (std::exception const&) {
        throw WriteError("Cannot open the file \"" + bq::i18n::to_string(path) +
                         "\": the path is not valid text.");
    }
    if (path.empty()) {
        throw WriteError("Cannot open a file without a path.");
    }
    // Not truncated yet: the content is replaced by the first flush. A file
    // made here goes again when nothing reaches it.
    bool created = false;
    int fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
    }
    if (fd < 0) {
        throw WriteError(describe(path, "Cannot open the file", errno));
    }
    SerializationOutput output(path, span, fd);
    if (created) {
        output.createdPath_ = native.string();
    }
    return output;
}

SerializationOutput::SerializationOutput(std::u16string path, log::Span span, int fd) noexcept
    : path_(std::move(path)), span_(std::move(span)), fd_(fd) {}

SerializationOutput::SerializationOutput(SerializationOutput&& other) noexcept
    : path_(std::move(other.path_)),
      span_(std::move(other.span_)),
      fd_(other.fd_),
      replaced_(other.replaced_),
      buffer_(std::move(other.buffer_)),
      createdPath_(std::move(other.createdPath_)) {
    other.fd_ = -1;
    other.buffer_.clear();
}

SerializationOutput& SerializationOutput::operator=(SerializationOutput&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        span_ = std::move(other.span_);
        fd_ = other.fd_;
        replaced_ = other.replaced_;
        buffer_ = std::move(other.buffer_);
        createdPath_ = std::move(other.createdPath_);
        other.fd_ = -1;
        other.buffer_.clear();
    }
    return *this;
}

SerializationOutput::~SerializationOutput() {
    close();
}

void SerializationOutput::write(std::string_view data) {
    if (fd_ < 0) {
        throw WriteError("Cannot write to a closed output.");
    }
    buffer_.append(data);
}

void SerializationOutput::flush() {
    if (fd_ < 0) {
        throw WriteError("Cannot write to a closed output.");
    }
    if (buffer_.empty()) {
        return;
    }
    if (!replaced_) {
        if (::ftruncate(fd_, 0) != 0) {
            throw WriteError(describe(path_, "Cannot replace the file", errno));
        }
        replaced_ = true;
    }
    std::size_t done = 0;
    while (done < buffer_.size()) {
        auto const n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            int const error = errno;
            buffer_.erase(0, done);
            throw WriteError(describe(path_, "Cannot write the file", error));
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void SerializationOutput::close() noexcept {
    if (fd_ < 0) {
        return;
    }
    try {
        flush();
    } catch (...) {
        // Destruction cannot report; flush first to see failures.
    }
    ::close(fd_);
    fd_ = -1;
    if (!replaced_ && !createdPath_.empty()) {
        ::unlink(createdPath_.c_str());
    }
}

}  // namespace ormel::io
