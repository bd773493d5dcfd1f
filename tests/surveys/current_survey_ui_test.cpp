// The survey library in the program: reading runs kept as surveys, the current survey
// kept up to date after every edit, a survey reopened as the user left it, and the
// faults the program meets (a full disk while saving, a damaged library at start).
#include <QAction>
#include <QSignalSpy>

#include <sqlite3.h>

#include "core/error_reason.h"
#include "core/file_io.h"
#include "core/version.h"
#include "panel/ui/operation_pages.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "panel/ui/worksheet_undo.h"
#include "settings/ui/settings_cache.h"
#include "surveys/survey_site.h"
#include "surveys/survey_fixture.h"
#include "surveys/surveys_ui_support.h"

namespace mireva::ui {
namespace {
namespace fs = std::filesystem;
using test::cp;
using test::u8;

const QString kTitle = QStringLiteral("Mireva３　ver" MIREVA_VERSION);

std::vector<int> rowsOfPlaces(int first, int count) {
    std::vector<int> rows;
    for (int r = first * 6; r < (first + count) * 6; ++r) rows.push_back(r);
    return rows;
}

// The sample's second building: its first floor and the shared part only.
fs::path secondSite(const test::TempDir& dir) {
    const fs::path table = dir / "list2.csv";
    test::writeFile(table, cp("NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n"
                              "1,SINGLE,20260412,CSV,S0001.csv,1F,101\r\n"
                              "2,MULTI,20260412,CSV,M0002.csv,1F,101\r\n"
                              "3,MULTI,20260412,CSV,M0003.csv,1F,102\r\n"
                              "9,MULTI,20260412,CSV,M0009.csv,共用部,MDF\r\n"));
    return table;
}

// What a save meeting the file size limit says: the system's reason when SQLite still
// holds it, else that the disk refused the write.
bool saysTheDiskIsFull(const QString& details) {
    return details.endsWith(QString::fromStdString(errorReason(EFBIG))) ||
           details.endsWith(QStringLiteral(
               "ディスクに書き込めません。空き容量が足りないか、ディスクに異常があります。 (disk I/O error)"));
}

void setProperty(const fs::path& settings, const char* property) {
    ReportSettings s = ReportSettings::defaults();
    SettingsFile(settings).readAll(s);
    s.printData2.properName = cp(property);
    ASSERT_TRUE(SettingsFile(settings).writePrintData2(s));
}

std::string propertyOf(const fs::path& settings) {
    ReportSettings s = ReportSettings::defaults();
    SettingsFile(settings).readPrintData2(s);
    return u8(s.printData2.properName);
}

class SurveyProgram : public test::SurveysUi {
protected:
    // Edits saved until the library's log of changes is larger than `size`: a file size
    // limit of `size` then leaves room for the worksheet's rewrites and none for a save.
    void growLogBeyond(MainWindow& window, std::uintmax_t size) {
        MainPanel* panel = window.view()->mainPanel();
        const fs::path wal = locations().surveyLibrary().string() + "-wal";
        for (int i = 0; i < 100 && fs::file_size(wal) <= size; ++i) {
            panel->grid()->selectRows(rowsOfPlaces(0, 1), 0);
            emit panel->offsetPage()->offsetPlusTenth();
            window.view()->surveys()->saveNow();
        }
        ASSERT_GT(fs::file_size(wal), size);
    }
};

// A reading run that reads the site is kept as a survey and made current: the title
// names its property; a run that reads nothing adds none; 閉じる keeps it as it stands.
TEST_F(SurveyProgram, AReadingRunBecomesTheCurrentSurvey) {
    useSampleSettings();
    auto window = start();
    EXPECT_EQ(window->windowTitle(), kTitle);
    EXPECT_FALSE(window->compareAction()->isEnabled());
    readSample(*window);
    const std::vector<SurveyListing> all = listOf(*window);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(u8(all[0].property), "サンプル集合住宅");
    EXPECT_EQ(u8(all[0].tester), "点検担当");
    EXPECT_EQ(all[0].places, 5);
    EXPECT_EQ(window->view()->surveys()->current(), all[0].id);
    EXPECT_EQ(window->windowTitle(), kTitle + QStringLiteral(" - サンプル集合住宅"));
    EXPECT_TRUE(window->compareAction()->isEnabled());

    const std::optional<Survey> kept = libraryOf(*window).load(all[0].id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->worksheet, test::readFile(locations().worksheet()));
    EXPECT_EQ(kept->worksheetAsRead, kept->worksheet);
    EXPECT_EQ(kept->locationTable, test::readFile(test::sourcePath("samples/site/list.csv")));
    EXPECT_EQ(kept->errorLog, test::readFile(locations().errorLog()));
    EXPECT_EQ(u8(kept->tablePath), test::sourcePath("samples/site/list.csv").string());
    EXPECT_EQ(u8(kept->dataFolder), test::sourcePath("samples/site/data").string());
    EXPECT_EQ(kept->selection.current, window->view()->session().summary.current);
    EXPECT_EQ(kept->selection.savedChannelHasValue, window->view()->session().summary.savedChannelHasValue);
    ReportSettings site;
    readSiteSettings(kept->siteSettings, site);
    EXPECT_EQ(u8(site.printData2.properName), "サンプル集合住宅");
    EXPECT_EQ(site.standardValues[kStdUhf], "60.0");

    // A folder without any of the table's files: nothing read, nothing added.
    fs::create_directories(dir / "empty");
    dialogs.messages.clear();
    read(*window, test::sourcePath("samples/site/list.csv"), dir / "empty");
    EXPECT_EQ(listOf(*window).size(), 1u);
    EXPECT_EQ(window->view()->surveys()->current(), all[0].id);

    window->view()->mainPanel()->closeButton()->click();
    EXPECT_EQ(window->windowTitle(), kTitle);
    EXPECT_FALSE(window->compareAction()->isEnabled());
    EXPECT_EQ(libraryOf(*window).load(all[0].id)->worksheet, kept->worksheet);
}

// Every edit of the worksheet, a confirmed selection and the site's settings keep the
// current survey as the working files hold it.
TEST_F(SurveyProgram, EveryEditKeepsTheCurrentSurveyCurrent) {
    useSampleSettings();
    auto window = start();
    readSample(*window);
    MainPanel* panel = window->view()->mainPanel();
    CurrentSurvey* surveys = window->view()->surveys();
    const SurveyId id = *surveys->current();
    auto keptWorksheet = [&] {
        surveys->saveNow();
        return libraryOf(*window).load(id)->worksheet;
    };
    const std::string asRead = test::readFile(locations().worksheet());

    struct Step {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"offset",
         [&] {
             panel->grid()->selectRows(rowsOfPlaces(0, 2), 0);
             emit panel->offsetPage()->offsetMinusOne();
         }},
        {"UP",
         [&] {
             panel->grid()->selectRows(rowsOfPlaces(1, 1), 6);
             emit panel->rowPage()->movePlacesUp();
         }},
        {"delete",
         [&] {
             panel->grid()->selectRows(rowsOfPlaces(4, 1), 24);
             emit panel->rowPage()->deletePlaces();
         }},
        {"rounding", [&] { emit panel->otherPage()->roundLevels(); }},
        {"undo", [&] { window->undoAction()->trigger(); }},
        {"redo", [&] { window->redoAction()->trigger(); }},
        {"reset", [&] { emit panel->resetWorksheet(); }},
    };
    std::string previous = asRead;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        const std::string now = test::readFile(locations().worksheet());
        EXPECT_NE(now, previous);
        EXPECT_EQ(keptWorksheet(), now);
        previous = now;
    }
    EXPECT_EQ(previous, asRead);  // the reset: the worksheet as read again

