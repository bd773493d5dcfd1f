#include "surveys/survey_library.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "core/data_locations.h"
#include "core/file_io.h"
#include "surveys/sqlite_probe.h"
#include "surveys/survey_file.h"
#include "surveys/survey_fixture.h"
#include "surveys/survey_packing.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;
using test::cp;
using test::u8;

class SurveyLibraryTest : public ::testing::Test {
protected:
    // A fatal assertion here ends the test before its body runs on a library that did not open.
    void SetUp() override { ASSERT_TRUE(library.open(file)) << u8(library.error().message); }

    std::vector<SurveyListing> listed() {
        std::vector<SurveyListing> all;
        // A non-fatal EXPECT is used because gtest's fatal ASSERT macros only work in functions
        // that return void.
        EXPECT_TRUE(library.list(all)) << u8(library.error().message);
        return all;
    }
    std::vector<SurveyId> listedIds() {
        std::vector<SurveyId> ids;
        for (const SurveyListing& l : listed()) ids.push_back(l.id);
        return ids;
    }

    // Members are initialized in declaration order, so dir must stay above file, whose initializer
    // uses dir's data folder.
    test::TempDir dir;
    fs::path file = dir.dataFolder() / "surveys.sqlite";
    SurveyLibrary library;
};

TEST_F(SurveyLibraryTest, ANewLibraryIsAnEmptyWalFileOfItsOwnKind) {
    EXPECT_TRUE(library.movedAside().empty());
    EXPECT_TRUE(listed().empty());
    library.close();
    // SQLite reports application_id as a decimal number, so the constant is compared through
    // std::to_string.
    EXPECT_EQ(test::sqliteValue(file, "PRAGMA application_id"), std::to_string(0x4D525633));
    EXPECT_EQ(test::sqliteValue(file, "PRAGMA user_version"), "1");
    EXPECT_EQ(test::sqliteValue(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(SurveyLibrary::defaultPath(), DataLocations(DataLocations::perUserFolder()).surveyLibrary());
    EXPECT_EQ(SurveyLibrary::defaultPath().filename(), "surveys.sqlite");
}

TEST_F(SurveyLibraryTest, SurveysAreAddedListedNewestFirstLoadedAndRemoved) {
    const Survey older = test::makeSurvey(3, 1, "北棟", "山田");
    Survey newer = test::makeSurvey(2, 2, "南棟", "佐藤");
    // 86400 seconds puts the newer survey one day after the older one.
    newer.readAt = older.readAt + 86400;
    const std::optional<SurveyId> a = library.add(older);
    const std::optional<SurveyId> b = library.add(newer);
    ASSERT_TRUE(a && b) << u8(library.error().message);
    EXPECT_LT(*a, *b);

    const std::vector<SurveyListing> all = listed();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, *b);
    EXPECT_EQ(all[0].property, cp("南棟"));
    EXPECT_EQ(all[0].tester, cp("佐藤"));
    EXPECT_EQ(all[0].testDate, "2026/04/12");
    EXPECT_EQ(all[0].places, 2);
    // Place names come as one line per place, each ending in a newline.
    EXPECT_EQ(all[0].placeNames, "P1\nP2\n");
    EXPECT_EQ(all[0].readAt, newer.readAt);
    EXPECT_EQ(all[0].changedAt, newer.changedAt);
    EXPECT_EQ(all[1].id, *a);
    EXPECT_EQ(all[1].places, 3);

    const std::optional<Survey> loaded = library.load(*a);
    ASSERT_TRUE(loaded) << u8(library.error().message);
    EXPECT_TRUE(test::sameSurvey(*loaded, older));

    ASSERT_TRUE(library.remove(*a));
    EXPECT_EQ(listedIds(), (std::vector<SurveyId>{*b}));
    EXPECT_FALSE(library.load(*a));
    EXPECT_EQ(library.error().failure, SurveyFailure::NoSuchSurvey);
    // The message ends with the missing id in parentheses.
    EXPECT_EQ(u8(library.error().message), "指定の測定記録がありません。 (" + std::to_string(*a) + ")");
    // Removing an id twice fails as NoSuchSurvey instead of quietly succeeding.
    EXPECT_FALSE(library.remove(*a));
    EXPECT_EQ(library.error().failure, SurveyFailure::NoSuchSurvey);

    // A removed id is never given again, so a number written down names one survey only.
    ASSERT_TRUE(library.remove(*b));
    // Both earlier surveys are gone here, yet the new id is still above b.
    const std::optional<SurveyId> c = library.add(older);
    ASSERT_TRUE(c);
    EXPECT_GT(*c, *b);

    // Everything is there for the next process.
    library.close();
    // The same object is opened again after close, like a later process would do.
    ASSERT_TRUE(library.open(file));
    EXPECT_EQ(listedIds(), (std::vector<SurveyId>{*c}));
    EXPECT_EQ(test::sqliteValue(file, "PRAGMA integrity_check"), "ok");
}

// An edit keeps the survey's worksheet as it now stands, its selection, its settings and
// the time; a worksheet back as read is not kept a second time.
TEST_F(SurveyLibraryTest, UpdatesKeepTheCurrentStateAndTheListFollowsIt) {
    const Survey original = test::makeSurvey(3, 1);
    const SurveyId id = *library.add(original);
    // A freshly added survey stores NULL as its current worksheet, because that worksheet still
    // equals the one as read.
    EXPECT_EQ(test::sqliteValue(file, "SELECT worksheet IS NULL FROM survey_current"), "1");

    SurveyState edited;
    // Two places instead of the original three, so the listing's place count must follow the edit.
    edited.worksheet = test::variantWorksheet(2, 7);  // a place deleted, levels changed
    edited.selection = original.selection;
    // Clearing one channel makes the edited selection differ from the original.
    edited.selection.current.channelHasValue[3] = 0;
    edited.siteSettings = test::siteSettingsNaming("北棟 別館", "鈴木", "2026/04/13");
    edited.changedAt = original.changedAt + 3600;
    ASSERT_TRUE(library.update(id, edited)) << u8(library.error().message);

    std::optional<Survey> loaded = library.load(id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->worksheet, edited.worksheet);
    EXPECT_EQ(loaded->worksheetAsRead, original.worksheetAsRead);
    EXPECT_EQ(loaded->selection.current, edited.selection.current);
    EXPECT_EQ(loaded->siteSettings, edited.siteSettings);
    EXPECT_EQ(loaded->readAt, original.readAt);
    EXPECT_EQ(loaded->changedAt, edited.changedAt);
    EXPECT_EQ(loaded->locationTable, original.locationTable);
    // The listing now takes property, tester, date and place count from the edited state.
    SurveyListing l = listed()[0];
    EXPECT_EQ(l.property, cp("北棟 別館"));
    EXPECT_EQ(l.tester, cp("鈴木"));
    EXPECT_EQ(l.testDate, "2026/04/13");
    EXPECT_EQ(l.places, 2);
    EXPECT_EQ(l.changedAt, edited.changedAt);
    // The edited worksheet differs from the one as read, so it is stored and the column is no
    // longer NULL.
    EXPECT_EQ(test::sqliteValue(file, "SELECT worksheet IS NULL FROM survey_current"), "0");

    // リセット: the worksheet is the one as read again.
    edited.worksheet = original.worksheetAsRead;
    ASSERT_TRUE(library.update(id, edited));
    // Setting the worksheet back to the one as read clears the stored copy again.
    EXPECT_EQ(test::sqliteValue(file, "SELECT worksheet IS NULL FROM survey_current"), "1");
    EXPECT_EQ(library.load(id)->worksheet, original.worksheetAsRead);
    // The place count follows the worksheet as read, which has three places.
    EXPECT_EQ(listed()[0].places, 3);

    // Only one survey was added, so id + 1 names none.
    EXPECT_FALSE(library.update(id + 1, edited));
    EXPECT_EQ(library.error().failure, SurveyFailure::NoSuchSurvey);
}

TEST_F(SurveyLibraryTest, TheCurrentSurveyIsKeptUntilItIsDeleted) {
    EXPECT_FALSE(library.currentSurvey());
    const SurveyId a = *library.add(test::makeSurvey(1, 1)), b = *library.add(test::makeSurvey(1, 2));
    ASSERT_TRUE(library.setCurrentSurvey(a));
    EXPECT_EQ(library.currentSurvey(), a);
    // The current survey outlives close and reopen, so it is kept in the file.
    library.close();
    ASSERT_TRUE(library.open(file));
    EXPECT_EQ(library.currentSurvey(), a);
    ASSERT_TRUE(library.remove(a));
    // Removing the current survey also clears the mark.
    EXPECT_FALSE(library.currentSurvey());
    ASSERT_TRUE(library.setCurrentSurvey(b));
    // std::nullopt clears the mark explicitly.
    ASSERT_TRUE(library.setCurrentSurvey(std::nullopt));
    EXPECT_FALSE(library.currentSurvey());
}

TEST_F(SurveyLibraryTest, AdoptionHappensOncePerLibrary) {
    EXPECT_EQ(library.adoptionDone(), false);
    std::optional<SurveyId> added;
    const Survey survey = test::makeSurvey(2, 4);
    // The first adoption adds the survey and makes it the current one.
    ASSERT_TRUE(library.adopt(&survey, added));
    ASSERT_TRUE(added);
    EXPECT_EQ(library.currentSurvey(), added);
    EXPECT_EQ(library.adoptionDone(), true);
    // A second adoption still returns true but adds nothing, so added comes back empty and the
    // list keeps one survey.
    ASSERT_TRUE(library.adopt(&survey, added));
    EXPECT_FALSE(added);
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(SurveyLibraryTest, ExportedSurveysImportWholeIntoAnotherLibrary) {
    Survey edited = test::makeSurvey(3, 1);
    // The edited worksheet differs from the one as read, so the export must carry both.
    edited.worksheet = test::variantWorksheet(3, 8);
    const SurveyId a = *library.add(edited), b = *library.add(test::makeSurvey(2, 2));
    const fs::path out = dir / "北棟.mireva";
    ASSERT_TRUE(library.exportTo(a, out)) << u8(library.error().message);
    ASSERT_TRUE(library.exportTo(b, dir / "b.mireva"));
    EXPECT_TRUE(looksLikeSurveyFile(test::readFile(out)));

    SurveyLibrary other;
    ASSERT_TRUE(other.open(dir / "other.sqlite"));
    const std::optional<SurveyId> imported = other.importFrom(out);
    ASSERT_TRUE(imported) << u8(other.error().message);
    EXPECT_TRUE(test::sameSurvey(*other.load(*imported), edited));
    const std::optional<SurveyId> asRead = other.importFrom(dir / "b.mireva");
    ASSERT_TRUE(asRead);
    // b was never edited, so it is compared with what the first library loads for it.
    EXPECT_TRUE(test::sameSurvey(*other.load(*asRead), *library.load(b)));
    std::vector<SurveyListing> all;
    ASSERT_TRUE(other.list(all));
    EXPECT_EQ(all.size(), 2u);

    // Exporting a survey that is gone writes nothing.
    EXPECT_FALSE(library.exportTo(b + 100, dir / "none.mireva"));
    EXPECT_EQ(library.error().failure, SurveyFailure::NoSuchSurvey);
    EXPECT_FALSE(fs::exists(dir / "none.mireva"));
    // A file that cannot be written is said with its reason; an earlier file stays.
    test::writeFile(dir / "plain", "x");
    // A path under a plain file fails with the system's "Not a directory" reason.
    EXPECT_FALSE(library.exportTo(a, dir / "plain" / "a.mireva"));
    EXPECT_EQ(library.error().failure, SurveyFailure::Failed);
    EXPECT_EQ(u8(library.error().message),
              "測定記録ファイルを書き込めません\n" + (dir / "plain" / "a.mireva").string() + "\nNot a directory");
}

// A file that is not a survey file, a damaged one, one from a later version, a folder or a
// missing file: refused with the reason, and the library stays as it was.
TEST_F(SurveyLibraryTest, ForeignOrDamagedFilesAreRefusedAndNothingIsImported) {
    const SurveyId id = *library.add(test::makeSurvey(2, 1));
    ASSERT_TRUE(library.exportTo(id, dir / "good.mireva"));
    const std::string good = test::readFile(dir / "good.mireva");
    std::string damaged = good, newer = good;
    // Flipping bit 0x20 of the middle byte damages the contents but keeps the length.
    damaged[good.size() / 2] ^= 0x20;
    newer[18] = 9;
    // A well-formed file whose worksheet is not a worksheet.
    Survey notAWorksheet = test::makeSurvey(1, 1);
    notAWorksheet.worksheet = notAWorksheet.worksheetAsRead = "NO,DATA_TYPE\r\n";
    // A worksheet text rather than a survey file.
    test::writeFile(dir / "foreign.mireva", test::makeWorksheet(1));
    test::writeFile(dir / "damaged.mireva", damaged);
    // The last five bytes are cut off.
    test::writeFile(dir / "cut.mireva", good.substr(0, good.size() - 5));
    test::writeFile(dir / "newer.mireva", newer);
    // This file is packed and framed by the library's own functions, so only its contents are
    // wrong.
    test::writeFile(dir / "odd.mireva", surveyFileBytes(packSurvey(notAWorksheet)));
    fs::create_directories(dir / "folder.mireva");
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"foreign.mireva", "Mireva３の測定記録ファイルではありません。"},
        {"damaged.mireva", "ファイルが壊れています。"},
        {"cut.mireva", "ファイルが壊れています。"},
        {"newer.mireva", "新しいバージョンのMireva３で書き出されたファイルです。"},
        {"odd.mireva", "ファイルが壊れています。"},
        {"folder.mireva", "Is a directory"},
        {"missing.mireva", "No such file or directory"},
    };
    // Each case must fail as FileRefused, with a three-line message: heading, path and reason.
    for (const Case& c : cases) {
        EXPECT_FALSE(library.importFrom(dir / c.name)) << c.name;
        EXPECT_EQ(library.error().failure, SurveyFailure::FileRefused) << c.name;
        EXPECT_EQ(u8(library.error().message),
                  "測定記録ファイルを読み込めません\n" + (dir / c.name).string() + "\n" + c.reason);
    }
    // After all the refusals the library still holds only the first survey.
    EXPECT_EQ(listedIds(), (std::vector<SurveyId>{id}));
}

