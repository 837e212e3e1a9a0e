/*
 * Gathers output in memory and passes it to a ReplacementFile when flushed; commit flushes the
 * rest and then commits the file. Having file_ set is what marks the output as open, so write and
 * flush refuse to work once it is gone. System errors from the file come out as WriteError.
 */
#include "ormel/io/SerializationOutput.hpp"

#include <filesystem>
#include <system_error>

#include "bq/filesystem/ReplacementFile.hpp"
#include "bq/i18n/String.hpp"

namespace ormel::io {

SerializationOutput SerializationOutput::forFile(std::u16string const& path,
                                                 log::Span const& span) {
    std::filesystem::path native;
    try {
        // Converting UTF-16 to the native form can throw, for instance on an unpaired surrogate.
        native = std::filesystem::path(path);
    } catch (std::exception const&) {
        throw WriteError("Cannot open the file \"" + bq::i18n::to_string(path) +
                         "\": the path is not valid text.");
    }
    if (path.empty()) {
        throw WriteError("Cannot open a file without a path.");
    }
    try {
        return SerializationOutput(path, span,
                                   std::make_unique<bq::filesystem::ReplacementFile>(native));
    } catch (std::system_error const& error) {
        throw WriteError(error.what());
    }
}

SerializationOutput::SerializationOutput(
    std::u16string path, log::Span span,
    std::unique_ptr<bq::filesystem::ReplacementFile> file) noexcept
    : path_(std::move(path)), span_(std::move(span)), file_(std::move(file)) {}

SerializationOutput::SerializationOutput(SerializationOutput&& other) noexcept = default;
SerializationOutput& SerializationOutput::operator=(SerializationOutput&& other) noexcept = default;
SerializationOutput::~SerializationOutput() = default;

void SerializationOutput::write(std::string_view data) {
    if (!file_) {
        throw WriteError("Cannot write to a closed output.");
    }
    buffer_.append(data);
}

void SerializationOutput::flush() {
    if (!file_) {
        throw WriteError("Cannot write to a closed output.");
    }
    try {
        file_->write(buffer_);
    } catch (std::system_error const& error) {
        // A failed write closes the output: the file and the pending text are dropped, and later
        // calls report a closed output.
        file_.reset();
        buffer_.clear();
        throw WriteError(error.what());
    }
    buffer_.clear();
}

void SerializationOutput::commit() {
    flush();
    // Moving the file out closes this output whether the commit succeeds or throws.
    auto file = std::move(file_);
    try {
        file->commit();
    } catch (std::system_error const& error) {
        throw WriteError(error.what());
    }
}

}  // namespace ormel::io
