// The worksheet history: sequences of edits undone and redone byte for byte (edits of a
// few lines, of every line, and edits that change the line count), the redo steps a new
// edit drops, the limits that drop the oldest steps, a step that keeps the lines it
// changed rather than a copy, and an undo that cannot be carried out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "panel/worksheet_edits.h"
#include "panel/worksheet_history.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva {
namespace {

namespace fs = std::filesystem;

std::string fivePlaces() {
    return test::makeWorksheet(
               5,
               [](int p, BlockRow row, int c) -> std::string {
                   if (row != BlockRow::Level) return c == 0 ? "473.14" : test::none();
                   if (c == 0) return std::to_string(40 + p) + ".5";
                   if (c == 1 && p == 2) return "50.4";
                   return test::none();
               },
               2)
        .serialize();
}

struct Edit {
    EditKind kind;
    std::function<bool(const WorksheetFiles&, SummarySets&)> run;  // true when the file was rewritten
};

Edit offsetPlaces(int firstRow, int lastRow) {
    return {EditKind::Offset, [=](const WorksheetFiles& f, SummarySets&) {
                return offsetWorksheetFile(f, {"1.0", OffsetSign::Plus, kOffsetGroupAll, firstRow, lastRow}).changed;
            }};
}
Edit moveTo(std::vector<int> rows, std::string target) {
    return {EditKind::Move, [=](const WorksheetFiles& f, SummarySets&) {
                GridState g{{}, rows, {}};
                return runRowOperation(f, g, [&](GridState& s) { return movePlacesTo(s, target); }).changed;
            }};
}
Edit deleteRows(std::vector<int> rows) {
    return {EditKind::Delete, [=](const WorksheetFiles& f, SummarySets& sets) {
                GridState g{{}, rows, {}};
                const bool changed = runRowOperation(f, g, deletePlaces).changed;
                recountChannelsInUse(f, sets.current);
                return changed;
            }};
}
Edit roundLevels() {
    return {EditKind::Round, [](const WorksheetFiles& f, SummarySets&) { return roundWorksheetFile(f).changed; }};
}
Edit reset() {
    return {EditKind::Reset, [](const WorksheetFiles& f, SummarySets& sets) { return resetWorksheet(f, sets); }};
}
// Rewrites every line of the worksheet, as a rewrite of all fields would: each line
// gains `mark` before its line end.
Edit everyLine(char mark) {
    return {EditKind::Round, [=](const WorksheetFiles& f, SummarySets&) {
                std::string text = test::readFile(f.worksheet), changed;
                for (char c : text) {
                    if (c == '\r') changed += mark;
                    changed += c;
                }
                return replaceFileContent(f.worksheet, changed);
            }};
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = WorksheetFiles::of(DataLocations(dir.dataFolder()));
        original = fivePlaces();
        test::writeFile(files.worksheet, original);
        test::writeFile(files.reset, original);
        WorksheetDocument ws;
        ws.parse(original);
        sets.takeRun(summaryFromWorksheet(ws));
    }
    PanelView view(int tag) const {
        PanelView v;
        v.selectedRows = {tag};
        v.currentRow = tag;
        v.summary = sets.current;
        return v;
    }
    // Runs the edit through the history; the worksheet's bytes after it.
    std::string apply(WorksheetHistory& h, const Edit& e, int tag) {
        EXPECT_TRUE(h.prepare(files.worksheet));
        PanelView before = view(tag);
        EXPECT_TRUE(e.run(files, sets));
        EXPECT_TRUE(h.record(e.kind, files.worksheet, before, view(tag + 1000)));
        return test::readFile(files.worksheet);
    }

    test::TempDir dir;
    WorksheetFiles files;
    std::string original;
    SummarySets sets;
    fs::path folder() const { return dir.dataFolder() / "worksheet_history"; }
};