// A library file that is damaged or is not a library is moved aside under a dated name
// (its log of changes with it) and a new library is started; the files beside it are
// not touched.
TEST(SurveyLibraryFile, DamagedOrForeignFilesAreMovedAsideAndANewLibraryStarts) {
    // Builds a real library of five 20-place surveys and closes it by leaving the block. It then
    // rewrites the file's bytes through change.
    auto ourLibraryWith = [](const fs::path& f, auto&& change) {
        {
            SurveyLibrary l;
            EXPECT_TRUE(l.open(f));
            for (int i = 0; i < 5; ++i) l.add(test::makeSurvey(20, i));
        }
        std::string bytes = test::readFile(f);
        change(bytes);
        test::writeFile(f, bytes);
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"text", [](const fs::path& f) { test::writeFile(f, "this is not a library\r\n"); }},
        {"another program's database",
         [](const fs::path& f) {
             // sqliteRun creates the file, giving a valid SQLite database with none of the
             // library's marks.
             ASSERT_TRUE(test::sqliteRun(f, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);"));
         }},
        {"a library whose schema page is damaged",
         [&](const fs::path& f) {
             ourLibraryWith(f, [](std::string& b) {
                 for (size_t i = 2048; i < 4096; ++i) b[i] = '\xA5';  // the schema's text at the end of page 1
             });
         }},
        {"a library cut short",
         [&](const fs::path& f) { ourLibraryWith(f, [](std::string& b) { b.resize(b.size() / 3); }); }},
        {"a library without its tables",
         [](const fs::path& f) {
             // 1297241651 equals the 0x4D525633 checked for a new library, and the version is the
             // same 1, so only the missing tables make this file foreign.
             ASSERT_TRUE(test::sqliteRun(f,
                                         "PRAGMA application_id = 1297241651; PRAGMA user_version = 1; "
                                         "CREATE TABLE surveys (id);"));
         }},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const fs::path folder = dir.dataFolder(), f = folder / "surveys.sqlite";
        c.make(f);
        // A neighbouring file, used to check that moving the library aside leaves the rest of the
        // folder alone.
        test::writeFile(folder / "worksheet.csv", "kept\r\n");
        test::writeFile(f.string() + "-wal", "its log");
        // The bytes are read before open, so the moved file can be compared with them.
        const std::string original = test::readFile(f);

        SurveyLibrary library;
        ASSERT_TRUE(library.open(f)) << c.what << ": " << u8(library.error().message);
        const fs::path moved = library.movedAside();
        ASSERT_FALSE(moved.empty()) << c.what;
        EXPECT_EQ(moved.parent_path(), folder);
        // The moved file keeps the folder and gets the name surveys.damaged- plus 8 digits, a
        // dash, 6 digits and .sqlite.
        EXPECT_TRUE(std::regex_match(moved.filename().string(), std::regex(R"(surveys\.damaged-\d{8}-\d{6}\.sqlite)")))
            << moved;
        EXPECT_EQ(test::readFile(moved), original) << c.what;
        EXPECT_EQ(test::readFile(moved.string() + "-wal"), "its log") << c.what;
        EXPECT_EQ(test::readFile(folder / "worksheet.csv"), "kept\r\n");
        EXPECT_EQ(
            u8(movedAsideMessage(moved)),
            "測定記録のファイルが壊れているか測定記録ではないため、次の名前で残し、新しい測定記録を始めました。\n" +
                moved.string());

        std::vector<SurveyListing> all;
        ASSERT_TRUE(library.list(all));
        EXPECT_TRUE(all.empty());
        // The new library started in its place takes surveys at once.
        EXPECT_TRUE(library.add(test::makeSurvey(1, 1))) << c.what;
        library.close();
        EXPECT_EQ(test::sqliteValue(f, "PRAGMA integrity_check"), "ok");
        // Moved once: opening again finds the new library.
        ASSERT_TRUE(library.open(f));
        // The second open finds a sound library, so nothing is moved aside.
        EXPECT_TRUE(library.movedAside().empty());
    }
}

