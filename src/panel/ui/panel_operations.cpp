/*
 * Carries out the operation pages' requests on the worksheet file of the session's current
 * locations. The constructor ties each page signal to a method. Every edit (offset, move, delete,
 * round) opens an UndoStep of its kind, then runs the edit function on the WorksheetFiles. It then
 * shows the returned messages, refills the grid at the same vertical scroll, and reports to the
 * step whether the file changed. Offsets and rounding refill with a fresh judgement. Row
 * operations refill without one and put back the below-standard rows and selection that the
 * operation moved along with the places.
 */
#include "panel/ui/panel_operations.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <memory>

#include "uikit/message_boxes.h"
#include "uikit/progress_box.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/operation_pages.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "panel/ui/worksheet_undo.h"
#include "settings/ui/settings_cache.h"
#include "uikit/qt_path.h"

namespace mireva::ui {

namespace {

// The panel_text constants are UTF-8 C strings; this turns one into a QString.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// The six step buttons share offsetBy with fixed value texts and signs. The typed button instead
// reads the page's own sign list.
PanelOperations::PanelOperations(MainPanel* panel) : QObject(panel), panel_(panel) {
    const OffsetPage* offsets = panel->offsetPage();
    connect(offsets, &OffsetPage::offsetMinusTenth, this, [this] { offsetBy("0.1", OffsetSign::Minus); });
    connect(offsets, &OffsetPage::offsetMinusOne, this, [this] { offsetBy("1.0", OffsetSign::Minus); });
    connect(offsets, &OffsetPage::offsetMinusTen, this, [this] { offsetBy("10.0", OffsetSign::Minus); });
    connect(offsets, &OffsetPage::offsetPlusTenth, this, [this] { offsetBy("0.1", OffsetSign::Plus); });
    connect(offsets, &OffsetPage::offsetPlusOne, this, [this] { offsetBy("1.0", OffsetSign::Plus); });
    connect(offsets, &OffsetPage::offsetPlusTen, this, [this] { offsetBy("10.0", OffsetSign::Plus); });
    connect(offsets, &OffsetPage::offsetTyped, this, &PanelOperations::offsetTyped);
    const RowPage* rows = panel->rowPage();
    connect(rows, &RowPage::movePlacesUp, this, &PanelOperations::moveUp);
    connect(rows, &RowPage::movePlacesDown, this, &PanelOperations::moveDown);
    connect(rows, &RowPage::movePlacesTo, this, &PanelOperations::moveTo);
    connect(rows, &RowPage::deletePlaces, this, &PanelOperations::deleteSelected);
    const OtherPage* other = panel->otherPage();
    connect(other, &OtherPage::roundLevels, this, &PanelOperations::roundLevels);
    connect(other, &OtherPage::writeCsv, this, &PanelOperations::writeCsv);
}

// Built again from the session's locations at each call, so it always follows the site currently
// loaded.
WorksheetFiles PanelOperations::files() const { return WorksheetFiles::of(panel_->session().locations); }

// selectedRowIndexes() returns the rows sorted ascending, so front() is the lowest selected row
// and back() the highest.
std::vector<int> PanelOperations::selectedRows() const {
    const QList<int> rows = panel_->grid()->selectedRowIndexes();
    return std::vector<int>(rows.begin(), rows.end());
}

void PanelOperations::selectRows(const std::vector<int>& rows) {
    // Keyboard moves go on from the first selected row, and the view shows it (a place
    // moved far away by 移動 comes into view; a row already in view does not scroll).
    panel_->grid()->selectRows(rows, rows.empty() ? -1 : rows.front());
}

// Messages are shown in order, one box at a time, each box chosen by the message's kind.
void PanelOperations::show(const PanelMessages& messages) {
    for (const PanelMessage& m : messages) {
        const QString message = QString::fromStdString(m.text);
        switch (m.kind) {
            case PanelMessage::Kind::Warning:
                MessageBoxes::warn(panel_, message);
                break;
            case PanelMessage::Kind::Error:
                MessageBoxes::error(panel_, message);
                break;
            case PanelMessage::Kind::Information:
                MessageBoxes::inform(panel_, message);
                break;
        }
    }
}

// The vertical scroll position is saved before the grid is rebuilt and restored after. Example: a
// grid scrolled to 120 comes back at 120; the scroll bar clamps that value if fewer rows remain.
// With judge true, refreshGrid also makes a new judgement; with judge false, fillGrid only
// rebuilds.
void PanelOperations::refill(bool judge) {
    QScrollBar* bar = panel_->grid()->verticalScrollBar();
    const int scrolled = bar->value();
    if (judge) {
        panel_->refreshGrid();
    } else {
        panel_->fillGrid();
    }
    bar->setValue(scrolled);
}

// Step values take the same path as typed ones, so the same selection and level-row checks apply.
void PanelOperations::offsetBy(const char* valueText, OffsetSign sign) { offset(valueText, sign); }

// The selection is checked before the text, so an empty selection gives the no-rows warning
// whatever was typed. validateOffsetText returns refusal messages, and none when the text is
// accepted. Sign item 0 means plus; any other item means minus.
void PanelOperations::offsetTyped() {
    if (selectedRows().empty()) {
        MessageBoxes::warn(panel_, text(panel_text::kNoOffsetRows));
        return;
    }
    const std::string typed = panel_->offsetPage()->offsetText().toStdString();
    const PanelMessages refused = validateOffsetText(typed);
    if (!refused.empty()) {
        show(refused);
        return;
    }
    offset(typed, panel_->offsetPage()->signItem() == 0 ? OffsetSign::Plus : OffsetSign::Minus);
}

// The request covers everything from the lowest to the highest selected row, including unselected
// rows in between. Example: with rows 3, 4 and 9 selected, firstRow is 3 and lastRow is 9.
void PanelOperations::offset(const std::string& valueText, OffsetSign sign) {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        MessageBoxes::warn(panel_, text(panel_text::kNoOffsetRows));
        return;
    }
    const OffsetRequest request{valueText, sign, panel_->offsetPage()->offsetGroup(), rows.front(), rows.back()};
    // Only places whose level row lies in the selected range are offset.
    if (!rangeHoldsLevelRow(request.firstRow, request.lastRow)) {
        MessageBoxes::warn(panel_, text(panel_text::kNoOffsetPlace));
        return;
    }
    // The undo step is opened before the file is written, and it is told at the end whether the
    // file changed.
    UndoStep step(*panel_->worksheetUndo(), EditKind::Offset);
    const EditOutcome outcome = offsetWorksheetFile(files(), request);
    show(outcome.messages);
    // Offsets change the levels, so the grid is judged again.
    refill(true);
    std::vector<int> range;
    // After the offset, the whole range is selected. Example: 3 to 9 selects rows 3, 4, 5, 6, 7, 8
    // and 9.
    for (int r = request.firstRow; r <= request.lastRow; ++r) range.push_back(r);
    selectRows(range);
    step.changed(outcome.changed);
}

// There are three outcomes. A failed edit refills with a fresh judgement. An unchanged file leaves
// the grid alone. A changed file refills without judging, then applies the below-standard rows and
// selection from the state the operation rewrote. Those rows are set after the refill, so they
// land on the rebuilt grid.
void PanelOperations::finishRowOperation(const EditOutcome& outcome, const GridState& state) {
    show(outcome.messages);
    if (outcome.failed) {
        // The file kept its content: the grid shows it again, judged afresh.
        refill(true);
        return;
    }
    if (!outcome.changed) return;
    refill(false);
    panel_->setBelowStandardRows(state.belowStandardRows);
    selectRows(state.selectedRows);
}

void PanelOperations::move(MoveDirection direction) {
    // The first member of GridState is left empty. The selection and below-standard rows go in so
    // the operation can carry them along with the places.
    GridState state{{}, selectedRows(), panel_->belowStandardRows()};
    UndoStep step(*panel_->worksheetUndo(), direction == MoveDirection::Up ? EditKind::MoveUp : EditKind::MoveDown);
    const EditOutcome outcome =
        runRowOperation(files(), state, [direction](GridState& g) { return movePlaces(g, direction); });
    finishRowOperation(outcome, state);
    step.changed(outcome.changed);
}

void PanelOperations::moveTo() {
    GridState state{{}, selectedRows(), panel_->belowStandardRows()};
    const std::string target = panel_->rowPage()->moveText().toStdString();
    UndoStep step(*panel_->worksheetUndo(), EditKind::Move);
    // The progress box is created only through the callback given to runRowOperation. It is reset
    // before finishRowOperation, so it is gone before any message box opens.
    std::unique_ptr<ProgressBox> progress;
    const EditOutcome outcome = runRowOperation(
        files(), state, [&target](GridState& g) { return movePlacesTo(g, target); },
        [&] { progress = std::make_unique<ProgressBox>(panel_, ProgressBox::processingText()); });
    progress.reset();
    finishRowOperation(outcome, state);
    step.changed(outcome.changed);
}

void PanelOperations::deleteSelected() {
    GridState state{{}, selectedRows(), panel_->belowStandardRows()};
    // asked records whether the confirmation question was reached. A refusal from checkDelete
    // returns its message before asking, and a "no" answer returns an empty RowOpResult.
    bool asked = false;
    UndoStep step(*panel_->worksheetUndo(), EditKind::Delete);
    std::unique_ptr<ProgressBox> progress;
    const EditOutcome outcome = runRowOperation(files(), state, [&](GridState& g) {
        if (auto refused = checkDelete(g)) return RowOpResult{{*refused}, false, false};
        asked = true;
        if (!MessageBoxes::ask(panel_, text(panel_text::kConfirmDelete))) return RowOpResult{};
        progress = std::make_unique<ProgressBox>(panel_, ProgressBox::processingText());
        return deletePlaces(g);
    });
    progress.reset();
    finishRowOperation(outcome, state);
    // The channels in use are counted again whatever the answer was.
    if (asked) recountChannelsInUse(files(), panel_->session().summary.current);
    step.changed(outcome.changed);
}

void PanelOperations::roundLevels() {
    UndoStep step(*panel_->worksheetUndo(), EditKind::Round);
    // Rounding needs no selection and works on the whole file. The progress box is closed before
    // the messages, so no message box opens under it.
    ProgressBox progress(panel_, ProgressBox::processingText());
    const EditOutcome outcome = roundWorksheetFile(files());
    refill(true);
    progress.close();
    show(outcome.messages);
    step.changed(outcome.changed);
}

// Nothing happens without a chosen path. No undo step is opened and the grid is not refilled. The
// inner scope closes the progress box before the messages are shown. The channels written follow
// the session's channelHasValue.
void PanelOperations::writeCsv() {
    const QString path = panel_->otherPage()->csvPath();
    if (path.isEmpty()) return;
    const ReportSettings& settings = panel_->settings()->settings();
    EditOutcome outcome;
    {
        ProgressBox progress(panel_, text(panel_text::kWritingCsv));
        outcome = writeCsvFile(files(), toPath(path), panel_->session().summary.current.channelHasValue,
                               settings.broadcasterNames);
    }
    show(outcome.messages);
}

}  // namespace mireva::ui
