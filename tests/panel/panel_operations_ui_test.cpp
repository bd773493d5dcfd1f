// The operation pages driving the worksheet operations through the real widgets:
// messages and their order, the file, the grid, its selection and highlighted rows.
#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <functional>

#include "core/app_session.h"
#include "core/file_io.h"
#include "core/text.h"
#include "panel/level_offsets.h"
#include "panel/panel_messages.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/operation_pages.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "panel/ui/worksheet_undo.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva::ui {
namespace {

namespace fs = std::filesystem;
using namespace panel_text;

// Turns UTF-8 literals and the message constants into QString for comparisons.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Five places; UHF 13 (channel 0) holds the level 40.3 + place index, UHF 14 a level in
// place 3 only.
std::string fiveplaces() {
    // The callback gets place index p, block row and channel c. Rows other than Level hold 473.14
    // in channel 0 and nothing elsewhere; Level gives place 1 (p = 0) 40.3 up to place 5 44.3, and
    // channel 1 of place 3 (p = 2) 50.0.
    return test::makeWorksheet(
               5,
               [](int p, BlockRow row, int c) -> std::string {
                   if (row != BlockRow::Level) return c == 0 ? "473.14" : test::none();
                   if (c == 0) return std::to_string(40 + p) + ".3";
                   if (c == 1 && p == 2) return "50.0";
                   return test::none();
               },
               2)
        .serialize();
}

// Each test starts from the five-place worksheet, written as the working file and copied as the
// reset copy, with a summary taken from it and a 1400 × 700 panel that is shown and filled.
class OperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = AppSession::forFolder(dir.dataFolder());
        original = fiveplaces();
        test::writeFile(session.locations.worksheet(), original);
        // The reset copy is taken before any edit, so a reset brings back exactly original.
        ASSERT_TRUE(copyFileReplacing(session.locations.worksheet(), session.locations.worksheetReset()));
        WorksheetDocument ws;
        ws.parse(original);
        // The summary comes from the same text, so the channel flags match the file: channels 0
        // and 1 hold values.
        session.summary.takeRun(summaryFromWorksheet(ws));
        panel = std::make_unique<MainPanel>(session);
        panel->resize(1400, 700);
        // Shown, so that scrolling, rowAt and visibility work on real geometry.
        panel->show();
        panel->refreshGrid();
    }

    // Finds a push button on page by its exact text; if none matches, it records a test failure
    // and returns nullptr.
    QPushButton* button(QWidget* page, const char* label) {
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == q(label)) return b;
        ADD_FAILURE() << "no button " << label;
        return nullptr;
    }
    // Each range spans column 0 to the last column, so whole rows are selected; ClearAndSelect
    // replaces the earlier selection, and an empty list clears it.
    void select(const std::vector<int>& rows) {
        QItemSelection s;
        WorksheetGridModel* m = panel->gridModel();
        for (int r : rows) s.select(m->index(r, 0), m->index(r, m->columnCount() - 1));
        panel->grid()->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Reads the selection back through the grid's own row list.
    std::vector<int> selected() const {
        QList<int> rows = panel->grid()->selectedRowIndexes();
        return {rows.begin(), rows.end()};
    }
    // Reloads from disk each time, so checks see what was written, not what the grid holds.
    WorksheetDocument worksheet() const {
        WorksheetDocument ws;
        ws.load(session.locations.worksheet());
        return ws;
    }
    // Place names in file order.
    std::vector<std::string> placeNames() const {
        std::vector<std::string> names;
        WorksheetDocument ws = worksheet();
        // The place name is read from each place's Frequency line.
        for (int p = 0; p < ws.placeCount(); ++p) names.emplace_back(placeNameOf(ws.line(p, BlockRow::Frequency)));
        return names;
    }
    // Place names as the grid shows them, with column "No".
    std::vector<std::string> gridPlaces() const {
        std::vector<std::string> out;
        WorksheetGridModel* m = panel->gridModel();
        // Each place takes six grid rows, so rows 0, 6, 12 … are its first rows. The No and place
        // cells are CP932 bytes, converted and joined as "1 P1", the name cut at ':'.
        for (int r = 0; r < m->rowCount(); r += 6) {
            const std::string no = fromCp932(SjView{m->cellBytes(r, 0)});
            const std::string place = fromCp932(SjView{m->cellBytes(r, 1)});
            out.push_back(std::string(trimSpaces(no)) + " " + place.substr(0, place.find(':')));
        }
        return out;
    }
    // The channel's text on the place's Level line, read from the file.
    std::string level(int place, int channel = 0) const {
        return test::channelText(worksheet().line(place, BlockRow::Level), channel);
    }
    QStringList messages() const { return dialogs.texts(); }

    test::TempDir dir;
    AppSession session;
    test::ScriptedDialogs dialogs;
    std::string original;
    std::unique_ptr<MainPanel> panel;
};

