// The aggregation run: reads every place of the location table, resolves each item to
// a meter file, reads the files and writes worksheet.csv and the error log, keeping
// the used-channel summary as it goes.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/aggregation_summary.h"
#include "core/channel_catalog.h"
#include "core/sj.h"

namespace mireva {

struct RunRecord {
    AggregationSummary summary;                              // the run summary, all 0 at start
    std::array<unsigned char, kChannelCount> channelWanted;  // the caller sets all to 1
    std::filesystem::path dataFolder, locationTablePath, errorLogPath, worksheetPath;
    // A run that writes no place leaves the previous worksheet in place instead of
    // replacing it by one without places (the program sets it: an empty card or a
    // wrong folder must not throw away the worksheet being worked on).
    bool keepWorksheetWhenEmpty = false;
    int placesWritten = 0, filesRead = 0, missingFiles = 0, nonAggregatable = 0;  // batch summary figures
    // The first kMissingFilesNamed missing files, as the error log names them.
    std::vector<Sj> missingFileLabels;
    bool worksheetReplaced = false;  // the run put a new worksheet in place
};

inline constexpr size_t kMissingFilesNamed = 5;

// Receives each end-of-run message in order; the UI shows it in a
// message box, the batch command prints it to stderr.
using RunMessageSink = std::function<void(const Sj&)>;

// 0: run completed (possibly with skipped files); 1: run aborted.
int aggregationRun(RunRecord& record, const RunMessageSink& showMessage);

// The checks of the two paths a reading run starts from, before anything is written:
// the errno value that makes each unusable, 0 when it can be used. A data folder must
// be a folder whose entries can be listed (one that cannot would read as empty).
int locationTableError(const std::filesystem::path& table);
int dataFolderError(const std::filesystem::path& folder);
// "測定場所管理番号表を開けません" / "読み込みフォルダを開けません", the path and the reason.
Sj locationTableRefusal(const std::filesystem::path& table, int errorNumber);
Sj dataFolderRefusal(const std::filesystem::path& folder, int errorNumber);

// The two end-of-run messages, so that a window can put what it knows under them.
const Sj& missingFilesMessage();  // "存在しないファイルがありました\n飛ばして集計を行います"
const Sj& nonAggregatableMessage();  // "「データロガー」「PNG」「MP4」は集計できません\n…"

}  // namespace mireva
