#include "surveys/survey_site.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// A working file replaced by a survey's bytes, and what it held before.
struct Replaced {
    fs::path file;
    bool existed = false;
    std::string before;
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
    std::vector<Replaced> replaced;
    auto putBack = [&] {
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            std::error_code ec;
            if (it->existed)
                replaceFileContent(it->file, it->before);
            else
                fs::remove(it->file, ec);
        }
    };
    auto cannotWrite = [&](const fs::path& file, int errorNumber) {
        error = sj("ファイルを書き込めません") + "\n" + pathText(file) + "\n" + toCp932(errorReason(errorNumber));
        putBack();
        return false;
    };
    // What a file holds now, to put it back should a later file fail.
    auto keep = [&](const fs::path& file) {
        Replaced r{file, false, {}};
        std::error_code ec;
        r.existed = fs::exists(file, ec);
        if (r.existed && !readWholeFile(file, r.before)) return false;
        replaced.push_back(std::move(r));
        return true;
    };
    auto write = [&](const fs::path& file, std::string_view bytes) {
        if (!keep(file)) return cannotWrite(file, errno);
        WorksheetFileWriter writer(file);
        if (!writer.open() || !writer.writeLines(bytes) || !writer.commit()) {
            replaced.pop_back();  // left as it was
            return cannotWrite(file, writer.errorNumber());
        }
        return true;
    };
    if (!write(locations.worksheetReset(), survey.worksheetAsRead) || !write(locations.worksheet(), survey.worksheet))
        return false;
    if (parts.errorLog) {
        if (!keep(locations.errorLog())) return cannotWrite(locations.errorLog(), errno);
        int errorNumber = 0;
        if (!replaceFileContent(locations.errorLog(), survey.errorLog, nullptr, &errorNumber)) {
            replaced.pop_back();
            return cannotWrite(locations.errorLog(), errorNumber);
        }
    }
    if (parts.settings) {
        ReportSettings site = ReportSettings::defaults();
        readSiteSettings(survey.siteSettings, site);
        std::string failure;
        if (!SettingsFile(settings).writeSite(site, &failure)) {
            error = sj("ファイルを書き込めません") + "\n" + toCp932(failure);
            putBack();
            return false;
        }
    }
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
