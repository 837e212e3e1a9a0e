/*
 * Splits and edits UTF-16 paths by way of std::filesystem::path, answering an empty result, or
 * leaving the path unchanged, when the text cannot be converted.
 */
#include "bq/filesystem/PathParts.hpp"

#include <filesystem>
#include <optional>
#include <system_error>

namespace bq::filesystem::detail {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> toPath(std::u16string const& path) {
    try {
        return fs::path(path);
    } catch (std::system_error const&) {
        return std::nullopt;
    }
}

// Paths made from valid UTF-16 convert back without failure.
std::u16string toText(fs::path const& path) {
    return path.u16string();
}

}  // namespace

std::u16string extract_extension(std::u16string const& path) {
    auto const native = toPath(path);
    if (!native) {
        return {};
    }
    auto const extension = toText(native->extension());
    // The extension comes with its dot: "a.tar.gz" gives ".gz" and so "gz", while ".profile" has
    // none and gives an empty text.
    return extension.empty() ? extension : extension.substr(1);
}

void replace_extension(std::u16string& path, std::u16string const& extension) {
    auto native = toPath(path);
    auto const replacement = toPath(extension);
    if (!native || !replacement) {
        return;
    }
    // The dot is added when the replacement lacks one; an empty replacement removes the extension,
    // so "a.txt" becomes "a".
    native->replace_extension(*replacement);
    path = toText(*native);
}

std::u16string extract_stem(std::u16string const& path) {
    auto const native = toPath(path);
    return native ? toText(native->stem()) : std::u16string();
}

std::string make_native_access_form(std::u16string const& path) {
    auto const native = toPath(path);
    if (!native) {
        return {};
    }
    auto const utf8 = native->u8string();
    // u8string holds char8_t, so its units are copied one by one into a std::string.
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace bq::filesystem::detail
