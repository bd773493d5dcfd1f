#include "ingest/aggregation_run.h"

#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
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

// What the reading side of a run found for one place: its worksheet block (built where
// it was read), the marks the block sets in the used-channel summary (taken into the
// run's summary when the block is written: the rules only ever set marks, so this is the
// same as applying them field by field there), the items counted and the error log lines
// met on the way.
struct PlaceFound {
    size_t blockAt = 0, blockSize = 0;  // in the batch's `blocks`; no block when 0
    AggregationSummary marks;
    int filesRead = 0, nonAggregatable = 0;
    std::vector<Sj> missing;            // labels of the files not found, in the order met
    std::vector<std::string> logLines;  // error log lines, in the order met

    void clear() {
        blockAt = blockSize = 0;
        marks = AggregationSummary{};
        filesRead = nonAggregatable = 0;
        missing.clear();
        logLines.clear();
    }
};

// A few consecutive places of the table, read by one reading thread and handed over at
// once: one wake-up of the writing side per batch rather than per place. Batches are
// used again once written, so their buffers keep their size.
struct PlaceBatch {
    size_t sequence = 0;  // place batches are numbered in the table's order
    size_t count = 0;     // places[0, count) are this batch's
    std::vector<PlaceFound> places;
    std::string blocks;
    bool end = false;            // the table has no place after these
    std::exception_ptr failure;  // the reading stopped here on this failure

    PlaceFound& addPlace() {
        if (count == places.size()) places.emplace_back();
        PlaceFound& found = places[count++];
        found.clear();
        return found;
    }
    void clear() {
        count = 0;
        blocks.clear();
        end = false;
        failure = nullptr;
    }
};

// The places of the table handed out to the reading threads, a batch at a time, each
// batch numbered in the table's order.
class PlaceCursor {
public:
    static constexpr size_t kBatchSize = 8;

    explicit PlaceCursor(LocationTable& table) : table_(table) {}

    // Numbers `batch` and takes the next places into `places` (left empty once the table
    // has none left).
    void take(PlaceBatch& batch, std::vector<PlaceItems>& places) {
        std::lock_guard lock(mutex_);
        batch.sequence = next_++;
        places.resize(kBatchSize);
        size_t n = 0;
        while (n < kBatchSize && table_.nextPlace(places[n])) ++n;
        places.resize(n);
    }

private:
    std::mutex mutex_;
    LocationTable& table_;
    size_t next_ = 0;
};

// The batches between the threads that read, parse and lay out the meter files and the
// one that writes the worksheet and the log, handed over in the table's order whichever
// thread finished first. A reading thread waits while its batch is too far ahead of the
// one being written, so only a few batches are ever held.
class PlaceQueue {
public:
    // Waits for room; false once the writing side has stopped.
    bool push(std::unique_ptr<PlaceBatch> batch) {
        std::unique_lock lock(mutex_);
        const size_t sequence = batch->sequence;
        room_.wait(lock, [&] { return stopped_ || sequence < wanted_ + kDepth; });
        if (stopped_) return false;
        ready_.push_back(std::move(batch));
        const bool wantedNow = sequence == wanted_;
        lock.unlock();
        if (wantedNow) readyToWrite_.notify_one();
        return true;
    }
    // The batch that comes next in the table's order, once it is read; none when a
    // reading thread failed outside of any batch (failure() says why).
    std::unique_ptr<PlaceBatch> pop() {
        std::unique_lock lock(mutex_);
        std::unique_ptr<PlaceBatch> found;
        readyToWrite_.wait(lock, [&] { return (found = takeReady(wanted_)) != nullptr || failure_; });
        if (!found) return nullptr;
        ++wanted_;
        lock.unlock();
        room_.notify_all();
        return found;
    }
    // A reading thread failed where it held no batch to hand the failure over in.
    void fail(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::move(failure);
        }
        readyToWrite_.notify_one();
    }
    std::exception_ptr failure() {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    // A written batch, to be filled again.
    void giveBack(std::unique_ptr<PlaceBatch> batch) {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(batch));
    }
    std::unique_ptr<PlaceBatch> spare() {
        std::unique_ptr<PlaceBatch> batch;
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                batch = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!batch) batch = std::make_unique<PlaceBatch>();
        batch->clear();
        return batch;
    }
    // The writing side gives up: every reading side stops at its next batch.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
    }

private:
    static constexpr size_t kDepth = 6;

    std::unique_ptr<PlaceBatch> takeReady(size_t sequence) {
        for (auto it = ready_.begin(); it != ready_.end(); ++it) {
            if ((*it)->sequence != sequence) continue;
            std::unique_ptr<PlaceBatch> batch = std::move(*it);
            ready_.erase(it);
            return batch;
        }
        return nullptr;
    }

    std::mutex mutex_;
    std::condition_variable readyToWrite_, room_;
    std::vector<std::unique_ptr<PlaceBatch>> ready_, spare_;
    std::exception_ptr failure_;
    size_t wanted_ = 0;
    bool stopped_ = false;
};