    // The report data saved in its form: the survey's settings and the title follow.
    setProperty(locations().settingsFile(), "グランドメゾン北棟");
    window->view()->settings()->refresh();
    surveys->saveNow();
    EXPECT_EQ(u8(listOf(*window)[0].property), "グランドメゾン北棟");
    EXPECT_EQ(window->windowTitle(), kTitle + QStringLiteral(" - グランドメゾン北棟"));

    // A selection confirmed in the channel settings.
    window->view()->session().summary.current.berPresent = 0;
    surveys->keepCurrent();
    surveys->saveNow();
    EXPECT_EQ(libraryOf(*window).load(id)->selection.current.berPresent, 0);
    for (const MessageRequest& m : dialogs.messages) EXPECT_NE(m.icon, MessageIcon::Error) << m.text.toStdString();
}

// The user's round trip: a site read and edited, a second site read, the first
// reopened from the list: its edited worksheet, its reset copy, its settings back.
TEST_F(SurveyProgram, ASurveyReopenedIsTheWorksheetAsTheUserLeftIt) {
    useSampleSettings();
    auto window = start();
    MainPanel* panel = window->view()->mainPanel();
    readSample(*window);
    const std::string asRead = test::readFile(locations().worksheet());
    const SummarySets selectionRead = window->view()->session().summary;
    panel->grid()->selectRows(rowsOfPlaces(0, 5), 0);
    emit panel->offsetPage()->offsetMinusOne();
    panel->grid()->selectRows(rowsOfPlaces(2, 1), 12);
    emit panel->rowPage()->deletePlaces();
    const std::string edited = test::readFile(locations().worksheet());
    ASSERT_NE(edited, asRead);
    const SummarySets selectionEdited = window->view()->session().summary;

    read(*window, secondSite(dir), test::sourcePath("samples/site/data"));
    setProperty(locations().settingsFile(), "別棟");
    window->view()->settings()->refresh();
    EXPECT_EQ(panel->gridModel()->rowCount(), 3 * 6);
    const std::string second = test::readFile(locations().worksheet());
    ASSERT_EQ(listOf(*window).size(), 2u);

    judgementDialogs = 0;
    dialogs.messages.clear();
    withList(window->openSurveyAction(), [](SurveyListDialog& list) {
        ASSERT_EQ(list.rowCount(), 2);
        EXPECT_EQ(u8(list.listingAt(0).property), "別棟");  // newest first
        EXPECT_EQ(u8(list.listingAt(1).property), "サンプル集合住宅");
        list.list()->selectRow(1);
        list.chooseButton()->click();
    });
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(test::readFile(locations().worksheet()), edited);
    EXPECT_EQ(test::readFile(locations().worksheetReset()), asRead);
    EXPECT_EQ(propertyOf(locations().settingsFile()), "サンプル集合住宅");
    EXPECT_EQ(window->view()->session().summary.current, selectionEdited.current);
    EXPECT_EQ(window->view()->session().summary.savedChannelHasValue, selectionRead.savedChannelHasValue);
    EXPECT_EQ(window->windowTitle(), kTitle + QStringLiteral(" - サンプル集合住宅"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->gridModel()->rowCount(), 4 * 6);
    EXPECT_FALSE(window->undoAction()->isEnabled());  // a fresh history
    EXPECT_EQ(judgementDialogs, 1);                   // levels at or below the sample's standard values
    EXPECT_TRUE(window->printAction()->isEnabled());

    // The second site kept its own state meanwhile.
    const std::vector<SurveyListing> all = listOf(*window);
    EXPECT_EQ(libraryOf(*window).load(all[0].id)->worksheet, second);
    EXPECT_EQ(u8(all[0].property), "別棟");

    // Its reset goes back to the first site as read.
    emit panel->resetWorksheet();
    EXPECT_EQ(test::readFile(locations().worksheet()), asRead);
}

// A save that meets a full disk is told once, with its reason; the library keeps the
// survey's earlier state and saves again once there is room.
TEST_F(SurveyProgram, ASaveOnAFullDiskIsToldOnceAndKeepsTheEarlierState) {
    auto window = start();
    readSample(*window);
    MainPanel* panel = window->view()->mainPanel();
    CurrentSurvey* surveys = window->view()->surveys();
    const SurveyId id = *surveys->current();
    std::string before;
    {
        // Room for the worksheet and its undo copy, none for the library's log of changes
        // once that has grown beyond them (its next frames lie further out).
        const auto limit = fs::file_size(locations().worksheet()) + 4096;
        growLogBeyond(*window, limit);
        dialogs.messages.clear();
        before = libraryOf(*window).load(id)->worksheet;
        test::FileSizeLimit full(limit);
        for (int i = 0; i < 2; ++i) {
            panel->grid()->selectRows(rowsOfPlaces(0, 1), 0);
            emit panel->offsetPage()->offsetMinusOne();
            surveys->saveNow();
        }
    }
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.messages[0].text, CurrentSurvey::saveFailedText());
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("測定記録に変更を保存できませんでした。\n作業中の測定データは保存されていますが、"
                             "測定記録には前の状態が残っています。"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.messages[0].details.startsWith(QStringLiteral("測定記録を保存できません\n")));
    EXPECT_TRUE(saysTheDiskIsFull(dialogs.messages[0].details)) << dialogs.messages[0].details.toStdString();
    EXPECT_EQ(libraryOf(*window).load(id)->worksheet, before);
    EXPECT_NE(before, test::readFile(locations().worksheet()));

    // Room again: the next edit is saved, without a message.
    panel->grid()->selectRows(rowsOfPlaces(0, 1), 0);
    emit panel->offsetPage()->offsetMinusOne();
    surveys->saveNow();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(libraryOf(*window).load(id)->worksheet, test::readFile(locations().worksheet()));
}

