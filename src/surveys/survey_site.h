// A survey and the working files of the data folder: a site read into a survey, a
// survey made the current worksheet again, and the worksheet a user already had
// taken in as the first survey of the library.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/data_locations.h"
#include "core/sj.h"
#include "ingest/aggregation_run.h"
#include "surveys/survey.h"
#include "surveys/survey_library.h"

namespace mireva {

// A reading run of one site into a scratch folder, as a survey.
struct SiteReading {
    int result = 1;                // the aggregation run's: 0 completed, 1 aborted
    RunRecord record;              // its figures and summary
    std::optional<Survey> survey;  // when the run completed and wrote at least one place
    std::string errorLog;          // the error log of the run, whatever its result
    Sj failure;                    // without a survey: why, in the user's words
};

// Reads the site of location table `table` and meter folder `dataFolder` as a reading
// run does, into a folder of its own made inside `scratchParent` and removed at the
// end, so no working file is touched. A run that completes with at least one place
// gives the survey: the worksheet as read and as it stands, the selection the run
// leaves (in both sets), the site's sections of the settings file `settings`, the run's
// error log, the table's bytes and both paths. Otherwise `failure` says that nothing
// could be read (with the number of missing files) or that the run did not complete.
// The run's end-of-run messages go to `messages`.
SiteReading readSite(const std::filesystem::path& table, const std::filesystem::path& dataFolder,
                     const std::filesystem::path& scratchParent, const std::filesystem::path& settings,
                     const RunMessageSink& messages);

// Which working files restoreSurvey() writes besides worksheet.csv and
// worksheet_reset.csv.
struct RestoreParts {
    bool settings = true;   // the site's sections into the settings file
    bool errorLog = false;  // the survey's error log as errorlog.csv
};

// Makes the survey the data folder's worksheet: worksheet_reset.csv and worksheet.csv
// (and, as asked, the settings file's site sections and errorlog.csv), each replaced
// in one step. When one of them cannot be written, those already written are put back
// as they were and `error` says what failed; the selection to take is the survey's.
bool restoreSurvey(const Survey& survey, const DataLocations& locations, const std::filesystem::path& settings,
                   RestoreParts parts, Sj& error);

// 開く: survey `id` of the library made the working files as restoreSurvey() does,
// its worksheets unpacked straight into the files, both at once, so that the user
// waits for little more than the disk. `selection` gets the survey's channel selection.
// On a failure every working file is as it was and `error` says what failed.
bool openSurvey(SurveyLibrary& library, SurveyId id, const DataLocations& locations,
                const std::filesystem::path& settings, RestoreParts parts, SummarySets& selection, Sj& error);

// The first start with a library: a worksheet.csv holding places that the library has
// not taken in yet becomes its first survey and the current one (the reset copy as the
// worksheet as read, the selection a reading run of it leaves, the settings file's site
// sections, errorlog.csv; read at and changed at from the files' times). Done once per
// library: a worksheet without places only marks it done. Nothing when nothing was
// added; false with the library's error when the library could not be read or written.
bool adoptExistingWorksheet(SurveyLibrary& library, const DataLocations& locations,
                            const std::filesystem::path& settings, std::optional<SurveyId>& adopted);

// A survey's state after an edit, from the files as they stand: the worksheet file and
// the site's sections of the settings file, with the selection and the time now. False
// when the worksheet cannot be read (errno tells why).
bool workingState(const std::filesystem::path& worksheet, const std::filesystem::path& settings,
                  const SummarySets& selection, SurveyState& state);

}  // namespace mireva
