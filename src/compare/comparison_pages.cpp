/*
 * Lays out the comparison of two surveys as report pages on a ReportCanvas. Each page gets a head;
 * page 1 also gets a per-band summary table; the filtered list of compared levels is split across
 * the pages. The constructor keeps the indices of the rows that pass the filter in listed_ and
 * records in pageStarts_ the first listed index of each page. rowsOfPage() turns a page number
 * into a half-open range of listed_, and render() draws that range. Coordinates are in 0.01 mm
 * with y growing upward, so moving down a page subtracts.
 */
#include "compare/comparison_pages.h"

#include <algorithm>
#include <cstdio>

#include "core/channel_catalog.h"
#include "core/cp932.h"

namespace mireva {

namespace {

// The report's frame: 170 × 250 mm of the A4 page, 0.01 mm, y upward.
constexpr int kLeft = 1650, kRight = 18650, kTop = 27500, kBottom = 2500;
constexpr int kInset = 80;      // text from the line before it
constexpr int kFitMargin = 40;  // text clear of the line after it
constexpr int kTitleHeight = 500;
constexpr int kLineHeight = 300;  // head lines' text
constexpr int kLineStep = 420;
// 27500 - 700 - 3 × 420 = 25540: below the before, after and condition lines, which drawHead
// places at 26800, 26380 and 25960. kBodyTop is then 25290.
constexpr int kHeadBottom = kTop - 700 - 3 * kLineStep;  // the line under the head
constexpr int kBodyTop = kHeadBottom - 250;
constexpr int kLabelStep = 450;  // a table's label above it
constexpr int kTableText = 250;
constexpr int kHeaderRow = 420;
constexpr int kRow = 360;
constexpr int kGap = 400;  // between the summary and the list

// The list's columns: their widths add up to the frame's 170 mm.
struct Column {
    Utf8Literal title;
    int width;
};
// The last column line lands exactly on kRight (1650 + 17000), which drawGrid relies on.
constexpr Column kRowColumns[] = {{"測定場所", 3800},   {"前回No", 1000}, {"今回No", 1000}, {"帯域", 2100},
                                  {"チャンネル", 1300}, {"前回", 1400},   {"今回", 1400},   {"変化(dB)", 1400},
                                  {"状態", 1300},       {"基準値", 2300}};
constexpr Column kSummaryColumns[] = {{"帯域", 2300},
                                      {"一致", 1100},
                                      {"追加", 1100},
                                      {"削除", 1100},
                                      {"悪化", 1200},
                                      {"改善", 1200},
                                      {"変化なし", 1400},
                                      {"比較不可", 1400},
                                      {"基準値以下になった", 2000},
                                      {"基準値以下から回復", 2000},
                                      {"平均変化(dB)", 2200}};

// Label, header, one row per band plus the total row: for 3 bands, 450 + 420 + 360 × 4 = 2310.
int summaryHeight(size_t bands) { return kLabelStep + kHeaderRow + kRow * static_cast<int>(bands + 1); }

// The text's top in a row between `top` and top - height.
int textTop(int top, int height, int text) { return top - (height - text) / 2; }

// Returns N + 1 x positions from kLeft. For kRowColumns that is 1650, 5450, 6450, … ending at
// 18650.
template <size_t N>
std::vector<int> columnLines(const Column (&columns)[N]) {
    std::vector<int> lines{kLeft};
    for (const Column& c : columns) lines.push_back(lines.back() + c.width);
    return lines;
}

// Empty text is skipped. limit is the right bound passed to the canvas for the text.
void put(ReportCanvas& canvas, int x, int top, int height, int limit, SjView text) {
    if (!text.empty()) canvas.text(x, top, height, text, limit);
}

// A table's grid: the frame, the line under the header, dotted lines between rows, the
// column lines.
void drawGrid(ReportCanvas& canvas, const std::vector<int>& columns, int top, int rows) {
    // With rows == 0 the grid is only the header box. Dotted separators come after rows 1 to rows
    // - 1, and the pen is left Plain.
    const int bottom = top - kHeaderRow - kRow * rows;
    canvas.setPen(ReportPen::Dotted);
    for (int r = 1; r < rows; ++r) {
        const int y = top - kHeaderRow - kRow * r;
        canvas.line(kLeft, y, kRight, y);
    }
    canvas.setPen(ReportPen::Plain);
    canvas.rectangle(kLeft, bottom, kRight, top);
    canvas.line(kLeft, top - kHeaderRow, kRight, top - kHeaderRow);
    // The first and last positions equal kLeft and kRight, already drawn by the rectangle, so only
    // the inner lines are drawn.
    for (size_t c = 1; c + 1 < columns.size(); ++c) canvas.line(columns[c], top, columns[c], bottom);
}

template <size_t N>
void drawHeader(ReportCanvas& canvas, const Column (&columns)[N], const std::vector<int>& lines, int top) {
    // Each title is bounded by its own column: the next column line minus kFitMargin.
    for (size_t c = 0; c < N; ++c)
        put(canvas, lines[c] + kInset, textTop(top, kHeaderRow, kTableText), kTableText, lines[c + 1] - kFitMargin,
            sj(columns[c].title));
}

std::string number(int value) { return std::to_string(value); }

}  // namespace

std::string meanChangeText(const ComparisonCounts& counts) {
    const std::optional<double> mean = counts.meanChange();
    if (!mean) return sj("－").bytes;
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", *mean);
    std::string out = text;
    if (out == "+0.00" || out == "-0.00") out = "0.00";
    return out;
}

ComparisonPages::ComparisonPages(const SurveyComparison& comparison, const ComparisonFilter& filter, Sj before,
                                 Sj after)
    : comparison_(comparison), filter_(filter), before_(std::move(before)), after_(std::move(after)) {
    // listed_ keeps indices into comparison_.rows, in the rows' own order.
    for (size_t i = 0; i < comparison_.rows.size(); ++i)
        if (rowShown(comparison_.rows[i], filter_)) listed_.push_back(i);
    // The first page holds the summary above its rows.
    const int listTop = kBodyTop - summaryHeight(summaryBands().size()) - kGap - kLabelStep;
    // Example with 3 bands: listTop = 25290 - 2310 - 400 - 450 = 22130, so (22130 - 420 - 2500) /
    // 360 gives 53 rows. The max keeps at least one row even when a tall summary leaves no room.
    const size_t firstRows = static_cast<size_t>(std::max(1, (listTop - kHeaderRow - kBottom) / kRow));
    // Later pages have no summary: (25290 - 450 - 420 - 2500) / 360 gives 60 rows.
    const size_t otherRows = static_cast<size_t>((kBodyTop - kLabelStep - kHeaderRow - kBottom) / kRow);
    // The start 0 is always present, so even an empty list has one page. With 120 listed rows, 53
    // first and 60 after, the starts are 0, 53 and 113.
    pageStarts_.push_back(0);
    for (size_t start = firstRows; start < listed_.size(); start += otherRows) pageStarts_.push_back(start);
}

std::pair<size_t, size_t> ComparisonPages::rowsOfPage(int pageNumber) const {
    // A page number out of range gives the empty range {0, 0}; the last page ends at
    // listed_.size().
    if (pageNumber < 1 || pageNumber > pageCount()) return {0, 0};
    const size_t first = pageStarts_[static_cast<size_t>(pageNumber - 1)];
    const size_t end = pageNumber < pageCount() ? pageStarts_[static_cast<size_t>(pageNumber)] : listed_.size();
    return {std::min(first, listed_.size()), end};
}

// Only band tabs with at least one compared row get a summary row; the values are 0-based tab
// indices.
std::vector<int> ComparisonPages::summaryBands() const {
    std::vector<int> bands;
    for (int tab = 0; tab < kBandTabCount; ++tab)
        if (!comparison_.rowsOfBand(tab).empty()) bands.push_back(tab);
    return bands;
}

// The threshold is shown with one decimal (3 gives "3.0"). The chosen filters follow, joined by an
// ideographic comma; with none chosen, a fixed "no filter" wording is used.
Sj ComparisonPages::conditionText() const {
    char threshold[32];
    std::snprintf(threshold, sizeof threshold, "%.1f", comparison_.threshold);
    Sj text = sj("変化のしきい値 ") + SjView{std::string(threshold)} + sj(" dB　絞り込み：");
    std::vector<Sj> chosen;
    if (filter_.changed) chosen.push_back(sj("変化がしきい値以上"));
    if (filter_.newlyBelow) chosen.push_back(sj("基準値以下になった"));
    if (filter_.recovered) chosen.push_back(sj("基準値以下から回復"));
    if (chosen.empty()) return text + sj("なし（すべてのレベル）");
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (i) text += sj("、");
        text += chosen[i];
    }
    return text;
}

