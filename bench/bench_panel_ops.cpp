// bench-libs: mireva_panel
// The worksheet operations on a generated 2,000-place worksheet, each with its file
// rewrite (read, change, write through the scratch file, sync, rename), next to
// copying the worksheet file the same way: moving the last place to place 1, a level
// offset over every place and every band, rounding, and the CSV output; and the undo
// history: an offset with its bookkeeping (keeping the states before and after), undo
// and redo of it, and for typical edits the bytes a step keeps and the time to record,
// undo and redo it, the history's line deltas next to a whole copy per step (the way
// the history kept its states before) and next to a whole copy compressed.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "core/aggregation_summary.h"
#include "core/data_locations.h"
#include "core/file_io.h"
#include "core/worksheet_document.h"
#include "panel/line_delta.h"
#include "panel/worksheet_edits.h"
#include "panel/worksheet_history.h"
#include "support/site_generator.h"

namespace {
namespace fs = std::filesystem;
using namespace mireva;

constexpr int kPlaces = 2000;

const fs::path& folder() {
    static const fs::path& d = [] -> const fs::path& {
        const fs::path& made = bench::benchFolder("panel");
        bench::generateWorksheet(made / "generated.csv", kPlaces, 11);
        return made;
    }();
    return d;
}

// A fresh copy of the generated worksheet as the data folder's worksheet.csv.
WorksheetFiles freshFiles() {
    WorksheetFiles files = WorksheetFiles::of(DataLocations(folder()));
    copyFileReplacing(folder() / "generated.csv", files.worksheet);
    return files;
}

void setBytes(benchmark::State& state, const fs::path& file) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
}

void BM_CopyWorksheetFile(benchmark::State& state) {
    WorksheetFiles files = freshFiles();
    for (auto _ : state) copyFileReplacing(files.worksheet, folder() / "copy.csv");
    setBytes(state, files.worksheet);
}

void BM_MoveLastPlaceToPlaceOne(benchmark::State& state) {
    WorksheetFiles files = freshFiles();
    std::vector<int> lastPlace;
    for (int r = 0; r < 6; ++r) lastPlace.push_back((kPlaces - 1) * 6 + r);
    for (auto _ : state) {
        GridState grid{{}, lastPlace, {(kPlaces - 1) * 6 + 2, 8}};
        EditOutcome o = runRowOperation(files, grid, [](GridState& g) { return movePlacesTo(g, "1"); });
        if (!o.changed) state.SkipWithError("the move did not rewrite the worksheet");
    }
    setBytes(state, files.worksheet);
}

void BM_DeleteEveryOtherOfTheFirst1000Rows(benchmark::State& state) {
    std::vector<int> rows;
    for (int p = 0; p < 166; p += 2) rows.push_back(p * 6);
    for (auto _ : state) {
        state.PauseTiming();
        WorksheetFiles files = freshFiles();
        state.ResumeTiming();
        GridState grid{{}, rows, {}};
        runRowOperation(files, grid, deletePlaces);
    }
}

void BM_OffsetAllPlacesAllBands(benchmark::State& state) {
    WorksheetFiles files = freshFiles();
    const OffsetRequest request{"0.1", OffsetSign::Plus, kOffsetGroupAll, 0, kPlaces * 6 - 1};
    for (auto _ : state) {
        EditOutcome o = offsetWorksheetFile(files, request);
        if (!o.changed) state.SkipWithError("the offset did not rewrite the worksheet");
    }
    setBytes(state, files.worksheet);
}

void BM_RoundAllLevels(benchmark::State& state) {
    WorksheetFiles files = freshFiles();
    for (auto _ : state) roundWorksheetFile(files);
    setBytes(state, files.worksheet);
}

void BM_CsvOutput(benchmark::State& state) {
    WorksheetFiles files = freshFiles();
    WorksheetDocument ws;
    ws.load(files.worksheet);
    const AggregationSummary inUse = summaryFromWorksheet(ws);
    std::array<std::string, kChannelCount> names{};
    for (auto _ : state) writeCsvFile(files, folder() / "out.csv", inUse.channelHasValue, names);
    setBytes(state, files.worksheet);
    state.counters["channels"] = [&] {
        int n = 0;
        for (int v : inUse.channelHasValue) n += v != 0;
        return n;
    }();
}

