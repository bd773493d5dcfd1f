#include "ingest/aggregation_run.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/cp932.h"
#include "core/error_reason.h"
#include "core/input_checks.h"
#include "core/file_io.h"
#include "core/text.h"
#include "core/worksheet_file_writer.h"
#include "ingest/error_log.h"
#include "ingest/location_table.h"
#include "ingest/measurement_file_reader.h"
#include "ingest/meter_path.h"
#include "ingest/place_accumulator.h"
#include "ingest/worksheet_writer.h"

namespace mireva {
namespace fs = std::filesystem;

int locationTableError(const fs::path& table) { return table.empty() ? ENOENT : fileReadError(table); }

int dataFolderError(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty()) return ENOENT;
    if (!fs::is_directory(folder, ec)) return fs::exists(folder, ec) ? ENOTDIR : ENOENT;
    return folderListError(folder);
}

Sj locationTableRefusal(const fs::path& table, int errorNumber) {
    return sj("測定場所管理番号表を開けません") + "\n" + pathText(table) + "\n" + toCp932(errorReason(errorNumber));
}

Sj dataFolderRefusal(const fs::path& folder, int errorNumber) {
    return sj("読み込みフォルダを開けません") + "\n" + pathText(folder) + "\n" + toCp932(errorReason(errorNumber));
}

const Sj& missingFilesMessage() { return sj("存在しないファイルがありました\n飛ばして集計を行います"); }
const Sj& nonAggregatableMessage() {
    return sj("「データロガー」「PNG」「MP4」は集計できません\n飛ばして集計を行います");
}

namespace {

// The texts of one place in a compact form, to cross from the reading thread to the
// writing one: each side keeps its own accumulator warm in its own cache, and only
// the few dozen values a place holds travel, one after another in one buffer.
struct PlaceTexts {
    struct Entry {
        int row, channel;
        size_t at, size;  // in `bytes`
    };
    std::string date, time, place, offsetsText;
    unsigned modeBits = 0;
    std::string bytes;
    std::vector<Entry> entries;

    void take(const PlaceAccumulator& acc) {
        date = acc.date;
        time = acc.time;
        place = acc.place;
        offsetsText = acc.offsetsText;
        modeBits = acc.modeBits;
        for (int r = 0; r < kRowsPerPlace; ++r) {
            const BlockRow row = static_cast<BlockRow>(r);
            for (short channel : acc.setChannels(row)) {
                const std::string& text = acc.value(row, channel);
                if (text.empty()) continue;  // the same as never set
                entries.push_back({r, channel, bytes.size(), text.size()});
                bytes += text;
            }
        }
    }
    // Into an accumulator cleared since its last place.
    void fill(PlaceAccumulator& acc) const {
        acc.date = date;
        acc.time = time;
        acc.place = place;
        acc.offsetsText = offsetsText;
        acc.modeBits = modeBits;
        for (const Entry& e : entries) acc.value(static_cast<BlockRow>(e.row), e.channel).assign(bytes, e.at, e.size);
    }
};

// What the reading side of a run found for one place, in the table's order: the values
// read, the items counted and the error log lines met on the way.
struct PlaceFound {
    PlaceTexts texts;
    int filesRead = 0, nonAggregatable = 0;
    std::vector<Sj> missing;            // labels of the files not found, in the order met
    std::vector<std::string> logLines;  // error log lines, in the order met
    bool end = false;                   // no place follows
};

// A few places handed over at once: one wake-up of the writing side per batch rather
// than per place.
using PlaceBatch = std::vector<PlaceFound>;

// The places between the thread that reads and parses the meter files and the one that
// writes the worksheet and the log. It holds a few batches only, so the reading side
// stays close to the writing side.
class PlaceQueue {
public:
    static constexpr size_t kBatchSize = 8;

    // Waits for room; false once the writing side has stopped.
    bool push(PlaceBatch&& found) {
        std::unique_lock lock(mutex_);
        roomOrStop_.wait(lock, [&] { return stopped_ || places_.size() < kDepth; });
        if (stopped_) return false;
        places_.push_back(std::move(found));
        lock.unlock();
        placeReady_.notify_one();
        return true;
    }
    PlaceBatch pop() {
        std::unique_lock lock(mutex_);
        placeReady_.wait(lock, [&] { return !places_.empty(); });
        PlaceBatch found = std::move(places_.front());
        places_.pop_front();
        lock.unlock();
        roomOrStop_.notify_one();
        return found;
    }
    // The writing side gives up: the reading side stops at its next place.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        roomOrStop_.notify_all();
    }

private:
    static constexpr size_t kDepth = 4;
    std::mutex mutex_;
    std::condition_variable placeReady_, roomOrStop_;
    std::deque<PlaceBatch> places_;
    bool stopped_ = false;
};

}  // namespace