// Reading threads: the meter files of a place are read and parsed and its block laid
// out on one of them, while this thread writes the places before.
constexpr int kReadingThreads = 2;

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

    // Two threads resolve, read and parse the meter files and lay out the blocks, a batch
    // of places at a time, while this one writes the blocks and the log lines of the places
    // before, in the table's order. Everything the run reports (counts, the summary, the
    // log) is taken here, as each place is written, so a run that stops at a place that
    // cannot be written has reported exactly the places up to it.
    PlaceCursor cursor(table);
    PlaceQueue queue;
    auto readBatches = [&]() {
        const ErrorLog heldLog = ErrorLog::holding();
        FolderListings listings;
        FolderFileReader files;
        // The folder of each item's file, by the table's texts of its folder components.
        std::unordered_map<std::string, fs::path> folders;
        std::string folderKey;
        std::vector<PlaceItems> places;
        auto owned = std::make_unique<PlaceAccumulator>();
        PlaceAccumulator& acc = *owned;
        for (;;) {
            std::unique_ptr<PlaceBatch> batch = queue.spare();
            try {
                cursor.take(*batch, places);
                batch->end = places.empty();
                for (const PlaceItems& place : places) {
                    PlaceFound& found = batch->addPlace();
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
                        folderKey.clear();
                        for (size_t c = 0; c + 1 < item.components.size(); ++c)
                            (folderKey += item.components[c]) += '/';
                        auto folder = folders.find(folderKey);
                        if (folder == folders.end()) {
                            const std::vector<std::string> components(item.components.begin(),
                                                                      item.components.end() - 1);
                            folder = folders.emplace(folderKey, exactMeterPath(record.dataFolder, components)).first;
                        }
                        const fs::path name = pathFromUtf8(fromCp932(SjView{item.components.back()}));
                        auto locate = [&]() { return locateMeterFile(record.dataFolder, item.components, &listings); };
                        // One reference: small enough for the function object to hold in place.
                        auto otherCase = [&locate]() { return locate(); };
                        if (readMeasurementFile(files, folder->second, name, place.name, acc, heldLog, label,
                                                otherCase))
                            ++found.filesRead;
                        else
                            found.missing.push_back(label);
                    }
                    found.logLines = heldLog.takeHeld();
                    if (!acc.date.empty()) {  // no 日付 line: the place gives no rows
                        found.blockAt = batch->blocks.size();
                        appendPlaceBlock(batch->blocks, acc, record.channelWanted, found.marks);
                        found.blockSize = batch->blocks.size() - found.blockAt;
                    }
                }
            } catch (...) {
                // The places of this batch are dropped; the run ends before them.
                batch->count = 0;
                batch->end = true;
                batch->failure = std::current_exception();
            }
            const bool end = batch->end;
            if (!queue.push(std::move(batch)) || end) return;
        }
    };
    auto readPlaces = [&]() {
        try {
            readBatches();
        } catch (...) {
            queue.fail(std::current_exception());
        }
    };

    std::vector<std::thread> readers;
    // Every way out of the loop lets the reading threads end first.
    auto stopReading = [&]() {
        queue.stop();
        for (std::thread& reader : readers) reader.join();
        readers.clear();
    };
    struct StopsReading {
        decltype(stopReading)& stop;
        ~StopsReading() { stop(); }
    } stopsReading{stopReading};
    for (int i = 0; i < kReadingThreads; ++i) readers.emplace_back(readPlaces);

    std::exception_ptr readingFailure;
    for (bool more = true; more;) {
        std::unique_ptr<PlaceBatch> batch = queue.pop();
        if (!batch) {
            readingFailure = queue.failure();
            break;
        }
        for (size_t i = 0; i < batch->count; ++i) {
            const PlaceFound& found = batch->places[i];
            record.filesRead += found.filesRead;
            record.nonAggregatable += found.nonAggregatable;
            for (const Sj& label : found.missing) missing(label);
            log.appendHeld(found.logLines);
            if (found.blockSize == 0) continue;
            record.summary.takeMarks(found.marks);
            if (!worksheet.writeLines(std::string_view(batch->blocks).substr(found.blockAt, found.blockSize))) {
                stopReading();
                return cannotWrite();
            }
            ++record.placesWritten;
        }
        more = !batch->end;
        readingFailure = batch->failure;
        queue.giveBack(std::move(batch));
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