TEST(SurveyLibraryFile, ALibraryOfANewerVersionOrInAPlaceWithoutOneIsNotOpened) {
    test::TempDir dir;
    const fs::path f = dir.dataFolder() / "surveys.sqlite";
    {
        SurveyLibrary l;
        ASSERT_TRUE(l.open(f));
        l.add(test::makeSurvey(1, 1));
    }
    // Version 2 is above the 1 a new library writes.
    ASSERT_TRUE(test::sqliteRun(f, "PRAGMA user_version = 2"));
    SurveyLibrary library;
    // A newer library is refused outright rather than moved aside, and its survey row stays in
    // place.
    EXPECT_FALSE(library.open(f));
    EXPECT_EQ(library.error().failure, SurveyFailure::CannotOpen);
    EXPECT_EQ(u8(library.error().message),
              "測定記録を開けません\n" + f.string() + "\n新しいバージョンのMireva３で作られた測定記録です。");
    EXPECT_TRUE(library.movedAside().empty());
    EXPECT_EQ(test::sqliteValue(f, "SELECT count(*) FROM surveys"), "1");

    test::writeFile(dir / "plain", "x");
    // The path runs through a plain file, so opening fails. Only the message's start is checked
    // because the reason comes from the system.
    EXPECT_FALSE(library.open(dir / "plain" / "surveys.sqlite"));
    EXPECT_EQ(library.error().failure, SurveyFailure::CannotOpen);
    EXPECT_EQ(u8(library.error().message)
                  .rfind("測定記録を開けません\n" + (dir / "plain" / "surveys.sqlite").string() + "\n", 0),
              0u)
        << u8(library.error().message);
}

