/*
 * Tests the level-offset arithmetic and its number helpers: reading and writing level text,
 * validating a typed offset, splitting and rebuilding the ten-group offset summary kept in field 4
 * of a level line, and applyOffset, which raises or lowers one channel group's levels in every
 * place whose level row falls in a selected grid row range. The fixtures give each place level
 * 45.3 on every channel but channel 1, so a change shows as 45.4 or 44.3 against an untouched
 * 45.3. The group table is also checked against the catalog's bands and the band tabs.
 */
#include "panel/level_offsets.h"

#include <gtest/gtest.h>

#include "core/channel_catalog.h"
#include "panel/level_numbers.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva {
namespace {

using test::cp;
using test::u8;

TEST(LevelNumbers, ReadsLikeAtofAndWritesLikePrintf) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"45.3", 45.3},  {" -3.5", -3.5}, {"+2", 2.0}, {"1..5", 1.0},  {".5", 0.5},
        {"12abc", 12.0}, {"abc", 0.0},    {"", 0.0},   {"1e2", 100.0},
    };
    // leadingDecimal reads the longest number at the start and ignores the rest: "1..5" reads 1,
    // "12abc" 12, and text with no leading number 0.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingDecimal(c.text), c.value) << c.text;

    EXPECT_EQ(fixed1(45.39999), "45.4");
    EXPECT_EQ(fixed1(-0.04), "-0.0");
    EXPECT_EQ(fixed1(0.25), "0.2");  // printf rounds an exact tie to even
}

TEST(LevelNumbers, RoundingHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {45.5, "46.0"}, {44.5, "45.0"}, {45.4, "45.0"}, {-3.5, "-4.0"}, {-0.4, "-0.0"}, {0.0, "0.0"}, {99.49, "99.0"},
    };
    // roundedLevel rounds to a whole number, halves away from zero, and still writes one decimal:
    // 44.5 gives "45.0", -3.5 gives "-4.0"; a negative value rounding to zero keeps its sign as
    // "-0.0".
    for (const Case& c : cases) EXPECT_EQ(roundedLevel(c.value), c.text) << c.value;
}

TEST(OffsetValidation, MessagesInOrder) {
    using namespace panel_text;
    struct Case {
        const char* typed;
        std::vector<const char*> messages;
    } cases[] = {
        {"1.5", {}},
        {"10", {}},
        {"0", {}},
        {"", {kOffsetMissing}},
        // More than one period does not read as one number.
        {"1..5", {kOffsetNotANumber}},
        {"1..2", {kOffsetNotANumber}},
        {"1.2.3", {kOffsetNotANumber}},
        {"-", {kOffsetBadCharacter}},
        {"+", {kOffsetBadCharacter}},
        {".5", {kOffsetNoIntegerPart}},
        {".", {kOffsetNoIntegerPart}},
        {".a", {kOffsetNoIntegerPart}},
        {"1.", {kOffsetNoFraction}},
        {"1.25", {kOffsetTooManyDecimals}},
        {"1.2.", {kOffsetNoFraction, kOffsetTooManyDecimals}},
        {"a1", {kOffsetBadCharacter}},
        {"1a", {kOffsetBadCharacter}},
        {"a.", {kOffsetBadCharacter}},
        {"-1", {kOffsetBadCharacter}},
        {"１", {kOffsetBadCharacter}},  // a full-width digit
    };
    // Warnings come in a fixed order; only ASCII digits and one period pass, a period needs digits
    // before it and exactly one after, and "1.2." reports both a missing fraction and too many
    // decimals.
    for (const Case& c : cases) {
        PanelMessages got = validateOffsetText(c.typed);
        ASSERT_EQ(got.size(), c.messages.size()) << c.typed;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.messages[i]) << c.typed;
            EXPECT_EQ(got[i].kind, PanelMessage::Kind::Warning) << c.typed;
        }
    }
}

TEST(OffsetSummary, SplitsAndRebuildsTheTenGroups) {
    const std::string fresh = ChannelCatalog::instance().initialOffsetsText();
    auto values = splitOffsetSummary(fresh);
    // Each of the first nine values keeps the space that separates it from the next label, so
    // joining gives back the same text.
    for (int g = 0; g < 9; ++g) EXPECT_EQ(values[g], "0.0 ") << g;
    EXPECT_EQ(values[9], "0.0");
    EXPECT_EQ(joinOffsetSummary(values), fresh);

    // A hand-edited summary: labels found give values, the others are empty.
    auto partial = splitOffsetSummary(cp("地ﾃﾞｼﾞ:1.0 PILOT:2.0"));
    // Only labels found give values, here the first and the last; BS/CS and the others come back
    // empty.
    EXPECT_EQ(partial[0], "1.0 ");
    EXPECT_EQ(partial[1], "");
    EXPECT_EQ(partial[9], "2.0");
}

