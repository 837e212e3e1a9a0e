#pragma once

#include <string>

// The parts of a file name, taken from the text alone. A path that is not valid text has no parts:
// each query gives an empty text and replace_extension leaves it unchanged.
namespace bq::filesystem::detail {

// The extension of the last component, without its dot ("a/b.zbl" gives "zbl"); empty when the
// name has none. A name that starts with its only dot (".zbl") has no extension.
std::u16string extract_extension(std::u16string const& path);

// Replaces the extension of the last component, or appends one, with extension (given without
// its dot).
void replace_extension(std::u16string& path, std::u16string const& extension);

// The last component without its extension ("a/b.zbl" gives "b").
std::u16string extract_stem(std::u16string const& path);

// The path as a narrow (UTF-8) text that the file streams open.
std::string make_native_access_form(std::u16string const& path);

}  // namespace bq::filesystem::detail
