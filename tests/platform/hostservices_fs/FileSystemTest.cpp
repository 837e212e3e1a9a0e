/*
 * Pins down the file system calls that take UTF-16 paths: whether an entry exists, making one
 * folder, giving a path its native form, and splitting off the parent. For an empty or ill-formed
 * path they are expected to give false, an empty parent or the path unchanged, rather than throw.
 * The tests that touch the disk work in a TempFolder of their own and use std::filesystem to set
 * up or check entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bq/filesystem/Operations.hpp"
#include "bq/filesystem/PathForm.hpp"
#include "bq/i18n/String.hpp"
#include "support/TempFolder.hpp"

namespace fs = std::filesystem;

namespace {

using support::TempFolder;

// Unpaired surrogates are not valid text, so they name no file.
std::u16string const illFormed{u'a', char16_t(0xD800), u'b'};

TEST(FileSystemTest, ExistsAnswersForEveryKindOfEntryAndNeverThrows) {
    TempFolder temp;
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // looked for.
    std::ofstream(fs::path(temp.file(u"file.xml"))) << "x";
    fs::create_directory(fs::path(temp.file(u"folder")));

    EXPECT_TRUE(bq::filesystem::exists(temp.file(u"file.xml")));
    EXPECT_TRUE(bq::filesystem::exists(temp.file(u"folder")));
    EXPECT_FALSE(bq::filesystem::exists(temp.file(u"missing.xml")));
    EXPECT_FALSE(bq::filesystem::exists(temp.file(u"missing/deeper.xml")));
    EXPECT_FALSE(bq::filesystem::exists(u""));
    EXPECT_FALSE(bq::filesystem::exists(illFormed));
}

TEST(FileSystemTest, CreateDirectoryMakesOneLevelOnly) {
    TempFolder temp;
    EXPECT_TRUE(bq::filesystem::create_directory(temp.file(u"Varnock")));
    EXPECT_TRUE(fs::is_directory(fs::path(temp.file(u"Varnock"))));

    // Already there: nothing to make.
    EXPECT_FALSE(bq::filesystem::create_directory(temp.file(u"Varnock")));

    // A missing parent is not made along with it.
    EXPECT_FALSE(bq::filesystem::create_directory(temp.file(u"a/b")));
    // The false result alone would not show whether the parent had been made before the call gave
    // up.
    EXPECT_FALSE(fs::exists(fs::path(temp.file(u"a"))));

    EXPECT_FALSE(bq::filesystem::create_directory(u""));
    EXPECT_FALSE(bq::filesystem::create_directory(illFormed));
}

TEST(FileSystemTest, NativeFormResolvesRelativePathsOnlyWhenAsked) {
    auto const cwd = fs::current_path();
    EXPECT_EQ(bq::filesystem::detail::make_native_form(u"data/user.xml", true),
              (cwd / "data/user.xml").u16string());
    EXPECT_EQ(bq::filesystem::detail::make_native_form(u"data/user.xml", false), u"data/user.xml");
    EXPECT_EQ(bq::filesystem::detail::make_native_form(u"/abs/user.xml", true), u"/abs/user.xml");
    // Resolving an empty path against the current folder would turn it into that folder, so it has
    // to stay empty.
    EXPECT_EQ(bq::filesystem::detail::make_native_form(u"", true), u"");
    EXPECT_EQ(bq::filesystem::detail::make_native_form(illFormed, true), illFormed);
}

TEST(FileSystemTest, ParentPathDropsTheLastComponent) {
    struct Case {
        std::u16string path;
        std::u16string parent;
    };
    // The root is its own parent, so code that climbs parent by parent must stop once the path no
    // longer changes. A bare file name gives an empty parent, not a dot.
    for (auto const& [path, parent] : {
             Case{u"/prefs/Varnock/userregistrations.xml", u"/prefs/Varnock"},
             Case{u"/data.xml", u"/"},
             Case{u"data.xml", u""},
             Case{u"rel/data.xml", u"rel"},
             Case{u"/", u"/"},
             Case{u"", u""},
             Case{illFormed, u""},
         }) {
        EXPECT_EQ(bq::filesystem::detail::extract_parent_path(path), parent)
            << bq::i18n::to_string(path);
    }
}

}  // namespace