// A worksheet of four places: every level 45.3 on UHF 13 (index 0), "－" on 14, and
// a value on every channel that an offset group bounds.
WorksheetDocument offsetSite(int places = 4) {
    // Channel 1 holds the none mark on every row; level rows hold 45.3, frequency rows 473.14 and
    // the others 20.0.
    return test::makeWorksheet(places, [](int p, BlockRow row, int c) -> std::string {
        if (c == 1) return test::none();
        if (row == BlockRow::Level) return "45.3";
        return row == BlockRow::Frequency ? "473.14" : "20.0";
    });
}

// Fields in order: amount text, sign, offset group index, then first and last selected grid row.
OffsetRequest request(const char* value, OffsetSign sign, int group, int first, int last) {
    return OffsetRequest{value, sign, group, first, last};
}

TEST(ApplyOffset, SelectionTakesEveryPlaceWhoseLevelRowIsInTheRange) {
    // The cases put a place's level row at grid row 2 + 6p, rows 2, 8, 14 and 20 for four places:
    // 2..14 takes places 0, 1 and 2, 3..7 takes none, and a range past the last row still takes
    // place 3.
    struct Case {
        int first, last;
        std::vector<int> offsetPlaces;
    } cases[] = {
        {0, 0, {}},          // only the 周波数 row of place 1: its level row lies outside
        {2, 14, {0, 1, 2}},  // the level rows of places 1 and 3
        {3, 7, {}},          // the rows between two level rows
        {8, 8, {1}},        {0, 23, {0, 1, 2, 3}}, {20, 40, {3}},  // a range past the last row
    };
    for (const Case& c : cases) {
        WorksheetDocument ws = offsetSite();
        const WorksheetDocument before = ws;
        // What the panel asks before it offsets, so that a range without a level row is said.
        EXPECT_EQ(rangeHoldsLevelRow(c.first, c.last), !c.offsetPlaces.empty()) << c.first << ".." << c.last;
        EXPECT_EQ(applyOffset(ws, request("0.1", OffsetSign::Plus, 0, c.first, c.last)),
                  static_cast<int>(c.offsetPlaces.size()));
        for (int p = 0; p < 4; ++p) {
            const bool offset = std::find(c.offsetPlaces.begin(), c.offsetPlaces.end(), p) != c.offsetPlaces.end();
            EXPECT_EQ(test::channelText(ws.line(p, BlockRow::Level), 0), offset ? "45.4" : "45.3")
                << c.first << ".." << c.last << " place " << p;
            // Only level lines change.
            for (BlockRow row : {BlockRow::Frequency, BlockRow::Ber, BlockRow::Cn})
                EXPECT_EQ(ws.line(p, row), before.line(p, row));
        }
        EXPECT_EQ(ws.header1, before.header1);
        EXPECT_EQ(ws.header2, before.header2);
    }
}