// A disk that fills up during a save: the save fails with a message giving the reason,
// and the library keeps its earlier state.
TEST(SurveyLibraryFile, AFullDiskDuringASaveKeepsTheEarlierState) {
    test::TempDir dir;
    const fs::path f = dir.dataFolder() / "surveys.sqlite";
    SurveyLibrary library;
    ASSERT_TRUE(library.open(f));
    const Survey first = test::makeSurvey(2, 1);
    const SurveyId id = *library.add(first);

    // Texts that do not pack smaller than a few megabytes.
    std::mt19937 random(3);
    Survey big = test::makeSurvey(2, 2);
    // 4 << 20 is 4 MiB of random bytes, which pack to about the same size.
    big.locationTable.resize(4 << 20);
    for (char& c : big.locationTable) c = static_cast<char>(random());
    // The random table is appended to the worksheet, so the update is as big as the add.
    SurveyState bigState{test::variantWorksheet(2, 3) + big.locationTable, first.selection, first.siteSettings, 99};
    {
        // For this block the file may grow only 256 KiB (256 << 10) past its present size, too
        // little for the 4 MiB survey.
        test::FileSizeLimit full(fs::file_size(f) + (256 << 10));
        EXPECT_FALSE(library.add(big));
        EXPECT_EQ(library.error().failure, SurveyFailure::Failed);
        const std::string message = u8(library.error().message);
        EXPECT_EQ(message.rfind("測定記録を保存できません\n" + f.string() + "\n", 0), 0u) << message;
        // The reason given is the system's "File too large".
        EXPECT_NE(message.find("File too large"), std::string::npos) << message;
        EXPECT_FALSE(library.update(id, bigState));
        EXPECT_EQ(library.error().failure, SurveyFailure::Failed);
    }
    // After both failed saves the library still holds exactly the first survey, unchanged.
    std::vector<SurveyListing> all;
    ASSERT_TRUE(library.list(all));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(test::sameSurvey(*library.load(id), first));
    // And it goes on working once there is room again.
    EXPECT_TRUE(library.add(big)) << u8(library.error().message);
    library.close();
    EXPECT_EQ(test::sqliteValue(f, "PRAGMA integrity_check"), "ok");
    // A separate object opens the file again to check that the earlier survey is still whole on
    // disk.
    SurveyLibrary again;
    ASSERT_TRUE(again.open(f));
    EXPECT_TRUE(test::sameSurvey(*again.load(id), first));
}

}  // namespace
}  // namespace mireva
