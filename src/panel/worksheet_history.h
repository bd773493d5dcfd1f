// The undo and redo history of the worksheet edits of the main panel.
//
// The history is a chain of worksheet states: state 0 is the worksheet before the
// oldest step kept, state i the worksheet after step i. Only the state the worksheet
// holds now is kept whole, as one file in the history folder (inside the per-user data
// folder), taken as a hard link to worksheet.csv when the file system allows it: every
// writer of the worksheet replaces the file by renaming a scratch file over it and never
// writes into it, so the linked file keeps the bytes it had and costs no copy. Where
// links are refused the state is copied through the one-step replacement helper.
// Each step keeps, in a file of its own, the state after it as a line delta against the
// state before it and the state before it against the state after it (see line_delta.h):
// an edit rewrites some lines, or some fields of many lines, so a step keeps those lines
// compressed instead of a copy of the worksheet.
//
// The current state's bytes, lines and checksum stay in memory once read or rebuilt, so
// recording the next step reads only the worksheet the edit left, and reads it once
// (from its own link in the history folder).
//
// Undo and redo rebuild the neighbouring state from the current one and the step's
// delta, check it against the size and checksum the delta carries, and write it over
// worksheet.csv through a scratch file beside it, so a failure (a missing or damaged
// step, a full disk) leaves the worksheet and the history as they were.
//
// Each step also keeps what the panel showed before and after it (selection, current
// row, judgement, used-channel set), so an undo brings back the panel the user had.
// The history lives only while the program runs: clear() removes its files, and the
// history folder is emptied when the history is created.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/aggregation_summary.h"
#include "panel/worksheet_edits.h"
#include "standards/judgement.h"

namespace mireva {

enum class EditKind { Offset, MoveUp, MoveDown, Move, Delete, Round, Reset };

// The menu name of a step, the label of the button that made it: "オフセット", "UP", "DOWN",
// "移動", "行の削除", "四捨五入", "リセット" (UTF-8).
const char* editKindName(EditKind kind);

// What the panel shows besides the worksheet itself.
struct PanelView {
    std::vector<int> selectedRows;  // ascending
    int currentRow = -1;            // the grid's current row, -1 for none
    JudgementResult judgement;      // below-standard rows, flag and details
    AggregationSummary summary;     // the current used-channel set

    bool operator==(const PanelView& o) const {
        return selectedRows == o.selectedRows && currentRow == o.currentRow &&
               judgement.belowStandardRows == o.judgement.belowStandardRows &&
               judgement.belowStandardFlag == o.judgement.belowStandardFlag && summary == o.summary;
    }
};

// The outcome of an undo or redo.
struct HistoryMove {
    bool done = false;
    std::string error;            // when not done: what failed (the worksheet is as it was)
    PanelView view;               // when done: the panel to show
    bool summaryChanged = false;  // the step changed the used-channel set: restore view.summary
};

class WorksheetHistory {
public:
    struct Limits {
        size_t maxSteps = 100;
        std::uintmax_t maxBytes = 500ull * 1024 * 1024;  // the current state and the steps' files on disk
    };

    // `folder` is created when the first state is kept; anything left in it by an
    // earlier run is removed now.
    explicit WorksheetHistory(std::filesystem::path folder);
    WorksheetHistory(std::filesystem::path folder, Limits limits);
    ~WorksheetHistory();
    WorksheetHistory(const WorksheetHistory&) = delete;
    WorksheetHistory& operator=(const WorksheetHistory&) = delete;

    // Drops every step and removes the history's files.
    void clear();

    // New limits, applied from the next recorded step on.
    void setLimits(Limits limits) { limits_ = limits; }
    const Limits& limits() const { return limits_; }

    // Before an edit: makes sure the worksheet as it is now is the history's current
    // state (kept as state 0 of a new history when there is none, or when the worksheet
    // is no longer the state the history believes current). False with `error` when
    // it cannot be kept; the edit can still go on, it just cannot be undone.
    bool prepare(const std::filesystem::path& worksheet, std::string* error = nullptr);

    // After an edit that rewrote the worksheet: the redo steps are dropped, the new
    // worksheet is kept as a new state, and the oldest steps go while the limits are
    // exceeded (the newest step always stays). Needs a prepare() before the edit.
    // False with `error` when the new state cannot be kept; the history is then
    // cleared, since its states no longer lead to the worksheet.
    bool record(EditKind kind, const std::filesystem::path& worksheet, PanelView before, PanelView after,
                std::string* error = nullptr);

    bool canUndo() const { return cursor_ > 0; }
    bool canRedo() const { return cursor_ < steps_.size(); }
    EditKind undoKind() const { return steps_[cursor_ - 1].kind; }  // only when canUndo()
    EditKind redoKind() const { return steps_[cursor_].kind; }      // only when canRedo()
    size_t stepCount() const { return steps_.size(); }
    size_t undoCount() const { return cursor_; }
    // How many of the oldest steps the limits dropped since the history began (a
    // clear() or a worksheet written behind the history's back begins it anew).
    size_t droppedSteps() const { return dropped_; }
    // The files the history keeps: the current state and every step.
    std::uintmax_t bytesOnDisk() const;
    // The file of the step that leads to state `cursor` (1 ≤ cursor ≤ stepCount()).
    std::uintmax_t stepBytes(size_t cursor) const { return steps_[cursor - 1].size; }

    // Writes the state before the last step (undo) or after the next one (redo) over
    // the worksheet and moves along the chain; on failure nothing moves and the
    // worksheet stays as it was.
    HistoryMove undo(const WorksheetFiles& files);
    HistoryMove redo(const WorksheetFiles& files);

private:
    struct State {
        std::filesystem::path file;
        std::uintmax_t size = 0;
    };
    struct Step {
        EditKind kind;
        PanelView before, after;
        std::filesystem::path file;  // the deltas forward and back
        std::uintmax_t size = 0;
        std::uintmax_t forwardSize = 0;  // the forward delta's bytes at the start of the file
    };

    // A state's text held in memory: its bytes, their lines and CRC-32.
    struct Held;

    bool keep(const std::filesystem::path& worksheet, State& state, std::string* error);
    bool readCurrent(std::string& bytes, std::string& error) const;
    // The state `cursor_` + `direction` (±1) rebuilt from the current one, with the
    // CRC-32 it was checked against.
    bool rebuild(int direction, std::string& bytes, std::uint32_t& crc, std::string& error) const;
    HistoryMove move(int direction, const WorksheetFiles& files);
    void dropStep(size_t index);
    // Lets go of the state that was current: its file is removed at once, but the file's
    // last close (releasing a large file's cached pages takes several milliseconds) and
    // the freeing of its text happen on a thread of its own. `finishDisposal` waits for
    // that thread.
    void disposeOf(State state, std::unique_ptr<Held> held);
    void finishDisposal();
    void trim();

    std::filesystem::path folder_;
    Limits limits_;
    bool hasCurrent_ = false;
    State current_;               // the state the worksheet holds (state cursor_)
    std::unique_ptr<Held> held_;  // the current state's text, when read or rebuilt since it became current
    std::thread disposal_;        // removing the previous current state, see disposeOf
    std::vector<Step> steps_;
    size_t cursor_ = 0;  // the state the worksheet holds
    size_t dropped_ = 0;
    std::uint64_t serial_ = 0;  // numbers the history's files
};

}  // namespace mireva
