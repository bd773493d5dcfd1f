/*
 * Tests how a site read from a location table and data folder becomes a survey, and how a survey
 * is written back into the working files. readSite builds the survey in a scratch folder, which it
 * leaves empty; restoreSurvey and openSurvey write the worksheet, its as-read copy and, on
 * request, the settings and error log, putting back the files already written when one write
 * fails. adoptExistingWorksheet turns a worksheet that existed before the library into its first
 * survey, once. The last test runs reading, editing through SurveySaver and reopening in sequence.
 */
#include "surveys/survey_site.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/file_io.h"
#include "core/worksheet_document.h"
#include "panel/worksheet_edits.h"
#include "settings/settings_file.h"
#include "surveys/sqlite_probe.h"
#include "surveys/survey_fixture.h"
#include "surveys/survey_saver.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;
using test::cp;
using test::u8;

// The sample site in the source tree: its table, data folder and settings file.
const fs::path kSite = test::sourcePath("samples/site");

// Collects the progress texts handed to a sink, converted to UTF-8.
struct Messages {
    std::vector<std::string> texts;
    RunMessageSink sink() {
        return [this](const Sj& text) { texts.push_back(u8(text)); };
    }
};

TEST(SiteReading, TheSampleSiteBecomesASurveyWithoutTouchingAWorkingFile) {
    test::TempDir dir;
    const fs::path scratch = dir / "scratch";
    Messages messages;
    // Arguments in order: location table, data folder, scratch folder, settings file and message
    // sink.
    const SiteReading r = readSite(kSite / "list.csv", kSite / "data", scratch, kSite / "Mireva.ini", messages.sink());
    ASSERT_EQ(r.result, 0);
    ASSERT_TRUE(r.survey) << u8(r.failure);
    const Survey& s = *r.survey;
    EXPECT_EQ(s.worksheet, test::readFile(test::sourcePath("tests/cli/expected/sample_worksheet.csv")));
    EXPECT_EQ(s.worksheetAsRead, s.worksheet);
    EXPECT_EQ(s.locationTable, test::readFile(kSite / "list.csv"));
    EXPECT_EQ(s.selection.current, r.record.summary);
    EXPECT_EQ(s.selection.savedChannelHasValue, r.record.summary.channelHasValue);
    EXPECT_EQ(s.selection.savedColumnHasValue, r.record.summary.columnHasValue);
    ReportSettings site;
    readSiteSettings(s.siteSettings, site);
    EXPECT_EQ(u8(site.printData2.properName), "サンプル集合住宅");
    EXPECT_EQ(site.standardValues[kStdUhf], "60.0");
    EXPECT_EQ(splitLines(s.errorLog).size(), 3u);
    EXPECT_EQ(r.errorLog, s.errorLog);
    // The table and data paths are stored in CP932.
    EXPECT_EQ(s.tablePath, toCp932((kSite / "list.csv").string()));
    EXPECT_EQ(s.dataFolder, toCp932((kSite / "data").string()));
    EXPECT_GT(s.readAt, 1700000000);
    // A survey just read has not been edited yet, so changedAt equals readAt.
    EXPECT_EQ(s.changedAt, s.readAt);
    EXPECT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(r.record.placesWritten, 5);
    // Reading leaves nothing behind in the scratch folder.
    EXPECT_TRUE(test::folderNames(scratch).empty());
    // The working worksheet in the data folder is neither created nor filled by reading.
    EXPECT_FALSE(fs::exists(dir.dataFolder() / "worksheet.csv") &&
                 fs::file_size(dir.dataFolder() / "worksheet.csv") > 0);
}

// A run that writes no place gives no survey: it says so, with the number of missing
// files, and hands the error log over.
TEST(SiteReading, ASiteWithoutPlacesGivesNoSurvey) {
    test::TempDir dir;
    // A folder holding none of the files the table names.
    test::writeFile(dir / "empty" / "x.txt", "");
    test::writeFile(dir / "picture.csv", "\x89PNG\r\n\x1a\n");
    struct Case {
        const char* what;
        fs::path table, data;
        // The count of missing files the failure message must name: 8 with the sample table and an
        // empty folder, 0 when the table is not recognised at all.
        int missing;
    } cases[] = {
        {"a folder without the table's files", kSite / "list.csv", dir / "empty", 8},
        {"a file that is not a location table", dir / "picture.csv", kSite / "data", 0},
    };
    for (const Case& c : cases) {
        Messages messages;
        const SiteReading r = readSite(c.table, c.data, dir / "scratch", kSite / "Mireva.ini", messages.sink());
        EXPECT_EQ(r.result, 0) << c.what;
        EXPECT_FALSE(r.survey) << c.what;
        EXPECT_EQ(u8(r.failure),
                  "測定場所を1か所も読み込めませんでした。\n存在しないファイル: " + std::to_string(c.missing) + " 件")
            << c.what;
        // The error log is handed over even when no survey results, starting with its header line.
        EXPECT_EQ(u8(r.errorLog).rfind("日時,ファイル名,エラー内容\r\n", 0), 0u) << c.what;
        EXPECT_TRUE(test::folderNames(dir / "scratch").empty());
    }
}

