#include "reports/report_page_renderer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/cp932.h"
#include "core/text.h"
#include "reports/report_labels.h"

namespace mireva {

using namespace report_layout;

namespace {

constexpr int kMaxFieldCharacters = 63;
constexpr int kTextDrop = 300;

int columnLine(size_t c) { return kChannelLeft + kColumnWidth * static_cast<int>(c); }
int columnX(size_t c) { return columnLine(c) + kTextInset; }
// The limit of a text whose cell is closed by the line at x.
int before(int x) { return x - kFitMargin; }

// Draws non-empty text only: an empty field prints nothing. `limit` is where the
// text's cell ends (less the margin): a longer text is condensed to fit it.
void put(ReportCanvas& canvas, int x, int top, int height, int limit, SjView text) {
    if (!text.empty()) canvas.text(x, top, height, text, limit);
}

// Pens are switched only when the next drawing needs another one.
class PenState {
public:
    explicit PenState(ReportCanvas& canvas) : canvas_(canvas) {}
    void use(ReportPen pen) {
        if (set_ && pen == pen_) return;
        canvas_.setPen(pen);
        pen_ = pen;
        set_ = true;
    }

private:
    ReportCanvas& canvas_;
    ReportPen pen_ = ReportPen::Plain;
    bool set_ = false;
};

// One labelled value of a page head row: the label centred at `labelX` in its cell, the
// value in the cell after it.
struct HeadField {
    int labelX;
    SjView label;
    SjView value;
};

// A page head row below the first: a left and a right labelled value between the line
// at `top` and the one at `bottom` (drawn with `bottomPen`), the four cells split by
// dotted lines, the texts on the row's middle.
void drawHeadRow(ReportCanvas& canvas, PenState& pen, int top, int bottom, ReportPen bottomPen, const HeadField& left,
                 const HeadField& right) {
    constexpr int kLines[] = {4400, 10150, 12900};
    pen.use(bottomPen);
    canvas.line(kFrameLeft, bottom, kFrameRight, bottom);
    pen.use(ReportPen::Dotted);
    for (int x : kLines) canvas.line(x, top, x, bottom);
    const int middle = (top + bottom) / 2;
    put(canvas, left.labelX, middle, 300, before(kLines[0]), left.label);
    put(canvas, 4750, middle, 300, before(kLines[1]), left.value);
    put(canvas, right.labelX, middle, 300, before(kLines[2]), right.label);
    put(canvas, 13250, middle, 300, before(kFrameRight), right.value);
}

}  // namespace

ReportPageRenderer::ReportPageRenderer(WorksheetLines worksheet, const AggregationSummary& current, PrintData2 header)
    : worksheet_(std::move(worksheet)),
      selection_(current),
      header_(std::move(header)),
      plan_(current, worksheet_.placeCount()) {}

void ReportPageRenderer::render(ReportCanvas& canvas, int pageNumber) const {
    const PlannedPage page = plan_.page(pageNumber);
    const std::vector<int> columns = plan_.columnsOf(page.columns);
    drawSkeleton(canvas, pageNumber);
    drawColumns(canvas, columns);
    drawBody(canvas, page.rowBlock, columns);
}

void ReportPageRenderer::drawSkeleton(ReportCanvas& canvas, int pageNumber) const {
    PenState pen(canvas);

    pen.use(ReportPen::Frame);
    canvas.rectangle(kFrameLeft, kFrameBottom, kFrameRight, kFrameTop);

    // Row A: property, title, page number.
    pen.use(ReportPen::Plain);
    canvas.line(kFrameLeft, 26820, kFrameRight, 26820);
    // The property runs up to the title, or to the page number's cell without one.
    constexpr int kTitleX = 7500, kNumberLine = 16775;
    put(canvas, 1720, 27216, 280, before(kNumberLine), sj("　物件名："));
    put(canvas, 3050, 27216, 280, before(header_.title.empty() ? kNumberLine : kTitleX), SjView{header_.properName});
    put(canvas, kTitleX, 27373, 500, before(kNumberLine), SjView{header_.title});
    canvas.line(kNumberLine, kFrameTop, kNumberLine, 26820);
    char number[32];
    std::snprintf(number, sizeof number, "     No. %d", pageNumber);
    put(canvas, 17463, 27216, 200, before(kFrameRight), SjView{std::string_view(number)});

    // Row B: test date and weather; row C: tester and equipment.
    drawHeadRow(canvas, pen, 26820, 26140, ReportPen::Dotted, {2350, sj("試　験　日"), SjView{header_.measureDate}},
                {10990, sj("天　　候"), SjView{header_.weather}});
    drawHeadRow(canvas, pen, 26140, 25460, ReportPen::Plain, {2350, sj("試　験　者"), SjView{header_.measureName}},
                {10640, sj("測　定　器　具"), SjView{header_.measureEquip}});

    // Row D: the table head with its title, band and channel strips.
    pen.use(ReportPen::Plain);
    canvas.line(kChannelLeft, kTableTop, kChannelLeft, 25460);
    canvas.line(kFrameLeft, kTableTop, kFrameRight, kTableTop);
    pen.use(ReportPen::Dotted);
    canvas.line(kChannelLeft, 25120, kFrameRight, 25120);
    canvas.line(kChannelLeft, 24780, kFrameRight, 24780);
    put(canvas, 10150, 25420, 300, before(kFrameRight), sj("測　定　チ　ャ　ン　ネ　ル"));
    put(canvas, 1664, 25120, 300, before(kNumberColumnLine), "NO.");
    put(canvas, 2270, 25120, 300, before(2640), sj("階"));
    put(canvas, 2710, 25120, 300, before(kChannelLeft), sj("設置場所"));
    canvas.line(kNumberColumnLine, 25460, kNumberColumnLine, kTableBottom);
    canvas.line(2640, 25460, 2640, kTableTop);
    canvas.line(kLabelColumnLine, kTableTop, kLabelColumnLine, kTableBottom);
    for (int c = 0; c < kColumnsPerPage; ++c) {
        pen.use(c == 0 ? ReportPen::Plain : ReportPen::Dotted);
        const int x = kChannelLeft + kColumnWidth * c;
        canvas.line(x, 24780, x, kTableBottom);
    }

    // Table rows: a plain line under every place, dotted lines between its rows.
    for (int r = 1; r <= kTableRows; ++r) {
        const int y = kTableTop - kRowHeight * r;
        if (r % kReportRowsPerPlace == 0) {
            pen.use(ReportPen::Plain);
            canvas.line(kFrameLeft, y, kFrameRight, y);
        } else {
            pen.use(ReportPen::Dotted);
            canvas.line(kLabelColumnLine, y, kFrameRight, y);
        }
    }
    pen.use(ReportPen::Plain);

    // Notes and footer.
    put(canvas, 1720, 3870, 300, before(kFrameRight), sj("追記事項"));
    put(canvas, 1720, 3400, 300, before(kFrameRight), SjView{header_.addNote});
    put(canvas, 8025, 2300, 400, before(kFrameRight), SjView{header_.footer});

    // Row labels.
    for (int r = 1; r <= kTableRows; ++r)
        put(canvas, 3370, kTableTop - kRowHeight * r + kTextDrop, 250, before(kChannelLeft), printedRowLabelSj(r - 1));
}

void ReportPageRenderer::drawColumns(ReportCanvas& canvas, const std::vector<int>& columns) const {
    // The band strip has no column lines: a band's label spans its columns, up to the
    // next band's label or the frame.
    for (size_t c = 0; c < columns.size();) {
        const Sj& label = reportBandLabelSj(columns[c]);
        size_t next = c + 1;
        while (next < columns.size() && reportBandLabelSj(columns[next]) == label) ++next;
        put(canvas, columnX(c), 25012, 180, before(next < columns.size() ? columnLine(next) : kFrameRight), label);
        c = next;
    }
    if (!worksheet_.hasHeader2()) return;
    for (size_t c = 0; c < columns.size(); ++c) {
        std::string_view name =
            cp932Prefix(fieldAt(worksheet_.header2(), channelField(columns[c])), kMaxFieldCharacters);
        put(canvas, columnX(c), 24672, cp932Length(name) < 5 ? 200 : 180, before(columnLine(c + 1)), SjView{name});
    }
}

void ReportPageRenderer::drawBody(ReportCanvas& canvas, int rowBlock, const std::vector<int>& columns) const {
    const size_t first = static_cast<size_t>(rowBlock) * kPlacesPerBlock * kRowsPerPlace;
    int place = kPlacesPerBlock * rowBlock;
    int y = kTableTop - kRowHeight;  // bottom line of the row being drawn
    int rowsUsed = 0;
    // A line holds every channel's field; the page needs those up to its last column.
    size_t fieldsNeeded = 3;  // the place name is field 2
    for (int column : columns) fieldsNeeded = std::max(fieldsNeeded, static_cast<size_t>(channelField(column)) + 1);
    std::vector<std::string_view> fields;
    fields.reserve(fieldsNeeded);
    // The places are the whole blocks; a trailing partial block is not printed.
    const size_t lines = static_cast<size_t>(worksheet_.placeCount()) * kRowsPerPlace;
    for (size_t n = first; n < lines && rowsUsed < kTableRows; ++n) {
        const auto kind = static_cast<BlockRow>((n - first) % kRowsPerPlace);
        bool draw = true;
        switch (kind) {
            case BlockRow::BerA:
            case BlockRow::BerC:
                continue;  // never printed, uses no row
            case BlockRow::Ber:
                draw = selection_.berPresent != 0;
                break;
            case BlockRow::Mer:
                draw = selection_.merPresent != 0;
                break;
            case BlockRow::Cn:
                draw = selection_.cnPresent != 0;
                break;
            case BlockRow::Frequency:
                ++place;
                break;
            default:
                break;
        }
        if (draw) {
            const std::string_view line = worksheet_.dataLine(n);
            fields.clear();
            forEachField(line, [&](size_t, std::string_view f) {
                fields.push_back(f);
                return fields.size() < fieldsNeeded;
            });
            auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
            if (kind == BlockRow::Level) {
                char number[16];
                std::snprintf(number, sizeof number, "%d", place);
                put(canvas, 1860, y + 170, 200, before(kNumberColumnLine), SjView{std::string_view(number)});
                std::string_view name = cp932Prefix(cp932DropLast(field(2), 4), kMaxFieldCharacters);
                const size_t length = cp932Length(name);
                const int nameLimit = before(kLabelColumnLine);
                if (length < 7)
                    put(canvas, 2380, y + 170, 200, nameLimit, SjView{name});
                else
                    put(canvas, 2270, y + 170, length <= 9 ? 160 : 130, nameLimit, SjView{name});
            }
            for (size_t c = 0; c < columns.size(); ++c) {
                std::string_view value = cp932Prefix(field(channelField(columns[c])), kMaxFieldCharacters);
                const size_t length = cp932Length(value);
                const int limit = before(columnLine(c + 1));
                if (length < 7)
                    put(canvas, columnX(c), y + 244, 180, limit, SjView{value});
                else if (length == 7)
                    put(canvas, columnX(c), y + 244, 150, limit, SjView{value});
                else
                    put(canvas, columnX(c), y + 215, 140, limit, SjView{value});
            }
        }
        ++rowsUsed;
        y -= kRowHeight;
    }
}

}  // namespace mireva
