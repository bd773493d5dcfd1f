// The main panel: layout, the checks before a reading run, reset, and the requests
// its buttons and pages send.
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/app_session.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/operation_pages.h"
#include "panel/ui/panel_button.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva::ui {
namespace {

using test::TempDir;

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override { session = AppSession::forFolder(dir.dataFolder()); }
    TempDir dir;
    AppSession session;
    test::ScriptedDialogs dialogs;
};

// Geometry is checked at two sizes, so a control left at a fixed place instead of anchored to the
// right or bottom edge fails at one of them.
TEST_F(PanelTest, ControlsAreAnchoredToTheBottomRightAndFollowResizing) {
    MainPanel panel(session);
    panel.show();
    for (const QSize size : {QSize(1400, 700), QSize(1100, 520)}) {
        panel.resize(size);
        const int W = size.width(), H = size.height();
        SCOPED_TRACE(W);
        // The band tabs keep an 800 × 21 strip at the top at either size, and the grid starts one
        // pixel below it.
        EXPECT_EQ(panel.bandTabs()->geometry(), QRect(0, 0, 800, 21));
        // The grid takes the full width and leaves 135 pixels at the bottom for the controls: at
        // 1400 × 700 that is QRect(0, 22, 1400, 565), at 1100 × 520 the height is 385.
        EXPECT_EQ(panel.grid()->geometry(), QRect(0, 22, W, H - 135));
        // Buttons of 48 × 30 dialog units are 72 × 49 pixels.
        const std::pair<QPushButton*, int> buttons[] = {{panel.closeButton(), 10},
                                                        {panel.printButton(), 100},
                                                        {panel.previewButton(), 190},
                                                        {panel.excelButton(), 280},
                                                        {panel.resetButton(), 935}};
        // Each button sits 20 pixels above the bottom edge and dx pixels in from the right one;
        // for the close button at 1400 × 700 that gives x = 1400 − 72 − 10 = 1318 and y = 700 − 49
        // − 20 = 631.
        for (const auto& [button, dx] : buttons) {
            EXPECT_EQ(button->geometry(), QRect(W - 72 - dx, H - 49 - 20, 72, 49)) << button->text().toStdString();
        }
        // The operation tabs are 450 × 114 and end 400 pixels from the right edge; at 1400 × 700
        // the rectangle is (550, 588, 450, 114).
        EXPECT_EQ(panel.operationTabs()->geometry(), QRect(W - 450 - 400, H - 114 + 2, 450, 114));
        // Both pages end 405 pixels from the right edge and take the bottom 85 pixels; the offset
        // page is 60 pixels wider than the row page.
        EXPECT_EQ(panel.offsetPage()->geometry(), QRect(W - 510 - 405, H - 85, 510, 85));
        EXPECT_EQ(panel.rowPage()->geometry(), QRect(W - 450 - 405, H - 85, 450, 85));
    }
}

// The current tab index alone decides which of the three pages is shown; switching to 2 and then
// to 1 checks that the page left behind is hidden, not only that the new one appears.
TEST_F(PanelTest, OperationTabsShowExactlyOnePage) {
    MainPanel panel(session);
    panel.show();
    // All three flags are read together, so each check compares the whole state and catches a page
    // that stays visible.
    const auto visible = [&] {
        return std::array<bool, 3>{panel.offsetPage()->isVisible(), panel.rowPage()->isVisible(),
                                   panel.otherPage()->isVisible()};
    };
    EXPECT_EQ(visible(), (std::array<bool, 3>{true, false, false}));
    panel.operationTabs()->setCurrentIndex(2);
    EXPECT_EQ(visible(), (std::array<bool, 3>{false, false, true}));
    panel.operationTabs()->setCurrentIndex(1);
    EXPECT_EQ(visible(), (std::array<bool, 3>{false, true, false}));
    // The titles must match exactly, in the same order as the pages whose visibility is checked
    // above.
    EXPECT_EQ(panel.operationTabs()->tabText(0), QStringLiteral("オフセット"));
    EXPECT_EQ(panel.operationTabs()->tabText(1), QStringLiteral("行単位の操作"));
    EXPECT_EQ(panel.operationTabs()->tabText(2), QStringLiteral("その他"));
}

