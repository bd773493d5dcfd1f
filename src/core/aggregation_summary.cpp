/*
 * Keeps the used-channel marks. A reading run fills an AggregationSummary; takeRun stores it as
 * both the current and the saved set, and restoreSaved copies the saved arrays back. takeMarks
 * merges two summaries, and the two worksheet functions rebuild the marks from a worksheet without
 * a reading run.
 */
#include "core/aggregation_summary.h"

#include "core/worksheet_document.h"
#include "core/worksheet_lines.h"

namespace mireva {

void AggregationSummary::takeMarks(const AggregationSummary& other) {
    // Marks are only ever set here, never cleared: each element becomes 1 when `other` has it set.
    for (size_t i = 0; i < columnHasValue.size(); ++i)
        columnHasValue[i] = other.columnHasValue[i] ? 1 : columnHasValue[i];
    for (size_t i = 0; i < channelHasValue.size(); ++i)
        channelHasValue[i] = other.channelHasValue[i] ? 1 : channelHasValue[i];
    if (other.berPresent) berPresent = 1;
    if (other.merPresent) merPresent = 1;
    if (other.cnPresent) cnPresent = 1;
}

void SummarySets::takeRun(const AggregationSummary& run) {
    // The presence flags go only into the current set; the saved set keeps just the two arrays.
    current.columnHasValue = run.columnHasValue;
    current.channelHasValue = run.channelHasValue;
    current.berPresent = run.berPresent;
    current.merPresent = run.merPresent;
    current.cnPresent = run.cnPresent;
    savedColumnHasValue = run.columnHasValue;
    savedChannelHasValue = run.channelHasValue;
}

void SummarySets::restoreSaved() {
    current.columnHasValue = savedColumnHasValue;
    current.channelHasValue = savedChannelHasValue;
}

AggregationSummary summaryFromWorksheet(const WorksheetDocument& worksheet) {
    AggregationSummary summary;
    const int places = worksheet.placeCount();
    for (int p = 0; p < places; ++p) {
        for (BlockRow row :
             {BlockRow::Level, BlockRow::BerA, BlockRow::Ber, BlockRow::BerC, BlockRow::Mer, BlockRow::Cn}) {
            forEachChannelField(worksheet.line(p, row), [&](int c, std::string_view v) {
                summary.apply(row, c, !v.empty() && v != kEmptyMark);
            });
        }
    }
    // MER and C/N are marked for any worksheet with at least one place, even one whose MER and C/N
    // rows are empty.
    if (places > 0) {
        summary.merPresent = 1;
        summary.cnPresent = 1;
    }
    return summary;
}

bool recomputeChannelPresence(const std::filesystem::path& worksheet, AggregationSummary& current) {
    WorksheetLines file;
    // A file that cannot be read returns before the fill, so `current` stays unchanged.
    if (!file.load(worksheet)) return false;
    current.channelHasValue.fill(0);
    // Only whole places count.
    for (int place = 0; place < file.placeCount(); ++place) {
        forEachChannelField(file.line(place, BlockRow::Level), [&](int channel, std::string_view value) {
            if (!value.empty() && value != kEmptyMark) current.channelHasValue[channel] = 1;
        });
    }
    return true;
}

}  // namespace mireva
