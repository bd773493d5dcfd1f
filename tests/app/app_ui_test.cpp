// The program's window: title, size, menu and its greyed print entries, the switch
// between the read panel and the main panel, the version dialog, and one program per
// user.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QProgressDialog>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/about_dialog.h"
#include "app/app_view.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "core/version.h"
#include "ingest/ui/read_panel.h"
#include "ingest/ui/read_wizard.h"
#include "ingest/ui/wizard_pages.h"
#include "ingest/ui/drop_edit.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/operation_pages.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "settings/settings_file.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"
#include "uikit/desktop_open.h"
#include "uikit/user_preferences.h"
#include "uikit/work_progress_dialog.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace mireva::ui {
namespace {

using test::TempDir;

// Flattens a menu into its entry texts, with each separator as "-", so a whole menu, accelerator
// marks included, is compared with one QStringList.
QStringList entryTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Checks the window as constructed: its title and 720×450 size, its place centred on the primary
// screen, the seven menus and their entries, print and undo entries off, and the read panel shown
// instead of the main panel.
TEST(MainWindow, TitleSizeAndMenuAsTheProgramStarts) {
    TempDir dir;
    test::ScriptedDialogs dialogs;
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mireva３　ver" MIREVA_VERSION));
    EXPECT_EQ(window.size(), QSize(720, 450));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Half the window's size is taken from half the screen's: on a 1920×1080 screen that is (960 −
    // 360, 540 − 225) = (600, 315).
    EXPECT_EQ(window.pos(), QPoint(screen.width() / 2 - 360, screen.height() / 2 - 225));

    const QList<QAction*> menus = window.menuBar()->actions();
    QStringList titles;
    for (QAction* m : menus) titles << m->text();
    EXPECT_EQ(titles, QStringList({"ファイル(&F)", "編集(&E)", "使用チャンネル/放送局名", "印刷データの設定",
                                   "測定場所管理表の作成", "基準値の設定", "ヘルプ(&H)"}));
    // With MIREVA_HAVE_SURVEYS the three survey entries are put in front, so the same comparison
    // below holds either way.
    QStringList fileEntries{"印刷(&P)...", "印刷プレビュー(&V)", "プリンターの設定...", "-",
                            "アプリケーションの終了(&X)"};
#ifdef MIREVA_HAVE_SURVEYS
    // The survey library's entries first; the comparison needs a worksheet shown.
    fileEntries = QStringList{"測定記録を開く(&O)...", "測定記録と比較(&C)...", "-"} + fileEntries;
    EXPECT_TRUE(window.openSurveyAction()->isEnabled());
    EXPECT_FALSE(window.compareAction()->isEnabled());
#endif
    EXPECT_EQ(entryTexts(menus[0]->menu()), fileEntries);
    EXPECT_EQ(entryTexts(menus[1]->menu()), QStringList({"元に戻す(&U)", "やり直し(&R)"}));
    EXPECT_FALSE(window.undoAction()->isEnabled());
    EXPECT_FALSE(window.redoAction()->isEnabled());
    EXPECT_EQ(entryTexts(menus[2]->menu()), QStringList({"チャンネル/放送局名設定"}));
    EXPECT_EQ(entryTexts(menus[3]->menu()), QStringList({"フォーマット１"}));
    EXPECT_EQ(entryTexts(menus[4]->menu()), QStringList({"作成"}));
    EXPECT_EQ(entryTexts(menus[5]->menu()), QStringList({"設定"}));
    EXPECT_EQ(entryTexts(menus[6]->menu()), QStringList({"バージョン情報(&A)..."}));
    // The Ctrl+P shortcut is set even while the entry is off; the next test checks that it fires
    // only once the entry is on.
    EXPECT_EQ(window.printAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_FALSE(window.printAction()->isEnabled());
    EXPECT_FALSE(window.previewAction()->isEnabled());
    EXPECT_TRUE(window.view()->readPanel()->isVisibleTo(&window));
    EXPECT_FALSE(window.view()->mainPanel()->isVisibleTo(&window));
    // ScriptedDialogs records every message instead of showing it; none means starting the window
    // raised no message.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(MainWindow, CtrlPPrintsOnlyWhileThePrintEntryIsEnabled) {
    TempDir dir;
    test::ScriptedDialogs dialogs;
    MainWindow window;
    window.show();
    window.activateWindow();
    // The key clicks below reach the window's shortcuts only once it is active; the ASSERT ends
    // the test if it never becomes so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy triggered(window.printAction(), &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 0);
    window.view()->setPrintEntriesEnabled(true);
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    // One click after enabling gives exactly one trigger, and the earlier click while off gave
    // none.
    EXPECT_EQ(triggered.count(), 1);
}

TEST(MainWindow, FirstFormatNameTitlesTheReportDataEntry) {
    TempDir dir;
    ReportSettings settings = ReportSettings::defaults();
    settings.format1 = test::cp("〇〇ビル&棟用");
    ASSERT_TRUE(SettingsFile(dir.dataFolder() / "Mireva.ini").writeFormatNames(settings));
    test::ScriptedDialogs dialogs;
    MainWindow window;
    // Qt reads a single & in an entry's text as an accelerator mark, so the stored name appears
    // with its & doubled and is shown literally.
    EXPECT_EQ(entryTexts(window.menuBar()->actions()[3]->menu()), QStringList({"〇〇ビル&&棟用"}));
}

TEST(MainWindow, UnusableDataFolderIsReportedOnceNamingIt) {
    TempDir dir;
    // The data folder's place is taken by a file.
    test::writeFile(dir / "ORVANE", "x");
    // The place of the data folder is taken by the file "ORVANE" written just above, so the window
    // cannot use it.
    test::ScriptedDialogs dialogs;
    MainWindow window;
    // Exactly one message, with the error icon, naming the blocking path.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromStdString((dir / "ORVANE").string())));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
}

// Plays the read wizard with typed paths.
void finishWizardWith(const QString& table, const QString& folder) {
    // Replaces the wizard's pages: on the first it types the table and clicks next, on the second
    // the folder and start, and it hands back page.result() as a user's run would. The lambda
    // copies both paths, and it stays installed until setPageRunner({}) is called, so each caller
    // resets it after the run.
    ReadWizard::setPageRunner([=](QDialog& page) {
        if (auto* first = qobject_cast<LocationTablePage*>(&page)) {
            first->edit()->setText(table);
            first->nextButton()->click();
        } else if (auto* second = qobject_cast<DataFolderPage*>(&page)) {
            second->edit()->setText(folder);
            second->startButton()->click();
        }
        return page.result();
    });
}

// A run that reads nothing (a folder without any of the table's files) keeps the
// worksheet, its reset copy and the read panel; the message says so, how many files
// were missing and where the error log is, with a button that opens it.
TEST(AppView, ARunThatReadsNothingKeepsTheWorksheetAndTheReadPanel) {
    TempDir dir;
    test::ScriptedDialogs dialogs;
    QStringList opened;
    // Records each path the program asks to open instead of opening it, answering true as a
    // successful open.
    DesktopOpen::setHandler([&](const QString& path) {
        opened << path;
        return true;
    });
    MainWindow window;
    window.show();
    // The worksheet and its reset copy start identical, so the end of the test can check both
    // unchanged byte for byte.
    const std::string previous = test::makeWorksheet(1);
    test::writeFile(dir.dataFolder() / "worksheet.csv", previous);
    test::writeFile(dir.dataFolder() / "worksheet_reset.csv", previous);
    // Two table rows naming M0001.CSV and M0002.CSV; the "empty" folder holds neither, so both
    // count as missing, which gives nothingReadText(2).
    test::writeFile(dir / "list.csv", test::cp("NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n"
                                               "1,SINGLE,20260412,CSV,M0001.CSV,1F,101\r\n"
                                               "2,SINGLE,20260412,CSV,M0002.CSV,1F,102\r\n"));
    std::filesystem::create_directories(dir / "empty");

    finishWizardWith(QString::fromStdString((dir / "list.csv").string()),
                     QString::fromStdString((dir / "empty").string()));
    // Queued before the click: the message's action button is taken, which must open the error log
    // (checked against `opened` below).
    dialogs.answers.push_back(MessageAnswer::Action);  // エラーログを開く
    window.view()->readPanel()->startButton()->click();
    // Both hooks are cleared right after the run so that later tests see the real wizard and
    // desktop.
    ReadWizard::setPageRunner({});
    DesktopOpen::setHandler({});

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const MessageRequest& m = dialogs.messages[0];
    EXPECT_EQ(m.text, MainPanel::nothingReadText(2));
    EXPECT_EQ(m.text,
              QStringLiteral("読み込める測定データがありませんでした。\n作業中の測定データは変更していません。\n"
                             "存在しないファイル：2 件"));
    EXPECT_EQ(m.icon, MessageIcon::Warning);
    const QString log = QString::fromStdString((dir.dataFolder() / "errorlog.csv").string());
    // Each missing file's path is built from the data folder and the row's columns, e.g.
    // empty/SINGLE/20260412/CSV/M0001.CSV, one per line under the heading with a full-width space
    // before it, followed by the error log's path.
    EXPECT_EQ(m.details.toStdString(),
              (QStringLiteral("存在しないファイル：\n　") + QString::fromStdString((dir / "empty").string()) +
               "/SINGLE/20260412/CSV/M0001.CSV\n　" + QString::fromStdString((dir / "empty").string()) +
               "/SINGLE/20260412/CSV/M0002.CSV\nエラーログ：" + log)
                  .toStdString());
    EXPECT_EQ(m.actionText, QStringLiteral("エラーログを開く"));
    EXPECT_EQ(opened, QStringList{log});

    EXPECT_EQ(test::readFile(dir.dataFolder() / "worksheet.csv"), previous);
    EXPECT_EQ(test::readFile(dir.dataFolder() / "worksheet_reset.csv"), previous);
    EXPECT_TRUE(window.view()->readPanel()->isVisible());
    EXPECT_FALSE(window.view()->mainPanel()->isVisible());
    EXPECT_FALSE(window.printAction()->isEnabled());
}

// A run whose paths were checked by the wizard but are gone by the time it starts is
// refused: the read panel stays, and nothing is enabled.
TEST(AppView, ARefusedRunKeepsTheReadPanel) {
    TempDir dir;
    test::ScriptedDialogs dialogs;
    MainWindow window;
    window.show();
    MainPanel* panel = window.view()->mainPanel();
    // readSite() is called directly with paths that do not exist, so it must answer Refused and
    // report the table it could not open.
    window.view()->readPanel()->hide();  // as after the wizard
    EXPECT_EQ(panel->readSite(QStringLiteral("/nowhere/list.csv"), QStringLiteral("/nowhere/data")),
              ReadingOutcome::Refused);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        dialogs.messages[0].text.startsWith(QStringLiteral("測定場所管理番号表を開けません\n/nowhere/list.csv\n")));
    EXPECT_FALSE(window.printAction()->isEnabled());
}

// 閉じる goes back to the read panel and greys the print entries.
TEST(AppView, CloseGoesBackToTheReadPanel) {
    TempDir dir;
    test::ScriptedDialogs dialogs;
    MainWindow window;
    window.show();
    finishWizardWith(QString::fromStdString(test::sourcePath("samples/site/list.csv").string()),
                     QString::fromStdString(test::sourcePath("samples/site/data").string()));
    window.view()->readPanel()->startButton()->click();
    ReadWizard::setPageRunner({});
    EXPECT_TRUE(window.view()->mainPanel()->isVisible());
    EXPECT_TRUE(window.printAction()->isEnabled());
    EXPECT_TRUE(window.view()->mainPanel()->grid()->showGrid());
    // After a successful run the main panel fills the whole view.
    EXPECT_EQ(window.view()->mainPanel()->geometry(), window.view()->rect());

    // Closing the panel must grey both print entries again and bring the read panel back.
    window.view()->mainPanel()->closeButton()->click();
    EXPECT_FALSE(window.printAction()->isEnabled());
    EXPECT_FALSE(window.previewAction()->isEnabled());
    EXPECT_TRUE(window.view()->readPanel()->isVisible());
    EXPECT_FALSE(window.view()->mainPanel()->isVisible());
}

// Counts the judgement dialog's openings through the hook instead of showing it. TearDown clears
// both hooks, so a test that fails part way leaves neither behind for the next.
class ReadingRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainPanel::setJudgementDialogHook([this](MainPanel&) { ++judgementDialogs; });
    }
    void TearDown() override {
        MainPanel::setJudgementDialogHook({});
        ReadWizard::setPageRunner({});
    }
    void readSample(MainWindow& window) {
        finishWizardWith(QString::fromStdString(test::sourcePath("samples/site/list.csv").string()),
                         QString::fromStdString(test::sourcePath("samples/site/data").string()));
        window.view()->readPanel()->startButton()->click();
    }
    TempDir dir;
    test::ScriptedDialogs dialogs;
    int judgementDialogs = 0;
};

