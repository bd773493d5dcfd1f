/*
 * Checks writing and reading location tables. formatLocationTable puts a fixed header before the
 * rows and numbers them 1 to n in list order, with CR LF line ends. writeLocationTable puts that
 * text in a file and reports a failure through its error string. parseLocationTableRows cuts every
 * line after the first into seven fields. checkLocationTableContent decides whether some text is a
 * location table, and loadLocationTableRows applies the file and content checks before it returns
 * rows or a fault with an error number.
 */
#include "ingest/location_table_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/test_support.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;

// Builds a row with its seven fields in column order. The two placement fields pass through
// test::cp, as the expected text does.
LocationTableRow row(const char* no, const char* type, const char* date, const char* fileType, const char* name,
                     const char* p1, const char* p2) {
    LocationTableRow r;
    r.field = {no, type, date, fileType, name, test::cp(p1), test::cp(p2)};
    return r;
}

// The NO values 3, 7 and 9 are replaced by 1, 2 and 3 from list order. An empty PLACEMENT2 still
// leaves its comma before the line end.
TEST(LocationTableWriter, RenumbersInListOrderWithHeaderAndCrLf) {
    std::vector<LocationTableRow> rows = {
        row("3", "SINGLE", "20130405", "CSV", "a.csv", "1F", "101"),
        row("7", "MULTI", "20130406", "CSV", "b.csv", "１Ｆ", "ﾛﾋﾞｰ"),
        row("9", "SINGLE", "20130407", "CSV", "c.csv", "屋上", ""),
    };
    EXPECT_EQ(formatLocationTable(rows),
              "NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n"
              "1,SINGLE,20130405,CSV,a.csv,1F,101\r\n"
              "2,MULTI,20130406,CSV,b.csv," +
                  test::cp("１Ｆ,ﾛﾋﾞｰ") +
                  "\r\n"
                  "3,SINGLE,20130407,CSV,c.csv," +
                  test::cp("屋上") + ",\r\n");
}

TEST(LocationTableWriter, EmptyListWritesTheHeaderOnly) {
    // No rows gives the header line alone, still ending in CR LF.
    EXPECT_EQ(formatLocationTable({}), "NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n");
}

TEST(LocationTableWriter, WritesTheFileAndReadsItBack) {
    test::TempDir dir;
    fs::path file = dir / "table.csv";
    // The old content is longer than the new table, so comparing the whole file shows that no tail
    // of the old text is left.
    test::writeFile(file, "old content that is longer than the new table ...........................");
    std::vector<LocationTableRow> rows = {row("5", "SINGLE", "20130405", "CSV", "a.csv", "2F", "201"),
                                          row("9", "MULTI", "20130405", "CSV", "b.csv", "2F", "")};
    std::string error;
    ASSERT_TRUE(writeLocationTable(file, rows, &error)) << error;
    EXPECT_EQ(test::readFile(file), formatLocationTable(rows));
    // No file named table.csv.tmp is left beside the table after a successful write.
    EXPECT_FALSE(fs::exists(dir / "table.csv.tmp"));

    const LocationTableLoad back = loadLocationTableRows(file);
    ASSERT_TRUE(back.ok());
    // The table was written with the numbers 1 and 2, so the expected rows are renumbered the same
    // way before the comparison.
    rows[0][kColNo] = "1";
    rows[1][kColNo] = "2";
    EXPECT_EQ(back.rows, rows);
}

TEST(LocationTableWriter, AFailedWriteIsReportedAndLeavesTheOldFile) {
    test::TempDir dir;
    std::vector<LocationTableRow> rows = {row("1", "SINGLE", "20130405", "CSV", "a.csv", "1F", "")};
    std::string error;
    // A folder that does not exist cannot hold the table; the call returns false and fills the
    // error string.
    EXPECT_FALSE(writeLocationTable(dir / "missing" / "table.csv", rows, &error));
    EXPECT_FALSE(error.empty());

    // A table the user made read-only is not rewritten: the old table stays.
    fs::path file = dir / "table.csv";
    test::writeFile(file, "old");
    test::makeReadOnly(file);
    error.clear();
    // A read-only file makes the write fail with an error, and its content stays "old".
    EXPECT_FALSE(writeLocationTable(file, rows, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::readFile(file), "old");
}

TEST(LocationTableRows, ParsesEveryLineAfterTheHeader) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<LocationTableRow> expected;
    };
    // The first line is always dropped as the header. Each later non-blank line becomes a row of
    // exactly seven fields, filled with empties or cut short, with the text kept byte for byte,
    // leading blanks in NO included.
    const Case cases[] = {
        {"header skipped whatever it holds, NO kept as written",
         "anything\r\n5,SINGLE,20130405,CSV,a.csv,1F,101\r\n9,MULTI,20130405,CSV,b.csv,1F,\r\n",
         {row("5", "SINGLE", "20130405", "CSV", "a.csv", "1F", "101"),
          row("9", "MULTI", "20130405", "CSV", "b.csv", "1F", "")}},
        {"missing fields stay empty, extra fields dropped",
         "h\n1,PNG,20130405\n2,SINGLE,20130405,CSV,c.csv,1F,102,extra,more\n",
         {row("1", "PNG", "20130405", "", "", "", ""), row("2", "SINGLE", "20130405", "CSV", "c.csv", "1F", "102")}},
        {"last line without a line end, blank lines passed over",
         "h\r\n\r\n 7,SINGLE,20130405,CSV,d.csv,B1,x",
         {row(" 7", "SINGLE", "20130405", "CSV", "d.csv", "B1", "x")}},
        {"code page 932 bytes kept, including a trail byte 0x5C",
         "h\r\n1,SINGLE,20130405,CSV,e.csv," + test::cp("表示") + ",\r\n",
         {row("1", "SINGLE", "20130405", "CSV", "e.csv", "表示", "")}},
        {"header only", "NO,DATA_TYPE\r\n", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseLocationTableRows(c.content), c.expected) << c.name;
}