TEST(ApplyOffset, GroupBoundsAndEmptyMark) {
    struct Case {
        int group;
        int inside[2];   // first and last channel changed
        int outside[2];  // the neighbours left alone (-1: none)
    } cases[] = {
        {0, {0, 39}, {-1, 40}},      {1, {40, 89}, {39, 90}},     {2, {90, 239}, {89, 240}},
        {3, {240, 251}, {239, 252}}, {4, {252, 311}, {251, 312}}, {5, {312, 358}, {311, 359}},
        {6, {365, 376}, {364, 377}}, {7, {377, 489}, {376, 490}}, {8, {359, 364}, {358, 365}},
        {9, {490, 509}, {489, -1}},  {10, {0, 509}, {-1, -1}},
    };
    // Each group changes exactly its channel range, 45.3 less 1.0 giving 44.3, and leaves both
    // neighbours; LTE (group 8, 359-364) lies between SCC-B/C and FM in channel order though it
    // comes later in the list.
    for (const Case& c : cases) {
        WorksheetDocument ws = offsetSite(1);
        applyOffset(ws, request("1.0", OffsetSign::Minus, c.group, 2, 2));
        const std::string& level = ws.line(0, BlockRow::Level);
        for (int ch : c.inside) {
            // Channel 1 holds no value, so it is checked apart: an offset leaves the none mark as
            // it is.
            if (ch == 1) continue;
            EXPECT_EQ(test::channelText(level, ch), "44.3") << "group " << c.group << " channel " << ch;
        }
        for (int ch : c.outside) {
            if (ch >= 0 && ch != 1) {
                EXPECT_EQ(test::channelText(level, ch), "45.3") << "group " << c.group;
            }
        }
        EXPECT_EQ(test::channelText(level, 1), test::none());
    }
    // JCSAT-3A/4B spans both band tabs (JCSAT-3A 252-279, JCSAT-4B 280-311).
    WorksheetDocument ws = offsetSite(1);
    applyOffset(ws, request("0.1", OffsetSign::Plus, 4, 2, 2));
    EXPECT_EQ(test::channelText(ws.line(0, BlockRow::Level), 279), "45.4");
    EXPECT_EQ(test::channelText(ws.line(0, BlockRow::Level), 280), "45.4");
}

TEST(ApplyOffset, SummaryKeepsTheRunningTotalOnTheLevelLineOnly) {
    const std::string fresh = ChannelCatalog::instance().initialOffsetsText();
    WorksheetDocument ws = offsetSite(1);
    // Only the level line's summary changes, the offset group's label taking the running total;
    // the frequency line keeps the fresh text.
    applyOffset(ws, request("1", OffsetSign::Plus, 1, 2, 2));
    EXPECT_EQ(u8(std::string(test::offsetsField(ws.line(0, BlockRow::Level)))),
              "地ﾃﾞｼﾞ:0.0 BS/CS:1.0 CATV:0.0 CATV上り:0.0 JCSAT-3A/4B:0.0 SCC-B/C:0.0 FM:0.0 ｽｶﾊﾟｰ!:0.0 LTE:0.0 "
              "PILOT:0.0");
    EXPECT_EQ(std::string(test::offsetsField(ws.line(0, BlockRow::Frequency))), fresh);

    // A second offset adds to the stored total: 1.0 + 0.5 gives "1.5 ".
    applyOffset(ws, request("0.5", OffsetSign::Plus, 1, 2, 2));
    EXPECT_EQ(splitOffsetSummary(test::offsetsField(ws.line(0, BlockRow::Level)))[1], "1.5 ");

    WorksheetDocument all = offsetSite(1);
    applyOffset(all, request("10", OffsetSign::Minus, kOffsetGroupAll, 2, 2));
    EXPECT_EQ(u8(std::string(test::offsetsField(all.line(0, BlockRow::Level)))),
              "地ﾃﾞｼﾞ:-10.0 BS/CS:-10.0 CATV:-10.0 CATV上り:-10.0 JCSAT-3A/4B:-10.0 SCC-B/C:-10.0 FM:-10.0 "
              "ｽｶﾊﾟｰ!:-10.0 LTE:-10.0 PILOT:-10.0 ");
}

TEST(ApplyOffset, HandEditedSummaries) {
    WorksheetDocument ws = offsetSite(2);
    // Place 1 lacks the first label: its field stays; place 2 has only two labels.
    auto setSummary = [&](int p, const std::string& text) {
        std::string& line = ws.line(p, BlockRow::Level);
        std::vector<std::string_view> f = splitFields(line);
        std::string out;
        for (size_t i = 0; i < f.size(); ++i)
            out += (i ? "," : "") + std::string(i == 4 ? std::string_view(text) : f[i]);
        line = out;
    };
    setSummary(0, "manual");
    setSummary(1, cp("地ﾃﾞｼﾞ:1.0 PILOT:2.0"));
    // Rows 0..11 hold level rows 2 and 8, so both places are offset; group 2 is CATV.
    applyOffset(ws, request("1", OffsetSign::Plus, 2, 0, 11));
    // A summary without the first label is left as typed.
    EXPECT_EQ(std::string(test::offsetsField(ws.line(0, BlockRow::Level))), "manual");
    // A summary missing labels is rebuilt with every label; the missing groups stay empty except
    // the offset group, which starts from 0 and shows 1.0.
    EXPECT_EQ(u8(std::string(test::offsetsField(ws.line(1, BlockRow::Level)))),
              "地ﾃﾞｼﾞ:1.0 BS/CS:CATV:1.0 CATV上り:JCSAT-3A/4B:SCC-B/C:FM:ｽｶﾊﾟｰ!:LTE:PILOT:2.0");
    // The levels are offset all the same.
    EXPECT_EQ(test::channelText(ws.line(0, BlockRow::Level), 100), "46.3");
}