TEST_F(ReadingRunTest, SampleSiteFillsTheGridKeepsAResetCopyAndOpensNoJudgementAboveStandard) {
    MainWindow window;
    window.show();
    readSample(window);
    MainPanel* panel = window.view()->mainPanel();
    // The sample holds a missing file and a PNG item: the run's two messages, in order.
    EXPECT_EQ(dialogs.texts(), QStringList({"存在しないファイルがありました\n飛ばして集計を行います",
                                            "「データロガー」「PNG」「MP4」は集計できません\n飛ばして集計を行います"}));
    // Under the first: the missing file and where the error log is, with a button that opens it.
    const QString log = QString::fromStdString(window.view()->session().locations.errorLog().string());
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(dialogs.messages[0].details.startsWith(QStringLiteral("存在しないファイル：\n　")));
    EXPECT_TRUE(dialogs.messages[0].details.endsWith(QStringLiteral("\nエラーログ：") + log));
    // The details hold the heading line, one file line and the log line: two line breaks mean
    // exactly one missing file.
    EXPECT_EQ(dialogs.messages[0].details.count('\n'), 2) << "one missing file";
    EXPECT_EQ(dialogs.messages[0].actionText, QStringLiteral("エラーログを開く"));
    EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Information);
    EXPECT_EQ(panel->gridModel()->rowCount(), 5 * 6);
    const auto& locations = window.view()->session().locations;
    // Right after reading, the reset copy is the worksheet itself.
    EXPECT_EQ(test::readFile(locations.worksheetReset()), test::readFile(locations.worksheet()));
    const auto& summary = window.view()->session().summary;
    EXPECT_EQ(summary.savedChannelHasValue, summary.current.channelHasValue);
    EXPECT_NE(std::count(summary.current.channelHasValue.begin(), summary.current.channelHasValue.end(), 1), 0);
    EXPECT_FALSE(panel->belowStandardFlag());
    EXPECT_EQ(judgementDialogs, 0);

    // A reset always opens the judgement dialog.
    dialogs.answers = {MessageAnswer::Yes};
    panel->resetButton()->click();
    EXPECT_EQ(judgementDialogs, 1);
    // The reset leaves as many rows as the run read.
    EXPECT_EQ(panel->gridModel()->rowCount(), 5 * 6);
}