int aggregationRun(RunRecord& record, const RunMessageSink& showMessage) {
    record.placesWritten = record.filesRead = record.missingFiles = record.nonAggregatable = 0;
    record.missingFileLabels.clear();
    record.worksheetReplaced = false;
    auto missing = [&record](const Sj& label) {
        ++record.missingFiles;
        if (record.missingFileLabels.size() < kMissingFilesNamed) record.missingFileLabels.push_back(label);
    };
    const ErrorLog log(record.errorLogPath);
    log.begin();
    // Every end of the run, completed or not, says once that the log could not be
    // written, so that an empty log is not taken for a run without problems.
    auto finish = [&](int result) {
        if (showMessage && !log.failure().empty())
            showMessage(sj("エラーログを書き込めません") + "\n" + pathText(log.path()) + "\n" + toCp932(log.failure()));
        return result;
    };

    // The new worksheet is written beside the old one and replaces it in one step when
    // the run completes; an aborted or failed run leaves the previous worksheet (and so
    // the grid that shows it) as it was.
    WorksheetFileWriter worksheet(record.worksheetPath);
    auto cannotWrite = [&]() {
        if (showMessage)
            showMessage(sj("集計結果を書き込めません") + "\n" + pathText(record.worksheetPath) + "\n" +
                        toCp932(worksheet.error()));
        return finish(1);
    };
    if (!worksheet.open() || !worksheet.writeLines(worksheetHeaderLines(record.channelWanted))) return cannotWrite();

    LocationTable table;
    if (!table.load(record.locationTablePath)) {
        log.append(pathText(record.locationTablePath), sj("ファイルを開けません"));
        return finish(1);
    }

    Sj folderText = pathText(record.dataFolder);
    if (folderText.empty() || folderText.bytes.back() != '/') folderText += "/";

    // One thread resolves, reads and parses the meter files place by place while this
    // one writes the worksheet blocks and the log lines of the places before, in the
    // table's order. Everything the run reports (counts, the summary, the log) is taken
    // here, as each place is written, so a run that stops at a place that cannot be
    // written has reported exactly the places up to it.
    PlaceQueue queue;
    std::exception_ptr readingFailure;
    auto readPlaces = [&]() {
        try {
            const ErrorLog heldLog = ErrorLog::holding();
            FolderListings listings;
            PlaceItems place;
            PlaceBatch batch;
            auto owned = std::make_unique<PlaceAccumulator>();
            PlaceAccumulator& acc = *owned;
            while (table.nextPlace(place)) {
                PlaceFound& found = batch.emplace_back();
                acc.clear();
                // Last item first: every value read overwrites, so the item listed first wins.
                for (auto it = place.numbers.rbegin(); it != place.numbers.rend(); ++it) {
                    const ItemPath item = table.resolveItemPath(*it);
                    if (item.skip) {
                        ++found.nonAggregatable;
                        continue;
                    }
                    const Sj label = folderText + SjView{item.relative};
                    // An item naming a path outside the data folder (an absolute path, a
                    // parent folder) is not followed: it is logged and counted like a
                    // missing file.
                    if (!staysInFolder(item.components)) {
                        heldLog.append(label, sj("ファイルを開けません"));
                        found.missing.push_back(label);
                        continue;
                    }
                    // The exact path first; only when it fails are the folders searched
                    // for the components in another letter case.
                    const fs::path path = exactMeterPath(record.dataFolder, item.components);
                    auto otherCase = [&]() { return locateMeterFile(record.dataFolder, item.components, &listings); };
                    if (readMeasurementFile(path, place.name, acc, heldLog, label, otherCase))
                        ++found.filesRead;
                    else
                        found.missing.push_back(label);
                }
                found.texts.take(acc);
                found.logLines = heldLog.takeHeld();
                if (batch.size() == PlaceQueue::kBatchSize && !queue.push(std::exchange(batch, {}))) return;
            }
            batch.emplace_back().end = true;
            queue.push(std::move(batch));
        } catch (...) {
            readingFailure = std::current_exception();
            PlaceBatch end(1);
            end.back().end = true;
            queue.push(std::move(end));
        }
    };
    std::thread reader(readPlaces);
    // Every way out of the loop lets the reading thread end first.
    auto stopReading = [&]() {
        if (!reader.joinable()) return;
        queue.stop();
        reader.join();
    };
    struct StopsReading {
        decltype(stopReading)& stop;
        ~StopsReading() { stop(); }
    } stopsReading{stopReading};

    std::string block;
    auto owned = std::make_unique<PlaceAccumulator>();
    PlaceAccumulator& acc = *owned;
    for (bool more = true; more;) {
        for (PlaceFound& found : queue.pop()) {
            if (found.end) {
                more = false;
                break;
            }
            record.filesRead += found.filesRead;
            record.nonAggregatable += found.nonAggregatable;
            for (const Sj& label : found.missing) missing(label);
            log.appendHeld(found.logLines);
            if (!found.texts.date.empty()) {  // no 日付 line: the place gives no rows
                acc.clear();
                found.texts.fill(acc);
                block.clear();
                appendPlaceBlock(block, acc, record.channelWanted, record.summary);
                if (!worksheet.writeLines(block)) {
                    stopReading();
                    return cannotWrite();
                }
                ++record.placesWritten;
            }
        }
    }
    stopReading();
    if (readingFailure) std::rethrow_exception(readingFailure);
    if (record.placesWritten == 0 && record.keepWorksheetWhenEmpty) {
        worksheet.abandon();
    } else {
        if (!worksheet.commit()) return cannotWrite();
        record.worksheetReplaced = true;
    }

    if (showMessage) {
        if (record.missingFiles > 0) showMessage(missingFilesMessage());
        if (record.nonAggregatable > 0) showMessage(nonAggregatableMessage());
    }
    return finish(0);
}

}  // namespace mireva
