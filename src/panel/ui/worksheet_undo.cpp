/*
 * Drives the panel's undo history from the menu entries. begin() keeps the worksheet and the
 * panel's view before an edit, and commit() records the step afterwards with both views. undo()
 * and redo() write a neighbouring state over the worksheet and redraw the grid, judgement and
 * selection as they were. commit, clear, attachActions and each undo or redo end in
 * updateActions(), which sets the entries' enabled state and texts and emits historyChanged. An
 * error from prepare() is held until commit(), so a step that cannot be kept is reported only
 * after the edit is done.
 */
#include "panel/ui/worksheet_undo.h"

#include <QAction>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QScrollBar>

#include "uikit/message_boxes.h"
#include "uikit/progress_box.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"

namespace mireva::ui {

namespace {

// The history's files live in their own subfolder of the session folder, which WorksheetHistory
// empties when it is constructed.
std::filesystem::path historyFolder(const AppSession& session) {
    return session.locations.folder() / "worksheet_history";
}

}  // namespace

WorksheetUndo::WorksheetUndo(MainPanel* panel)
    : QObject(panel), panel_(panel), history_(historyFolder(panel->session())) {}

void WorksheetUndo::attachActions(QAction* undo, QAction* redo) {
    undoAction_ = undo;
    redoAction_ = redo;
    if (undo) connect(undo, &QAction::triggered, this, &WorksheetUndo::undo);
    if (redo) connect(redo, &QAction::triggered, this, &WorksheetUndo::redo);
    updateActions();
}

PanelView WorksheetUndo::currentView() const {
    PanelView view;
    const QList<int> rows = panel_->grid()->selectedRowIndexes();
    view.selectedRows.assign(rows.begin(), rows.end());
    const QModelIndex current = panel_->grid()->selectionModel()->currentIndex();
    // -1 when the grid has no current index, PanelView's value for "no current row".
    view.currentRow = current.isValid() ? current.row() : -1;
    view.judgement = panel_->judgement();
    view.summary = panel_->session().summary.current;
    return view;
}

PanelView WorksheetUndo::begin() {
    prepareError_.clear();
    prepared_ = history_.prepare(panel_->session().locations.worksheet(), &prepareError_);
    return currentView();
}

void WorksheetUndo::commit(EditKind kind, PanelView before) {
    // Starts from prepare()'s error, so a reason is still shown when prepare() failed and record()
    // is never called.
    std::string error = prepareError_;
    const bool kept = prepared_ && history_.record(kind, panel_->session().locations.worksheet(), std::move(before),
                                                   currentView(), &error);
    // Reset so that each commit needs its own begin() before it.
    prepared_ = false;
    updateActions();
    if (!kept) {
        MessageBoxes::error(panel_, QStringLiteral("この操作は元に戻せません。\n") + QString::fromStdString(error));
    }
    // Emitted even when the step was not kept, because the edit itself did rewrite the worksheet.
    emit worksheetChanged();
}

void WorksheetUndo::clear() {
    history_.clear();
    prepared_ = false;
    updateActions();
}

void WorksheetUndo::undo() {
    // Checked here so a greyed-out entry reached by its shortcut does nothing, instead of showing
    // the history's "nothing to undo" as an error.
    if (history_.canUndo())
        takeStep(&WorksheetHistory::undo, QStringLiteral("元に戻せませんでした。測定データは変更されていません。\n"));
}

void WorksheetUndo::redo() {
    if (history_.canRedo())
        takeStep(&WorksheetHistory::redo, QStringLiteral("やり直せませんでした。測定データは変更されていません。\n"));
}

void WorksheetUndo::takeStep(HistoryMove (WorksheetHistory::*step)(const WorksheetFiles&), const QString& failure) {
    HistoryMove move;
    {
        // The progress box is scoped to this block, so it closes before any error box opens;
        // show() runs under it because refilling the grid follows the rewrite.
        ProgressBox progress(panel_, ProgressBox::processingText());
        move = (history_.*step)(WorksheetFiles::of(panel_->session().locations));
        if (move.done) show(move);
    }
    updateActions();
    if (!move.done) {
        MessageBoxes::error(panel_, failure + QString::fromStdString(move.error));
        return;
    }
    emit worksheetChanged();
}

void WorksheetUndo::show(const HistoryMove& move) {
    QScrollBar* bar = panel_->grid()->verticalScrollBar();
    // The scroll position is taken before the refill and set again after the reselection, so the
    // grid comes back to where it was scrolled.
    const int scrolled = bar->value();
    // The used-channel set is put back only when the step's before and after sets differ.
    if (move.summaryChanged) panel_->session().summary.current = move.view.summary;
    panel_->fillGrid();
    panel_->setJudgement(move.view.judgement);
    panel_->grid()->selectRows(move.view.selectedRows, move.view.currentRow);
    bar->setValue(scrolled);
}

QString WorksheetUndo::undoText() const {
    QString text = QStringLiteral("元に戻す");
    if (history_.canUndo()) text += QStringLiteral(": ") + QString::fromUtf8(editKindName(history_.undoKind()));
    // Steps dropped for the limits cannot be undone: the user is told how far back the
    // history still goes.
    if (history_.droppedSteps() > 0) text += QStringLiteral("（あと%1回）").arg(history_.undoCount());
    return text + QStringLiteral("(&U)");
}

QString WorksheetUndo::redoText() const {
    return history_.canRedo()
               ? QStringLiteral("やり直し: %1(&R)").arg(QString::fromUtf8(editKindName(history_.redoKind())))
               : QStringLiteral("やり直し(&R)");
}

void WorksheetUndo::updateActions() {
    // The entries are QPointers: null when none was attached, or when the action has since been
    // deleted.
    if (undoAction_) {
        undoAction_->setEnabled(history_.canUndo());
        undoAction_->setText(undoText());
    }
    if (redoAction_) {
        redoAction_->setEnabled(history_.canRedo());
        redoAction_->setText(redoText());
    }
    emit historyChanged();
}

}  // namespace mireva::ui