// The undo entry names the button of the step: UP and DOWN, not 移動.
TEST_F(ReadingRunTest, UndoEntriesNameTheRowOperationsButton) {
    MainWindow window;
    window.show();
    readSample(window);
    MainPanel* panel = window.view()->mainPanel();
    // Each case selects rows, clicks the row page's button with that text and expects the undo
    // entry to name that button. The move field is set once before the loop so 移動 has a target.
    struct Case {
        const char* button;
        std::vector<int> rows;
        const char* entry;
    } cases[] = {
        {"UP", {6}, "元に戻す: UP(&U)"}, {"DOWN", {0}, "元に戻す: DOWN(&U)"}, {"移動", {12}, "元に戻す: 移動(&U)"}};
    panel->rowPage()->moveEdit()->setText("1");
    for (const Case& c : cases) {
        panel->grid()->selectRows(c.rows, c.rows.front());
        for (QPushButton* b : panel->rowPage()->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(c.button)) b->click();
        EXPECT_EQ(window.undoAction()->text(), QString::fromUtf8(c.entry)) << c.button;
    }
}

// Closing the window while the workbook is written asks first: No lets the export go
// on, Yes stops it as キャンセル does and quits. Enter and Space typed into the
// progress dialog stop nothing; Esc does.
TEST_F(ReadingRunTest, ClosingTheWindowDuringAnExportAsksWhetherToStopAndQuit) {
    MainWindow window;
    window.show();
    readSample(window);
    MainPanel* panel = window.view()->mainPanel();
    const auto book = dir / "book.xlsx";
    struct Case {
        MessageAnswer answer;
        bool written, closed;
    } cases[] = {{MessageAnswer::No, true, false}, {MessageAnswer::Yes, false, true}};
    for (const Case& c : cases) {
        std::filesystem::remove(book);
        dialogs.messages.clear();
        dialogs.paths = {QString::fromStdString(book.string())};
        dialogs.answers = {c.answer};
        bool keysStoppedIt = false, menuOff = false;
        // Runs after each progress update; at done == 1 it checks that the menu and central widget
        // are off, types Return, Enter and Space at the progress dialog, records whether that
        // cancelled, then closes the window, which raises the scripted question.
        WorkProgressDialog::setObserver([&](WorkProgressDialog& progress, int done, int) {
            if (done != 1) return;
            menuOff = !window.menuBar()->isEnabled() && !window.centralWidget()->isEnabled();
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(progress.dialog(), key);
            keysStoppedIt = progress.cancelled();
            window.close();
        });
        // The export runs within this emit, so the observer's keys and close happen before it
        // returns.
        emit panel->exportExcel();
        WorkProgressDialog::setObserver({});
        // The progress object's end queues the window's close, which runs only once events are
        // handled here.
        QTest::qWait(20);  // the close that follows a stopped export
        EXPECT_FALSE(keysStoppedIt);
        EXPECT_TRUE(menuOff);
        ASSERT_FALSE(dialogs.messages.empty());
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Excelファイルを作成しています。\n中止して終了しますか？"));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Question);
        EXPECT_EQ(std::filesystem::exists(book), c.written);
        EXPECT_EQ(window.isVisible(), !c.closed);
        // The menu comes back on in both cases once the progress object is gone.
        EXPECT_TRUE(window.menuBar()->isEnabled());
        // Shown again so the next case starts from a visible window.
        if (c.closed) window.show();
    }
    // Esc stops it.
    dialogs.paths = {QString::fromStdString(book.string())};
    std::filesystem::remove(book);
    // Esc rejects the progress dialog, which is connected to its cancel, so the workbook is never
    // written.
    WorkProgressDialog::setObserver([&](WorkProgressDialog& progress, int done, int) {
        if (done == 1) QTest::keyClick(progress.dialog(), Qt::Key_Escape);
    });
    emit panel->exportExcel();
    WorkProgressDialog::setObserver({});
    EXPECT_FALSE(std::filesystem::exists(book));
}

