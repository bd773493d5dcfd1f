#include "surveys/survey_site.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>
#include <system_error>
#include <vector>

#include "core/cp932.h"
#include "core/error_reason.h"
#include "core/file_io.h"
#include "core/worksheet_document.h"
#include "core/worksheet_file_writer.h"
#include "core/worksheet_lines.h"
#include "ingest/error_log.h"
#include "settings/settings_file.h"
#include "surveys/survey_packing.h"

namespace mireva {
namespace fs = std::filesystem;

namespace {

std::string siteSettingsOf(const fs::path& settings) {
    ReportSettings site = ReportSettings::defaults();
    SettingsFile(settings).readSite(site);
    return siteSettingsText(site);
}

// A folder of its own inside `parent`, for one reading; empty when none can be made.
fs::path makeScratchFolder(const fs::path& parent, int& errorNumber) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    for (int i = 0; i < 1000; ++i) {
        const fs::path folder = parent / ("reading-" + std::to_string(::getpid()) + "-" + std::to_string(i));
        if (fs::create_directory(folder, ec)) return folder;
        errorNumber = ec ? ec.value() : EEXIST;
        if (ec && ec != std::errc::file_exists) break;
    }
    return {};
}

std::int64_t modifiedAt(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_mtime) : surveyNow();
}

// A working file about to be replaced by a survey's bytes, and the way back to what
// it held: a hard link to the present file (no copy), or its bytes where links are
// refused, or nothing when there was no file.
class Replacement {
public:
    explicit Replacement(fs::path file) : file_(std::move(file)), writer_(file_) {}
    ~Replacement() {
        std::error_code ec;
        if (!backup_.empty()) fs::remove(backup_, ec);
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // More of the new bytes, into a scratch file beside the file; nothing is replaced yet.
    bool write(std::string_view bytes) {
        if (!opened_ && !(opened_ = writer_.open())) return false;
        return writer_.writeLines(bytes);
    }
    // Keeps the way back, then puts the new bytes in place.
    bool commit() {
        if (!opened_ && !write({})) return false;
        std::error_code ec;
        existed_ = fs::exists(file_, ec);
        if (existed_) {
            backup_ =
                file_.parent_path() / (".restore-" + file_.filename().string() + "-" + std::to_string(::getpid()));
            fs::remove(backup_, ec);
            fs::create_hard_link(file_, backup_, ec);
            if (ec) {
                backup_.clear();
                if (!readWholeFile(file_, before_)) {
                    errorNumber_ = errno;
                    return false;
                }
            }
        }
        if (!writer_.commit()) return false;
        committed_ = true;
        return true;
    }
    // Puts back what the file held before commit().
    void putBack() {
        if (!committed_) return;
        std::error_code ec;
        if (!backup_.empty()) {
            fs::rename(backup_, file_, ec);
            if (!ec) backup_.clear();
        } else if (existed_) {
            replaceFileContent(file_, before_);
        } else {
            fs::remove(file_, ec);
        }
        committed_ = false;
    }

    const fs::path& file() const { return file_; }
    int errorNumber() const { return errorNumber_ ? errorNumber_ : writer_.errorNumber(); }

private:
    fs::path file_;
    WorksheetFileWriter writer_;
    bool opened_ = false, existed_ = false, committed_ = false;
    fs::path backup_;
    std::string before_;
    int errorNumber_ = 0;
};

// The working files a survey replaces, written and put in place together: either all
// of them change or, after a failure, each is as it was.
class WorkingFiles {
public:
    WorkingFiles(const DataLocations& locations, bool errorLog) {
        files_.push_back(std::make_unique<Replacement>(locations.worksheetReset()));
        files_.push_back(std::make_unique<Replacement>(locations.worksheet()));
        if (errorLog) files_.push_back(std::make_unique<Replacement>(locations.errorLog()));
    }
    Replacement& reset() { return *files_[0]; }
    Replacement& worksheet() { return *files_[1]; }
    Replacement* errorLog() { return files_.size() > 2 ? files_[2].get() : nullptr; }

