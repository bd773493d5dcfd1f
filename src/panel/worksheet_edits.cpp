/*
 * Carries out the panel's edits of worksheet.csv and reports each through an EditOutcome: whether
 * it failed, whether a file was written, and the messages to show. Every edit loads the worksheet
 * fresh, changes it in memory and saves it back only when something changed. A load failure
 * reports errno right after the load; a save failure reports the error number the save returned.
 * Both go through fileFailure. An edit that changed nothing leaves changed false and the file
 * untouched.
 */
#include "panel/worksheet_edits.h"

#include <cerrno>

#include "core/error_reason.h"
#include "core/file_io.h"
#include "core/worksheet_document.h"
#include "core/worksheet_lines.h"
#include "core/aggregation_summary.h"
#include "panel/csv_output.h"
#include "panel/level_rounding.h"

namespace mireva {

// The message is the text, then the path in UTF-8, then the reason only when errorNumber is
// nonzero. With 0 it is just two lines.
PanelMessage fileFailure(const char* text, const std::filesystem::path& file, int errorNumber) {
    std::string message = std::string(text) + "\n" + pathToUtf8(file);
    if (errorNumber != 0) message += "\n" + errorReason(errorNumber);
    return {message, PanelMessage::Kind::Error};
}

namespace {

// Loads, edits and saves; `edit` returns false when it left the worksheet unchanged.
EditOutcome editFile(const WorksheetFiles& files, const std::function<bool(WorksheetDocument&)>& edit) {
    EditOutcome outcome;
    WorksheetDocument worksheet;
    if (!worksheet.load(files.worksheet)) {
        outcome.failed = true;
        // errno is read straight after the failed load, before another call can overwrite it.
        outcome.messages.push_back(fileFailure(panel_text::kWorksheetNotRead, files.worksheet, errno));
        return outcome;
    }
    // The edit left the worksheet unchanged: the outcome is neither failed nor changed, and
    // nothing is written.
    if (!edit(worksheet)) return outcome;
    int errorNumber = 0;
    if (!worksheet.save(files.worksheet, nullptr, &errorNumber)) {
        outcome.failed = true;
        outcome.messages.push_back(fileFailure(panel_text::kWorksheetNotSaved, files.worksheet, errorNumber));
        return outcome;
    }
    outcome.changed = true;
    return outcome;
}

}  // namespace

EditOutcome offsetWorksheetFile(const WorksheetFiles& files, const OffsetRequest& request) {
    // The offset counts as an edit only when applyOffset reports more than zero changed values.
    return editFile(files, [&](WorksheetDocument& ws) { return applyOffset(ws, request) > 0; });
}

EditOutcome roundWorksheetFile(const WorksheetFiles& files) {
    EditOutcome outcome = editFile(files, [](WorksheetDocument& ws) {
        roundAllLevels(ws);
        // Rounding always counts as a change, so the worksheet is saved even when no level moved.
        return true;
    });
    outcome.showProgress = true;
    return outcome;
}

EditOutcome runRowOperation(const WorksheetFiles& files, GridState& state,
                            const std::function<RowOpResult(GridState&)>& operation,
                            const std::function<void()>& beforeSaving) {
    EditOutcome outcome;
    // The operation works on a copy freshly loaded from disk, carrying the caller's selection and
    // below-standard rows. The caller's state is replaced only at the end, so a failed load or
    // save leaves it as it was.
    GridState work;
    if (!work.worksheet.load(files.worksheet)) {
        outcome.failed = true;
        outcome.messages.push_back(fileFailure(panel_text::kWorksheetNotRead, files.worksheet, errno));
        return outcome;
    }
    work.selectedRows = state.selectedRows;
    work.belowStandardRows = state.belowStandardRows;
    RowOpResult r = operation(work);
    outcome.messages = std::move(r.messages);
    outcome.showProgress = r.showProgress;
    if (r.worksheetChanged) {
        // beforeSaving runs only for operations that ask for progress, and only just before the
        // save.
        if (r.showProgress && beforeSaving) beforeSaving();
        int errorNumber = 0;
        if (!work.worksheet.save(files.worksheet, nullptr, &errorNumber)) {
            outcome.failed = true;
            outcome.messages.push_back(fileFailure(panel_text::kWorksheetNotSaved, files.worksheet, errorNumber));
            return outcome;
        }
        outcome.changed = true;
    }
    state = std::move(work);
    return outcome;
}

bool recountChannelsInUse(const WorksheetFiles& files, AggregationSummary& current) {
    return recomputeChannelPresence(files.worksheet, current);
}

EditOutcome writeCsvFile(const WorksheetFiles& files, const std::filesystem::path& out,
                         const std::array<int, kChannelCount>& channelInUse,
                         const std::array<std::string, kChannelCount>& broadcasterNames) {
    EditOutcome outcome;
    // Set from the start, so a failure also shows with progress.
    outcome.showProgress = true;
    WorksheetLines worksheet;
    if (!worksheet.load(files.worksheet)) {
        outcome.failed = true;
        outcome.messages.push_back(fileFailure(panel_text::kWorksheetNotRead, files.worksheet, errno));
        return outcome;
    }
    int errorNumber = 0;
    // The CSV is built from a fresh load of the worksheet. Here changed means the CSV file was
    // written; the worksheet itself is never touched.
    if (!replaceFileContent(out, worksheetCsv(worksheet, channelInUse, broadcasterNames), nullptr, &errorNumber)) {
        outcome.failed = true;
        outcome.messages.push_back(fileFailure(panel_text::kCsvFailed, out, errorNumber));
        return outcome;
    }
    outcome.changed = true;
    outcome.messages.push_back({panel_text::kCsvDone, PanelMessage::Kind::Information});
    return outcome;
}

bool resetWorksheet(const WorksheetFiles& files, SummarySets& sets, std::string* error) {
    const bool copied = copyFileReplacing(files.reset, files.worksheet, error);
    // The saved sets are restored whether or not the copy succeeded; the result only tells whether
    // the reset file replaced the worksheet.
    sets.restoreSaved();
    return copied;
}

}  // namespace mireva
