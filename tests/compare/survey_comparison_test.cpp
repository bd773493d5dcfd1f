#include "compare/survey_comparison.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "compare/comparison_fixture.h"
#include "support/test_support.h"

namespace mireva {
namespace {
using test::cp;

using test::Place;
using test::standards;
using test::worksheetOf;

SurveyComparison compare(const std::vector<Place>& before, const std::vector<Place>& after,
                         const StandardValues& values = standards(), double threshold = 3.0) {
    return compareWorksheets(WorksheetLines(worksheetOf(before)), WorksheetLines(worksheetOf(after)), values,
                             threshold);
}

constexpr int kUhf13 = 0;     // channel "13" of 地上デジタル, band tab 1
constexpr int kBs1 = 40;      // "BS-1", band tab 2
constexpr int kK2of3A = 252;  // "K-2" of JCSAT-3A (horizontal), band tab 5
constexpr int kK1of3A = 266;  // "K-1" of JCSAT-3A (vertical)

// One matched place, one channel: what each pair of level texts gives, against a
// standard value of 60 and a threshold of 3 dB.
TEST(SurveyComparison, EachPairOfLevelTextsIsJudgedByTheRules) {
    struct Case {
        const char* before;
        const char* after;
        unsigned flags;  // 0: a row without a comparison; ~0u: no row at all
        double change;
    } cases[] = {
        {"65.0", "62.0", kCompared | kDegraded, -3.0},  // exactly -threshold
        {"65.0", "62.1", kCompared | kUnchanged, -2.9},
        {"62.0", "65.0", kCompared | kImproved, 3.0},   // exactly +threshold
        {"64.1", "61.1", kCompared | kDegraded, -3.0},  // -2.999999999999993 in double
        {"64.4", "61.4", kCompared | kDegraded, -3.0},  // -3.000000000000007 in double
        {"65.1", "68.1", kCompared | kImproved, 3.0},
        {"61.0", "60.0", kCompared | kUnchanged | kNewlyBelow, -1.0},  // at the standard value is below it
        {"60.0", "60.1", kCompared | kUnchanged | kRecovered, 0.1},
        {"60.0", "55.0", kCompared | kDegraded, -5.0},  // below before and after: no crossing
        {"70.0", "50.0", kCompared | kDegraded | kNewlyBelow, -20.0},
        {" 45.0 ", "48.0", kCompared | kImproved, 3.0},  // blanks around a number
        {"46.25", "46.0", kCompared | kUnchanged, -0.25},
        {"－", "65.0", 0, 0},
        {"", "65.0", 0, 0},
        {"65.0", "－", 0, 0},
        {"－", "－", ~0u, 0},
        {"", "－", ~0u, 0},
        {"<20.0", "45.0", kNotCompared, 0},
        {"45.0", ">120.0", kNotCompared, 0},
        {"---", "45.0", kNotCompared, 0},
        {">120.0", "－", kNotCompared, 0},
        {"", "<20.0", kNotCompared, 0},
        {"45.0dB", "45.0", kNotCompared, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.before) + " -> " + c.after;
        const SurveyComparison r =
            compare({{"1F101", {{kUhf13, c.before}}}}, {{"1F101", {{kUhf13, c.after}}}}, standards({{kStdUhf, "60"}}));
        EXPECT_EQ(r.total.matched, 1) << what;
        if (c.flags == ~0u) {
            EXPECT_TRUE(r.rows.empty()) << what;
            continue;
        }
        ASSERT_EQ(r.rows.size(), 1u) << what;
        const ComparisonRow& row = r.rows[0];
        EXPECT_EQ(row.flags, c.flags) << what;
        EXPECT_EQ(row.before, cp(c.before)) << what;
        EXPECT_EQ(row.after, cp(c.after)) << what;
        if (row.has(kCompared)) {
            EXPECT_EQ(row.change, c.change) << what;
        }
        // The counts follow the row.
        const ComparisonCounts& band = r.bands[0];
        EXPECT_EQ(band.compared, row.has(kCompared) ? 1 : 0) << what;
        EXPECT_EQ(band.notCompared, row.has(kNotCompared) ? 1 : 0) << what;
        EXPECT_EQ(band.degraded + band.improved + band.unchanged, band.compared) << what;
        EXPECT_EQ(band.newlyBelow, row.has(kNewlyBelow) ? 1 : 0) << what;
        EXPECT_EQ(band.recovered, row.has(kRecovered) ? 1 : 0) << what;
        EXPECT_EQ(r.total.compared, band.compared) << what;
    }
}

TEST(SurveyComparison, TheThresholdDecidesDegradedImprovedAndUnchanged) {
    struct Case {
        double threshold;
        const char* after;  // before is 50.0
        unsigned flag;
    } cases[] = {
        {3.0, "47.0", kDegraded}, {3.0, "47.1", kUnchanged}, {0.5, "49.5", kDegraded}, {0.5, "49.6", kUnchanged},
        {0.1, "50.1", kImproved}, {6.0, "55.9", kUnchanged}, {6.0, "56.0", kImproved},
    };
    for (const Case& c : cases) {
        const SurveyComparison r =
            compare({{"A", {{kBs1, "50.0"}}}}, {{"A", {{kBs1, c.after}}}}, standards(), c.threshold);
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_TRUE(r.rows[0].has(static_cast<ComparisonFlag>(c.flag))) << c.threshold << " " << c.after;
        EXPECT_EQ(r.threshold, c.threshold);
    }
}

// Places are matched by name, the k-th of a repeated name with the k-th; the rest are
// added or removed, and the earlier survey's place of each later one is known.
TEST(SurveyComparison, PlacesAreMatchedByNameInTheOrderOfTheirRepeats) {
    const std::map<int, std::string> level = {{kUhf13, "50.0"}};
    const SurveyComparison r = compare({{"A", level}, {"B", level}, {"A", level}, {"C", level}},
                                       {{"A", level}, {"C", level}, {"A", level}, {"A", level}, {"D", level}});
    struct Expected {
        const char* name;
        int before, after;
    } expected[] = {{"A", 0, 0}, {"C", 3, 1}, {"A", 2, 2}, {"A", -1, 3}, {"D", -1, 4}, {"B", 1, -1}};
    ASSERT_EQ(r.places.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(r.places[i].name, expected[i].name) << i;
        EXPECT_EQ(r.places[i].before, expected[i].before) << i;
        EXPECT_EQ(r.places[i].after, expected[i].after) << i;
    }
    EXPECT_EQ(r.total.matched, 3);
    EXPECT_EQ(r.total.added, 2);
    EXPECT_EQ(r.total.removed, 1);
    const int beforeOf[] = {0, 3, 2, -1, -1};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(r.beforePlaceOf(p), beforeOf[p]) << p;
    EXPECT_EQ(r.beforePlaceOf(5), -1);
    EXPECT_EQ(r.beforePlaceOf(-1), -1);

    // Rows of places in one survey only carry the place's flag and no comparison.
    for (const ComparisonRow& row : r.rows) {
        const ComparedPlace& place = r.places[static_cast<size_t>(row.place)];
        if (place.before < 0) {
            EXPECT_EQ(row.flags, kAddedPlace);
        }
        if (place.after < 0) {
            EXPECT_EQ(row.flags, kRemovedPlace);
        }
        if (place.before >= 0 && place.after >= 0) {
            EXPECT_EQ(row.flags, kCompared | kUnchanged);
        }
    }
    EXPECT_EQ(r.total.compared, 3);
}

// A place name is the whole of field 3 before ":レベル": names that differ only after a
// colon inside them, in letter case or in width do not match.
TEST(SurveyComparison, NamesMatchByteForByte) {
    const std::map<int, std::string> level = {{kUhf13, "50.0"}};
    const SurveyComparison r = compare({{"1F:101", level}, {"ab", level}, {"１Ｆ", level}},
                                       {{"1F:102", level}, {"AB", level}, {"１Ｆ", level}});
    EXPECT_EQ(r.total.matched, 1);
    EXPECT_EQ(r.total.added, 2);
    EXPECT_EQ(r.total.removed, 2);
    EXPECT_EQ(r.places[2].name, cp("１Ｆ"));
    EXPECT_EQ(r.places[3].name, cp("1F:101"));
}

// Per band tab a place counts where it holds a level; the totals count every place.
TEST(SurveyComparison, BandCountsTakeThePlacesHoldingLevelsOnTheTab) {
    const SurveyComparison r =
        compare({{"A", {{kUhf13, "50.0"}}}, {"B", {{kBs1, "60.0"}}}, {"gone", {{kBs1, "61.0"}, {kK2of3A, "40.0"}}}},
                {{"A", {{kUhf13, "45.0"}, {kBs1, "55.0"}}}, {"B", {{kBs1, "64.0"}}}, {"new", {{kUhf13, "52.0"}}}});
    const ComparisonCounts& uhf = r.bands[0];
    const ComparisonCounts& bs = r.bands[1];
    const ComparisonCounts& jcsat = r.bands[4];
    EXPECT_EQ(uhf.matched, 1);  // A
    EXPECT_EQ(uhf.added, 1);    // new
    EXPECT_EQ(uhf.removed, 0);
    EXPECT_EQ(uhf.compared, 1);
    EXPECT_EQ(uhf.degraded, 1);
    EXPECT_EQ(bs.matched, 2);  // A holds BS now, B then and now
    EXPECT_EQ(bs.added, 0);
    EXPECT_EQ(bs.removed, 1);   // gone
    EXPECT_EQ(bs.compared, 1);  // B; A's BS-1 was "－" before
    EXPECT_EQ(bs.improved, 1);
    EXPECT_EQ(jcsat.removed, 1);
    EXPECT_EQ(jcsat.matched, 0);
    EXPECT_EQ(r.bands[2].matched + r.bands[2].added + r.bands[2].removed, 0);
    EXPECT_EQ(r.total.matched, 2);
    EXPECT_EQ(r.total.added, 1);
    EXPECT_EQ(r.total.removed, 1);
    EXPECT_EQ(r.total.compared, 2);
    EXPECT_EQ(uhf.meanChange(), -5.0);
    EXPECT_EQ(r.total.meanChange(), -0.5);
    EXPECT_FALSE(r.bands[2].meanChange());

    // Rows come band by band.
    ASSERT_EQ(r.rowsOfBand(0).size(), 2u);  // A's 13, new's 13
    EXPECT_EQ(r.rowsOfBand(1).size(), 3u);  // A, B, gone
    EXPECT_EQ(r.rowsOfBand(4).size(), 1u);
    EXPECT_TRUE(r.rowsOfBand(2).empty());
    EXPECT_TRUE(r.rowsOfBand(10).empty());
    EXPECT_EQ(r.rowsOfBand(0)[1].flags, kAddedPlace);
}

// Each channel is judged against the standard value of its own group, both surveys
// against the same values.
TEST(SurveyComparison, CrossingsUseTheStandardValueOfEachChannelsGroup) {
    const StandardValues values = standards({{kStdJcsat3aH, "50"}, {kStdJcsat3a, "40"}, {kStdBsCs, "50.5.1"}});
    const SurveyComparison r = compare({{"A", {{kK2of3A, "52.0"}, {kK1of3A, "52.0"}, {kBs1, "51.0"}}}},
                                       {{"A", {{kK2of3A, "48.0"}, {kK1of3A, "48.0"}, {kBs1, "50.5"}}}}, values);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_TRUE(r.rows[0].has(kNewlyBelow));   // BS-1: 51.0 > 50.5, 50.5 <= 50.5
    EXPECT_TRUE(r.rows[1].has(kNewlyBelow));   // K-2 (horizontal, 50)
    EXPECT_FALSE(r.rows[2].has(kNewlyBelow));  // K-1 (vertical, 40)
    EXPECT_EQ(r.total.newlyBelow, 2);
}

TEST(SurveyComparison, FiltersShowRowsMeetingAnyChosenCondition) {
    ComparisonRow degraded, recovered, quiet;
    degraded.flags = kCompared | kDegraded | kNewlyBelow;
    recovered.flags = kCompared | kUnchanged | kRecovered;
    quiet.flags = kCompared | kUnchanged;
    struct Case {
        ComparisonFilter filter;
        bool degraded, recovered, quiet;
    } cases[] = {
        {{}, true, true, true},
        {{.changed = true}, true, false, false},
        {{.newlyBelow = true}, true, false, false},
        {{.recovered = true}, false, true, false},
        {{.changed = true, .recovered = true}, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowShown(degraded, c.filter), c.degraded);
        EXPECT_EQ(rowShown(recovered, c.filter), c.recovered);
        EXPECT_EQ(rowShown(quiet, c.filter), c.quiet);
    }
}

TEST(SurveyComparison, ChangeTextHasASignAndTheDecimalsOfTheTexts) {
    struct Case {
        const char* before;
        const char* after;
        const char* text;
    } cases[] = {
        {"62.0", "65.0", "+3.0"}, {"46.25", "46.0", "-0.25"}, {"46", "47", "+1.0"},
        {"50.0", "50.0", "0.0"},  {"50.00", "50", "0.00"},    {"<20", "50", ""},
    };
    for (const Case& c : cases) {
        const SurveyComparison r = compare({{"A", {{kUhf13, c.before}}}}, {{"A", {{kUhf13, c.after}}}});
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(changeText(r.rows[0]), c.text) << c.before << " " << c.after;
    }
}

// The CSV lists every row band by band, code page 932 and CR LF like the program's
// other CSV files.
TEST(SurveyComparison, CsvHasOneLinePerRowUnderItsHeader) {
    const SurveyComparison r = compare({{"1F101", {{kUhf13, "61.0"}, {kBs1, "<20.0"}}}, {"B1倉庫", {{kUhf13, "55.0"}}}},
                                       {{"1F101", {{kUhf13, "57.5"}, {kBs1, "52.0"}}}, {"2F201", {{kUhf13, "62.0"}}}},
                                       standards({{kStdUhf, "60"}}));
    const std::string expected =
        cp("測定場所,前回No,今回No,帯域,チャンネル,前回,今回,変化(dB),状態,基準値\r\n"
           "1F101,1,1,地デジ,13,61.0,57.5,-3.5,悪化,基準値以下になった\r\n"
           "2F201,,2,地デジ,13,,62.0,,追加,\r\n"
           "B1倉庫,2,,地デジ,13,55.0,,,削除,\r\n"
           "1F101,1,1,BS・CS,BS-1,<20.0,52.0,,比較不可,\r\n");
    EXPECT_EQ(comparisonCsv(r), expected) << test::u8(comparisonCsv(r));
    EXPECT_EQ(comparisonCsv(compare({}, {})),
              cp("測定場所,前回No,今回No,帯域,チャンネル,前回,今回,変化(dB),状態,基準値\r\n"));
}

}  // namespace
}  // namespace mireva