    // Once every file is written: each put in place, the two worksheets at once (each
    // waits for its disk sync), then the settings' site sections.
    bool commit(const std::string& siteSettings, const fs::path* settings, Sj& error) {
        bool resetCommitted = true;
        std::thread resetCommit([&] { resetCommitted = reset().commit(); });
        Replacement* failed = nullptr;
        for (size_t i = 1; i < files_.size() && !failed; ++i)
            if (!files_[i]->commit()) failed = files_[i].get();
        resetCommit.join();
        if (!resetCommitted) failed = &reset();
        if (failed) return cannotWrite(*failed, error);
        if (settings) {
            ReportSettings site = ReportSettings::defaults();
            readSiteSettings(siteSettings, site);
            std::string failure;
            if (!SettingsFile(*settings).writeSite(site, &failure)) {
                error = sj("ファイルを書き込めません") + "\n" + toCp932(failure);
                putBack();
                return false;
            }
        }
        return true;
    }

    bool cannotWrite(const Replacement& file, Sj& error) {
        error = sj("ファイルを書き込めません") + "\n" + pathText(file.file()) + "\n" +
                toCp932(errorReason(file.errorNumber()));
        putBack();
        return false;
    }

private:
    void putBack() {
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) (*it)->putBack();
    }

    std::vector<std::unique_ptr<Replacement>> files_;
};

}  // namespace