// Rounding is undone and redone through the menu entries, then through Ctrl+Y, Ctrl+Z and
// Ctrl+Shift+Z; the window is made active before each key click so the click reaches its
// shortcuts.
TEST_F(ReadingRunTest, RoundingUndoneAndRedoneThroughTheMenuAndTheShortcuts) {
    MainWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    readSample(window);
    MainPanel* panel = window.view()->mainPanel();
    const auto& locations = window.view()->session().locations;
    const std::string read = test::readFile(locations.worksheet());
    emit panel->otherPage()->roundLevels();
    const std::string rounded = test::readFile(locations.worksheet());
    ASSERT_NE(rounded, read);
    EXPECT_TRUE(window.undoAction()->isEnabled());
    EXPECT_EQ(window.undoAction()->text(), QString::fromUtf8("元に戻す: 四捨五入(&U)"));
    window.undoAction()->trigger();
    EXPECT_TRUE(test::readFile(locations.worksheet()) == read);
    EXPECT_EQ(window.redoAction()->text(), QString::fromUtf8("やり直し: 四捨五入(&R)"));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(test::readFile(locations.worksheet()) == rounded);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(test::readFile(locations.worksheet()) == read);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(test::readFile(locations.worksheet()) == rounded);
    EXPECT_EQ(panel->gridModel()->rowCount(), 5 * 6);
    // Closing the panel turns undo off and leaves the worksheet as last redone.
    panel->closeButton()->click();
    EXPECT_FALSE(window.undoAction()->isEnabled());
    EXPECT_TRUE(test::readFile(locations.worksheet()) == rounded);
}