// Each refused run must leave the grid with the 12 rows it had before: two places from
// makeWorksheet(2), six grid rows for each place.
TEST_F(PanelTest, RefusedReadingRunShowsItsMessageAndKeepsTheGrid) {
    test::writeFile(session.locations.worksheet(), test::makeWorksheet(2));
    // The empty list.csv counts as a readable table, so it serves as the good table where the
    // folder is refused, and as a file given where a folder is expected in the last case.
    test::writeFile(dir / "list.csv", "");
    // data exists and is a folder, so the cases that refuse the table can pass it as a valid data
    // folder.
    std::filesystem::create_directories(dir / "data");
    MainPanel panel(session);
    panel.refreshGrid();
    ASSERT_EQ(panel.gridModel()->rowCount(), 12);

    const QString table = QString::fromStdString((dir / "list.csv").string());
    const QString data = QString::fromStdString((dir / "data").string());
    struct Case {
        QString table, folder, message;
    } cases[] = {
        {QString::fromStdString((dir / "nothing.csv").string()), data,
         "測定場所管理番号表を開けません\n" + QString::fromStdString((dir / "nothing.csv").string()) +
             "\nファイルまたはフォルダが見つかりません。"},
        // A folder is not a table; /proc/self/mem opens but cannot be read.
        {data, data, "測定場所管理番号表を開けません\n" + data + "\n"},
        {QStringLiteral("/proc/self/mem"), data, "測定場所管理番号表を開けません\n/proc/self/mem\n"},
        {table, QString::fromStdString((dir / "nodata").string()),
         "読み込みフォルダを開けません\n" + QString::fromStdString((dir / "nodata").string()) +
             "\nファイルまたはフォルダが見つかりません。"},
        {table, table, "読み込みフォルダを開けません\n" + table + "\n"},
    };
    // Messages are cleared for each case, so the count that follows covers only this run.
    for (const Case& c : cases) {
        dialogs.messages.clear();
        EXPECT_EQ(panel.readSite(c.table, c.folder), ReadingOutcome::Refused);
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.message.toStdString();
        // The path, then the reason on the last line.
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(c.message)) << dialogs.messages[0].text.toStdString();
        // Heading, path and reason take exactly three lines, so the reason must fit on the last
        // line.
        EXPECT_EQ(dialogs.messages[0].text.count('\n'), 2);
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(panel.gridModel()->rowCount(), 12);
    }
}

// A data folder that is a folder but cannot be listed (another user's) would read as
// one without files: the run is refused, naming the folder and the reason, and the
// worksheet and the grid stay as they were.
TEST_F(PanelTest, ADataFolderThatCannotBeListedIsRefusedNamingItAndTheReason) {
    // The worksheet is kept as it was written, so the byte-for-byte comparison afterwards shows
    // that a refused run does not rewrite it.
    const std::string previous = test::makeWorksheet(2);
    test::writeFile(session.locations.worksheet(), previous);
    // A non-empty table, so that the folder is the only thing that can be refused.
    test::writeFile(dir / "list.csv", "NO\r\n");
    const std::filesystem::path locked = dir / "locked";
    std::filesystem::create_directories(locked);
    // permissions replaces the mode with access for the owner only; listing fails only when the
    // run is made as someone other than the owner.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    MainPanel panel(session);
    panel.refreshGrid();
    {
        test::AsOrdinaryUser user;
        EXPECT_EQ(panel.readSite(QString::fromStdString((dir / "list.csv").string()),
                                 QString::fromStdString(locked.string())),
                  ReadingOutcome::Refused);
    }
    // Here the reason line is the Japanese text for access denied, not the empty reason that the
    // folder-is-a-file case allows.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("読み込みフォルダを開けません\n") + QString::fromStdString(locked.string()) +
                          QStringLiteral("\nアクセスが拒否されました。")});
    EXPECT_EQ(test::readFile(session.locations.worksheet()), previous);
    EXPECT_EQ(panel.gridModel()->rowCount(), 12);
    // A refused run also writes no error log.
    EXPECT_FALSE(std::filesystem::exists(session.locations.errorLog()));
}

