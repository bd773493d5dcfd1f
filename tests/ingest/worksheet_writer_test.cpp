/*
 * Checks the worksheet text writer: worksheetHeaderLines builds two CRLF-ended header lines from
 * the set of wanted channels, and appendPlaceBlock appends one place's eight result lines while
 * marking in an AggregationSummary which channels and rows held values. Every line starts with
 * five fixed fields (date, time, place, mode, offsets), then one field per wanted channel, so with
 * all channels wanted channel c sits at field 5 + c. Header lines end with a comma and so carry
 * one field more than data lines.
 */
#include "ingest/worksheet_writer.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "support/test_support.h"

namespace mireva {
namespace {

using test::cp;

// Marks every channel wanted, so the output has a column for each channel.
ChannelWanted allWanted() {
    ChannelWanted w;
    w.fill(1);
    return w;
}

TEST(WorksheetWriter, HeaderLines) {
    std::string headers = worksheetHeaderLines(allWanted());
    std::vector<std::string_view> lines = splitLines(headers);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(headers.substr(headers.size() - 2), "\r\n");
    std::vector<std::string_view> groups = splitFields(lines[0]);
    // 5 fixed fields, one per channel (510), and the empty field after the trailing comma.
    ASSERT_EQ(groups.size(), 516u);
    EXPECT_EQ(lines[0].substr(0, 5 + cp("地上波デジタル").size() + 1), ",,,,," + cp("地上波デジタル") + ",");
    // A group name appears only in the column where the group starts; the group's other columns
    // stay empty, as field 5 + 41 shows.
    EXPECT_EQ(groups[5 + 40], cp("BS（右旋）"));
    EXPECT_EQ(groups[5 + 65], cp("BS(左旋)"));
    EXPECT_EQ(groups[5 + 377], cp("ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光"));
    EXPECT_EQ(groups[5 + 490], "PILOT");
    EXPECT_EQ(groups[5 + 41], "");
    EXPECT_EQ(groups[515], "");
    std::vector<std::string_view> names = splitFields(lines[1]);
    ASSERT_EQ(names.size(), 516u);
    EXPECT_EQ(std::string(lines[1].substr(0, 60)).find(cp("日付,時刻,測定場所,測定モード,レベルオフセット(dB),13,14,")),
              0u);
    EXPECT_EQ(names[5 + 240], "UL 1");
    EXPECT_EQ(names[514], "PL 20");
    EXPECT_EQ(names[515], "");
}

TEST(WorksheetWriter, HeaderLinesOfSomeChannels) {
    ChannelWanted w{};
    w[1] = w[2] = w[41] = 1;
    // With only channels 1, 2 and 41 wanted, each group name moves to the group's first wanted
    // column, here channel 41 rather than the unwanted BS start 40, and the names line lists just
    // 14, 15 and BS-3.
    EXPECT_EQ(worksheetHeaderLines(w), ",,,,," + cp("地上波デジタル") + ",," + cp("BS（右旋）") + ",\r\n" +
                                           cp("日付,時刻,測定場所,測定モード,レベルオフセット(dB),14,15,BS-3,\r\n"));
}

// Values at channel 7 on four rows and a level at channel 509; the BER text "---" is one the
// writer shows as the empty mark.
PlaceAccumulator onePlace(unsigned mode) {
    PlaceAccumulator acc;
    acc.clear();
    acc.date = "2013/04/05";
    acc.time = "10:20:30";
    acc.place = cp("1F101");
    acc.modeBits = mode;
    acc.setValue(BlockRow::Frequency, 7, "515.142857");
    acc.setValue(BlockRow::Level, 7, "45.3");
    acc.setValue(BlockRow::Ber, 7, "---");
    acc.setValue(BlockRow::Mer, 7, "30.5");
    acc.setValue(BlockRow::Level, 509, "40.0");
    return acc;
}

TEST(WorksheetWriter, PlaceBlock) {
    AggregationSummary summary;
    std::string out;
    appendPlaceBlock(out, onePlace(0x0001), allWanted(), summary);
    std::vector<std::string_view> lines = splitLines(out);
    ASSERT_EQ(lines.size(), 8u);
    const char* items[] = {"周波数", "局発", "レベル", "BER A", "BER", "BER C", "MER", "C/N"};
    for (int r = 0; r < 8; ++r) {
        std::vector<std::string_view> f = splitFields(lines[r]);
        // Data lines have no trailing comma: 5 fixed fields plus 510 channels.
        ASSERT_EQ(f.size(), 515u) << r;
        EXPECT_EQ(f[0], "2013/04/05");
        EXPECT_EQ(f[1], "10:20:30");
        // Field 2 joins the place name and the row's item with a colon, one item per line in the
        // fixed row order.
        EXPECT_EQ(f[2], cp("1F101:") + cp(items[r]));
        EXPECT_EQ(f[3], "UHF ");
        EXPECT_EQ(f[4], ChannelCatalog::instance().initialOffsetsText());
        EXPECT_EQ(f[5], kEmptyMark);
    }
    // Channel 7 lands in field 5 + 7 = 12.
    EXPECT_EQ(splitFields(lines[0])[12], "515.142857");
    EXPECT_EQ(splitFields(lines[2])[12], "45.3");
    EXPECT_EQ(splitFields(lines[2])[514], "40.0");
    EXPECT_EQ(splitFields(lines[4])[12], kEmptyMark);  // "---"
    EXPECT_EQ(splitFields(lines[6])[12], "30.5");
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    EXPECT_EQ(out.find("\n\n"), std::string::npos);

    // Level and MER mark channel 7, the level marks 509; frequency alone marks nothing.
    EXPECT_EQ(summary.channelHasValue[7], 1);
    EXPECT_EQ(summary.channelHasValue[509], 1);
    EXPECT_EQ(summary.columnHasValue[ChannelCatalog::displayPosition(509)], 1);
    // BER held only "---", so no BER counts; the MER value at channel 7 is expected to set both
    // merPresent and cnPresent.
    EXPECT_EQ(summary.berPresent, 0);
    EXPECT_EQ(summary.merPresent, 1);
    EXPECT_EQ(summary.cnPresent, 1);
    int marked = 0;
    for (int v : summary.channelHasValue) marked += v;
    EXPECT_EQ(marked, 2);
}

// Values set in any order, at the first and the last channel, side by side, set twice
// or set to a text shown as empty, land in their own columns; every other field is the
// empty mark. A place reused after clear() keeps nothing of the one before.
TEST(WorksheetWriter, ValuesLandInTheirColumnsWhateverTheOrderTheyWereSetIn) {
    struct Set {
        int channel;
        const char* text;
    };
    const std::vector<std::vector<Set>> cases = {
        {{509, "1"}, {0, "2"}, {200, "3"}, {7, "---"}, {1, "4"}},
        {{0, "a"}, {0, ""}, {508, "b"}, {509, "c"}},
        {{300, "x"}, {300, "y"}},
        {{5, "---"}, {6, ""}},
        {},
    };
    PlaceAccumulator acc;
    for (const std::vector<Set>& sets : cases) {
        acc.clear();
        acc.date = "2013/04/05";
        // Every channel starts as the empty mark; a later set of the same channel overwrites the
        // earlier one, and empty or "---" text expects the mark.
        std::vector<std::string> expected(kChannelCount, kEmptyMark);
        for (const Set& s : sets) {
            acc.setValue(BlockRow::Level, s.channel, s.text);
            const std::string text = s.text;
            expected[static_cast<size_t>(s.channel)] = text.empty() || text == "---" ? kEmptyMark : text;
        }
        AggregationSummary summary;
        std::string out;
        appendPlaceBlock(out, acc, allWanted(), summary);
        const std::vector<std::string_view> fields = splitFields(splitLines(out)[2]);
        ASSERT_EQ(fields.size(), 5u + kChannelCount) << sets.size();
        for (size_t c = 0; c < kChannelCount; ++c) EXPECT_EQ(fields[5 + c], expected[c]) << "channel " << c;
        // A channel counts as having a value only when its field shows something other than the
        // empty mark.
        for (size_t c = 0; c < kChannelCount; ++c)
            EXPECT_EQ(summary.channelHasValue[c], expected[c] != kEmptyMark ? 1 : 0) << "channel " << c;
    }
}

TEST(WorksheetWriter, ModeField) {
    struct Case {
        unsigned bits;
        std::string first, others;
    } cases[] = {
        {0, " - ", ""},
        {0x0001 | 0x0002 | 0x0004, "UHF BS CS ", "UHF BS CS "},
        {0x0020 | 0x0800, "JCSAT3A " + cp("ｽｶﾊﾟｰ!") + " ", "JCSAT3A " + cp("ｽｶﾊﾟｰ!") + " "},
    };
    for (const Case& c : cases) {
        AggregationSummary summary;
        std::string out;
        appendPlaceBlock(out, onePlace(c.bits), allWanted(), summary);
        std::vector<std::string_view> lines = splitLines(out);
        // With no mode bits the first line shows " - " and the rest stay empty; with any bit set,
        // every line repeats the same mode text, each name followed by a space.
        EXPECT_EQ(fieldAt(lines[0], 3), c.first) << c.bits;
        for (int r = 1; r < 8; ++r) EXPECT_EQ(fieldAt(lines[r], 3), c.others) << c.bits;
    }
}

TEST(WorksheetWriter, UnwantedChannelsAreLeftOutAndNotMarked) {
    ChannelWanted w{};
    w[509] = 1;
    AggregationSummary summary;
    std::string out;
    appendPlaceBlock(out, onePlace(0), w, summary);
    // Only channel 509 is wanted: five fixed fields plus one column, and channel 7's values are
    // neither written nor counted.
    EXPECT_EQ(splitFields(splitLines(out)[2]).size(), 6u);
    EXPECT_EQ(summary.channelHasValue[7], 0);
    EXPECT_EQ(summary.channelHasValue[509], 1);
}

}  // namespace
}  // namespace mireva