SiteReading readSite(const fs::path& table, const fs::path& dataFolder, const fs::path& scratchParent,
                     const fs::path& settings, const RunMessageSink& messages) {
    SiteReading reading;
    int errorNumber = 0;
    const fs::path scratch = makeScratchFolder(scratchParent, errorNumber);
    if (scratch.empty()) {
        reading.failure = sj("読み込み用のフォルダを作れません") + "\n" + pathText(scratchParent) + "\n" +
                          toCp932(errorReason(errorNumber));
        return reading;
    }
    struct RemoveAtEnd {
        fs::path folder;
        ~RemoveAtEnd() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removeAtEnd{scratch};

    RunRecord& record = reading.record;
    record.channelWanted.fill(1);
    record.locationTablePath = table;
    record.dataFolder = dataFolder;
    record.worksheetPath = scratch / "worksheet.csv";
    record.errorLogPath = scratch / "errorlog.csv";
    reading.result = aggregationRun(record, messages);
    if (!readWholeFile(record.errorLogPath, reading.errorLog)) reading.errorLog.clear();
    if (reading.result != 0) {
        reading.failure = sj("読み込みを最後まで行えませんでした。");
        return reading;
    }
    if (record.placesWritten == 0) {
        reading.failure = sj("測定場所を1か所も読み込めませんでした。") + "\n" + sj("存在しないファイル: ") +
                          SjView{std::to_string(record.missingFiles)} + sj(" 件");
        return reading;
    }

    Survey survey;
    if (!readWholeFile(record.worksheetPath, survey.worksheet) || !readWholeFile(table, survey.locationTable)) {
        const fs::path& unread = survey.worksheet.empty() ? record.worksheetPath : table;
        reading.failure = sj("ファイルを開けません") + "\n" + pathText(unread) + "\n" + toCp932(errorReason(errno));
        return reading;
    }
    survey.worksheetAsRead = survey.worksheet;
    survey.selection.takeRun(record.summary);
    survey.siteSettings = siteSettingsOf(settings);
    survey.errorLog = reading.errorLog;
    survey.tablePath = pathText(table);
    survey.dataFolder = pathText(dataFolder);
    survey.readAt = survey.changedAt = surveyNow();
    reading.survey = std::move(survey);
    return reading;
}

bool restoreSurvey(const Survey& survey, const DataLocations& locations, const fs::path& settings, RestoreParts parts,
                   Sj& error) {
    WorkingFiles files(locations, parts.errorLog);
    // Every new file is written beside its target first, the two worksheets at once; a
    // full disk shows here, before anything is replaced.
    bool resetWritten = true;
    std::thread reset([&] { resetWritten = files.reset().write(survey.worksheetAsRead); });
    const bool worksheetWritten = files.worksheet().write(survey.worksheet);
    const bool logWritten = !files.errorLog() || files.errorLog()->write(survey.errorLog);
    reset.join();
    if (!resetWritten) return files.cannotWrite(files.reset(), error);
    if (!worksheetWritten) return files.cannotWrite(files.worksheet(), error);
    if (!logWritten) return files.cannotWrite(*files.errorLog(), error);
    return files.commit(survey.siteSettings, parts.settings ? &settings : nullptr, error);
}

bool openSurvey(SurveyLibrary& library, SurveyId id, const DataLocations& locations, const fs::path& settings,
                RestoreParts parts, SummarySets& selection, Sj& error) {
    PackedSurvey packed;
    if (!library.loadPacked(id, packed)) {
        error = library.error().message;
        return false;
    }
    Survey small;
    const bool smallOk = unpackBytes(packed.siteSettings, small.siteSettings) &&
                         unpackBytes(packed.errorLog, small.errorLog) &&
                         readSelectionText(packed.selection, small.selection);

    // Each worksheet is unpacked straight into its file on a thread of its own, so the
    // disk writes the first megabytes while the rest is unpacked; a worksheet as read
    // goes into both files from one unpacking.
    WorkingFiles files(locations, parts.errorLog);
    const bool asRead = packed.worksheet.empty();
    bool resetWritten = true, worksheetWritten = true;
    bool resetUnpacked = true, worksheetUnpacked = true;
    std::thread reset([&] {
        resetUnpacked = unpackInto(packed.worksheetAsRead, [&](std::string_view piece) {
            resetWritten = files.reset().write(piece) && resetWritten;
            if (asRead) worksheetWritten = files.worksheet().write(piece) && worksheetWritten;
            return resetWritten && worksheetWritten;
        });
    });
    if (!asRead)
        worksheetUnpacked = unpackInto(packed.worksheet, [&](std::string_view piece) {
            return worksheetWritten = files.worksheet().write(piece);
        });
    reset.join();
    const bool logWritten = !files.errorLog() || files.errorLog()->write(small.errorLog);
    if (!resetWritten) return files.cannotWrite(files.reset(), error);
    if (!worksheetWritten) return files.cannotWrite(files.worksheet(), error);
    if (!logWritten) return files.cannotWrite(*files.errorLog(), error);
    if (!smallOk || !resetUnpacked || !worksheetUnpacked) {
        error = sj("測定記録を読み込めません") + "\n" + pathText(library.file()) + "\n" +
                sj("測定記録のファイルが壊れています。");
        return false;
    }
    if (!files.commit(small.siteSettings, parts.settings ? &settings : nullptr, error)) return false;
    selection = small.selection;
    return true;
}

bool adoptExistingWorksheet(SurveyLibrary& library, const DataLocations& locations, const fs::path& settings,
                            std::optional<SurveyId>& adopted) {
    adopted.reset();
    const std::optional<bool> done = library.adoptionDone();
    if (!done) return false;
    if (*done) return true;

    Survey survey;
    if (!readWholeFile(locations.worksheet(), survey.worksheet)) {
        // A worksheet that is there but cannot be read now is tried again next time.
        if (errno != ENOENT) return true;
        return library.adopt(nullptr, adopted);
    }
    WorksheetDocument current;
    current.parse(survey.worksheet);
    if (current.placeCount() == 0) return library.adopt(nullptr, adopted);

    if (!readWholeFile(locations.worksheetReset(), survey.worksheetAsRead) ||
        !looksLikeWorksheet(WorksheetLines(survey.worksheetAsRead)))
        survey.worksheetAsRead = survey.worksheet;
    WorksheetDocument asRead;
    asRead.parse(survey.worksheetAsRead);
    // The selection a reading run of the site leaves: the program starts with none.
    survey.selection.takeRun(summaryFromWorksheet(asRead));
    survey.selection.current = summaryFromWorksheet(current);
    survey.siteSettings = siteSettingsOf(settings);
    if (!readWholeFile(locations.errorLog(), survey.errorLog)) survey.errorLog.clear();
    const bool hasReset = fileExists(locations.worksheetReset());
    survey.changedAt = modifiedAt(locations.worksheet());
    survey.readAt = hasReset ? modifiedAt(locations.worksheetReset()) : survey.changedAt;
    return library.adopt(&survey, adopted);
}

bool workingState(const fs::path& worksheet, const fs::path& settings, const SummarySets& selection,
                  SurveyState& state) {
    if (!readWholeFile(worksheet, state.worksheet)) return false;
    state.selection = selection;
    state.siteSettings = siteSettingsOf(settings);
    state.changedAt = surveyNow();
    return true;
}

}  // namespace mireva