TEST(LocationTableRows, LoadRefusesWhatIsNotAReadableFile) {
    test::TempDir dir;
    struct Case {
        const char* what;
        fs::path path;
        LocationTableFault fault;
        int errorNumber;
    };
    test::writeFile(dir / "file", "x");
    // A missing file and an empty path both fail to open with ENOENT. A folder and, off Windows, a
    // device open but are not regular files, so they report NotAFile with errno 0. A path through
    // a regular file gives ENOTDIR. No case returns rows.
    const Case cases[] = {
        {"missing", dir / "missing.csv", LocationTableFault::CannotOpen, ENOENT},
        {"empty path", "", LocationTableFault::CannotOpen, ENOENT},
        {"a folder", dir.path(), LocationTableFault::NotAFile, 0},
#ifndef _WIN32
        // Windows names neither a path through a file nor a device this way.
        {"through a file", dir / "file" / "t.csv", LocationTableFault::CannotOpen, ENOTDIR},
        {"a device", "/dev/null", LocationTableFault::NotAFile, 0},
#endif
    };
    for (const Case& c : cases) {
        const LocationTableLoad load = loadLocationTableRows(c.path);
        EXPECT_EQ(load.fault, c.fault) << c.what;
        EXPECT_EQ(load.errorNumber, c.errorNumber) << c.what;
        EXPECT_TRUE(load.rows.empty()) << c.what;
    }
}

// What the editor takes as a location table, and why it refuses other files.
TEST(LocationTableRows, ContentThatIsNotATableIsRefusedWithItsFault) {
    const std::string header = "NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n";
    const std::string item = "1,SINGLE,20130405,CSV,a.csv,1F,101\r\n";
    const std::string meterFile = "測定データ名,S\r\n日付,2013/04/05\r\n13,地上デジタル,473.142857,61.5\r\n";
    using F = LocationTableFault;
    struct Case {
        const char* what;
        std::string content;
        LocationTableFault fault;
    };
    // A table is accepted when its first field, after dropping a byte order mark, quotes and
    // blanks, is NO in any case, and at least one line has a NO from 1 to 100000. A trailing 0x1A
    // is allowed. A NUL, a control byte or UTF-16 text makes it Binary. Any other first field,
    // "NOTE" included, gives OtherHeader, and a table with no usable NO gives NoItem.
    const Case cases[] = {
        {"the editor's own table", header + item, F::None},
        {"the header alone: an empty table", header, F::None},
        {"a header naming only NO, in lower case, with blanks", " no ,type\n 7,SINGLE,x,CSV,y.csv,B1,\n", F::None},
        {"a quoted header, a UTF-8 byte order mark", "\xEF\xBB\xBF\"NO\",\"DATA_TYPE\"\r\n" + item, F::None},
        {"lines without a usable NO beside one with it", header + "x,SINGLE\r\n0,SINGLE\r\n" + item, F::None},
        {"NO 100000 is the last usable", header + "100000,SINGLE\r\n", F::None},
        {"an end-of-file mark after the last line", header + item + "\x1A", F::None},
        {"code page 932 text", header + "1,SINGLE,20130405,CSV,a.csv," + test::cp("屋上") + ",\r\n", F::None},
        {"empty", "", F::Empty},
        {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), F::Binary},
        {"a NUL inside a table", header + std::string("1,SINGLE\0,x\r\n", 13), F::Binary},
        {"UTF-16", std::string("N\0O\0,\0", 6), F::Binary},
        {"a control byte", header + "1,SINGLE\x07\r\n", F::Binary},
        {"a meter file (UTF-8), whose lines start with channel numbers", meterFile, F::OtherHeader},
        {"a worksheet", ",,,,,地上波デジタル,,,\r\n1,1F101,周波数,473.142857\r\n", F::OtherHeader},
        {"no header, the first line an item", item + item, F::OtherHeader},
        {"a header of NO only by its start", "NOTE,x\r\n" + item, F::OtherHeader},
        {"no line with a NO", header + "a,b\r\n,SINGLE\r\n0,SINGLE\r\n", F::NoItem},
        {"NO beyond 100000", header + "100001,SINGLE\r\n-1,SINGLE\r\n", F::NoItem},
    };
    for (const Case& c : cases) EXPECT_EQ(checkLocationTableContent(c.content), c.fault) << c.what;

    // A file is checked the same way; a refused one gives no rows.
    test::TempDir dir;
    test::writeFile(dir / "meter.csv", meterFile);
    // Loading applies the same content check: the meter file is refused as OtherHeader with no
    // rows, and a real table gives its single row.
    const LocationTableLoad refused = loadLocationTableRows(dir / "meter.csv");
    EXPECT_EQ(refused.fault, F::OtherHeader);
    EXPECT_TRUE(refused.rows.empty());
    test::writeFile(dir / "t.csv", header + item);
    const LocationTableLoad loaded = loadLocationTableRows(dir / "t.csv");
    EXPECT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.rows.size(), 1u);
}

}  // namespace
}  // namespace mireva
