/*
 * Checks WorksheetLines against WorksheetDocument: for a set of edge-case inputs, both must agree
 * on header 2, every data line and the place count. It also checks looksLikeWorksheet on generated
 * worksheets and on text that is not a worksheet. A failed load must leave an empty worksheet.
 * Every line-end form from test::lineEndCases must read, aggregate, summarize and save the same as
 * its CR LF form.
 */
#include "core/worksheet_lines.h"

#include <gtest/gtest.h>

#include "core/aggregation_summary.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva {
namespace {

// The report reads the same lines as every other reader of the worksheet.
TEST(WorksheetLines, CutsLinesLikeTheWorksheetDocument) {
    // The inputs cover empty text, a lone header, LF endings, blank lines, a trailing bare CR and
    // a CR inside a line, so any difference in how the two readers split lines shows up.
    const char* contents[] = {"",
                              "h1",
                              "h1\r\nh2\r\n",
                              "h1\r\nh2\r\na\r\nb\r\n",
                              "h1\nh2\na",
                              "h1\r\nh2\r\n\r\n\r\nx",
                              "h1\r\nh2\r\na\r",
                              "h1\r\nh2\r\na\rb\r\n",
                              "\r\n\r\n\r\n"};
    for (const char* content : contents) {
        WorksheetDocument doc;
        doc.parse(content);
        WorksheetLines lines{std::string(content)};
        EXPECT_EQ(lines.hasHeader2(), doc.hasHeader2) << content;
        EXPECT_EQ(lines.header2(), doc.header2) << content;
        // ASSERT rather than EXPECT, because the loop below indexes both readers by doc's line
        // count.
        ASSERT_EQ(lines.dataLineCount(), doc.lines.size()) << content;
        for (size_t i = 0; i < doc.lines.size(); ++i) EXPECT_EQ(lines.dataLine(i), doc.lines[i]) << content;
        EXPECT_EQ(lines.placeCount(), doc.placeCount()) << content;
    }
}

TEST(WorksheetLines, OnlyAWorksheetLooksLikeOne) {
    EXPECT_TRUE(looksLikeWorksheet(WorksheetLines(test::makeWorksheet(0))));
    EXPECT_TRUE(looksLikeWorksheet(WorksheetLines(test::makeWorksheet(2))));
    EXPECT_FALSE(looksLikeWorksheet(WorksheetLines(std::string("NO,DATA_TYPE,DATE\r\n1,SINGLE,20240501\r\n"))));
    EXPECT_FALSE(looksLikeWorksheet(WorksheetLines(std::string())));
    // Image bytes that contain CR and LF still must not pass as a worksheet.
    EXPECT_FALSE(looksLikeWorksheet(WorksheetLines(std::string("\x89PNG\r\n\x1a\n"))));
}

TEST(WorksheetLines, UnreadableFileIsAnEmptyWorksheet) {
    test::TempDir dir;
    test::writeFile(dir / "w.csv", "h1\r\nh2\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    WorksheetLines lines;
    ASSERT_TRUE(lines.load(dir / "w.csv"));
    EXPECT_EQ(lines.placeCount(), 1);
    // Loading a missing file after a good one must drop the earlier place and header 2, not keep
    // the old content.
    EXPECT_FALSE(lines.load(dir / "missing.csv"));
    EXPECT_EQ(lines.placeCount(), 0);
    EXPECT_FALSE(lines.hasHeader2());
}

// Whatever ends its lines, a worksheet reads as the CR LF form of the same lines in
// every reader of the core, and a save writes that form.
TEST(WorksheetLines, EveryReaderTakesOtherLineEndsAsTheirCrLfForm) {
    const std::string crlf = test::makeWorksheet(
        2, [](int p, int c) { return c == 7 || (p == 1 && c == 12) ? std::string("45.3") : std::string(); });
    for (const test::LineEndCase& c : test::lineEndCases(crlf)) {
        test::TempDir dir;
        test::writeFile(dir / "w.csv", c.bytes);
        test::writeFile(dir / "crlf.csv", c.asCrLf);

        WorksheetLines lines, expected;
        ASSERT_TRUE(lines.load(dir / "w.csv")) << c.name;
        ASSERT_TRUE(expected.load(dir / "crlf.csv")) << c.name;
        ASSERT_EQ(lines.lineCount(), expected.lineCount()) << c.name;
        // Lines are compared one by one, not only counted, so a CR left at a line end would fail
        // here.
        for (size_t i = 0; i < lines.lineCount(); ++i) EXPECT_EQ(lines.line(i), expected.line(i)) << c.name << i;
        EXPECT_EQ(lines.placeCount(), 2) << c.name;

        AggregationSummary got, want;
        ASSERT_TRUE(recomputeChannelPresence(dir / "w.csv", got)) << c.name;
        ASSERT_TRUE(recomputeChannelPresence(dir / "crlf.csv", want)) << c.name;
        EXPECT_EQ(got.channelHasValue, want.channelHasValue) << c.name;
        EXPECT_EQ(got.channelHasValue[12], 1) << c.name;

        WorksheetDocument doc;
        ASSERT_TRUE(doc.load(dir / "w.csv")) << c.name;
        // Serializing what was loaded gives the CR LF bytes, not the bytes of the file.
        EXPECT_EQ(doc.serialize(), c.asCrLf) << c.name;
        // The expected summary comes from a document parsed straight from the CR LF text; the
        // lambda keeps that document local.
        EXPECT_EQ(summaryFromWorksheet(doc), [&] {
            WorksheetDocument d;
            d.parse(c.asCrLf);
            return summaryFromWorksheet(d);
        }()) << c.name;
        ASSERT_TRUE(doc.save(dir / "w.csv")) << c.name;
        EXPECT_EQ(test::readFile(dir / "w.csv"), c.asCrLf) << c.name;
    }
}

}  // namespace
}  // namespace mireva
