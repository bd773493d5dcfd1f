/*
 * Checks AggregationSummary, the record of which channels, display columns and measured rows hold
 * values. The tests cover the per-field rules of apply and the merging of two summaries with
 * takeMarks. They also cover how SummarySets saves a run and restores it, building a summary from
 * a WorksheetDocument, and recomputeChannelPresence, which rereads the level rows of a worksheet
 * file.
 */
#include "core/aggregation_summary.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/worksheet_document.h"
#include "support/test_support.h"

namespace mireva {
namespace {

// apply takes a row, a channel and whether the field holds a value. Frequency and LocalOsc rows
// mark nothing even with a value. MER and C/N rows set their presence flag even without a value.
// BerC without a value does not set berPresent, while BerA with a value does. A Level value marks
// channel 40 and its display column, which is 42.
TEST(AggregationSummary, RulesPerRow) {
    AggregationSummary s;
    s.apply(BlockRow::Frequency, 5, true);
    s.apply(BlockRow::LocalOsc, 5, true);
    EXPECT_EQ(s.channelHasValue[5], 0) << "a frequency alone does not mark a channel";
    s.apply(BlockRow::Mer, 6, false);
    s.apply(BlockRow::Cn, 6, false);
    EXPECT_EQ(s.merPresent, 1);
    EXPECT_EQ(s.cnPresent, 1);
    EXPECT_EQ(s.berPresent, 0);
    s.apply(BlockRow::BerC, 7, false);
    EXPECT_EQ(s.berPresent, 0);
    s.apply(BlockRow::Level, 40, true);
    EXPECT_EQ(s.channelHasValue[40], 1);
    EXPECT_EQ(s.columnHasValue[42], 1);
    EXPECT_EQ(s.columnHasValue[41], 0) << "the group's select-all slot is never set";
    s.apply(BlockRow::BerA, 8, true);
    EXPECT_EQ(s.berPresent, 1);
}

// Fields split into two parts, the rules applied to each part on its own and the marks
// of the second taken into the first: the same summary as the rules applied to every
// field in one summary.
TEST(AggregationSummary, TakingMarksEqualsApplyingTheRulesInOne) {
    struct Field {
        BlockRow row;
        int channel;
        bool value;
    };
    const std::vector<Field> fields = {{BlockRow::Level, 40, true},  {BlockRow::Frequency, 7, true},
                                       {BlockRow::Mer, 9, false},    {BlockRow::BerC, 12, false},
                                       {BlockRow::BerA, 12, true},   {BlockRow::Cn, 300, true},
                                       {BlockRow::Level, 509, true}, {BlockRow::LocalOsc, 3, true}};
    // Every split from 0, where all fields go to the second summary, to fields.size(), where all
    // go to the first, must merge to the same result. Channels 300 and 509 test indices far into
    // the catalog.
    for (size_t split = 0; split <= fields.size(); ++split) {
        AggregationSummary whole, first, second;
        for (size_t i = 0; i < fields.size(); ++i) {
            whole.apply(fields[i].row, fields[i].channel, fields[i].value);
            (i < split ? first : second).apply(fields[i].row, fields[i].channel, fields[i].value);
        }
        first.takeMarks(second);
        EXPECT_EQ(first, whole) << "split at " << split;
    }
}

// After takeRun, current equals the run. restoreSaved brings back the changed channel mark but
// leaves the lowered merPresent as it is.
TEST(SummarySets, ResetRestoresArraysButNotPresence) {
    SummarySets sets;
    AggregationSummary run;
    run.apply(BlockRow::Level, 3, true);
    run.apply(BlockRow::Mer, 3, false);
    sets.takeRun(run);
    EXPECT_EQ(sets.current, run);
    sets.current.channelHasValue[3] = 0;
    sets.current.merPresent = 0;
    sets.restoreSaved();
    EXPECT_EQ(sets.current.channelHasValue[3], 1);
    EXPECT_EQ(sets.current.merPresent, 0);
}

// A block line holds date, time, "P:item", an empty field and a mode field, then one field per
// catalog channel, with value at channel and kEmptyMark at every other. The item text is not what
// decides the row: the expectations below follow each line's place in the block.
std::string blockLine(const char* item, int channel, const std::string& value) {
    std::string line = "d,t,P:" + std::string(item) + ",,o";
    for (int c = 0; c < kChannelCount; ++c) line += "," + (c == channel ? value : std::string(kEmptyMark));
    return line;
}

// In block order the rows are frequency, local oscillator, level, BER A, BER, BER C, MER and C/N.
// "-" in BER A counts as a value, while kEmptyMark and an empty field do not, and values in the
// first two rows mark no channel.
TEST(SummaryFromWorksheet, MarksChannelsWithValuesInMeasuredRows) {
    WorksheetDocument doc;
    doc.hasHeader1 = doc.hasHeader2 = true;
    doc.lines = {blockLine("f", 1, "100"), blockLine("l", 2, "1"),        blockLine("lv", 3, "45.0"),
                 blockLine("ba", 4, "-"),  blockLine("b", 5, kEmptyMark), blockLine("bc", 6, ""),
                 blockLine("m", 7, "30"),  blockLine("c", 8, "20")};
    AggregationSummary s = summaryFromWorksheet(doc);
    EXPECT_EQ(s.channelHasValue[1], 0);
    EXPECT_EQ(s.channelHasValue[2], 0);
    EXPECT_EQ(s.channelHasValue[3], 1);
    EXPECT_EQ(s.channelHasValue[4], 1);
    EXPECT_EQ(s.channelHasValue[5], 0);
    EXPECT_EQ(s.channelHasValue[6], 0);
    EXPECT_EQ(s.channelHasValue[7], 1);
    EXPECT_EQ(s.channelHasValue[8], 1);
    EXPECT_EQ(s.berPresent, 1);
    EXPECT_EQ(s.merPresent, 1);
    EXPECT_EQ(s.cnPresent, 1);

    // An empty document gives a default-constructed summary.
    WorksheetDocument empty;
    EXPECT_EQ(summaryFromWorksheet(empty), AggregationSummary{});
}

// A missing file returns false and leaves current untouched. A readable one rebuilds
// channelHasValue from the level rows alone: channel 300 is cleared, while columnHasValue and
// berPresent keep their values.
TEST(RecomputeChannelPresence, RebuildsChannelsFromTheLevelRows) {
    test::TempDir dir;
    AggregationSummary current;
    current.channelHasValue[300] = 1;
    current.columnHasValue[5] = 1;
    current.berPresent = 1;
    EXPECT_FALSE(recomputeChannelPresence(dir / "none.csv", current));
    EXPECT_EQ(current.channelHasValue[300], 1);

    // Two header lines, one block: "－" for channel 0 and a number for channel 1 in the
    // level row; values in other rows do not count.
    auto row = [](const std::string& name, const std::string& values) {
        return "d,t,P:" + name + ",,o," + values + "\r\n";
    };
    // After two header lines the level row is the block's third line. Its "－" (code page 932) and
    // its empty field do not mark channels 0 and 2; the 9s in the other rows mark nothing.
    std::string content = "h1\r\nh2\r\n" + row("f", "1.0,2.0,3.0") + row("l", "－,－,－") +
                          row("lv", test::cp("－") + ",45.0,,") + row("a", "9,9,9") + row("b", "9") + row("c", "9") +
                          row("m", "9") + row("n", "9");
    test::writeFile(dir / "w.csv", content);
    ASSERT_TRUE(recomputeChannelPresence(dir / "w.csv", current));
    EXPECT_EQ(current.channelHasValue[0], 0);
    EXPECT_EQ(current.channelHasValue[1], 1);
    EXPECT_EQ(current.channelHasValue[2], 0);
    EXPECT_EQ(current.channelHasValue[300], 0);
    EXPECT_EQ(current.columnHasValue[5], 1);
    EXPECT_EQ(current.berPresent, 1);

    // A level row longer than the catalog does not reach past it.
    std::string wide = "h1\r\nh2\r\n" + row("f", "") + row("l", "") + row("lv", std::string(600 * 2, ',') + "1");
    test::writeFile(dir / "w.csv", wide);
    EXPECT_TRUE(recomputeChannelPresence(dir / "w.csv", current));
}

}  // namespace
}  // namespace mireva