// With nothing selected, each of the seven offset buttons, the typed offset among them, gives one
// kNoOffsetRows warning; the file is compared once, after all of them.
TEST_F(OperationsTest, OffsetButtonsWithoutSelectionShowTheErrorAndTouchNothing) {
    for (const char* label : {"－10dB", "－1dB", "－0.1dB", "+10dB", "＋1dB", "+0.1dB", "オフセット"}) {
        dialogs.messages.clear();
        select({});
        button(panel->offsetPage(), label)->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << label;
        EXPECT_EQ(dialogs.messages[0].text, q(kNoOffsetRows));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    }
    EXPECT_EQ(test::readFile(session.locations.worksheet()), original);
}

// Place k takes rows 6(k−1) to 6k−1, and its level row is the third: 2, 8, 14, 20, 26. Rows {2,
// 14} cover the level rows of places 1–3, so 40.3 → 40.4 … 42.3 → 42.4 and the selection widens to
// rows 2–14; rows {6, 7} contain no level row, and {26} takes place 5 from 44.3 to 34.3.
TEST_F(OperationsTest, QuickButtonsOffsetThePlacesBetweenTheSelectedRows) {
    struct Case {
        const char* label;
        std::vector<int> rows;
        std::vector<std::string> levels;  // UHF 13 of places 1..5 afterwards
        std::vector<int> selectedAfter;
        QStringList messages;
    } cases[] = {
        // Only a 周波数 row: no place's level row is in the range, and that is said.
        {"+0.1dB", {0}, {"40.3", "41.3", "42.3", "43.3", "44.3"}, {0}, {q(kNoOffsetPlace)}},
        {"+0.1dB", {6, 7}, {"40.3", "41.3", "42.3", "43.3", "44.3"}, {6, 7}, {q(kNoOffsetPlace)}},
        {"+0.1dB", {2, 14}, {"40.4", "41.4", "42.4", "43.3", "44.3"}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {}},
        {"－10dB", {26}, {"40.3", "41.3", "42.3", "43.3", "34.3"}, {26}, {}},
        {"＋1dB", {8, 9}, {"40.3", "42.3", "42.3", "43.3", "44.3"}, {8, 9}, {}},
    };
    for (const Case& c : cases) {
        // Each case starts again from the original file and a refilled grid, so offsets do not add
        // up across cases.
        test::writeFile(session.locations.worksheet(), original);
        panel->refreshGrid();
        dialogs.messages.clear();
        select(c.rows);
        button(panel->offsetPage(), c.label)->click();
        EXPECT_EQ(messages(), c.messages) << c.label;
        for (int p = 0; p < 5; ++p) EXPECT_EQ(level(p), c.levels[p]) << c.label << " place " << p + 1;
        EXPECT_EQ(selected(), c.selectedAfter) << c.label;
        // The grid shows the file again.
        EXPECT_EQ(panel->gridModel()->content(), test::readFile(session.locations.worksheet()));
    }
}

