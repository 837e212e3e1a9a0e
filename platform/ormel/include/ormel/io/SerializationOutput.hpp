#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ormel/io/IoError.hpp"
#include "ormel/log/Span.hpp"

namespace bq::filesystem {
class ReplacementFile;
}

namespace ormel::io {

// Where a serializer writes. Movable, not copyable.
//
// A file output writes to a temporary file beside the file and puts it in the file's place only
// on commit, so the file holds its old content or the new one whole, also when the writing fails
// or the process dies part-way. An output destroyed without commit leaves the file as it was.
// A link is followed and its target replaced; permissions survive. Data is buffered; flush
// writes it out to the temporary file.
class SerializationOutput {
public:
    // Raises WriteError when the file cannot be opened for writing (a missing folder, a folder in
    // its place, no permission, an unusable path).
    static SerializationOutput forFile(std::u16string const& path, log::Span const& span);

    SerializationOutput(SerializationOutput&& other) noexcept;
    SerializationOutput& operator=(SerializationOutput&& other) noexcept;
    SerializationOutput(SerializationOutput const&) = delete;
    SerializationOutput& operator=(SerializationOutput const&) = delete;
    ~SerializationOutput();

    void write(std::string_view data);
    // Raises WriteError when the data cannot be written.
    void flush();
    // Flushes and puts the file in place; the output takes no data afterwards. Raises WriteError
    // when that fails; what the file then holds is as bq::filesystem::ReplacementFile::commit says.
    void commit();

    std::u16string const& getPath() const noexcept { return path_; }
    log::Span const& getSpan() const noexcept { return span_; }

private:
    SerializationOutput(std::u16string path, log::Span span,
                        std::unique_ptr<bq::filesystem::ReplacementFile> file) noexcept;

    std::u16string path_;
    log::Span span_;
    std::unique_ptr<bq::filesystem::ReplacementFile> file_;
    std::string buffer_;
};

}  // namespace ormel::io