void ComparisonPages::render(ReportCanvas& canvas, int pageNumber) const {
    drawHead(canvas, pageNumber);
    int top = kBodyTop;
    // drawSummary returns the summary table's bottom, and the list starts kGap below it.
    if (pageNumber == 1) top = drawSummary(canvas, top) - kGap;
    const auto [first, end] = rowsOfPage(pageNumber);
    put(canvas, kLeft, textTop(top, kLabelStep, kLineHeight), kLineHeight, kRight,
        pageNumber == 1 ? sj("レベルの一覧") : sj("レベルの一覧（続き）"));
    top -= kLabelStep;
    // With nothing listed, one message line replaces the grid, which would otherwise be a header
    // with no rows.
    if (listed_.empty()) {
        put(canvas, kLeft + kInset, textTop(top, kRow, kTableText), kTableText, kRight,
            sj("該当するレベルはありません。"));
        return;
    }
    drawRows(canvas, top, first, end);
}

void ComparisonPages::drawHead(ReportCanvas& canvas, int pageNumber) const {
    put(canvas, kLeft, kTop, kTitleHeight, kRight - 2000, sj("測定記録の比較"));
    const std::string page = std::to_string(pageNumber) + " / " + std::to_string(pageCount());
    put(canvas, kRight - 1600, kTop - 100, kLineHeight, kRight, SjView{page});
    int y = kTop - 700;
    // Before and after lines are placed 420 apart, and the condition line follows at the same
    // step.
    for (const Sj* line : {&before_, &after_}) {
        put(canvas, kLeft, y, kLineHeight, kRight, *line);
        y -= kLineStep;
    }
    put(canvas, kLeft, y, kLineHeight, kRight, conditionText());
    // The pen is left as Frame; drawGrid sets its own pens.
    canvas.setPen(ReportPen::Frame);
    canvas.line(kLeft, kHeadBottom, kRight, kHeadBottom);
}