// Refused values give their messages in order, "1.2." two of them, and the file stays the same.
// Then 1.0 with sign index 1 and group all subtracts: place 1 goes from 40.3 to 39.3 and entry 9
// of its offsets field reads "-1.0 ".
TEST_F(OperationsTest, TypedValueMessagesInOrderThenTheOffsetWithTheChosenSignAndGroup) {
    struct Case {
        const char* typed;
        std::vector<const char*> messages;
    } refused[] = {
        {".5", {kOffsetNoIntegerPart}},     {"1.", {kOffsetNoFraction}},
        {"1.25", {kOffsetTooManyDecimals}}, {"1.2.", {kOffsetNoFraction, kOffsetTooManyDecimals}},
        {"1a", {kOffsetBadCharacter}},      {"1..5", {kOffsetNotANumber}},
        {"1..2", {kOffsetNotANumber}},      {"-", {kOffsetBadCharacter}},
        {"+", {kOffsetBadCharacter}},       {"", {kOffsetMissing}},
    };
    // Row 2 is place 1's level row, so the offset that is finally accepted lands on place 1.
    select({2});
    for (const Case& c : refused) {
        dialogs.messages.clear();
        panel->offsetPage()->valueEdit()->setText(q(c.typed));
        button(panel->offsetPage(), "オフセット")->click();
        ASSERT_EQ(messages().size(), static_cast<qsizetype>(c.messages.size())) << c.typed;
        for (size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(messages()[i], q(c.messages[i])) << c.typed;
    }
    EXPECT_EQ(test::readFile(session.locations.worksheet()), original);

    panel->offsetPage()->valueEdit()->setText(q("1.0"));
    panel->offsetPage()->signList()->setCurrentIndex(1);
    panel->offsetPage()->groupList()->setCurrentIndex(kOffsetGroupAll);
    dialogs.messages.clear();
    button(panel->offsetPage(), "オフセット")->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(level(0), "39.3");
    EXPECT_EQ(splitOffsetSummary(test::offsetsField(worksheet().line(0, BlockRow::Level)))[9], "-1.0 ");
}

// オフセット帯域 follows the band tab, so an offset goes to the channels in view; another
// group picked by hand stays until the tab changes.
TEST_F(OperationsTest, TheOffsetGroupFollowsTheBandTabAndCanStillBeChanged) {
    // The group follows the tab, but not one for one: tab 1 gives 1, tab 5 gives 4. A group picked
    // by hand survives an offset and is replaced on the next tab change.
    EXPECT_EQ(panel->offsetPage()->offsetGroup(), 0);
    panel->selectBandTab(1);
    EXPECT_EQ(panel->offsetPage()->offsetGroup(), 1);  // BS/CS
    panel->selectBandTab(0);
    panel->offsetPage()->groupList()->setCurrentIndex(kOffsetGroupAll);
    select({2});
    button(panel->offsetPage(), "+0.1dB")->click();
    EXPECT_EQ(level(0), "40.4");
    EXPECT_EQ(panel->offsetPage()->offsetGroup(), kOffsetGroupAll);
    panel->selectBandTab(5);
    EXPECT_EQ(panel->offsetPage()->offsetGroup(), 4);  // JCSAT-3A/4B
}

TEST_F(OperationsTest, UpDownAndMoveToKeepTheHighlightWithItsPlace) {
    // Row 26 is place 5's level row; the test follows this highlight as place 5 moves.
    panel->setBelowStandardRows({26});  // place 5

    select({2, 3, 4, 5, 6, 7, 8, 9});  // only place 2 is taken
    button(panel->rowPage(), "UP")->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(placeNames(), (std::vector<std::string>{"P2", "P1", "P3", "P4", "P5"}));
    EXPECT_EQ(gridPlaces(), (std::vector<std::string>{"1 P2", "2 P1", "3 P3", "4 P4", "5 P5"}));
    // P2 is now first, and the selection follows it to rows 0–5.
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // P2 is already first, so a second UP only warns.
    button(panel->rowPage(), "UP")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, q(kFirstCannotMoveUp));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);

    dialogs.messages.clear();
    // All six of P5's rows are moved to No 1; its highlight goes from row 26 to row 2, still the
    // third row of its block.
    select({24, 25, 26, 27, 28, 29});
    panel->rowPage()->moveEdit()->setText("1");
    button(panel->rowPage(), "移動")->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(placeNames(), (std::vector<std::string>{"P5", "P2", "P1", "P3", "P4"}));
    EXPECT_EQ(panel->belowStandardRows(), std::vector<int>{2});
    EXPECT_TRUE(panel->gridModel()->isBelowStandard(2));
    EXPECT_FALSE(panel->gridModel()->isBelowStandard(26));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // DOWN makes P5 second, so its highlight moves to 8.
    button(panel->rowPage(), "DOWN")->click();
    EXPECT_EQ(placeNames(), (std::vector<std::string>{"P2", "P5", "P1", "P3", "P4"}));
    EXPECT_EQ(panel->belowStandardRows(), std::vector<int>{8});

    // Targets that do not exist, and an empty row No.
    for (const char* target : {"0", "6"}) {
        dialogs.messages.clear();
        panel->rowPage()->moveEdit()->setText(target);
        button(panel->rowPage(), "移動")->click();
        EXPECT_EQ(messages(), QStringList{q(kNoSuchRow)}) << target;
    }
    dialogs.messages.clear();
    panel->rowPage()->moveEdit()->clear();
    button(panel->rowPage(), "移動")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, q(kNoTargetRow));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(placeNames(), (std::vector<std::string>{"P2", "P5", "P1", "P3", "P4"}));
}