// Gives each test a temporary data folder and the settings file path inside it.
class WorkingFilesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    DataLocations locations{dir.dataFolder()};
    fs::path settings = locations.settingsFile();
};

TEST_F(WorkingFilesTest, ASurveyRestoredIsTheWorkingFilesByteForByte) {
    test::writeFile(locations.worksheet(), "old worksheet\r\n");
    test::writeFile(locations.worksheetReset(), "old reset\r\n");
    // Existing sections must survive the restore; only the survey's own values replace theirs.
    test::writeFile(settings, "[FormatName]\r\nFORMAT1=x\r\n\r\n[StandardValue]\r\nUHF=20\r\n");
    Survey survey = test::makeSurvey(3, 1);
    survey.worksheet = test::variantWorksheet(2, 5);
    Sj error;
    // Options request both the settings and the error log.
    ASSERT_TRUE(restoreSurvey(survey, locations, settings, {.settings = true, .errorLog = true}, error)) << u8(error);
    EXPECT_EQ(test::readFile(locations.worksheet()), survey.worksheet);
    EXPECT_EQ(test::readFile(locations.worksheetReset()), survey.worksheetAsRead);
    EXPECT_EQ(test::readFile(locations.errorLog()), survey.errorLog);
    const std::string ini = test::readFile(settings);
    // FORMAT1=x stays, while UHF=20 becomes the survey's UHF=60 and CATV=0.0 is added.
    EXPECT_EQ(ini.rfind("[FormatName]\r\nFORMAT1=x\r\n\r\n[StandardValue]\r\nUHF=60\r\nCATV=0.0\r\n", 0), 0u) << ini;
    ReportSettings back;
    SettingsFile(settings).readSite(back);
    EXPECT_EQ(siteSettingsText(back), survey.siteSettings);
    // Exactly these four files remain, so no temporary file is left in the folder.
    EXPECT_EQ(test::folderNames(locations.folder()),
              (std::vector<std::string>{"Mireva.ini", "errorlog.csv", "worksheet.csv", "worksheet_reset.csv"}));

    // Without the settings and the log those files stay.
    test::writeFile(settings, "[PrintData2]\r\n");
    test::writeFile(locations.errorLog(), "log\r\n");
    // With settings off (and the error log left unset), those two files keep their contents while
    // the worksheet is still replaced.
    ASSERT_TRUE(restoreSurvey(test::makeSurvey(1, 2), locations, settings, {.settings = false}, error));
    EXPECT_EQ(test::readFile(settings), "[PrintData2]\r\n");
    EXPECT_EQ(test::readFile(locations.errorLog()), "log\r\n");
    EXPECT_EQ(test::readFile(locations.worksheet()), test::variantWorksheet(1, 2));
}

// When one of the working files cannot be written, those already written are put back:
// the user keeps the worksheet he had, not half of another survey.
TEST_F(WorkingFilesTest, AFileThatCannotBeWrittenLeavesEveryWorkingFileAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> block;
        // Part of the expected error message, to show the failure names the file that could not be
        // written.
        std::string failed;  // the file named in the message
    } cases[] = {
        {"worksheet.csv read-only", [&] { test::makeReadOnly(locations.worksheet()); }, locations.worksheet().string()},
        {"the settings file a folder", [&] { fs::remove(settings), fs::create_directories(settings / "x"); },
         settings.string()},
    };
    for (const Case& c : cases) {
        test::writeFile(locations.worksheet(), "old worksheet\r\n");
        test::writeFile(locations.worksheetReset(), "old reset\r\n");
        c.block();
        Sj error;
        EXPECT_FALSE(restoreSurvey(test::makeSurvey(2, 1), locations, settings, {}, error)) << c.what;
        EXPECT_NE(u8(error).find(c.failed), std::string::npos) << u8(error);
        // The message starts with the failure line and also names the blocked file.
        EXPECT_EQ(u8(error).rfind("ファイルを書き込めません\n", 0), 0u) << u8(error);
        EXPECT_EQ(test::readFile(locations.worksheet()), "old worksheet\r\n") << c.what;
        EXPECT_EQ(test::readFile(locations.worksheetReset()), "old reset\r\n") << c.what;
        // Temporary files start with a dot here, and none may remain after the rollback.
        for (const std::string& name : test::folderNames(locations.folder()))
            EXPECT_NE(name[0], '.') << c.what << ": " << name << " left behind";
        // Makes the worksheet writable again, so the next case and the cleanup can overwrite it.
        fs::permissions(locations.worksheet(), fs::perms::owner_write, fs::perm_options::add);
    }
}

