#pragma once

#include <string>

// File-system queries and changes on UTF-16 paths. They report through their results and never
// throw for a path they cannot use (ill-formed text, no permission, a missing parent): callers
// that go on to open the file learn the real cause from that.
namespace bq::filesystem {

// True when something (file, folder, or what a link points to) is at path.
bool exists(std::u16string const& path);

// Creates the one folder path names; its parent must exist already. True when the folder was
// created, false when it was there already or could not be made.
bool create_directory(std::u16string const& path);

}  // namespace bq::filesystem
