#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace support {

// A fresh folder under the system's temporary folder, removed with everything in it. The prefix
// tells whose leftovers they are should a test process die before cleaning up.
class TempFolder {
public:
    explicit TempFolder(std::string const& prefix = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        root = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    // The path of name inside the folder, as the repository takes paths.
    std::u16string file(std::filesystem::path const& name) const {
        return (root / name).u16string();
    }

    std::filesystem::path root;
};

// The names in a folder, sorted.
inline std::vector<std::string> entriesOf(std::filesystem::path const& folder) {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace support