// Reset copies the reset worksheet over the working one and rebuilds the current channel and
// column flags from the saved arrays: saved channel 7 is set again, channel 9, set only in
// current, is cleared, and berPresent keeps its value.
TEST_F(PanelTest, ResetRestoresTheReadingRunsWorksheetAndArraysButNotThePresenceFlags) {
    const std::string original = test::makeWorksheet(2);
    test::writeFile(session.locations.worksheetReset(), original);
    test::writeFile(session.locations.worksheet(), test::makeWorksheet(1));
    // Indexes 7 and 8 play what the reading run found; index 9 below plays a later change by hand
    // that reset must undo.
    session.summary.savedChannelHasValue[7] = 1;
    session.summary.savedColumnHasValue[8] = 1;
    session.summary.current.channelHasValue[9] = 1;
    session.summary.current.berPresent = 1;

    MainPanel panel(session);
    // Called directly, without the confirmation the reset button asks for, which is tested on its
    // own below.
    panel.resetToAsRead();
    EXPECT_EQ(test::readFile(session.locations.worksheet()), original);
    // 12 rows come from the two-place reset copy, not from the one-place working file, so the grid
    // was refilled from the restored file.
    EXPECT_EQ(panel.gridModel()->rowCount(), 12);
    EXPECT_EQ(session.summary.current.channelHasValue[7], 1);
    EXPECT_EQ(session.summary.current.channelHasValue[9], 0);
    EXPECT_EQ(session.summary.current.columnHasValue[8], 1);
    EXPECT_EQ(session.summary.current.berPresent, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

// When there is no reset copy: one error message, and the working file and its six-row grid stay
// as they were.
TEST_F(PanelTest, ResetWithoutAResetCopySaysSoAndLeavesTheWorksheet) {
    const std::string current = test::makeWorksheet(1);
    test::writeFile(session.locations.worksheet(), current);
    MainPanel panel(session);
    panel.resetToAsRead();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(test::readFile(session.locations.worksheet()), current);
    EXPECT_EQ(panel.gridModel()->rowCount(), 6);
}

// The scripted answers are used in order: the first click gets No and emits nothing, the second
// gets Yes and emits resetWorksheet once. The test counts the signal; it does not check what
// listens to it.
TEST_F(PanelTest, ResetAsksFirstAndForwardsOnlyOnYes) {
    MainPanel panel(session);
    QSignalSpy reset(&panel, &MainPanel::resetWorksheet);
    dialogs.answers = {MessageAnswer::No, MessageAnswer::Yes};
    panel.resetButton()->click();
    EXPECT_EQ(reset.count(), 0);
    panel.resetButton()->click();
    EXPECT_EQ(reset.count(), 1);
    // Each click asks the same question; the first one is checked for its text, its Yes/No buttons
    // and the question icon.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("全ての測定データがオフセット前の状態に戻り、\n使用チャンネルも"
                                                       "読み込み直後の状態に戻ります。\nよろしいですか？"));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Question);
}

// Each bottom button must emit its own signal exactly once. The spy is made just before each
// click, so it counts only that click.
TEST_F(PanelTest, ButtonsForwardTheirRequests) {
    MainPanel panel(session);
    struct Case {
        QPushButton* button;
        // A pointer to the signal member lets one loop spy on each button's signal in turn.
        void (MainPanel::*signal)();
    } cases[] = {
        {panel.closeButton(), &MainPanel::closeWorksheet},
        {panel.printButton(), &MainPanel::printReport},
        {panel.previewButton(), &MainPanel::previewReport},
        {panel.excelButton(), &MainPanel::exportExcel},
    };
    for (const Case& c : cases) {
        QSignalSpy spy(&panel, c.signal);
        c.button->click();
        EXPECT_EQ(spy.count(), 1) << c.button->text().toStdString();
    }

    // Page buttons are found by their shown text, and each spy watches the page that owns the
    // signal. The labels mix full-width and ASCII signs (－, ＋ beside +), and the match is exact,
    // so each label must agree with the widget character for character.
    struct PageButton {
        const char* label;
        QObject* page;
        const char* signal;
    } pageButtons[] = {
        {"－0.1dB", panel.offsetPage(), SIGNAL(offsetMinusTenth())},
        {"－1dB", panel.offsetPage(), SIGNAL(offsetMinusOne())},
        {"－10dB", panel.offsetPage(), SIGNAL(offsetMinusTen())},
        {"+0.1dB", panel.offsetPage(), SIGNAL(offsetPlusTenth())},
        {"＋1dB", panel.offsetPage(), SIGNAL(offsetPlusOne())},
        {"+10dB", panel.offsetPage(), SIGNAL(offsetPlusTen())},
        {"オフセット", panel.offsetPage(), SIGNAL(offsetTyped())},
        {"UP", panel.rowPage(), SIGNAL(movePlacesUp())},
        {"DOWN", panel.rowPage(), SIGNAL(movePlacesDown())},
        {"行の削除", panel.rowPage(), SIGNAL(deletePlaces())},
        {"四捨五入", panel.otherPage(), SIGNAL(roundLevels())},
    };
    for (const PageButton& b : pageButtons) {
        QPushButton* button = nullptr;
        // If more than one button has the label, the last one found is used; the loop does not
        // stop at the first match.
        for (QPushButton* candidate : panel.findChildren<QPushButton*>()) {
            if (candidate->text() == QString::fromUtf8(b.label)) button = candidate;
        }
        ASSERT_NE(button, nullptr) << b.label;
        QSignalSpy spy(b.page, b.signal);
        button->click();
        EXPECT_EQ(spy.count(), 1) << b.label;
    }
    // The worksheet operations answer these requests; their messages are tested with them.
}