// The offset of BM_OffsetAllPlacesAllBands with the history's bookkeeping around it, as
// the main panel does it: the state before is kept, the edit runs, the state after is kept.
void BM_OffsetWithHistory(benchmark::State& state) {
    WorksheetFiles files = freshFiles();
    WorksheetHistory history(folder() / "history");
    const OffsetRequest request{"0.1", OffsetSign::Plus, kOffsetGroupAll, 0, kPlaces * 6 - 1};
    for (auto _ : state) {
        history.prepare(files.worksheet);
        EditOutcome o = offsetWorksheetFile(files, request);
        if (!o.changed) state.SkipWithError("the offset did not rewrite the worksheet");
        if (!history.record(EditKind::Offset, files.worksheet, {}, {})) state.SkipWithError("not recorded");
    }
    setBytes(state, files.worksheet);
}

// Undo and redo of one offset step over the 2,000-place worksheet, in turn.
void BM_UndoRedoOffset(benchmark::State& state) {
    WorksheetFiles files = freshFiles();
    WorksheetHistory history(folder() / "history-undo");
    const OffsetRequest request{"0.1", OffsetSign::Plus, kOffsetGroupAll, 0, kPlaces * 6 - 1};
    history.prepare(files.worksheet);
    offsetWorksheetFile(files, request);
    history.record(EditKind::Offset, files.worksheet, {}, {});
    bool undoNext = true;
    for (auto _ : state) {
        const HistoryMove m = undoNext ? history.undo(files) : history.redo(files);
        if (!m.done) state.SkipWithError("the history could not move");
        undoNext = !undoNext;
    }
    setBytes(state, files.worksheet);
}

// Typical edits of the 2,000-place site for the history benchmarks.
struct TypicalEdit {
    const char* name;
    std::function<bool(const WorksheetFiles&)> run;  // true when the worksheet was rewritten
};
const std::vector<TypicalEdit>& typicalEdits() {
    static const std::vector<TypicalEdit> edits = [] {
        std::vector<int> everyOther;
        for (int p = 0; p < 166; p += 2) everyOther.push_back(p * 6);
        std::vector<int> lastPlace;
        for (int r = 0; r < 6; ++r) lastPlace.push_back((kPlaces - 1) * 6 + r);
        return std::vector<TypicalEdit>{
            {"offset one place",
             [](const WorksheetFiles& f) {
                 return offsetWorksheetFile(f, {"0.1", OffsetSign::Plus, kOffsetGroupAll, 6, 11}).changed;
             }},
            {"offset every place",
             [](const WorksheetFiles& f) {
                 return offsetWorksheetFile(f, {"0.1", OffsetSign::Plus, kOffsetGroupAll, 0, kPlaces * 6 - 1}).changed;
             }},
            {"move the last place to 1",
             [lastPlace](const WorksheetFiles& f) {
                 GridState grid{{}, lastPlace, {(kPlaces - 1) * 6 + 2, 8}};
                 return runRowOperation(f, grid, [](GridState& g) { return movePlacesTo(g, "1"); }).changed;
             }},
            {"delete 83 places",
             [everyOther](const WorksheetFiles& f) {
                 GridState grid{{}, everyOther, {}};
                 return runRowOperation(f, grid, deletePlaces).changed;
             }},
            {"round every level", [](const WorksheetFiles& f) { return roundWorksheetFile(f).changed; }},
        };
    }();
    return edits;
}

