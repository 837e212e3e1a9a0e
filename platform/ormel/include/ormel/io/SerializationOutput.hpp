#pragma once

#include <string>
#include <string_view>

#include "ormel/io/IoError.hpp"
#include "ormel/log/Span.hpp"

namespace ormel::io {

// Where a serializer writes. Movable, not copyable.
//
// A file output opens (or creates) the file when it is made, but replaces the
// file's content only when the first data is flushed, so an output that gets
// nothing, for instance because the serializer failed before writing, leaves
// the file as it was (a file the output created is removed again). Data is
// buffered; flush writes it out. Destruction flushes and closes, swallowing
// failures: call flush to see them.
class SerializationOutput {
public:
    // Raises WriteError when the file cannot be opened for writing (a missing
    // folder, a folder in its place, no permission, an unusable path).
    static SerializationOutput forFile(std::u16string const& path, log::Span const& span);

    SerializationOutput(SerializationOutput&& other) noexcept;
    SerializationOutput& operator=(SerializationOutput&& other) noexcept;
    SerializationOutput(SerializationOutput const&) = delete;
    SerializationOutput& operator=(SerializationOutput const&) = delete;
    ~SerializationOutput();

    void write(std::string_view data);
    // Raises WriteError when the data cannot be written.
    void flush();

    std::u16string const& getPath() const noexcept { return path_; }
    log::Span const& getSpan() const noexcept { return span_; }

private:
    SerializationOutput(std::u16string path, log::Span span, int fd) noexcept;
    void close() noexcept;

    std::u16string path_;
    log::Span span_;
    int fd_ = -1;
    bool replaced_ = false;
    std::string buffer_;
    std::string createdPath_;
};

}  // namespace ormel::io