// Sixty empty places make 360 rows; rows 354–359 are P60. After the move the view scrolls to the
// top, and row 0 becomes current.
TEST_F(OperationsTest, AFarMoveBringsThePlaceIntoView) {
    test::writeFile(session.locations.worksheet(), test::makeWorksheet(
                                                       60, [](int, BlockRow, int) { return test::none(); }, 0)
                                                       .serialize());
    panel->refreshGrid();
    panel->grid()->scrollToBottom();
    select({354, 355, 356, 357, 358, 359});
    panel->rowPage()->moveEdit()->setText("1");
    button(panel->rowPage(), "移動")->click();
    EXPECT_EQ(placeNames().front(), "P60");
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(panel->grid()->rowAt(0), 0);  // row 0 is at the top of the view
    EXPECT_EQ(panel->grid()->currentIndex().row(), 0);

    // An offset refills the grid and keeps the view where it was.
    panel->grid()->scrollToBottom();
    // The position at the bottom is kept, and must be the same after the offset refills the grid.
    const int bottom = panel->grid()->verticalScrollBar()->value();
    ASSERT_GT(bottom, 0);
    select({356});
    button(panel->offsetPage(), "+0.1dB")->click();
    EXPECT_EQ(panel->grid()->verticalScrollBar()->value(), bottom);
}

// Channel 7 is set by hand and the question is answered No: the file and its 30 rows stay, yet the
// flags are recounted from the file, so 7 clears and 1 stays (UHF 14 in place 3).
TEST_F(OperationsTest, DeleteAsksFirstAndRecountsTheChannelsEitherWay) {
    session.summary.current.channelHasValue[7] = 1;  // set by hand in the channel settings
    select({12, 13});                                // place 3, the only one with UHF 14
    dialogs.answers = {MessageAnswer::No};
    button(panel->rowPage(), "行の削除")->click();
    EXPECT_EQ(messages(), QStringList{q(kConfirmDelete)});
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(test::readFile(session.locations.worksheet()), original);
    EXPECT_EQ(panel->gridModel()->rowCount(), 30);
    EXPECT_EQ(session.summary.current.channelHasValue[7], 0);  // recounted after No as well
    EXPECT_EQ(session.summary.current.channelHasValue[1], 1);

    panel->setBelowStandardRows({14, 20});
    dialogs.messages.clear();
    // Rows 0 and 12 pick places 1 and 3. Highlight 14 goes with place 3, and 20 (the third row of
    // place 4) becomes 8 once place 4 is second; channel 1 clears because its only value was in
    // place 3.
    select({0, 12});
    // The scripted answers are used up, and the deletion below shows that this question was
    // answered Yes.
    button(panel->rowPage(), "行の削除")->click();  // answered Yes
    EXPECT_EQ(messages(), QStringList{q(kConfirmDelete)});
    EXPECT_EQ(placeNames(), (std::vector<std::string>{"P2", "P4", "P5"}));
    EXPECT_EQ(gridPlaces(), (std::vector<std::string>{"1 P2", "2 P4", "3 P5"}));
    EXPECT_EQ(panel->belowStandardRows(), std::vector<int>{8});
    EXPECT_EQ(session.summary.current.channelHasValue[1], 0);
    EXPECT_EQ(session.summary.current.channelHasValue[0], 1);

    // Nothing selected: the message, no question.
    dialogs.messages.clear();
    select({});
    button(panel->rowPage(), "行の削除")->click();
    EXPECT_EQ(messages(), QStringList{q(kNoRowsToDelete)});
}