// The way the history kept its states before: each state a whole file (a hard link to
// the worksheet the edit left), written back whole by undo and redo.
class WholeCopyHistory {
public:
    explicit WholeCopyHistory(fs::path folder) : folder_(std::move(folder)) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~WholeCopyHistory() { fs::remove_all(folder_); }
    void prepare(const fs::path& worksheet) {
        if (states_.empty()) states_.push_back(link(worksheet));
    }
    void record(const fs::path& worksheet) {
        while (states_.size() > cursor_ + 1) {
            fs::remove(states_.back());
            states_.pop_back();
        }
        states_.push_back(link(worksheet));
        cursor_ = states_.size() - 1;
    }
    bool undo(const WorksheetFiles& files) { return copyFileReplacing(states_[--cursor_], files.worksheet); }
    bool redo(const WorksheetFiles& files) { return copyFileReplacing(states_[++cursor_], files.worksheet); }
    std::uintmax_t lastStepBytes() const { return fs::file_size(states_[cursor_]); }

private:
    fs::path link(const fs::path& worksheet) {
        const fs::path file = folder_ / ("state_" + std::to_string(++serial_) + ".csv");
        fs::create_hard_link(worksheet, file);
        return file;
    }
    fs::path folder_;
    std::vector<fs::path> states_;
    size_t cursor_ = 0;
    int serial_ = 0;
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One step of typical edit `range(0)` kept by the history (`range(1)` 1) or by whole
// copies (0): each iteration records the edit, undoes and redoes it (the time measured),
// then undoes it again unmeasured so that every iteration starts from the same worksheet.
// The counters give each of the three in milliseconds, the bytes the step keeps, and how
// many such steps fit the history's 500 MB beside the current state.
void BM_HistoryStep(benchmark::State& state) {
    const TypicalEdit& edit = typicalEdits()[static_cast<size_t>(state.range(0))];
    const bool compact = state.range(1) == 1;
    WorksheetFiles files = freshFiles();
    WorksheetHistory history(folder() / "history-step");
    WholeCopyHistory whole(folder() / "history-whole");
    double recordMs = 0, undoMs = 0, redoMs = 0;
    std::uintmax_t stepBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (compact) {
            history.prepare(files.worksheet);
        } else {
            whole.prepare(files.worksheet);
        }
        if (!edit.run(files)) state.SkipWithError("the edit did not rewrite the worksheet");
        state.ResumeTiming();
        auto t = std::chrono::steady_clock::now();
        bool ok =
            compact ? history.record(EditKind::Offset, files.worksheet, {}, {}) : (whole.record(files.worksheet), true);
        recordMs += msSince(t);
        t = std::chrono::steady_clock::now();
        ok = ok && (compact ? history.undo(files).done : whole.undo(files));
        undoMs += msSince(t);
        t = std::chrono::steady_clock::now();
        ok = ok && (compact ? history.redo(files).done : whole.redo(files));
        redoMs += msSince(t);
        state.PauseTiming();
        stepBytes = compact ? history.stepBytes(history.undoCount()) : whole.lastStepBytes();
        ok = ok && (compact ? history.undo(files).done : whole.undo(files));
        if (!ok) state.SkipWithError("the history could not keep, undo or redo the step");
        state.ResumeTiming();
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["record_ms"] = benchmark::Counter(recordMs, perIteration);
    state.counters["undo_ms"] = benchmark::Counter(undoMs, perIteration);
    state.counters["redo_ms"] = benchmark::Counter(redoMs, perIteration);
    state.counters["stepBytes"] = static_cast<double>(stepBytes);
    const std::uintmax_t worksheet = fs::file_size(files.worksheet);
    const WorksheetHistory::Limits limits;
    state.counters["stepsUnderCap"] = static_cast<double>(std::min<std::uintmax_t>(
        limits.maxSteps, (limits.maxBytes - worksheet) / std::max<std::uintmax_t>(stepBytes, 1)));
    state.SetLabel(std::string(edit.name) + (compact ? ", line deltas" : ", whole copies"));
}

// The other compact form weighed: the whole worksheet deflated as one step would keep
// it, at the fastest level and the default one (range(0)), with the bytes it comes to.
void BM_DeflateWholeWorksheet(benchmark::State& state) {
    std::string text;
    readWholeFile(folder() / "generated.csv", text);
    const int level = static_cast<int>(state.range(0));
    std::string packed(compressBound(static_cast<uLong>(text.size())), '\0');
    uLongf size = 0;
    for (auto _ : state) {
        size = static_cast<uLongf>(packed.size());
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), level);
    }
    state.counters["stepBytes"] = static_cast<double>(size);
    state.counters["worksheetBytes"] = static_cast<double>(text.size());
    setBytes(state, folder() / "generated.csv");
}

// What the line delta of each typical edit holds: the lines kept as they are, the delta
// before and after compression (both directions, as a step keeps them).
void BM_LineDeltaOfTypicalEdit(benchmark::State& state) {
    const TypicalEdit& edit = typicalEdits()[static_cast<size_t>(state.range(0))];
    WorksheetFiles files = freshFiles();
    std::string before, after;
    readWholeFile(files.worksheet, before);
    edit.run(files);
    readWholeFile(files.worksheet, after);
    LineDeltaSizes forward, back;
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodeLineDelta(before, after, &forward));
        benchmark::DoNotOptimize(encodeLineDelta(after, before, &back));
    }
    state.counters["literalBytes"] = static_cast<double>(forward.literalBytes + back.literalBytes);
    state.counters["rawBytes"] = static_cast<double>(forward.rawBytes + back.rawBytes);
    state.counters["stepBytes"] = static_cast<double>(forward.packedBytes + back.packedBytes);
    state.SetLabel(edit.name);
}

BENCHMARK(BM_CopyWorksheetFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveLastPlaceToPlaceOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteEveryOtherOfTheFirst1000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetAllPlacesAllBands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundAllLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetWithHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoOffset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryStep)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateWholeWorksheet)->Arg(Z_BEST_SPEED)->Arg(Z_DEFAULT_COMPRESSION)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineDeltaOfTypicalEdit)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