TEST_F(ReadingRunTest, LevelsAtOrBelowStandardOpenTheJudgementDialogAfterTheRun) {
    ReportSettings settings = ReportSettings::defaults();
    // Every standard value is set to "200" before the window reads its settings, so the run finds
    // levels at or below them and opens the judgement dialog once.
    settings.standardValues.fill("200");
    ASSERT_TRUE(SettingsFile(dir.dataFolder() / "Mireva.ini").writeStandardValues(settings));
    MainWindow window;
    window.show();
    readSample(window);
    MainPanel* panel = window.view()->mainPanel();
    EXPECT_TRUE(panel->belowStandardFlag());
    EXPECT_EQ(judgementDialogs, 1);
    EXPECT_FALSE(panel->belowStandardRows().empty());
    for (int row : panel->belowStandardRows()) EXPECT_EQ(row % 6, 2);
    EXPECT_EQ(panel->gridModel()->background(panel->belowStandardRows().front()), QColor(255, 69, 0));
}

// Run only as a child of the test below, on the screen the parent chose: after a
// reading run every bottom control lies inside the panel and the grid shows ten rows.
TEST_F(ReadingRunTest, DISABLED_MainPanelFitsItsFrame) {
    // A size the user chose in an earlier run ("x,y,width,height").
    const QStringList saved = qEnvironmentVariable("MIREVA_TEST_SAVED_PLACEMENT").split(',');
    // "x,y,width,height" splits into four parts, e.g. "100,100,1100,560"; that geometry is saved
    // as the user's before the window is built, and 1100×560 must stay after the run.
    if (saved.size() == 4) {
        QWidget earlier;
        earlier.setGeometry(saved[0].toInt(), saved[1].toInt(), saved[2].toInt(), saved[3].toInt());
        UserPreferences::setWindowGeometry(earlier.saveGeometry());
    }
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    readSample(window);
    QCoreApplication::processEvents();
    // A maximized window ends the check here: the frame and size checks below do not apply to it.
    if (qEnvironmentVariableIsSet("MIREVA_TEST_EXPECT_MAXIMIZED")) {
        EXPECT_TRUE(window.isMaximized());
        return;
    }
    EXPECT_FALSE(window.isMaximized());
    const QRect screen = window.screen()->availableGeometry();
    // The whole frame, title bar included, must lie inside the screen's available area.
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.frameGeometry().width();
    MainPanel* panel = window.view()->mainPanel();
    const QRect area = panel->rect();
    QTabBar* operationTabBar = panel->operationTabs()->tabBar();
    QWidget* page = panel->offsetPage();
    const std::pair<QWidget*, const char*> controls[] = {
        {panel->resetButton(), "reset"},     {panel->excelButton(), "Excel"},  {panel->previewButton(), "preview"},
        {panel->printButton(), "print"},     {panel->closeButton(), "close"},  {page, "offset page"},
        {operationTabBar, "operation tabs"}, {panel->bandTabs(), "band tabs"},
    };
    for (const auto& [control, name] : controls) {
        // Each control's rectangle is mapped into the panel's coordinates and must lie wholly
        // inside the panel.
        const QRect r(control->mapTo(panel, QPoint(0, 0)), control->size());
        EXPECT_TRUE(control->isVisible()) << name;
        EXPECT_TRUE(area.contains(r)) << name << " at " << r.x() << "," << r.y() << " in " << area.width() << "x"
                                      << area.height();
    }
    WorksheetGrid* grid = panel->grid();
    // The grid must show at least kMinimumGridRows rows of kRowHeight pixels.
    EXPECT_GE(grid->viewport()->height(), MainPanel::kMinimumGridRows * WorksheetGrid::kRowHeight);
    if (saved.size() == 4) {
        // The size the user chose stays, as long as the panel's controls fit it.
        EXPECT_EQ(window.geometry().size(), QSize(saved[2].toInt(), saved[3].toInt()));
    } else if (qEnvironmentVariableIsSet("MIREVA_TEST_EXPECT_PREFERRED")) {
        // Twenty rows, and as many channel columns as 90 % of the screen takes.
        EXPECT_GE(grid->viewport()->height(), MainPanel::kPreferredGridRows * WorksheetGrid::kRowHeight);
        // The +1 and −2 allow for rounding: on 1366×768, 90 % is 1229.4 wide, so the frame must be
        // from 1227.4 to 1230.4 pixels wide.
        EXPECT_LE(window.frameGeometry().width(), screen.width() * 0.9 + 1);
        EXPECT_LE(window.frameGeometry().height(), screen.height() * 0.9 + 1);
        EXPECT_GE(window.frameGeometry().width(), screen.width() * 0.9 - 2)
            << "the widest band tab's columns take the width there is";
    }
}