// The file is read-only, so UP fails with kWorksheetNotSaved, the path and the access-denied
// reason; the file and the grid order stay. Rounding after it is refused with one message.
TEST_F(OperationsTest, ARowOperationThatCannotRewriteTheFileIsReportedAndTheGridShowsTheFile) {
    test::makeReadOnly(session.locations.worksheet());  // the worksheet cannot be rewritten
    select({6});
    button(panel->rowPage(), "UP")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, q(kWorksheetNotSaved) + "\n" +
                                            QString::fromStdString(session.locations.worksheet().string()) +
                                            QStringLiteral("\nアクセスが拒否されました。"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(test::readFile(session.locations.worksheet()), original);
    EXPECT_EQ(gridPlaces(), (std::vector<std::string>{"1 P1", "2 P2", "3 P3", "4 P4", "5 P5"}));

    dialogs.messages.clear();
    button(panel->otherPage(), "四捨五入")->click();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(test::readFile(session.locations.worksheet()), original);
}

TEST_F(OperationsTest, RoundingAndCsvOutput) {
    // Rounding turns 40.3 into 40.0, and the grid is refilled from the file it wrote.
    button(panel->otherPage(), "四捨五入")->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(level(0), "40.0");
    EXPECT_EQ(panel->gridModel()->content(), test::readFile(session.locations.worksheet()));

    // Cancelled: nothing is written and nothing shown.
    button(panel->otherPage(), "CSV出力")->click();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::SaveFile);
    EXPECT_TRUE(messages().isEmpty());

    const fs::path out = dir / "site.csv";
    dialogs.paths = {QString::fromStdString(out.string())};
    button(panel->otherPage(), "CSV出力")->click();
    EXPECT_EQ(messages(), QStringList{q(kCsvDone)});
    const std::string csv = test::readFile(out);
    std::vector<std::string_view> lines = splitLines(csv);
    // One header line plus six lines for each of the five places: 31.
    ASSERT_EQ(lines.size(), 1u + 5 * 6);
    EXPECT_EQ(std::string(lines[0]), test::cp("No,測定場所,レベルオフセット(dB),13,14"));

    dialogs.messages.clear();
    // A path inside a folder that does not exist fails with kCsvFailed, the path and the not-found
    // reason.
    const fs::path bad = dir / "missing folder" / "site.csv";
    dialogs.paths = {QString::fromStdString(bad.string())};
    button(panel->otherPage(), "CSV出力")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, q(kCsvFailed) + "\n" + QString::fromStdString(bad.string()) +
                                            QStringLiteral("\nファイルまたはフォルダが見つかりません。"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
}

TEST_F(OperationsTest, ResetAfterOffsetMoveAndDeleteBringsBackTheStateAfterReading) {
    const std::string gridAfterReading = panel->gridModel()->content();
    const AggregationSummary afterReading = session.summary.current;
    // Rows 2–20 cover the level rows of places 1–4, and −10 dB is applied to them.
    select({2, 20});
    button(panel->offsetPage(), "－10dB")->click();
    select({24});
    // Row 24 is P5's first row, so P5 moves to No 1; row 18 is then the first row of the fourth
    // place, which is deleted, leaving 24 rows.
    panel->rowPage()->moveEdit()->setText("1");
    button(panel->rowPage(), "移動")->click();
    select({18});
    button(panel->rowPage(), "行の削除")->click();
    ASSERT_NE(test::readFile(session.locations.worksheet()), original);
    ASSERT_EQ(panel->gridModel()->rowCount(), 24);

    dialogs.messages.clear();
    button(panel.get(), "リセット")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, q(kConfirmReset));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    // The view carries out the reset through the panel's reading run.
    panel->resetToAsRead();
    EXPECT_EQ(test::readFile(session.locations.worksheet()), original);
    EXPECT_EQ(panel->gridModel()->content(), gridAfterReading);
    EXPECT_EQ(panel->gridModel()->rowCount(), 30);
    EXPECT_EQ(session.summary.current.channelHasValue, afterReading.channelHasValue);
    EXPECT_EQ(session.summary.current.columnHasValue, afterReading.columnHasValue);
}