TEST(ApplyOffset, SinglePrecisionOperandsAndTypedValues) {
    struct Case {
        const char* level;
        const char* value;
        OffsetSign sign;
        const char* expected;
    } cases[] = {
        {"45.3", "0.1", OffsetSign::Plus, "45.4"},
        {"45.3", "1.5", OffsetSign::Minus, "43.8"},
        {"45.3", "1..5", OffsetSign::Plus, "46.3"},
        // An empty value offsets by 0: the level is written again with one decimal,
        // from its single-precision value (0.15 is held as 0.15000000596...).
        {"0.15", "", OffsetSign::Plus, "0.2"},
        {"1.05", "", OffsetSign::Plus, "1.0"},
        {"45", "", OffsetSign::Plus, "45.0"},
        {"-0.04", "0", OffsetSign::Minus, "-0.0"},
        {"abc", "1", OffsetSign::Plus, "1.0"},
    };
    // Both operands are read in single precision and the sum written with one decimal: "1..5"
    // reads as 1, an unreadable level "abc" as 0, and 1.05, held just below 1.05, rewrites as
    // "1.0".
    for (const Case& c : cases) {
        WorksheetDocument ws = test::makeWorksheet(
            1, [&](int, BlockRow, int ch) -> std::string { return ch == 0 ? c.level : test::none(); });
        applyOffset(ws, request(c.value, c.sign, 0, 2, 2));
        EXPECT_EQ(test::channelText(ws.line(0, BlockRow::Level), 0), c.expected) << c.level << " " << c.value;
    }
}

// The offset list's channel ranges against the catalog: each item covers whole band
// groups, exactly the groups of its bands.
TEST(LevelOffsets, GroupRangesAreTheCatalogsBandGroups) {
    struct Case {
        const char* item;
        std::vector<const char*> bands;
    } cases[] = {
        {"地デジ", {"地上デジタル"}},
        {"BS/CS", {"BS", "110°CS"}},
        {"CATV", {"CATV"}},
        {"CATV上り", {"CATV上り"}},
        {"JCSAT-3A/4B", {"JCSAT-3A", "JCSAT-4B"}},
        {"SCC-B/C", {"SCC-B", "SCC-C"}},
        {"FM", {"FM"}},
        {"ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光", {"スカパー！プレミアムサービス光"}},
        {"LTE", {"LTE"}},
        {"PILOT", {"PILOT"}},
    };
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    const auto& items = offsetGroupItems();
    ASSERT_EQ(std::size(cases) + 1, items.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_STREQ(items[i].listText, c.item);
        // For each list item, a channel lies in its range exactly when its catalog band is one of
        // the item's bands.
        for (int ch = 0; ch < kChannelCount; ++ch) {
            bool inBands = false;
            for (const char* band : c.bands) inBands = inBands || catalog.channel(ch).band == cp(band);
            const bool inRange = ch >= items[i].firstChannel && ch <= items[i].lastChannel;
            EXPECT_EQ(inRange, inBands) << c.item << " channel " << ch;
        }
    }
    // The one extra last item, ALL, spans every channel.
    EXPECT_STREQ(items.back().listText, "ALL");
    EXPECT_EQ(items.back().firstChannel, 0);
    EXPECT_EQ(items.back().lastChannel, kChannelCount - 1);
}

// A band tab offsets, by default, the group of what it shows.
TEST(LevelOffsets, EachBandTabOffsetsItsOwnGroupByDefault) {
    const char* const expected[kBandTabCount] = {"地デジ",      "BS/CS",   "CATV", "CATV上り",       "JCSAT-3A/4B",
                                                 "JCSAT-3A/4B", "SCC-B/C", "FM",   "ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光", "LTE"};
    // Tabs 4 and 5 map to the same JCSAT-3A/4B item, so a tab's default group can cover more than
    // that tab shows.
    for (int tab = 0; tab < kBandTabCount; ++tab)
        EXPECT_STREQ(offsetGroupItems()[offsetGroupOfBandTab(tab)].listText, expected[tab]) << tab;
}

}  // namespace
}  // namespace mireva