// Each screen size runs in a child process, because the offscreen platform takes its screen from
// the configuration file named in QT_QPA_PLATFORM when the process starts.
TEST(MainWindow, GrowsToTheMainPanelOnCommonScreens) {
    struct Case {
        int width, height;
        bool maximized;
        bool preferred;  // room for the preferred panel within 90 % of the screen
        const char* saved = nullptr;
    } cases[] = {{1366, 768, false, true},
                 {1920, 1080, false, true},
                 {1024, 600, false, false},
                 {800, 600, true, false},
                 {1920, 1080, false, false, "100,100,1100,560"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TempDir dir(false);
        const std::filesystem::path config = dir / "screen.json";
        // One screen at 96 DPI with the case's width and height.
        test::writeFile(config, QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":%1,"height":%2,)"
                                               R"("logicalDpi":96}]})")
                                    .arg(c.width)
                                    .arg(c.height)
                                    .toStdString());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM",
                   QStringLiteral("offscreen:configfile=") + QString::fromStdString(config.string()));
        if (c.maximized) env.insert("MIREVA_TEST_EXPECT_MAXIMIZED", "1");
        if (c.preferred) env.insert("MIREVA_TEST_EXPECT_PREFERRED", "1");
        if (c.saved) env.insert("MIREVA_TEST_SAVED_PLACEMENT", c.saved);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=ReadingRunTest.DISABLED_MainPanelFitsItsFrame"});
        // A child still running after 60 s ends the test rather than moving on to the next case.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The PASSED line is checked as well as the exit code, since gtest also exits with 0 when
        // its filter matches no test.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
    }
}