// When the latest state still cannot be saved, another reading run asks first; No
// stays with the survey, and quitting asks the same.
TEST_F(SurveyProgram, LeavingASurveyWhoseChangesCannotBeSavedAsks) {
    auto window = start();
    readSample(*window);
    MainPanel* panel = window->view()->mainPanel();
    const SurveyId id = *window->view()->surveys()->current();
    const auto limit = fs::file_size(locations().worksheet()) + 4096;
    growLogBeyond(*window, limit);
    const std::string kept = libraryOf(*window).load(id)->worksheet;
    test::FileSizeLimit full(limit);
    panel->grid()->selectRows(rowsOfPlaces(0, 1), 0);
    emit panel->offsetPage()->offsetMinusOne();
    const std::string edited = test::readFile(locations().worksheet());

    dialogs.messages.clear();
    dialogs.answers = {MessageAnswer::No};
    read(*window, secondSite(dir), test::sourcePath("samples/site/data"));
    ASSERT_FALSE(dialogs.messages.empty());
    const MessageRequest& question = dialogs.messages.back();
    EXPECT_EQ(question.text,
              QStringLiteral("現在の測定記録に最新の変更を保存できません。\n保存しないまま続けますか？"));
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_TRUE(saysTheDiskIsFull(question.details)) << question.details.toStdString();
    EXPECT_EQ(test::readFile(locations().worksheet()), edited);  // nothing was read
    EXPECT_EQ(window->view()->surveys()->current(), id);

    dialogs.messages.clear();
    dialogs.answers = {MessageAnswer::No};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("現在の測定記録に最新の変更を保存できません。\n保存しないまま終了しますか？"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(libraryOf(*window).load(id)->worksheet, kept);
}

// Quitting saves what was handed over last.
TEST_F(SurveyProgram, QuittingKeepsTheSurveyAsItStands) {
    fs::path library;
    std::string edited;
    SurveyId id = 0;
    {
        auto window = start();
        readSample(*window);
        MainPanel* panel = window->view()->mainPanel();
        panel->grid()->selectRows(rowsOfPlaces(0, 5), 0);
        emit panel->offsetPage()->offsetPlusTen();
        edited = test::readFile(locations().worksheet());
        id = *window->view()->surveys()->current();
        EXPECT_TRUE(window->close());
    }
    SurveyLibrary library2;
    ASSERT_TRUE(library2.open(locations().surveyLibrary()));
    EXPECT_EQ(library2.load(id)->worksheet, edited);
    EXPECT_EQ(library2.currentSurvey(), id);
}

// A library file that is damaged is moved aside and said at start, with where it went;
// the working files stay as they are, and the worksheet already there is taken in as
// the first survey of the new library.
TEST_F(SurveyProgram, ADamagedLibraryIsMovedAsideAndToldAtStart) {
    const std::string worksheet = test::makeWorksheet(2);
    test::writeFile(locations().worksheet(), worksheet);
    test::writeFile(locations().worksheetReset(), worksheet);
    test::writeFile(locations().surveyLibrary(), std::string(8192, '\x5a'));
    auto window = start();
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join('|').toStdString();
    const MessageRequest& m = dialogs.messages[0];
    EXPECT_EQ(m.icon, MessageIcon::Warning);
    const QString prefix = QStringLiteral(
        "測定記録のファイルが壊れているか測定記録ではないため、次の名前で残し、新しい測定記録を始めました。\n");
    ASSERT_TRUE(m.text.startsWith(prefix)) << m.text.toStdString();
    const fs::path moved = m.text.mid(prefix.size()).toStdString();
    EXPECT_EQ(moved.parent_path(), locations().folder());
    EXPECT_EQ(moved.filename().string().rfind("surveys.damaged-", 0), 0u);
    EXPECT_EQ(test::readFile(moved), std::string(8192, '\x5a'));
    EXPECT_EQ(test::readFile(locations().worksheet()), worksheet);
    EXPECT_EQ(test::readFile(locations().worksheetReset()), worksheet);
    const std::vector<SurveyListing> all = listOf(*window);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].places, 2);
    EXPECT_EQ(libraryOf(*window).currentSurvey(), all[0].id);
}

// A library the program cannot use (one of a later version) is said at start; the
// program works on without it, and the list says why it cannot open.
TEST_F(SurveyProgram, ALibraryThatCannotBeUsedIsToldAndTheProgramWorksOn) {
    {
        SurveyLibrary newer;
        ASSERT_TRUE(newer.open(locations().surveyLibrary()));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(locations().surveyLibrary().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto window = start();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, CurrentSurvey::unavailableIntroText());
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("測定記録を使用できません。\n読み込んだ測定データは測定記録に保存されません。"));
    EXPECT_EQ(dialogs.messages[0].details, QStringLiteral("測定記録を開けません\n") +
                                               QString::fromStdString(locations().surveyLibrary().string()) +
                                               QStringLiteral("\n新しいバージョンのMireva３で作られた測定記録です。"));
    readSample(*window);
    EXPECT_TRUE(window->view()->mainPanel()->isVisible());
    EXPECT_EQ(window->windowTitle(), kTitle);
    dialogs.messages.clear();
    window->openSurveyAction()->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        dialogs.messages[0].text.startsWith(CurrentSurvey::unavailableIntroText() + "\n測定記録を開けません\n"));
}

}  // namespace
}  // namespace mireva::ui
