#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "services/ZorbelRoot.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;

// A scratch folder that also stands in for the user's configuration folder, so that the
// defaults are worked out without the real home.
class HostLocationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (char const* config = std::getenv("XDG_CONFIG_HOME")) {
            previousConfig = config;
        }
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override {
        svSetZorbelRoot(std::nullopt);
        settings::core::setPreferencesDirectoryUStr(std::nullopt);
        if (previousConfig) {
            ::setenv("XDG_CONFIG_HOME", previousConfig->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

    support::TempFolder scratch{"locations"};
    fs::path const folder = scratch.root;
    std::optional<std::string> previousConfig;
};

TEST_F(HostLocationsTest, TheRootIsTheFolderAboveTheProgramsFolderUnlessOverridden) {
    auto const program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(svZorbelRoot(), program.parent_path().parent_path().string());

    svSetZorbelRoot("/opt/zorbel");
    EXPECT_EQ(svZorbelRoot(), "/opt/zorbel");
    svSetZorbelRoot(std::nullopt);
    EXPECT_EQ(svZorbelRoot(), program.parent_path().parent_path().string());
}

TEST_F(HostLocationsTest, ThePreferencesFolderIsMadeOnlyWhenAsked) {
    auto const byDefault = (folder / "Zorbel").u16string();
    EXPECT_EQ(settings::core::getPreferencesDirectoryUStr(false), byDefault);
    EXPECT_FALSE(fs::exists(folder / "Zorbel"));
    EXPECT_EQ(settings::core::getPreferencesDirectoryUStr(true), byDefault);
    EXPECT_TRUE(fs::is_directory(folder / "Zorbel"));

    // An override wins, and with create its missing parents are made too.
    auto const overridden = (folder / "a" / "b").u16string();
    settings::core::setPreferencesDirectoryUStr(overridden);
    EXPECT_EQ(settings::core::getPreferencesDirectoryUStr(true), overridden);
    EXPECT_TRUE(fs::is_directory(folder / "a" / "b"));
    settings::core::setPreferencesDirectoryUStr(std::nullopt);
    EXPECT_EQ(settings::core::getPreferencesDirectoryUStr(false), byDefault);
}

}  // namespace