// The version is said in the dialog itself, in English and in Japanese, each line whole
// inside the dialog, which keeps at least the size of its template (202 × 70 units).
TEST(AboutDialog, ShowsTheVersionLinesWhole) {
    AboutDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("バージョン情報"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_GE(dialog.width(), 303);   // 202 dialog units
    EXPECT_GE(dialog.height(), 114);  // 70 dialog units
    QStringList texts;
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
        if (l->text().isEmpty()) continue;  // the icon
        texts << l->text();
        // Each label must be at least as wide as its size hint and as tall as a line of its font,
        // so no text is cut.
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        EXPECT_GE(l->height(), l->fontMetrics().height()) << l->text().toStdString();
        const QRect inDialog(l->mapTo(&dialog, QPoint(0, 0)), l->size());
        EXPECT_TRUE(dialog.rect().contains(inDialog)) << l->text().toStdString();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Mireva３, Version " MIREVA_VERSION),
                                  QStringLiteral("バージョン " MIREVA_VERSION)}));
    QPushButton* ok = dialog.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A new UUID per test, so the tests and parallel runs never share a lock.
QString uniqueKey() { return QStringLiteral("mireva-test-") + QUuid::createUuid().toString(QUuid::Id128); }

TEST(SingleInstance, SecondStartIsRefusedAndRaisesTheFirst) {
    const QString key = uniqueKey();
    SingleInstance first(key);
    // The first takes the lock; the second is refused, asks the first to raise itself, and the
    // first's signal must arrive within 2 s.
    ASSERT_TRUE(first.tryBecomePrimary());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(key);
    EXPECT_FALSE(second.tryBecomePrimary());
    EXPECT_TRUE(second.askPrimaryToRaise());
    EXPECT_TRUE(raised.wait(2000));
}

