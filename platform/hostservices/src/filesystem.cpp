/*
 * Checks for files, creates folders and reshapes paths given as UTF-16, on top of std::filesystem.
 * Each public function converts through toPath first, and text that cannot be converted leads to a
 * plain fallback: false, the input itself or an empty string.
 */
#include <filesystem>
#include <optional>
#include <system_error>

#include "bq/filesystem/Operations.hpp"
#include "bq/filesystem/PathForm.hpp"

namespace bq::filesystem {

namespace {

namespace fs = std::filesystem;

// The conversion rejects unpaired surrogates; such a path names no file.
std::optional<fs::path> toPath(std::u16string const& path) {
    try {
        return fs::path(path);
    } catch (std::system_error const&) {
        return std::nullopt;
    }
}

}  // namespace

bool exists(std::u16string const& path) {
    auto const native = toPath(path);
    if (!native || native->empty()) {
        return false;
    }
    std::error_code error;
    return fs::exists(*native, error);
}

bool create_directory(std::u16string const& path) {
    auto const native = toPath(path);
    if (!native || native->empty()) {
        return false;
    }
    std::error_code error;
    // Makes the last folder only, so its parent must exist. False also covers a folder that was
    // already there.
    return fs::create_directory(*native, error);
}

namespace detail {

std::u16string make_native_form(std::u16string const& path, bool absolute) {
    auto native = toPath(path);
    if (!native) {
        return path;
    }
    native->make_preferred();
    if (absolute && !native->empty() && native->is_relative()) {
        std::error_code error;
        // Resolves against the current folder without requiring the file to exist: a/b in /work
        // gives /work/a/b. On failure the relative form is kept.
        auto resolved = fs::absolute(*native, error);
        if (!error) {
            native = std::move(resolved);
        }
    }
    try {
        return native->u16string();
    } catch (std::system_error const&) {
        // The current folder's name is not valid text.
        return path;
    }
}

std::u16string extract_parent_path(std::u16string const& path) {
    auto const native = toPath(path);
    if (!native) {
        return {};
    }
    // a/b gives a; a bare name gives an empty string, as unconvertible text does above.
    return native->parent_path().u16string();
}

}  // namespace detail

}  // namespace bq::filesystem
