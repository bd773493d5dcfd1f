// The comparison of two surveys printed as A4 tables (printer, PDF): on every page the
// title, the two surveys, the threshold and the filter; on the first page the summary
// line of each band tab that holds levels and the total; then one line per level the
// filter shows, band tab by band tab, with the columns of the comparison's CSV.
// Drawn onto a ReportCanvas (0.01 mm, y upward), in the report's frame.
#pragma once

#include <string>
#include <vector>

#include "compare/survey_comparison.h"
#include "core/sj.h"
#include "reports/report_canvas.h"

namespace mireva {

class ComparisonPages {
public:
    // `before` and `after` describe the two surveys on one line each ("前回：…", "今回：…").
    ComparisonPages(const SurveyComparison& comparison, const ComparisonFilter& filter, Sj before, Sj after);

    int pageCount() const { return static_cast<int>(pageStarts_.size()); }
    // The rows listed (indexes into the comparison's rows), in order.
    const std::vector<size_t>& listedRows() const { return listed_; }
    // The listed rows of page `pageNumber` (1 … pageCount()): [first, end) into listedRows().
    std::pair<size_t, size_t> rowsOfPage(int pageNumber) const;

    void render(ReportCanvas& canvas, int pageNumber) const;

    // The summary's band lines: the band tabs holding levels, in tab order.
    std::vector<int> summaryBands() const;
    // "変化のしきい値 3.0 dB　絞り込み：…" as the pages head it.
    Sj conditionText() const;

private:
    void drawHead(ReportCanvas& canvas, int pageNumber) const;
    // The summary table from `top`; returns the y under it.
    int drawSummary(ReportCanvas& canvas, int top) const;
    void drawRows(ReportCanvas& canvas, int top, size_t first, size_t end) const;

    const SurveyComparison& comparison_;
    ComparisonFilter filter_;
    Sj before_, after_;
    std::vector<size_t> listed_;
    std::vector<size_t> pageStarts_;  // first listed row of each page
};

// A mean change as the summary shows it: "-0.40", "+1.25"; "－" when nothing was compared.
std::string meanChangeText(const ComparisonCounts& counts);

}  // namespace mireva