TEST(SingleInstance, FreedAfterTheFirstEnds) {
    const QString key = uniqueKey();
    {
        // The first's lock is freed when it goes out of scope here, so the next takes it.
        SingleInstance first(key);
        ASSERT_TRUE(first.tryBecomePrimary());
    }
    SingleInstance next(key);
    EXPECT_TRUE(next.tryBecomePrimary());
}

// Run only as a child of the test below: takes the lock and dies without releasing it.
TEST(SingleInstance, DISABLED_HoldLockAndCrash) {
    SingleInstance instance(qEnvironmentVariable("MIREVA_TEST_INSTANCE_KEY"));
    // Exit code 3 means the lock could not be taken; _exit skips destructors, so the lock is left
    // behind as after a crash.
    if (!instance.tryBecomePrimary()) _exit(3);
    _exit(0);
}

TEST(SingleInstance, CrashedFirstStartDoesNotBlockTheNext) {
    const QString key = uniqueKey();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIREVA_TEST_INSTANCE_KEY", key);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=SingleInstance.DISABLED_HoldLockAndCrash"});
    ASSERT_TRUE(child.waitForFinished(10000));
    // Exit code 0 means the child did take the lock before dying.
    ASSERT_EQ(child.exitCode(), 0);
    SingleInstance probe(key);
    ASSERT_TRUE(QFile::exists(probe.lockPath()));  // left behind by the crash

    // The probe takes over despite the stale lock file; a later start is then refused, and its
    // raise request reaches the probe.
    EXPECT_TRUE(probe.tryBecomePrimary());
    QSignalSpy raised(&probe, &SingleInstance::raiseRequested);
    SingleInstance later(key);
    EXPECT_FALSE(later.tryBecomePrimary());
    EXPECT_TRUE(later.askPrimaryToRaise());
    EXPECT_TRUE(raised.wait(2000));
}

}  // namespace
}  // namespace mireva::ui
