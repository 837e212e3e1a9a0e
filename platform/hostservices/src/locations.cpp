/*
 * Finds the root folder and the preferences folder, letting overrides win over values worked out
 * from the running process and its environment. The overrides sit in one shared object behind a
 * mutex; the getters copy them under the lock and compute defaults after releasing it. Defaults
 * are not cached, and a setter given no value brings the default back.
 */
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "services/ZorbelRoot.hpp"
#include "settings/core/PreferencesDirectory.hpp"

namespace {

namespace fs = std::filesystem;

// Set by the test hooks; read on every call so that a hook takes effect at once.
struct Overrides {
    std::mutex mutex;
    std::optional<std::string> root;
    std::optional<std::u16string> preferences;
};

Overrides& overrides() {
    // Built on the first call, so it is ready even when another static's initialiser asks for it.
    static Overrides instance;
    return instance;
}

std::string defaultRoot() {
    std::error_code error;
    auto const program = fs::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) {
        return fs::current_path(error).string();
    }
    // Drops the program name and then its folder: /opt/x/bin/app gives /opt/x.
    return program.parent_path().parent_path().string();
}

std::u16string defaultPreferences() {
    fs::path base;
    // An empty variable counts as unset. With HOME=/home/me and no XDG_CONFIG_HOME the result is
    // /home/me/.config/Zorbel.
    if (char const* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != 0) {
        base = config;
    } else if (char const* home = std::getenv("HOME"); home != nullptr && *home != 0) {
        base = fs::path(home) / ".config";
    } else {
        std::error_code error;
        base = fs::current_path(error);
    }
    return (base / "Zorbel").u16string();
}

}  // namespace

std::string svZorbelRoot() {
    {
        std::lock_guard lock(overrides().mutex);
        if (overrides().root) {
            return *overrides().root;
        }
    }
    return defaultRoot();
}

void svSetZorbelRoot(std::optional<std::string> root) {
    std::lock_guard lock(overrides().mutex);
    overrides().root = std::move(root);
}

namespace settings::core {

std::u16string getPreferencesDirectoryUStr(bool create) {
    std::optional<std::u16string> folder;
    {
        std::lock_guard lock(overrides().mutex);
        folder = overrides().preferences;
    }
    if (!folder) {
        folder = defaultPreferences();
    }
    if (create && !folder->empty()) {
        try {
            std::error_code ignored;
            // Best effort: the path is returned even when the folder could not be made, so a
            // return is no proof that it exists.
            fs::create_directories(fs::path(*folder), ignored);
        } catch (std::system_error const&) {
            // Text that names no file (an unpaired surrogate): nothing to make.
        }
    }
    return *folder;
}

void setPreferencesDirectoryUStr(std::optional<std::u16string> folder) {
    std::lock_guard lock(overrides().mutex);
    overrides().preferences = std::move(folder);
}

}  // namespace settings::core
