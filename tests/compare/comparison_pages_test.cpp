/*
 * Checks the comparison's printed pages by rendering them into a RecordingCanvas and looking for
 * runs of consecutive drawn texts. The fixture builds one SurveyComparison from two fixture
 * worksheets, with a standard value of 60 for kStdUhf, and holds two head lines in code page 932.
 * Each test builds ComparisonPages from that comparison with a filter and the head lines, then
 * renders chosen pages. Together the tests cover the head and summary, how a filter picks the rows
 * and names itself, a long list split over pages inside fixed bounds, and the mean-change text.
 */
#include "compare/comparison_pages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "compare/comparison_fixture.h"
#include "support/test_support.h"

namespace mireva {
namespace {
using test::cp;
using test::Place;
using test::u8;

// Catalog indices whose channel names, as the filter test reads them back, are "13", "14" and
// "BS-1".
constexpr int kUhf13 = 0, kUhf14 = 1, kBs1 = 40;

// The texts of a page, in drawing order, as UTF-8.
std::vector<std::string> textsOf(const ComparisonPages& pages, int page) {
    // Each page is drawn afresh into its own canvas, and only its text calls are kept, in drawing
    // order and converted to UTF-8 so they can be compared with literals.
    RecordingCanvas canvas;
    pages.render(canvas, page);
    std::vector<std::string> out;
    for (const CanvasCall& call : canvas.texts()) out.push_back(u8(call.text));
    return out;
}

// True only when run appears as consecutive elements of texts, so a row's cells must be drawn one
// after another. Empty cells draw no text, so a run leaves them out.
bool contains(const std::vector<std::string>& texts, const std::vector<std::string>& run) {
    return std::search(texts.begin(), texts.end(), run.begin(), run.end()) != texts.end();
}

class ComparisonPagesTest : public ::testing::Test {
protected:
    // Against the standard value of 60, channel 13 of 1F101 goes from 64.0 to 60.0, a change of
    // -4.0 that lands on the standard and so counts as below it. Channel 14 goes from 58.0 to
    // 62.5, a change of +4.5 that recovers. BS-1 moves only +0.5, which is inside the 3.0 dB
    // threshold. 1F102 is only in the earlier survey and 2F201 only in the later one.
    SurveyComparison comparison = compareWorksheets(
        WorksheetLines(test::worksheetOf(
            {{"1F101", {{kUhf13, "64.0"}, {kUhf14, "58.0"}, {kBs1, "55.0"}}}, {"1F102", {{kUhf13, "61.0"}}}})),
        WorksheetLines(test::worksheetOf(
            {{"1F101", {{kUhf13, "60.0"}, {kUhf14, "62.5"}, {kBs1, "55.5"}}}, {"2F201", {{kUhf13, "70.0"}}}})),
        test::standards({{kStdUhf, "60"}}));
    Sj before = toCp932("前回：北棟　試験日 2025/04/12"), after = toCp932("今回：北棟　試験日 2026/04/12");
};

// The first page heads the comparison and sums it up per band tab holding levels and in
// total, then lists every level with the CSV's columns.
TEST_F(ComparisonPagesTest, FirstPageHoldsTheHeadTheSummaryAndTheLevels) {
    // An empty filter keeps every row, and the head names it as no filtering.
    const ComparisonPages pages(comparison, {}, before, after);
    ASSERT_EQ(pages.pageCount(), 1);
    const std::vector<std::string> texts = textsOf(pages, 1);
    EXPECT_TRUE(
        contains(texts, {"測定記録の比較", "1 / 1", "前回：北棟　試験日 2025/04/12", "今回：北棟　試験日 2026/04/12",
                         "変化のしきい値 3.0 dB　絞り込み：なし（すべてのレベル）"}));
    // Only tabs 0 and 1 hold levels, so only they get a summary row.
    EXPECT_EQ(pages.summaryBands(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(contains(texts, {"帯域", "一致", "追加", "削除", "悪化", "改善", "変化なし", "比較不可",
                                 "基準値以下になった", "基準値以下から回復", "平均変化(dB)"}));
    // 地デジ: 1F101 matched with 13 (-4.0, newly below) and 14 (+4.5, recovered); 2F201
    // added, 1F102 removed.
    EXPECT_TRUE(contains(texts, {"地デジ", "1", "1", "1", "1", "1", "0", "0", "1", "1", "+0.25"}));
    // BS-1 is one compared row with no change beyond the threshold, so its mean is 0.5 / 1 =
    // +0.50.
    EXPECT_TRUE(contains(texts, {"BS・CS", "1", "0", "0", "0", "0", "1", "0", "0", "0", "+0.50"}));
    // Places are counted once in the total, not once per tab. The mean is (-4.0 + 4.5 + 0.5) / 3 =
    // 0.333, printed as +0.33.
    EXPECT_TRUE(contains(texts, {"合計", "1", "1", "1", "1", "1", "1", "0", "1", "1", "+0.33"}));
    EXPECT_TRUE(contains(texts, {"レベルの一覧", "測定場所", "前回No", "今回No", "帯域", "チャンネル", "前回", "今回",
                                 "変化(dB)", "状態", "基準値"}));
    // A matched row shows the place's 1-based number in each survey, then the band label, the
    // channel name, both levels, the signed change, the state and the crossing.
    EXPECT_TRUE(
        contains(texts, {"1F101", "1", "1", "地デジ", "13", "64.0", "60.0", "-4.0", "悪化", "基準値以下になった"}));
    EXPECT_TRUE(
        contains(texts, {"1F101", "1", "1", "地デジ", "14", "58.0", "62.5", "+4.5", "改善", "基準値以下から回復"}));
    // An added place shows only its later number and level; a removed one, on the next line, shows
    // only its earlier number and level.
    EXPECT_TRUE(contains(texts, {"2F201", "2", "地デジ", "13", "70.0", "追加"}));
    EXPECT_TRUE(contains(texts, {"1F102", "2", "地デジ", "13", "61.0", "削除"}));
    EXPECT_TRUE(contains(texts, {"1F101", "1", "1", "BS・CS", "BS-1", "55.0", "55.5", "+0.5", "変化なし"}));
    EXPECT_EQ(pages.listedRows().size(), comparison.rows.size());
}

// A filter lists only the levels it keeps and is named in the head; one that keeps
// nothing says so.
TEST_F(ComparisonPagesTest, TheFilterChoosesTheLevelsListed) {
    // The filter's fields are, in order, changed, newlyBelow and recovered. BS-1's +0.5 and the
    // rows of added or removed places fail every condition. A filter with two conditions keeps
    // rows meeting either, and its name joins the two with "、".
    struct Case {
        ComparisonFilter filter;
        const char* condition;
        std::set<std::string> channels;  // listed, as "place channel"
    } cases[] = {
        {{true, false, false}, "変化のしきい値 3.0 dB　絞り込み：変化がしきい値以上", {"1F101 13", "1F101 14"}},
        {{false, true, false}, "変化のしきい値 3.0 dB　絞り込み：基準値以下になった", {"1F101 13"}},
        {{false, false, true}, "変化のしきい値 3.0 dB　絞り込み：基準値以下から回復", {"1F101 14"}},
        {{false, true, true},
         "変化のしきい値 3.0 dB　絞り込み：基準値以下になった、基準値以下から回復",
         {"1F101 13", "1F101 14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const ComparisonPages pages(comparison, c.filter, before, after);
        EXPECT_EQ(u8(pages.conditionText()), c.condition);
        std::set<std::string> listed;
        // listedRows holds indices into comparison.rows; the set ignores their order.
        for (size_t i : pages.listedRows()) {
            const ComparisonRow& row = comparison.rows[i];
            listed.insert(u8(comparison.places[static_cast<size_t>(row.place)].name) + " " +
                          ChannelCatalog::instance().channel(row.channel).name);
        }
        EXPECT_EQ(listed, c.channels);
    }
    // A +0.5 change stays inside the threshold, so the filter keeps nothing, yet one page is still
    // drawn and it carries the message.
    const SurveyComparison same =
        compareWorksheets(WorksheetLines(test::worksheetOf({{"A", {{kUhf13, "60.0"}}}})),
                          WorksheetLines(test::worksheetOf({{"A", {{kUhf13, "60.5"}}}})), test::standards());
    const ComparisonPages none(same, {true, false, false}, before, after);
    EXPECT_EQ(none.pageCount(), 1);
    const std::vector<std::string> texts = textsOf(none, 1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "該当するレベルはありません。"), texts.end());
}

// A long comparison goes on over pages: every listed level on exactly one page, in
// order, each page numbered and headed, nothing drawn outside the frame.
TEST_F(ComparisonPagesTest, ALongListGoesOnOverPagesWithinTheFrame) {
    // 150 places with two channels each give 300 compared rows. The later UHF levels cycle from
    // 55.0 to 64.0, so the changes vary from row to row.
    std::vector<Place> earlier, later;
    for (int p = 0; p < 150; ++p) {
        const std::string name = "P" + std::to_string(p);
        earlier.push_back({name, {{kUhf13, "60.0"}, {kBs1, "50.0"}}});
        later.push_back({name, {{kUhf13, std::to_string(55 + p % 10) + ".0"}, {kBs1, "50.0"}}});
    }
    const SurveyComparison big = compareWorksheets(WorksheetLines(test::worksheetOf(earlier)),
                                                   WorksheetLines(test::worksheetOf(later)), test::standards());
    const ComparisonPages pages(big, {}, before, after);
    ASSERT_EQ(pages.listedRows().size(), 300u);
    ASSERT_GT(pages.pageCount(), 4);
    // rowsOfPage gives a half-open range [first, end) into listedRows. Each page must start where
    // the previous one ended and hold at least one row, so no row is skipped or repeated.
    size_t next = 0;
    for (int page = 1; page <= pages.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const auto [first, end] = pages.rowsOfPage(page);
        EXPECT_EQ(first, next);
        EXPECT_GT(end, first);
        next = end;
        RecordingCanvas canvas;
        pages.render(canvas, page);
        const std::vector<CanvasCall> texts = canvas.texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(u8(texts[0].text), "測定記録の比較");
        EXPECT_EQ(u8(texts[1].text), std::to_string(page) + " / " + std::to_string(pages.pageCount()));
        // Each text spans from y1 - height to y1 and from x1 to x2, and every one must lie within
        // 1650..18650 across and 2500..27500 down. Lines are checked only vertically.
        for (const CanvasCall& t : texts) {
            EXPECT_GE(t.y1 - t.height, 2500) << u8(t.text);
            EXPECT_LE(t.y1, 27500) << u8(t.text);
            EXPECT_GE(t.x1, 1650) << u8(t.text);
            EXPECT_LE(t.x2, 18650) << u8(t.text);
        }
        for (const CanvasCall& l : canvas.lines()) {
            EXPECT_GE(std::min(l.y1, l.y2), 2500);
            EXPECT_LE(std::max(l.y1, l.y2), 27500);
        }
        // The place of each row listed on this page, in order.
        for (size_t i = first; i < end; ++i) {
            const ComparisonRow& row = big.rows[pages.listedRows()[i]];
            const std::string name = big.places[static_cast<size_t>(row.place)].name;
            EXPECT_NE(std::find_if(texts.begin(), texts.end(), [&](const CanvasCall& t) { return t.text == name; }),
                      texts.end());
        }
    }
    EXPECT_EQ(next, 300u);
}

// The mean is changeSum / compared, given with a sign and two decimals, and "－" when nothing was
// compared. For example -1.6 / 4 gives -0.40. The sum -0.001 / 3 rounds to 0.00, which, like a
// zero, is printed without a sign.
TEST(ComparisonPages, MeanChangeIsSignedToTwoDecimals) {
    struct Case {
        int compared;
        double sum;
        const char* text;
    } cases[] = {{0, 0, "－"}, {4, -1.6, "-0.40"}, {2, 2.5, "+1.25"}, {3, -0.001, "0.00"}, {1, 0, "0.00"}};
    for (const Case& c : cases) {
        ComparisonCounts counts;
        counts.compared = c.compared;
        counts.changeSum = c.sum;
        EXPECT_EQ(u8(meanChangeText(counts)), c.text);
    }
}

}  // namespace
}  // namespace mireva
