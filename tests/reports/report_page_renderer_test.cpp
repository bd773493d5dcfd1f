/*
 * Tests for ReportPageRenderer that build worksheets in memory, render one page into a
 * RecordingCanvas and check where each text, line and pen lands and which font height it gets.
 * worksheetOf supplies places whose values name their own place, kind and channel, selecting
 * supplies the summary that picks channel columns and the BER, MER and C/N rows, and header fills
 * the page's printed fields. bodyTexts and textAt then look up drawn values by exact position, so
 * a change of layout shows up as a missing or misplaced value.
 */
#include "reports/report_page_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

using namespace std::string_literals;

#include "support/test_support.h"

namespace mireva {
namespace {

using test::cp;
using test::u8;

// Indexed by a line's kind within its place, so kRowsPerPlace must not exceed these eight entries.
const char* const kKinds[] = {"周波数", "局発", "レベル", "BER A", "BER", "BER C", "MER", "C/N"};

// One worksheet line: place name and kind in field 3, `value(channel)` in each channel field.
template <typename F>
std::string worksheetLine(const std::string& place, int kind, F value) {
    // Four fields precede the channel fields, with place and kind joined by a colon in the third;
    // they are converted with cp like the text the renderer reads.
    std::string line = "2026/01/01,10:00," + cp(place) + ":" + cp(kKinds[kind]) + ",mode,offsets";
    for (int c = 0; c < kChannelCount; ++c) line += "," + value(c);
    return line;
}

// A worksheet of `places` places; each value tells its place, row kind and channel ("p3k2c40").
WorksheetDocument worksheetOf(int places, int extraLines = 0) {
    WorksheetDocument doc;
    doc.hasHeader1 = doc.hasHeader2 = true;
    doc.header1 = "groups";
    doc.header2 = "a,b,c,d,e";
    // These N<c> names are what the renderer prints over each channel column, as the three-channel
    // test expects.
    for (int c = 0; c < kChannelCount; ++c) doc.header2 += ",N" + std::to_string(c);
    // Extra lines continue the numbering past the last full place: with worksheetOf(10, 1) the
    // extra line becomes place 11, kind 0, which is how the tests spot a partial place that was
    // printed.
    for (int p = 0; p < places * kRowsPerPlace + extraLines; ++p) {
        const int place = p / kRowsPerPlace + 1, kind = p % kRowsPerPlace;
        doc.lines.push_back(worksheetLine("場所" + std::to_string(place), kind, [&](int c) {
            return "p" + std::to_string(place) + "k" + std::to_string(kind) + "c" + std::to_string(c);
        }));
    }
    return doc;
}

// All three row flags default to present, so a test turns off only the row it checks.
AggregationSummary selecting(std::initializer_list<int> channels, bool ber = true, bool mer = true, bool cn = true) {
    AggregationSummary s;
    for (int c : channels) s.channelHasValue[c] = 1;
    s.berPresent = ber;
    s.merPresent = mer;
    s.cnPresent = cn;
    return s;
}

PrintData2 header() {
    PrintData2 h;
    h.report = cp("報告書名");
    h.subject = cp("件名");
    h.title = cp("受信レベル測定");
    h.properName = cp("サンプル荘");
    h.measureDate = cp("2026年1月1日");
    h.weather = cp("晴");
    h.measureName = cp("試験 太郎");
    h.measureEquip = cp("LM-1");
    h.addNote = cp("特記なし");
    h.footer = cp("ＯＲＶＡＮＥ株式会社");
    return h;
}

// The page numbers passed in start at 1, and page 2 prints as "No. 2".
RecordingCanvas renderPage(const ReportPageRenderer& renderer, int page) {
    RecordingCanvas canvas;
    renderer.render(canvas, page);
    return canvas;
}

// Texts drawn in the column area of the body, keyed by (x, top).
std::map<std::pair<int, int>, CanvasCall> bodyTexts(const RecordingCanvas& canvas) {
    // Only texts strictly between the table's bottom line at 4040 and the line under the column
    // heads at 24440 are kept; a later text at the same position replaces an earlier one.
    std::map<std::pair<int, int>, CanvasCall> out;
    for (const CanvasCall& t : canvas.texts())
        if (t.y1 < 24440 && t.y1 > 4040) out[{t.x1, t.y1}] = t;
    return out;
}

std::string textAt(const std::map<std::pair<int, int>, CanvasCall>& body, int x, int top) {
    auto it = body.find({x, top});
    return it == body.end() ? std::string() : it->second.text;
}

// Returns the first match, pointing into canvas.calls, so it is only valid while that canvas
// lives.
const CanvasCall* findText(const RecordingCanvas& canvas, const std::string& utf8) {
    const std::string bytes = cp(utf8);
    for (const CanvasCall& t : canvas.calls)
        if (t.kind == CanvasCall::Text && t.text == bytes) return &t;
    return nullptr;
}

TEST(ReportPage, SkeletonHeaderNotesAndFooterAtTheirPlaces) {
    ReportPageRenderer renderer(worksheetOf(1), selecting({0}), header());
    // Page 2 is rendered so that the page number check tells the number apart from a default of 1.
    RecordingCanvas canvas = renderPage(renderer, 2);
    ASSERT_FALSE(canvas.calls.empty());
    EXPECT_EQ(canvas.calls[0].kind, CanvasCall::Pen);
    EXPECT_EQ(canvas.calls[0].pen, ReportPen::Frame);
    EXPECT_EQ(canvas.calls[1].kind, CanvasCall::Rectangle);
    EXPECT_EQ(std::tie(canvas.calls[1].x1, canvas.calls[1].y1, canvas.calls[1].x2, canvas.calls[1].y2),
              std::make_tuple(1650, 2500, 18650, 27500));

    struct Expected {
        const char* text;
        int x, top, height;
    };
    const Expected expected[] = {
        {"　物件名：", 1720, 27216, 280},
        {"サンプル荘", 3050, 27216, 280},
        {"受信レベル測定", 7500, 27373, 500},
        {"     No. 2", 17463, 27216, 200},
        {"試　験　日", 2350, 26480, 300},
        {"2026年1月1日", 4750, 26480, 300},
        {"天　　候", 10990, 26480, 300},
        {"晴", 13250, 26480, 300},
        {"試　験　者", 2350, 25800, 300},
        {"試験 太郎", 4750, 25800, 300},
        {"測　定　器　具", 10640, 25800, 300},
        {"LM-1", 13250, 25800, 300},
        {"測　定　チ　ャ　ン　ネ　ル", 10150, 25420, 300},
        {"NO.", 1664, 25120, 300},
        {"階", 2270, 25120, 300},
        {"設置場所", 2710, 25120, 300},
        {"追記事項", 1720, 3870, 300},
        {"特記なし", 1720, 3400, 300},
        {"ＯＲＶＡＮＥ株式会社", 8025, 2300, 400},
    };
    for (const Expected& e : expected) {
        const CanvasCall* t = findText(canvas, e.text);
        ASSERT_NE(t, nullptr) << e.text;
        EXPECT_EQ(std::make_tuple(t->x1, t->y1, t->height), std::make_tuple(e.x, e.top, e.height)) << e.text;
    }
    // The report and subject fields are filled in but must not be drawn anywhere on the page.
    EXPECT_EQ(findText(canvas, "報告書名"), nullptr) << "REPORT is not printed";
    EXPECT_EQ(findText(canvas, "件名"), nullptr) << "SUBJECT is not printed";
}

TEST(ReportPage, TableLinesAndPens) {
    ReportPageRenderer renderer(worksheetOf(1), selecting({0}), header());
    RecordingCanvas canvas = renderPage(renderer, 1);
    // A line matches only with its ends in the drawn order, so a line drawn in reverse counts as
    // missing.
    auto lineAt = [&](int x1, int y1, int x2, int y2) -> const CanvasCall* {
        for (const CanvasCall& l : canvas.calls)
            if (l.kind == CanvasCall::Line && l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) return &l;
        return nullptr;
    };
    struct Expected {
        int x1, y1, x2, y2;
        ReportPen pen;
    };
    const Expected expected[] = {
        {1650, 26820, 18650, 26820, ReportPen::Plain},  {16775, 27500, 16775, 26820, ReportPen::Plain},
        {1650, 26140, 18650, 26140, ReportPen::Dotted}, {10150, 26820, 10150, 26140, ReportPen::Dotted},
        {1650, 25460, 18650, 25460, ReportPen::Plain},  {12900, 26140, 12900, 25460, ReportPen::Dotted},
        {4400, 24440, 4400, 25460, ReportPen::Plain},   {1650, 24440, 18650, 24440, ReportPen::Plain},
        {4400, 25120, 18650, 25120, ReportPen::Dotted}, {4400, 24780, 18650, 24780, ReportPen::Dotted},
        {2200, 25460, 2200, 4040, ReportPen::Dotted},   {2640, 25460, 2640, 24440, ReportPen::Dotted},
        {3300, 24440, 3300, 4040, ReportPen::Dotted},   {4400, 24780, 4400, 4040, ReportPen::Plain},
        {4970, 24780, 4970, 4040, ReportPen::Dotted},   {18080, 24780, 18080, 4040, ReportPen::Dotted},
        {3300, 24100, 18650, 24100, ReportPen::Dotted}, {1650, 22400, 18650, 22400, ReportPen::Plain},
        {1650, 4040, 18650, 4040, ReportPen::Plain},
    };
    for (const Expected& e : expected) {
        const CanvasCall* l = lineAt(e.x1, e.y1, e.x2, e.y2);
        ASSERT_NE(l, nullptr) << e.x1 << "," << e.y1 << " - " << e.x2 << "," << e.y2;
        EXPECT_EQ(l->pen, e.pen) << e.x1 << "," << e.y1 << " - " << e.x2 << "," << e.y2;
    }
    // No separator is drawn at x 18650, because the frame rectangle already draws that edge.
    EXPECT_EQ(lineAt(18650, 24780, 18650, 4040), nullptr) << "the frame closes the last column";
    // The total, 102, also catches extra or duplicate lines that the position checks above would
    // miss.
    EXPECT_EQ(canvas.lines().size(), 17u + 25 + 60);
}

TEST(ReportPage, ThreeSelectedChannelsFillColumnsZeroToTwo) {
    ReportPageRenderer renderer(worksheetOf(1), selecting({3, 7, 9}), header());
    RecordingCanvas canvas = renderPage(renderer, 1);
    std::vector<std::pair<int, std::string>> names;
    for (const CanvasCall& t : canvas.texts())
        if (t.y1 == 24672) names.push_back({t.x1, t.text});
    EXPECT_EQ(names, (std::vector<std::pair<int, std::string>>{{4470, "N3"}, {5040, "N7"}, {5610, "N9"}}));
    auto body = bodyTexts(canvas);
    // Row tops are measured from the row bottom: the first row ends at 24100, and a short value
    // sits 244 above it.
    EXPECT_EQ(textAt(body, 4470, 24100 + 244), "p1k0c3");
    EXPECT_EQ(textAt(body, 5610, 24100 + 244), "p1k0c9");
    // Column 3 would start at 6180.
    for (const auto& [at, t] : body) EXPECT_LT(at.first, 6180) << "nothing beyond column 2: " << t.text;
}

TEST(ReportPage, BandLabelOnlyOverTheFirstColumnOfABand) {
    // The seven channels fill columns 0 to 6; channels 0 and 1 share a band, as do 90 and 91, so
    // columns 1 and 4 get no label and five labels remain.
    ReportPageRenderer renderer(worksheetOf(1), selecting({0, 1, 40, 90, 91, 489, 490}), header());
    RecordingCanvas canvas = renderPage(renderer, 1);
    std::vector<std::pair<int, std::string>> labels;
    for (const CanvasCall& t : canvas.texts())
        if (t.y1 == 25012) {
            labels.push_back({t.x1, u8(t.text)});
            EXPECT_EQ(t.height, 180);
        }
    EXPECT_EQ(labels,
              (std::vector<std::pair<int, std::string>>{
                  {4470, "地デジ"}, {5610, "BSCS(右旋)"}, {6180, "CATV"}, {7320, "スカパー！"}, {7890, "PILOT"}}));
}

TEST(ReportPage, MerOffLeavesItsRowBlankButLabelled) {
    ReportPageRenderer renderer(worksheetOf(2), selecting({5}, true, false, true), header());
    RecordingCanvas canvas = renderPage(renderer, 1);
    auto body = bodyTexts(canvas);
    // Rows of a place from the top: 周波数, 局発, レベル, BER, MER, C/N; place 2 starts at row 7.
    const int rowTops[] = {24344, 24004, 23664, 23324, 22984, 22644};
    const char* shown[] = {"k0", "k1", "k2", "k4", nullptr, "k7"};
    for (int place = 1; place <= 2; ++place)
        for (int r = 0; r < 6; ++r) {
            const int top = rowTops[r] - 6 * 340 * (place - 1);
            auto it = body.find({4470, top});
            if (shown[r] == nullptr) {
                EXPECT_EQ(it, body.end()) << "MER row of place " << place;
            } else {
                ASSERT_NE(it, body.end()) << "row " << r << " of place " << place;
                EXPECT_EQ(it->second.text, "p" + std::to_string(place) + shown[r] + "c5");
            }
        }
    int merLabels = 0;
    for (const CanvasCall& t : canvas.texts())
        if (t.x1 == 3370 && t.text == "MER") ++merLabels;
    // Ten labels for two places: the row labels are drawn in every place slot of the page, filled
    // or not.
    EXPECT_EQ(merLabels, 10);
}

TEST(ReportPage, PlaceNumberAndNameFontsByLength) {
    struct Case {
        std::string field;  // field 3 of the level line
        std::string name;   // expected name ("" = none drawn)
        int x, height;
    };
    // Up to six characters get height 200 at x 2380; longer names move to 2270 and shrink, down to
    // 130 for ten or more characters; a field with no colon prints only the number.
    const Case cases[] = {
        {"一二三四五六:レベル", "一二三四五六", 2380, 200},
        {"一二三四五六七:レベル", "一二三四五六七", 2270, 160},
        {"1F-ABCDEFG:レベル", "1F-ABCDEFG", 2270, 130},
        {"123456789:レベル", "123456789", 2270, 160},
        {"一二三四五六七八九十十一十二:レベル", "一二三四五六七八九十十一十二", 2270, 130},
        {"一二三四五六七八九十壱弐:レベル", "一二三四五六七八九十壱弐", 2270, 130},
        {"abc", "", 0, 0},
    };
    for (const Case& c : cases) {
        WorksheetDocument doc = worksheetOf(1);
        std::string& level = doc.lines[2];
        // start is just past the second comma, so the replace swaps the whole third field.
        const size_t start = level.find(',', level.find(',') + 1) + 1;
        level.replace(start, level.find(',', start) - start, cp(c.field));
        ReportPageRenderer renderer(std::move(doc), selecting({0}), header());
        RecordingCanvas canvas = renderPage(renderer, 1);
        // The number and name sit on place 1's level row: 24100 − 2 × 340 + 170 = 23590.
        const int top = 24100 - 2 * 340 + 170;
        std::vector<CanvasCall> atRow;
        for (const CanvasCall& t : canvas.texts())
            if (t.y1 == top && t.x1 < 3300) atRow.push_back(t);
        ASSERT_GE(atRow.size(), 1u) << c.field;
        EXPECT_EQ(std::make_tuple(atRow[0].x1, atRow[0].height, atRow[0].text), std::make_tuple(1860, 200, "1"s))
            << c.field;
        if (c.name.empty()) {
            EXPECT_EQ(atRow.size(), 1u) << c.field;
            continue;
        }
        ASSERT_EQ(atRow.size(), 2u) << c.field;
        EXPECT_EQ(u8(atRow[1].text), c.name);
        EXPECT_EQ(std::make_pair(atRow[1].x1, atRow[1].height), std::make_pair(c.x, c.height)) << c.field;
    }
}

TEST(ReportPage, ValueFontsByLengthAsTheWorksheetHoldsThem) {
    struct Case {
        std::string value;
        int height, topAboveRowBottom;
    };
    // Values of up to four characters get 180, seven get 150, and eight drop to 140 and move up to
    // 215 above the row bottom; an empty field draws nothing.
    const Case cases[] = {{"45.3", 180, 244},    {"－", 180, 244},       {"123.456", 150, 244},
                          {"1.2E-04", 150, 244}, {"1.23E-04", 140, 215}, {"", 0, 0}};
    for (const Case& c : cases) {
        WorksheetDocument doc;
        doc.hasHeader1 = doc.hasHeader2 = true;
        for (int k = 0; k < kRowsPerPlace; ++k)
            doc.lines.push_back(worksheetLine("P", k, [&](int ch) { return ch == 8 ? cp(c.value) : "x"; }));
        ReportPageRenderer renderer(std::move(doc), selecting({8}), header());
        auto body = bodyTexts(renderPage(renderer, 1));
        std::vector<CanvasCall> levelRow;
        for (const auto& [at, t] : body)
            if (at.first == 4470 && (at.second == 23420 + 244 || at.second == 23420 + 215)) levelRow.push_back(t);
        if (c.value.empty()) {
            EXPECT_TRUE(levelRow.empty()) << "an empty field prints nothing";
            continue;
        }
        ASSERT_EQ(levelRow.size(), 1u) << c.value;
        EXPECT_EQ(u8(levelRow[0].text), c.value);
        EXPECT_EQ(levelRow[0].height, c.height) << c.value;
        EXPECT_EQ(levelRow[0].y1, 23420 + c.topAboveRowBottom) << c.value;
    }
}

TEST(ReportPage, OverlongFieldsAreCutToSixtyThreeCharacters) {
    WorksheetDocument doc = worksheetOf(1);
    const std::string longValue(70, '9');
    doc.lines[0] = worksheetLine("P", 0, [&](int) { return longValue; });
    ReportPageRenderer renderer(std::move(doc), selecting({0}), header());
    auto body = bodyTexts(renderPage(renderer, 1));
    // The 70-character value is cut to 63 and, being long, is drawn 215 above the row bottom.
    EXPECT_EQ(textAt(body, 4470, 24100 + 215), std::string(63, '9'));
}

TEST(ReportPage, LaterRowBlocksNumberPlacesOnAcrossPages) {
    // 25 channels in one band and 26 selected: two combined and two band groups.
    AggregationSummary s;
    for (int c = 90; c < 116; ++c) s.channelHasValue[c] = 1;
    ReportPageRenderer renderer(worksheetOf(23), s, header());
    // Twelve pages are three row blocks (23 places at ten a page) by four column groups, ordered
    // block first: page = block × 4 + group + 1.
    ASSERT_EQ(renderer.pageCount(), 3 * 4);
    RecordingCanvas canvas = renderPage(renderer, 5);
    auto body = bodyTexts(canvas);
    // 24315 is 24100 + 215, because the eight-character value takes the smaller font.
    EXPECT_EQ(textAt(body, 4470, 24315), "p11k0c90") << "page 5 starts row block 1 with the first group";
    EXPECT_EQ(textAt(body, 1860, 23590), "11");
    EXPECT_EQ(textAt(body, 1860, 23590 - 9 * 6 * 340), "20");
    auto last = bodyTexts(renderPage(renderer, 10));
    // Page 10 is block 2, group 1, which holds places 21 to 23 only.
    EXPECT_EQ(textAt(last, 4470, 24315), "p21k0c115") << "page 10: block 2, second combined group";
    EXPECT_EQ(textAt(last, 1860, 23590 - 2 * 6 * 340), "23");
    EXPECT_EQ(textAt(last, 1860, 23590 - 3 * 6 * 340), "") << "the table ends after the last place";
}

TEST(ReportPage, EightyOneDataLinesMakeOneBlockWithoutTheExtraLine) {
    // The line after place 10 does not start an eleventh place, so the single row block ends with
    // place 10's last row at 4040 + 244.
    ReportPageRenderer renderer(worksheetOf(10, 1), selecting({0}), header());
    ASSERT_EQ(renderer.pageCount(), 2);
    auto body = bodyTexts(renderPage(renderer, 1));
    for (const auto& [at, t] : body) EXPECT_EQ(t.text.find("p11"), std::string::npos) << t.text;
    EXPECT_EQ(textAt(body, 4470, 4040 + 244), "p10k7c0");
}

TEST(ReportPage, APartialLastBlockInsideARowBlockIsNotPrinted) {
    // Two places and the first three lines of a third one, hand-edited: the third is
    // no place, as for the judgement, the CSV output and the workbook.
    ReportPageRenderer renderer(worksheetOf(2, 3), selecting({0}), header());
    ASSERT_EQ(renderer.pageCount(), 2);
    auto body = bodyTexts(renderPage(renderer, 1));
    bool secondPlace = false;
    for (const auto& [at, t] : body) {
        EXPECT_EQ(t.text.find("p3"), std::string::npos) << t.text;
        secondPlace = secondPlace || t.text == "p2k7c0";
    }
    EXPECT_TRUE(secondPlace);
    EXPECT_EQ(textAt(body, 1860, 23590 - 2 * 6 * 340), "");
}

TEST(ReportPage, EmptyOrMissingWorksheetHasNoPages) {
    // A document without lines and one with seven lines, too few for a single place, both give no
    // pages.
    EXPECT_EQ(ReportPageRenderer(WorksheetDocument(), selecting({0}), header()).pageCount(), 0);
    EXPECT_EQ(ReportPageRenderer(worksheetOf(0, 7), selecting({0}), header()).pageCount(), 0);
}

}  // namespace
}  // namespace mireva
