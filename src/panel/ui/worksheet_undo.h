// Undo and redo of the main panel's worksheet edits: the menu entries "元に戻す" and
// "やり直し" over the panel's worksheet history. Each edit of the panel is one
// UndoStep; undo and redo write the kept worksheet back, fill the grid from it and
// bring back the judgement, the used-channel set, the selection and the current row
// of that moment.
#pragma once

#include <QObject>
#include <QPointer>

#include "panel/worksheet_history.h"

class QAction;

namespace mireva::ui {

class MainPanel;

class WorksheetUndo : public QObject {
    Q_OBJECT
public:
    explicit WorksheetUndo(MainPanel* panel);

    // The menu entries this history drives (texts, greyed state, triggering).
    void attachActions(QAction* undo, QAction* redo);

    // A new reading run, 閉じる: every step is dropped.
    void clear();

    void undo();
    void redo();

    const WorksheetHistory& history() const { return history_; }
    // Limits other than the program's (100 steps, 500 MB), from the next step on.
    void setHistoryLimits(WorksheetHistory::Limits limits) { history_.setLimits(limits); }

    // The menu entries' texts: "元に戻す: オフセット(&U)" names the step; once the limits
    // have dropped old steps, the entry also says how many steps are left to undo:
    // "元に戻す: オフセット（あと12回）(&U)", and "元に戻す（あと0回）(&U)" when none is.
    QString undoText() const;
    QString redoText() const;

signals:
    void historyChanged();
    // The worksheet file was rewritten by an edit, an undo or a redo.
    void worksheetChanged();

private:
    friend class UndoStep;
    // Before an edit: what the panel shows now. The worksheet as it is is kept.
    PanelView begin();
    // After an edit that rewrote the worksheet, with what begin() returned.
    void commit(EditKind kind, PanelView before);

    PanelView currentView() const;
    void show(const HistoryMove& move);
    // One step back or forward through the history under the progress box; `failure`
    // and the reason in a message box when it could not be taken.
    void takeStep(HistoryMove (WorksheetHistory::*step)(const WorksheetFiles&), const QString& failure);
    void updateActions();

    MainPanel* panel_;
    WorksheetHistory history_;
    bool prepared_ = false;
    std::string prepareError_;
    QPointer<QAction> undoAction_;
    QPointer<QAction> redoAction_;
};

// One edit of the panel as a step of the history. Made before the edit, it keeps the
// worksheet and what the panel shows as they are; when it goes out of scope after the
// edit said it changed the worksheet, the step is recorded (a step that cannot be kept
// is said then). An edit that changed nothing records nothing.
class UndoStep {
public:
    UndoStep(WorksheetUndo& undo, EditKind kind) : undo_(undo), kind_(kind), before_(undo.begin()) {}
    ~UndoStep() {
        if (changed_) undo_.commit(kind_, std::move(before_));
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // Whether the edit rewrote the worksheet.
    void changed(bool changed) { changed_ = changed; }

private:
    WorksheetUndo& undo_;
    EditKind kind_;
    PanelView before_;
    bool changed_ = false;
};

}  // namespace mireva::ui
