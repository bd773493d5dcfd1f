/*
 * Tests how DataLocations picks the folder and file paths the program writes to. On Linux the
 * folder comes from XDG_DATA_HOME or HOME; on Windows it comes from the local application data.
 * resolve creates the folder, leaves the worksheet as a real file and reports trouble through its
 * error string. resolveByWindowsRule is driven with explicit arguments: a first value, a per-user
 * folder and a legacy folder. Every case is built inside a temporary folder, so no real account is
 * touched.
 */
#include "core/data_locations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/test_support.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;

#ifndef _WIN32
TEST(DataLocations, CreatesTheFolderWithParentsAndProbesTheWorksheet) {
    test::TempDir dir(false);
    ::setenv("XDG_DATA_HOME", (dir.path() / "a" / "b").c_str(), 1);
    std::string error;
    DataLocations loc = DataLocations::resolve(&error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(loc.folder(), dir.path() / "a" / "b" / "ORVANE");
    // Probing the worksheet creates it when it is absent, so a new account gets an empty regular
    // file.
    EXPECT_TRUE(fs::is_regular_file(loc.worksheet()));
    EXPECT_EQ(fs::file_size(loc.worksheet()), 0u);
    EXPECT_EQ(loc.bermercnlistTmp().filename(), "bermercnlist_TMP");
    ::unsetenv("XDG_DATA_HOME");
}

TEST(DataLocations, ReportsAFolderThatCannotBeCreated) {
    test::TempDir dir(false);
    // Pointing XDG_DATA_HOME at a regular file makes creating ORVANE beneath it fail.
    test::writeFile(dir / "file", "x");
    ::setenv("XDG_DATA_HOME", (dir.path() / "file").c_str(), 1);  // a file, not a folder
    std::string error;
    DataLocations::resolve(&error);
    EXPECT_FALSE(error.empty());
    ::unsetenv("XDG_DATA_HOME");
}

TEST(DataLocations, FallsBackToHomeWithoutXdgDataHome) {
    ::unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Without HOME the expected path cannot be built, so the case is skipped rather than failed.
    if (!home) GTEST_SKIP();
    EXPECT_EQ(DataLocations::perUserFolder(), fs::path(home) / ".local/share/ORVANE");
}
#else
TEST(DataLocations, ThePerUserFolderIsInTheLocalApplicationData) {
    test::TempDir dir;  // as %LOCALAPPDATA%
    EXPECT_EQ(DataLocations::perUserFolder(), dir.path() / "ORVANE");
    std::string error;
    const DataLocations loc = DataLocations::resolve(&error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(loc.worksheet(), dir.path() / "ORVANE" / "worksheet.csv");
    EXPECT_TRUE(fs::is_regular_file(loc.worksheet()));
}
#endif

// The Windows rule, on folders of a test: each family in the per-user folder when its
// file there opens for appending, else in the legacy folder; bare names on old systems.
TEST(DataLocations, WindowsRuleTakesTheLegacyFolderForAFamilyThePerUserFolderCannotHold) {
    // Each prepare puts a folder where one family's file would go in the per-user folder, so only
    // that family fails to open for appending.
    struct Case {
        const char* what;
        std::function<void(const fs::path& perUser)> prepare;
        bool worksheetLegacy, errorLogLegacy, channelsLegacy;
    } cases[] = {
        {"a fresh account: every family in the per-user folder", [](const fs::path&) {}, false, false, false},
        {"the worksheet cannot be opened there",
         [](const fs::path& perUser) { fs::create_directories(perUser / "worksheet.csv"); }, true, false, false},
        {"the error log cannot be opened there",
         [](const fs::path& perUser) { fs::create_directories(perUser / "errorlog.csv"); }, false, true, false},
        {"the channel settings cannot be opened there",
         [](const fs::path& perUser) { fs::create_directories(perUser / "checklist.txt"); }, false, false, true},
    };
    for (const Case& c : cases) {
        test::TempDir dir(false);
        const fs::path perUser = dir / "Local" / "ORVANE";
        const fs::path legacy = dir / "ORVANE" / "KPL05";
        // Only the legacy folder's parent exists; the check at the end shows KPL05 is created only
        // when some family moves there.
        fs::create_directories(dir / "ORVANE");
        c.prepare(perUser);
        std::string error;
        const DataLocations loc = DataLocations::resolveByWindowsRule({10, perUser, legacy}, &error);
        EXPECT_TRUE(error.empty()) << c.what << ": " << error;
        EXPECT_EQ(loc.worksheet(), (c.worksheetLegacy ? legacy : perUser) / "worksheet.csv") << c.what;
        // The worksheet reset file follows the worksheet's folder, and bermercnlist_TMP follows
        // the checklist's.
        EXPECT_EQ(loc.worksheetReset().parent_path(), loc.worksheet().parent_path()) << c.what;
        EXPECT_EQ(loc.errorLog(), (c.errorLogLegacy ? legacy : perUser) / "errorlog.csv") << c.what;
        EXPECT_EQ(loc.checklist(), (c.channelsLegacy ? legacy : perUser) / "checklist.txt") << c.what;
        EXPECT_EQ(loc.bermercnlistTmp(), loc.checklist().parent_path() / "bermercnlist_TMP") << c.what;
        EXPECT_TRUE(fs::is_regular_file(loc.worksheet())) << c.what;
        EXPECT_EQ(fs::is_directory(legacy), c.worksheetLegacy || c.errorLogLegacy || c.channelsLegacy) << c.what;
    }
}

TEST(DataLocations, WindowsRuleMakesTheLegacyFolderOneLevelDeepOnly) {
    test::TempDir dir(false);
    // A file named Local blocks the per-user folder, and the legacy folder's parent is absent.
    test::writeFile(dir / "Local", "a file where the per-user folder's parent should be");
    std::string error;
    const DataLocations loc =
        DataLocations::resolveByWindowsRule({6, dir / "Local" / "ORVANE", dir / "ORVANE" / "KPL05"}, &error);
    // Even when nothing can be made, the paths still name the legacy folder.
    EXPECT_EQ(loc.worksheet(), dir / "ORVANE" / "KPL05" / "worksheet.csv");
    EXPECT_FALSE(fs::exists(dir / "ORVANE"));  // C:\ORVANE is not made
    EXPECT_FALSE(error.empty());               // nothing can be opened: said once
}

TEST(DataLocations, WindowsRuleWithoutAPerUserFolderTakesTheLegacyFolder) {
    test::TempDir dir(false);
    fs::create_directories(dir / "ORVANE");
    std::string error;
    // An empty per-user path sends every family to the legacy folder.
    const DataLocations loc = DataLocations::resolveByWindowsRule({10, fs::path(), dir / "ORVANE" / "KPL05"}, &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(loc.worksheet(), dir / "ORVANE" / "KPL05" / "worksheet.csv");
    EXPECT_EQ(loc.errorLog(), dir / "ORVANE" / "KPL05" / "errorlog.csv");
    EXPECT_EQ(loc.checklist(), dir / "ORVANE" / "KPL05" / "checklist.txt");
}

TEST(DataLocations, WindowsRuleOnAnOldSystemNamesEveryFileBare) {
    test::TempDir dir(false);
    // Called without an error string.
    const DataLocations loc =
        DataLocations::resolveByWindowsRule({5, dir / "Local" / "ORVANE", dir / "ORVANE" / "KPL05"});
    EXPECT_EQ(loc.worksheet(), fs::path("worksheet.csv"));
    EXPECT_EQ(loc.errorLog(), fs::path("errorlog.csv"));
    EXPECT_EQ(loc.checklist(), fs::path("checklist.txt"));
    // The bare form of this name ends in .txt, unlike the folder form checked earlier.
    EXPECT_EQ(loc.bermercnlistTmp(), fs::path("bermercnlist_TMP.txt"));
    // Bare names create nothing on disk.
    EXPECT_FALSE(fs::exists(dir / "Local"));
    EXPECT_FALSE(fs::exists(dir / "ORVANE"));
}

}  // namespace
}  // namespace mireva