// Move refuses without a row number, with a warning and no signal; CSV output emits writeCsv only
// after a save path is picked.
TEST_F(PanelTest, MoveNeedsARowNumberAndCsvOutputNeedsAFile) {
    MainPanel panel(session);
    QSignalSpy moveTo(panel.rowPage(), &RowPage::movePlacesTo);
    QSignalSpy writeCsv(panel.otherPage(), &OtherPage::writeCsv);
    QPushButton* move = nullptr;
    QPushButton* csv = nullptr;
    for (QPushButton* b : panel.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("移動")) move = b;
        if (b->text() == QStringLiteral("CSV出力")) csv = b;
    }
    ASSERT_TRUE(move && csv);

    // The row number edit is still empty, so the click warns and emits no movePlacesTo.
    move->click();
    EXPECT_EQ(moveTo.count(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{"移動先の行番号が入力されてません。"});
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    panel.rowPage()->moveEdit()->setText("12");
    move->click();
    EXPECT_EQ(moveTo.count(), 1);
    // moveText gives the typed number to whatever handles movePlacesTo.
    EXPECT_EQ(panel.rowPage()->moveText(), QStringLiteral("12"));

    // dialogs.paths is still empty here, so the save dialog returns no path.
    csv->click();  // dialog cancelled
    EXPECT_EQ(writeCsv.count(), 0);
    dialogs.paths = {"/tmp/out.csv"};
    csv->click();
    EXPECT_EQ(writeCsv.count(), 1);
    EXPECT_EQ(panel.otherPage()->csvPath(), QStringLiteral("/tmp/out.csv"));
    // The cancelled click also asked for a file, so there are two requests; the second is a save
    // dialog with csv as the default suffix.
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].kind, FileDialogRequest::Kind::SaveFile);
    EXPECT_EQ(dialogs.fileRequests[1].defaultSuffix, QStringLiteral("csv"));
}

// keyClicks types one character at a time: "a" is rejected and 1 and 2 are kept. Adding "34567"
// would make seven digits, but the text stops at five characters.
TEST_F(PanelTest, RowNumberEditTakesDigitsOnly) {
    MainPanel panel(session);
    QLineEdit* edit = panel.rowPage()->moveEdit();
    QTest::keyClicks(edit, "1a2");
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    QTest::keyClicks(edit, "34567");
    EXPECT_EQ(edit->text().size(), 5);
    EXPECT_EQ(panel.offsetPage()->valueEdit()->maxLength(), 4);
}

// A column the user widened keeps its width over refills of its band tab (offsets,
// rounding, tab changes) and is back to its own width after the next reading run.
TEST_F(PanelTest, WidenedColumnsKeepTheirWidthUntilTheNextReadingRun) {
    test::writeFile(session.locations.worksheet(), test::makeWorksheet(2));
    MainPanel panel(session);
    panel.refreshGrid();
    QHeaderView* header = panel.grid()->horizontalHeader();
    // Column 4 is channel0, 50 pixels wide by default in band tab 0; column 1 defaults to 200.
    const int channel0 = 4;
    ASSERT_EQ(header->sectionSize(channel0), 50);
    // resizeSection emits sectionResized just as a drag on the header does, so the panel sees the
    // same change a user makes.
    header->resizeSection(channel0, 95);  // as a drag of the header's edge does
    header->resizeSection(1, 260);

    // The model is refilled, and the widths set by hand are there again afterwards.
    panel.refreshGrid();  // what an offset or rounding ends with
    EXPECT_EQ(header->sectionSize(channel0), 95);
    EXPECT_EQ(header->sectionSize(1), 260);
    // Widths are kept for each band tab: tab 1 shows the defaults 50 and 200, and going back to
    // tab 0 brings back 95.
    panel.selectBandTab(1);
    EXPECT_EQ(header->sectionSize(channel0), 50);  // another tab has its own widths
    EXPECT_EQ(header->sectionSize(1), 200);
    panel.selectBandTab(0);
    EXPECT_EQ(header->sectionSize(channel0), 95);

    // A reading run from the sample site drops the remembered widths, so both columns are back to
    // their defaults.
    panel.readSite(QString::fromStdString(test::sourcePath("samples/site/list.csv").string()),
                   QString::fromStdString(test::sourcePath("samples/site/data").string()));
    ASSERT_GT(panel.gridModel()->rowCount(), 0);
    EXPECT_EQ(header->sectionSize(channel0), 50);
    EXPECT_EQ(header->sectionSize(1), 200);
}