// A full disk (a file size limit stands in for it): the message names the file and
// gives the reason in Japanese, and the earlier output stays as it was.
TEST_F(OperationsTest, CsvOutputOnAFullDiskSaysWhyInJapanese) {
    const fs::path out = dir / "site.csv";
    test::writeFile(out, "earlier output");
    dialogs.paths = {QString::fromStdString(out.string())};
    {
        // The 100-byte limit holds only inside this scope, around the click.
        test::FileSizeLimit full(100);
        button(panel->otherPage(), "CSV出力")->click();
    }

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(
        dialogs.messages[0].text,
        q(kCsvFailed) + "\n" + QString::fromStdString(out.string()) +
            QStringLiteral("\nファイルが大きすぎます（ディスクの空き容量またはファイルサイズの上限を超えました）。"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    // The earlier file is left intact, and no out.csv.tmp is left beside it.
    EXPECT_EQ(test::readFile(out), "earlier output");
    EXPECT_FALSE(fs::exists(out.string() + ".tmp"));
}

// The 編集 menu's entries name the step, and once the limits drop old steps the undo
// entry also says how many steps are left, down to none.
TEST_F(OperationsTest, UndoEntrySaysHowManyStepsAreLeftOnceOldStepsAreDropped) {
    // Standalone actions stand in for the menu entries; attachActions makes the history keep their
    // text and enabled state.
    QAction undo, redo;
    WorksheetUndo* history = panel->worksheetUndo();
    history->attachActions(&undo, &redo);
    // With the first limit at 2, the third offset drops the oldest step; from then on the undo
    // text also counts the steps left.
    history->setHistoryLimits({2, 1ull << 40});
    // Each call repeats +0.1dB on rows 2–14, places 1–3.
    const auto offset = [&] {
        select({2, 14});
        button(panel->offsetPage(), "+0.1dB")->click();
    };
    const struct {
        const char* name;
        std::function<void()> action;
        const char* undoText;
        bool undoEnabled;
        const char* redoText;
    } steps[] = {
        {"before any edit", [] {}, "元に戻す(&U)", false, "やり直し(&R)"},
        {"first offset", offset, "元に戻す: オフセット(&U)", true, "やり直し(&R)"},
        {"second offset", offset, "元に戻す: オフセット(&U)", true, "やり直し(&R)"},
        {"third offset drops the first", offset, "元に戻す: オフセット（あと2回）(&U)", true, "やり直し(&R)"},
        {"undo", [&] { undo.trigger(); }, "元に戻す: オフセット（あと1回）(&U)", true, "やり直し: オフセット(&R)"},
        {"undo to the oldest kept", [&] { undo.trigger(); }, "元に戻す（あと0回）(&U)", false,
         "やり直し: オフセット(&R)"},
        {"redo", [&] { redo.trigger(); }, "元に戻す: オフセット（あと1回）(&U)", true, "やり直し: オフセット(&R)"},
        {"rounding drops the redo step", [&] { emit panel->otherPage()->roundLevels(); },
         "元に戻す: 四捨五入（あと2回）(&U)", true, "やり直し(&R)"},
        {"a new history after clearing", [&] { history->clear(); }, "元に戻す(&U)", false, "やり直し(&R)"},
        {"an offset in it", offset, "元に戻す: オフセット(&U)", true, "やり直し(&R)"},
    };
    // Each step runs its action, then the undo text, undo enabled and redo text are compared;
    // steps build on one another in order.
    for (const auto& step : steps) {
        step.action();
        EXPECT_EQ(undo.text(), QString::fromUtf8(step.undoText)) << step.name;
        EXPECT_EQ(undo.isEnabled(), step.undoEnabled) << step.name;
        EXPECT_EQ(redo.text(), QString::fromUtf8(step.redoText)) << step.name;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace mireva::ui
