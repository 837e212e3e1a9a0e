#pragma once

#include <optional>
#include <string>

namespace settings::core {

// The user's preferences folder: by default "Zorbel" under $XDG_CONFIG_HOME, else under
// $HOME/.config. With create, a missing folder is made (parents included); a folder that cannot be
// made is not reported, since the first write into it then fails with its own cause.
std::u16string getPreferencesDirectoryUStr(bool create);

// Test hook: makes getPreferencesDirectoryUStr answer folder; nullopt brings back the default.
void setPreferencesDirectoryUStr(std::optional<std::u16string> folder);

}  // namespace settings::core