// Labels keep the panel's font and fit their controls: a button label too long for
// one line takes two, and the row No field starts after its label.
TEST_F(PanelTest, LabelsFitTheirControls) {
    MainPanel panel(session);
    panel.show();
    panel.resize(1100, 520);
    // The panel's buttons are taken to be PanelButton, which gives shownLabel and labelRoom.
    auto* preview = static_cast<PanelButton*>(panel.previewButton());
    EXPECT_EQ(preview->text(), QStringLiteral("印刷プレビュー"));
    EXPECT_EQ(preview->shownLabel(), QStringLiteral("印刷\nプレビュー"));
    // For each of the five bottom buttons: the panel's font, every shown line within labelRoom,
    // all lines within the height, and no break when the text fits on one line.
    for (QPushButton* b :
         {panel.closeButton(), panel.printButton(), panel.previewButton(), panel.excelButton(), panel.resetButton()}) {
        auto* button = static_cast<PanelButton*>(b);
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_EQ(button->font(), panel.font());
        const QFontMetrics metrics(button->font());
        const QStringList lines = button->shownLabel().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), button->labelRoom()) << line.toStdString();
        EXPECT_LE(lines.size() * metrics.lineSpacing(), button->height());
        // One line is required only when the whole text fits; longer text may use two, as
        // 印刷\nプレビュー does.
        if (metrics.horizontalAdvance(button->text()) <= button->labelRoom()) {
            EXPECT_EQ(lines.size(), 1);
        }
    }

    // The row page is selected so that its widgets are visible while they are measured.
    panel.selectOperationTab(1);
    QLineEdit* edit = panel.rowPage()->moveEdit();
    QLabel* label = nullptr;
    for (QLabel* l : panel.rowPage()->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("移動先の行No")) label = l;
    ASSERT_NE(label, nullptr);
    // The label is at least as wide as its size hint, so its text is not clipped, and it ends left
    // of the edit.
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_LT(label->geometry().right(), edit->geometry().left());
    auto* box = panel.rowPage()->findChild<QGroupBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->geometry().contains(edit->geometry()));
    EXPECT_TRUE(panel.rowPage()->rect().contains(box->geometry()));
    // The group's title sits above what the box holds: UP does not cross its border.
    const int titleBottom = box->y() + box->fontMetrics().height();
    // 行の削除 must sit outside the group box; every other row-page button must be inside it and below
    // its title.
    for (QPushButton* b : panel.rowPage()->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("行の削除")) {
            EXPECT_FALSE(b->geometry().intersects(box->geometry()));
        } else {
            EXPECT_TRUE(box->geometry().contains(b->geometry())) << b->text().toStdString();
            EXPECT_GT(b->y(), titleBottom) << b->text().toStdString();
        }
    }
}

// The break goes where the script changes: kanji to katakana in 印刷|プレビュー, Latin to kanji in
// Excel|出力. A single character stays on one line.
TEST(TwoLineLabel, BreaksWhereTheScriptChanges) {
    const QFontMetrics metrics(QApplication::font());
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"印刷プレビュー", "印刷\nプレビュー"},
        {"Excel出力", "Excel\n出力"},
        {"プレビュー", "プレ\nビュー"},  // one script: the break that gives the narrowest lines
        {"印", "印"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(twoLineLabel(QString::fromUtf8(c.text), metrics), QString::fromUtf8(c.expected)) << c.text;
}

}  // namespace
}  // namespace mireva::ui
