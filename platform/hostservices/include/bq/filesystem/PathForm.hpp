#pragma once

#include <string>

// Purely textual path operations; they never touch the file system beyond the current folder.
namespace bq::filesystem::detail {

// The path with the platform's separators. With absolute set, a relative path is resolved
// against the current folder. A path that is not valid text comes back unchanged.
std::u16string make_native_form(std::u16string const& path, bool absolute);

// The path without its last component ("/a/b.xml" gives "/a", "/b.xml" gives "/"); empty when the
// path has no folder part or is not valid text.
std::u16string extract_parent_path(std::u16string const& path);

}  // namespace bq::filesystem::detail