// 開く from the library: the same working files as a survey restored from memory, for a
// survey edited and one as read; a survey whose packed worksheet is damaged leaves
// every working file as it was.
TEST_F(WorkingFilesTest, OpeningASurveyOfTheLibraryWritesItsWorkingFiles) {
    SurveyLibrary library;
    ASSERT_TRUE(library.open(locations.surveyLibrary()));
    Survey edited = test::makeSurvey(3, 1);
    edited.worksheet = test::variantWorksheet(2, 6);
    edited.selection.current.berPresent = 1;
    const Survey asRead = test::makeSurvey(4, 2, "南棟", "佐藤");
    // The cast gives both pointers one type for the initializer list.
    for (const Survey* survey : {static_cast<const Survey*>(&edited), &asRead}) {
        const SurveyId id = *library.add(*survey);
        SummarySets selection;
        Sj error;
        ASSERT_TRUE(
            openSurvey(library, id, locations, settings, {.settings = true, .errorLog = true}, selection, error))
            << u8(error);
        EXPECT_EQ(test::readFile(locations.worksheet()), survey->worksheet);
        EXPECT_EQ(test::readFile(locations.worksheetReset()), survey->worksheetAsRead);
        EXPECT_EQ(test::readFile(locations.errorLog()), survey->errorLog);
        // openSurvey also returns the stored selection.
        EXPECT_EQ(selection.current, survey->selection.current);
        ReportSettings site;
        SettingsFile(settings).readSite(site);
        EXPECT_EQ(siteSettingsText(site), survey->siteSettings);
    }

    // Another copy of edited, damaged afterwards; the library is closed so the statement below
    // runs on its file directly.
    const SurveyId damaged = *library.add(edited);
    library.close();
    ASSERT_TRUE(test::sqliteRun(
        locations.surveyLibrary(),
        "UPDATE survey_current SET worksheet = substr(worksheet, 1, 200) WHERE id = " + std::to_string(damaged)));
    ASSERT_TRUE(library.open(locations.surveyLibrary()));
    const std::string before = test::readFile(locations.worksheet());
    SummarySets selection;
    Sj error;
    EXPECT_FALSE(openSurvey(library, damaged, locations, settings, {}, selection, error));
    EXPECT_EQ(u8(error), "測定記録を読み込めません\n" + locations.surveyLibrary().string() +
                             "\n測定記録のファイルが壊れています。");
    EXPECT_EQ(test::readFile(locations.worksheet()), before);
    // The as-read file still holds asRead's content from the last successful open, so the failed
    // open changed nothing.
    EXPECT_EQ(test::readFile(locations.worksheetReset()), asRead.worksheetAsRead);
    for (const std::string& name : test::folderNames(locations.folder())) EXPECT_NE(name[0], '.') << name;
    // An id past the last one added is not in the library; the message ends with that id in
    // parentheses.
    EXPECT_FALSE(openSurvey(library, damaged + 1, locations, settings, {}, selection, error));
    EXPECT_EQ(u8(error), "指定の測定記録がありません。 (" + std::to_string(damaged + 1) + ")");
}