int ComparisonPages::drawSummary(ReportCanvas& canvas, int top) const {
    const std::vector<int> bands = summaryBands();
    put(canvas, kLeft, textTop(top, kLabelStep, kLineHeight), kLineHeight, kRight, sj("帯域ごとの集計"));
    top -= kLabelStep;
    const std::vector<int> lines = columnLines(kSummaryColumns);
    // One row per band in summaryBands, and the total last.
    const int rows = static_cast<int>(bands.size()) + 1;
    drawGrid(canvas, lines, top, rows);
    drawHeader(canvas, kSummaryColumns, lines, top);
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    for (int r = 0; r < rows; ++r) {
        const bool total = r == rows - 1;
        const ComparisonCounts& c =
            total ? comparison_.total : comparison_.bands[static_cast<size_t>(bands[static_cast<size_t>(r)])];
        const std::string label =
            total ? sj("合計").bytes : catalog.bandTabLabels()[static_cast<size_t>(bands[static_cast<size_t>(r)])];
        const std::string cells[] = {label,
                                     number(c.matched),
                                     number(c.added),
                                     number(c.removed),
                                     number(c.degraded),
                                     number(c.improved),
                                     number(c.unchanged),
                                     number(c.notCompared),
                                     number(c.newlyBelow),
                                     number(c.recovered),
                                     meanChangeText(c)};
        const int rowTop = top - kHeaderRow - kRow * r;
        for (size_t col = 0; col < std::size(cells); ++col)
            put(canvas, lines[col] + kInset, textTop(rowTop, kRow, kTableText), kTableText, lines[col + 1] - kFitMargin,
                SjView{cells[col]});
    }
    return top - kHeaderRow - kRow * rows;
}

void ComparisonPages::drawRows(ReportCanvas& canvas, int top, size_t first, size_t end) const {
    const std::vector<int> lines = columnLines(kRowColumns);
    drawGrid(canvas, lines, top, static_cast<int>(end - first));
    drawHeader(canvas, kRowColumns, lines, top);
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    // A negative position gives an empty cell; otherwise the position is shown counting from 1, so
    // 0 shows as "1".
    auto position = [](int p) { return p < 0 ? std::string() : std::to_string(p + 1); };
    for (size_t i = first; i < end; ++i) {
        const ComparisonRow& row = comparison_.rows[listed_[i]];
        const ComparedPlace& place = comparison_.places[static_cast<size_t>(row.place)];
        // A channel's tab counts from 1, while bandTabLabels is indexed from 0, hence the -1.
        const int tab = catalog.channel(row.channel).tab - 1;
        const std::string cells[] = {place.name,
                                     position(place.before),
                                     position(place.after),
                                     catalog.bandTabLabels()[static_cast<size_t>(tab)],
                                     catalog.channel(row.channel).name,
                                     std::string(row.before),
                                     std::string(row.after),
                                     changeText(row),
                                     std::string(stateText(row).bytes),
                                     std::string(crossingText(row).bytes)};
        // Rows are placed relative to this page's first listed row, so each page's list starts
        // right under its header.
        const int rowTop = top - kHeaderRow - kRow * static_cast<int>(i - first);
        for (size_t col = 0; col < std::size(cells); ++col)
            put(canvas, lines[col] + kInset, textTop(rowTop, kRow, kTableText), kTableText, lines[col + 1] - kFitMargin,
                SjView{cells[col]});
    }
}

}  // namespace mireva