TEST_F(HistoryTest, UndoAllGivesTheOriginalAndRedoAllTheEditedBytes) {
    const struct {
        const char* name;
        std::vector<Edit> edits;
    } cases[] = {
        {"offset", {offsetPlaces(0, 29)}},
        {"move to", {moveTo({24, 25, 26, 27, 28, 29}, "1")}},
        {"delete", {deleteRows({0, 12})}},
        {"round", {roundLevels()}},
        {"reset after offset", {offsetPlaces(6, 11), reset()}},
        {"every line rewritten", {everyLine('x'), everyLine('y'), offsetPlaces(0, 29)}},
        {"lines moved, deleted, then every line rewritten",
         {moveTo({24, 25, 26, 27, 28, 29}, "1"), deleteRows({0, 18}), everyLine('z'), moveTo({0}, "3")}},
        {"mixed",
         {offsetPlaces(0, 5), moveTo({0}, "4"), roundLevels(), deleteRows({6}), offsetPlaces(0, 23), reset(),
          roundLevels()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(files.worksheet, original);
        WorksheetHistory h(folder());
        std::vector<std::string> bytes{original};
        for (size_t i = 0; i < c.edits.size(); ++i) bytes.push_back(apply(h, c.edits[i], static_cast<int>(i)));
        ASSERT_EQ(h.undoCount(), c.edits.size());
        for (size_t i = c.edits.size(); i > 0; --i) {
            ASSERT_TRUE(h.canUndo());
            EXPECT_EQ(h.undoKind(), c.edits[i - 1].kind);
            const HistoryMove m = h.undo(files);
            ASSERT_TRUE(m.done) << m.error;
            EXPECT_EQ(test::readFile(files.worksheet), bytes[i - 1]);
            EXPECT_EQ(m.view.selectedRows, std::vector<int>{static_cast<int>(i - 1)});  // the view before the step
        }
        EXPECT_FALSE(h.canUndo());
        EXPECT_EQ(test::readFile(files.worksheet), original);
        for (size_t i = 1; i <= c.edits.size(); ++i) {
            EXPECT_EQ(h.redoKind(), c.edits[i - 1].kind);
            const HistoryMove m = h.redo(files);
            ASSERT_TRUE(m.done) << m.error;
            EXPECT_EQ(test::readFile(files.worksheet), bytes[i]);
            EXPECT_EQ(m.view.currentRow, static_cast<int>(i - 1 + 1000));  // the view after the step
        }
        EXPECT_FALSE(h.canRedo());
    }
}

TEST_F(HistoryTest, DeleteUndoneBringsBackTheUsedChannels) {
    WorksheetHistory h(folder());
    const AggregationSummary before = sets.current;
    apply(h, deleteRows({12}), 0);  // place 3 holds the only value of channel 1
    ASSERT_NE(sets.current.channelHasValue[1], before.channelHasValue[1]);
    const HistoryMove m = h.undo(files);
    ASSERT_TRUE(m.done);
    EXPECT_TRUE(m.summaryChanged);
    EXPECT_EQ(m.view.summary, before);
}

TEST_F(HistoryTest, ANewEditAfterUndoDropsTheRedoSteps) {
    WorksheetHistory h(folder());
    const std::string first = apply(h, offsetPlaces(0, 5), 0);
    apply(h, roundLevels(), 1);
    ASSERT_TRUE(h.undo(files).done);
    ASSERT_TRUE(h.canRedo());
    const std::string edited = apply(h, moveTo({6}, "1"), 2);
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.stepCount(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 3);  // state and two steps
    EXPECT_FALSE(h.redo(files).done);
    EXPECT_EQ(test::readFile(files.worksheet), edited);
    EXPECT_EQ(h.undoKind(), EditKind::Move);
    // The new step leads back to the state the undo left, and on to the original.
    ASSERT_TRUE(h.undo(files).done);
    EXPECT_EQ(test::readFile(files.worksheet), first);
    ASSERT_TRUE(h.undo(files).done);
    EXPECT_EQ(test::readFile(files.worksheet), original);
    ASSERT_TRUE(h.redo(files).done);
    ASSERT_TRUE(h.redo(files).done);
    EXPECT_EQ(test::readFile(files.worksheet), edited);
}

TEST_F(HistoryTest, LimitsDropTheOldestSteps) {
    // What the history keeps for six offsets with no limit: the current state and the
    // six steps, the oldest four of which a budget of `lastTwo` bytes leaves out.
    std::uintmax_t lastTwo = 0;
    {
        WorksheetHistory unlimited(dir.dataFolder() / "unlimited_history", {100, 1ull << 40});
        for (int i = 0; i < 6; ++i) apply(unlimited, offsetPlaces(0, 5), i);
        lastTwo = unlimited.bytesOnDisk();
        for (size_t step = 1; step <= 4; ++step) lastTwo -= unlimited.stepBytes(step);
    }
    const struct {
        const char* name;
        WorksheetHistory::Limits limits;
        size_t kept;
    } cases[] = {
        {"step count", {3, 1ull << 40}, 3},
        {"byte budget", {100, lastTwo}, 2},
        {"byte budget one byte short", {100, lastTwo - 1}, 1},
        {"budget below one step keeps the newest", {100, 1}, 1},
        {"nothing over the limits", {6, lastTwo * 4}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(files.worksheet, original);
        WorksheetHistory h(folder(), c.limits);
        std::vector<std::string> bytes{original};
        for (int i = 0; i < 6; ++i) bytes.push_back(apply(h, offsetPlaces(0, 5), i));
        EXPECT_EQ(h.stepCount(), c.kept);
        EXPECT_EQ(h.droppedSteps(), 6 - c.kept);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()),
                  static_cast<std::ptrdiff_t>(c.kept + 1));
        while (h.canUndo()) ASSERT_TRUE(h.undo(files).done);
        EXPECT_EQ(test::readFile(files.worksheet), bytes[6 - c.kept]);  // the oldest kept state
        // Undoing does not drop anything more, and every kept step is redone.
        EXPECT_EQ(h.droppedSteps(), 6 - c.kept);
        while (h.canRedo()) ASSERT_TRUE(h.redo(files).done);
        EXPECT_EQ(test::readFile(files.worksheet), bytes[6]);
    }
}

TEST_F(HistoryTest, AStepKeepsTheLinesItChangedNotACopy) {
    WorksheetHistory h(folder());
    const std::string edited = apply(h, offsetPlaces(6, 11), 0);
    EXPECT_EQ(h.bytesOnDisk(), edited.size() + h.stepBytes(1));  // the current state and the step
    EXPECT_LT(h.stepBytes(1), original.size() / 4);
}

TEST_F(HistoryTest, AFailedUndoLeavesTheWorksheetAndTheHistory) {
    const struct {
        const char* name;
        std::function<void(const fs::path& stepFile, const fs::path& stateFile)> harm;
    } cases[] = {
        {"step removed", [](const fs::path& step, const fs::path&) { fs::remove(step); }},
        {"step damaged",
         [](const fs::path& step, const fs::path&) {
             std::string bytes = test::readFile(step);  // the way back is the file's second half
             bytes[bytes.size() - 10] = static_cast<char>(bytes[bytes.size() - 10] ^ 1);
             test::writeFile(step, bytes);
         }},
        {"step cut short",
         [](const fs::path& step, const fs::path&) { test::writeFile(step, test::readFile(step).substr(0, 40)); }},
        {"current state removed", [](const fs::path&, const fs::path& state) { fs::remove(state); }},
        {"current state replaced",
         [](const fs::path&, const fs::path& state) {
             std::string bytes = test::readFile(state);
             bytes[bytes.size() / 2] = '#';
             fs::remove(state);  // not through the worksheet's own link
             test::writeFile(state, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(files.worksheet, original);
        WorksheetHistory h(folder());
        apply(h, offsetPlaces(0, 5), 0);
        const std::string edited = apply(h, roundLevels(), 1);
        fs::path newestStep, state;
        for (const auto& e : fs::directory_iterator(folder())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("state_", 0) == 0) state = e.path();
            if (name.rfind("step_", 0) == 0 && (newestStep.empty() || name > newestStep.filename().string()))
                newestStep = e.path();
        }
        ASSERT_FALSE(newestStep.empty());
        ASSERT_FALSE(state.empty());
        c.harm(newestStep, state);
        const HistoryMove m = h.undo(files);
        EXPECT_FALSE(m.done);
        EXPECT_FALSE(m.error.empty());
        EXPECT_EQ(test::readFile(files.worksheet), edited);
        for (const auto& e : fs::directory_iterator(files.worksheet.parent_path()))
            EXPECT_NE(e.path().filename().string().rfind(".mireva-", 0), 0u) << "scratch file left: " << e.path();
        EXPECT_EQ(h.undoCount(), 2u);
    }
}

// The history holds the current state's text and checksum in memory between steps. A
// write that fails (the worksheet by an undo, or the step by a record) must leave
// nothing of a state the worksheet no longer holds: the steps recorded afterwards still
// lead back to the right bytes.
#ifndef _WIN32
TEST_F(HistoryTest, AfterAFailedWriteTheNextStepsLeadBackToTheRightBytes) {
    const struct {
        const char* name;
        // Runs the failing write on a history holding the offset and the rounding; the
        // worksheet's bytes the next edit starts from.
        std::function<std::string(WorksheetHistory&, const std::string& offset, const std::string& rounded)> fail;
    } cases[] = {
        {"an undo whose worksheet cannot be written",
         [this](WorksheetHistory& h, const std::string&, const std::string& rounded) {
             test::FileSizeLimit full(original.size() / 2);
             EXPECT_FALSE(h.undo(files).done);
             EXPECT_EQ(h.undoCount(), 2u);
             return rounded;
         }},
        {"a step that cannot be written",
         [this](WorksheetHistory& h, const std::string&, const std::string&) {
             EXPECT_TRUE(h.prepare(files.worksheet));
             EXPECT_TRUE(offsetPlaces(12, 17).run(files, sets));
             const std::string edited = test::readFile(files.worksheet);
             {
                 test::FileSizeLimit full(16);
                 std::string error;
                 EXPECT_FALSE(h.record(EditKind::Offset, files.worksheet, view(9), view(10), &error));
                 EXPECT_FALSE(error.empty());
             }
             EXPECT_FALSE(h.canUndo());
             return edited;
         }},
        {"an undo, then a redo whose worksheet cannot be written",
         [this](WorksheetHistory& h, const std::string& offset, const std::string&) {
             EXPECT_TRUE(h.undo(files).done);
             test::FileSizeLimit full(original.size() / 2);
             EXPECT_FALSE(h.redo(files).done);
             return offset;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(files.worksheet, original);
        WorksheetHistory h(folder());
        const std::string offset = apply(h, offsetPlaces(0, 5), 0);
        const std::string rounded = apply(h, roundLevels(), 1);
        const std::string start = c.fail(h, offset, rounded);
        ASSERT_EQ(test::readFile(files.worksheet), start);
        const size_t before = h.undoCount();
        const std::string moved = apply(h, moveTo({24, 25, 26, 27, 28, 29}, "1"), 2);
        ASSERT_NE(moved, start);
        ASSERT_TRUE(h.undo(files).done);
        EXPECT_EQ(test::readFile(files.worksheet), start);
        EXPECT_EQ(h.undoCount(), before);
        ASSERT_TRUE(h.redo(files).done);
        EXPECT_EQ(test::readFile(files.worksheet), moved);
    }
}
#endif

TEST_F(HistoryTest, ClearAndTheEndOfTheProgramRemoveTheSnapshots) {
    {
        WorksheetHistory h(folder());
        apply(h, offsetPlaces(0, 5), 0);
        h.clear();
        EXPECT_FALSE(h.canUndo());
        EXPECT_TRUE(fs::is_empty(folder()));
        apply(h, offsetPlaces(0, 5), 1);
    }
    EXPECT_FALSE(fs::exists(folder()));
    // Files an earlier run left behind are removed when a history starts.
    fs::create_directories(folder());
    test::writeFile(folder() / "state_1.csv", "old");
    WorksheetHistory h(folder());
    EXPECT_FALSE(fs::exists(folder() / "state_1.csv"));
}

}  // namespace
}  // namespace mireva