// Sets a file's access and modification times to the same second; the call's result is not
// checked.
void setModified(const fs::path& file, std::int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// The worksheet a user had before the library existed becomes its first survey, once.
TEST_F(WorkingFilesTest, TheWorksheetAlreadyThereBecomesTheFirstSurveyOnce) {
    const std::string asRead = test::variantWorksheet(3, 1), edited = test::variantWorksheet(2, 4);
    test::writeFile(locations.worksheetReset(), asRead);
    test::writeFile(locations.worksheet(), edited);
    test::writeFile(locations.errorLog(), "log\r\n");
    test::writeFile(settings, test::siteSettingsNaming("北棟", "山田"));
    // The as-read file's time becomes readAt and the worksheet's becomes changedAt, one hour
    // apart.
    setModified(locations.worksheetReset(), 1770000000);
    setModified(locations.worksheet(), 1770003600);

    SurveyLibrary library;
    ASSERT_TRUE(library.open(locations.surveyLibrary()));
    std::optional<SurveyId> adopted;
    // Returns true for success, and adopted holds the new survey's id, which also becomes the
    // current survey.
    ASSERT_TRUE(adoptExistingWorksheet(library, locations, settings, adopted));
    ASSERT_TRUE(adopted);
    EXPECT_EQ(library.currentSurvey(), adopted);
    const Survey s = *library.load(*adopted);
    EXPECT_EQ(s.worksheet, edited);
    EXPECT_EQ(s.worksheetAsRead, asRead);
    EXPECT_EQ(s.errorLog, "log\r\n");
    EXPECT_EQ(s.siteSettings, test::siteSettingsNaming("北棟", "山田"));
    EXPECT_EQ(s.readAt, 1770000000);
    EXPECT_EQ(s.changedAt, 1770003600);
    WorksheetDocument current, original;
    current.parse(edited);
    original.parse(asRead);
    // The current selection is derived from the edited worksheet, and the saved channel values
    // from the as-read one.
    EXPECT_EQ(s.selection.current, summaryFromWorksheet(current));
    EXPECT_EQ(s.selection.savedChannelHasValue, summaryFromWorksheet(original).channelHasValue);
    // No location table exists for a worksheet that was already there.
    EXPECT_TRUE(s.locationTable.empty());

    // A second call adopts nothing, and the library still holds one survey.
    ASSERT_TRUE(adoptExistingWorksheet(library, locations, settings, adopted));
    EXPECT_FALSE(adopted);
    std::vector<SurveyListing> all;
    library.list(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(WorkingFilesTest, AWorksheetWithoutPlacesOrNoneAtAllIsNotAdopted) {
    // Once with a worksheet of zero places and once with no worksheet at all.
    for (const bool present : {true, false}) {
        test::TempDir other;
        DataLocations here(other.dataFolder());
        if (present) test::writeFile(here.worksheet(), test::makeWorksheet(0));
        SurveyLibrary library;
        ASSERT_TRUE(library.open(here.surveyLibrary()));
        std::optional<SurveyId> adopted;
        ASSERT_TRUE(adoptExistingWorksheet(library, here, here.settingsFile(), adopted));
        EXPECT_FALSE(adopted);
        // Adoption counts as done even when nothing was adopted, which is why the later call below
        // adopts nothing.
        EXPECT_EQ(library.adoptionDone(), true);
        // A worksheet written later is a reading run's, kept as a survey by then.
        test::writeFile(here.worksheet(), test::makeWorksheet(2));
        ASSERT_TRUE(adoptExistingWorksheet(library, here, here.settingsFile(), adopted));
        EXPECT_FALSE(adopted);
    }
}

// The user's day: the sample site read and edited, a second site read, the first opened
// again with the edit in it, byte for byte.
TEST_F(WorkingFilesTest, AnEditedSurveyComesBackAfterAnotherSiteWasRead) {
    SurveyLibrary library;
    ASSERT_TRUE(library.open(locations.surveyLibrary()));
    SurveySaver saver(locations.surveyLibrary());
    // Reads the sample site with the working folder as scratch, adds the survey, writes its
    // working files and makes it current.
    auto readAndOpen = [&](const fs::path& settingsOfSite) {
        const SiteReading r = readSite(kSite / "list.csv", kSite / "data", locations.folder(), settingsOfSite, {});
        EXPECT_TRUE(r.survey);
        const SurveyId id = *library.add(*r.survey);
        Sj error;
        EXPECT_TRUE(restoreSurvey(*r.survey, locations, settings, {.settings = true, .errorLog = true}, error));
        library.setCurrentSurvey(id);
        return id;
    };
    const SurveyId first = readAndOpen(kSite / "Mireva.ini");
    // roundWorksheetFile changes the working worksheet, so it differs from the as-read copy.
    ASSERT_FALSE(roundWorksheetFile(WorksheetFiles::of(locations)).failed);
    const std::string edited = test::readFile(locations.worksheet());
    ASSERT_NE(edited, test::readFile(locations.worksheetReset()));
    SummarySets selection;
    selection.current.channelHasValue[0] = 1;
    // The edit and a selection are saved into the first survey before the second site is read.
    saver.keepCurrent({first, locations.worksheet(), settings, selection, 0});
    ASSERT_TRUE(saver.flush().empty());

    test::writeFile(dir / "second.ini", test::siteSettingsNaming("第二現場", "佐藤"));
    const SurveyId second = readAndOpen(dir / "second.ini");
    EXPECT_NE(second, first);
    // Reading the second site overwrites the working worksheet.
    EXPECT_NE(test::readFile(locations.worksheet()), edited);

    SummarySets reopened;
    Sj error;
    // Reopening the first survey brings back the edited worksheet and the saved selection.
    ASSERT_TRUE(openSurvey(library, first, locations, settings, {}, reopened, error)) << u8(error);
    EXPECT_EQ(test::readFile(locations.worksheet()), edited);
    EXPECT_EQ(reopened.current.channelHasValue, selection.current.channelHasValue);
    ReportSettings site;
    SettingsFile(settings).readSite(site);
    // The settings file holds the first site's property name after reopening.
    EXPECT_EQ(u8(site.printData2.properName), "サンプル集合住宅");
}

}  // namespace
}  // namespace mireva
