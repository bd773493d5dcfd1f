/*
 * Checks scanMeterFolder, rowsNotYetListed and naturalLess against small meter cards built on
 * disk. The fixture writes a card with numbered and unnumbered CSV files under SINGLE, MULTI and
 * DATALOGGER dated folders. Next to them it places a text file, a PNG, a directory named like a
 * CSV, a name with a comma, a non-ASCII name and a lower-case "single" folder. The paths helper
 * flattens each scanned row to data type, date and file name, and checks the fields a scan must
 * leave empty. Scans start from the card root and from each level below it, and rowsNotYetListed
 * then numbers the scanned rows against an existing list.
 */
#include "ingest/meter_folder_scan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_io.h"
#include "support/test_support.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;

// A meter tree with the kinds of entries a real card holds besides measurement files.
class MeterFolderScanTest : public ::testing::Test {
protected:
    // Every file holds the same one-character text, so only names and folders tell them apart; the
    // directory created last has a CSV name, and since it never shows up in the expected lists, a
    // scan must skip directories that look like measurement files.
    void SetUp() override {
        data = dir / "meter";
        for (const char* f :
             {"SINGLE/20130405/CSV/10.csv", "SINGLE/20130405/CSV/2.csv", "SINGLE/20130405/CSV/a.CSV",
              "SINGLE/20130405/CSV/note.txt", "SINGLE/20130405/PNG/x.png", "SINGLE/20130406/CSV/1.csv",
              "MULTI/20130405/CSV/m.csv", "DATALOGGER/20130405/CSV/d.csv", "SINGLE/20130407/CSV/bad,name.csv",
              "SINGLE/20130407/CSV/屋上.csv", "single/20130405/CSV/lower.csv"}) {
            const fs::path file = data / pathFromUtf8(f);
            fs::create_directories(file.parent_path());
            test::writeFile(file, "x");
        }
        fs::create_directories(data / "SINGLE/20130407/CSV/folder.csv");
    }
    // Besides flattening, this asserts what a scan leaves to the table's owner: FILE_TYPE is
    // always "CSV" and NO and both placements are empty; the stored file name is in the form
    // test::cp gives (see the unusable-name test), so test::u8 turns it back for comparison with
    // UTF-8 literals.
    static std::vector<std::string> paths(const MeterFolderScan& scan) {
        std::vector<std::string> out;
        for (const LocationTableRow& r : scan.files) {
            EXPECT_EQ(r[kColFileType], "CSV");
            EXPECT_TRUE(r[kColNo].empty() && r[kColPlacement1].empty() && r[kColPlacement2].empty());
            out.push_back(r[kColDataType] + "/" + r[kColDate] + "/" + test::u8(r[kColFileName]));
        }
        return out;
    }

    test::TempDir dir;
    fs::path data;
};

// 1.csv from 20130406 leads because 1 is the smallest number, ahead of 2 and 10 from the earlier
// date; the text file, the PNG, DATALOGGER's file, bad,name.csv and the folder.csv directory never
// appear at any level.
TEST_F(MeterFolderScanTest, FindsTheMeasurementFilesInMemoryOrderFromAnyLevel) {
    // Numbered names by their number whatever their date, then the others.
    // On Windows "single" is the folder "SINGLE", so lower.csv is one of its files.
#ifdef _WIN32
    const std::vector<std::string> all = {
        "SINGLE/20130406/1.csv",     "SINGLE/20130405/2.csv", "SINGLE/20130405/10.csv",  "SINGLE/20130405/a.CSV",
        "SINGLE/20130405/lower.csv", "MULTI/20130405/m.csv",  "SINGLE/20130407/屋上.csv"};
    // Index of m.csv in all; the other lists are cut around it, so it must move with any change to
    // all.
    const size_t m = 5;  // where MULTI's file is
#else
    const std::vector<std::string> all = {"SINGLE/20130406/1.csv", "SINGLE/20130405/2.csv", "SINGLE/20130405/10.csv",
                                          "SINGLE/20130405/a.CSV", "MULTI/20130405/m.csv",  "SINGLE/20130407/屋上.csv"};
    const size_t m = 4;
#endif
    // Starting inside SINGLE gives all rows except MULTI's, in the same relative order.
    std::vector<std::string> single = all;
    single.erase(single.begin() + static_cast<std::ptrdiff_t>(m));
    const std::vector<std::string> single0405(all.begin() + 1, all.begin() + static_cast<std::ptrdiff_t>(m));
    struct Case {
        std::string start;
        std::vector<std::string> expected;
    };
    // Trailing separators and the CSV level itself must give the same rows as the folder above; a
    // folder with no CSV files, a non-CSV folder and a path that does not exist all give an empty
    // list rather than a failure.
    const Case cases[] = {
        {"", all},
        {"/", all},
        {"SINGLE", single},
        {"SINGLE/20130405", single0405},
        {"SINGLE/20130405/CSV/", single0405},
        {"MULTI/20130405/CSV", {all[m]}},
        {"DATALOGGER", {}},
        {"SINGLE/20130405/PNG", {}},
        {"missing", {}},
    };
    for (const Case& c : cases) {
        // For "/" a separator is appended to the native string itself, since data / "/" would
        // replace the path; the value_type cast is needed because native() may be a wide string.
        fs::path start = c.start.empty()  ? data
                         : c.start == "/" ? fs::path(data.native() + fs::path::value_type('/'))
                                          : data / c.start;
        EXPECT_EQ(paths(scanMeterFolder(start)), c.expected) << c.start;
    }
}

TEST_F(MeterFolderScanTest, NamesThatCannotStandInTheTableAreReportedNotAdded) {
    // bad,name.csv is reported by its path relative to the scanned folder, while the non-ASCII
    // name is kept and, sorting last, is the final row.
    MeterFolderScan scan = scanMeterFolder(data);
    EXPECT_EQ(scan.unusable, std::vector<std::string>{"SINGLE/20130407/CSV/bad,name.csv"});
    EXPECT_EQ(scan.files.back()[kColFileName], test::cp("屋上.csv"));
}

// Lower and mixed case folder names (single, Multi, Csv) are found on every platform, and the rows
// spell the data and file types in upper case while the file name keeps its own case (s1.CSV).
TEST(MeterFolderScan, FolderNamesMatchInAnyCaseAndAreWrittenInUpperCase) {
    test::TempDir dir;
    for (const char* f : {"card/single/20130405/csv/s1.CSV", "card/Multi/20130405/Csv/m1.csv"}) {
        fs::create_directories((dir / f).parent_path());
        test::writeFile(dir / f, "x");
    }
    for (const char* start : {"card", "card/single", "card/single/20130405", "card/single/20130405/csv"}) {
        MeterFolderScan scan = scanMeterFolder(dir / start);
        ASSERT_FALSE(scan.files.empty()) << start;
        const LocationTableRow& last = scan.files.back();
        EXPECT_EQ(last[kColDataType] + "/" + last[kColDate] + "/" + last[kColFileType] + "/" + last[kColFileName],
                  "SINGLE/20130405/CSV/s1.CSV")
            << start;
    }
    // Scanning the whole card, MULTI's row comes first and its type is also written in upper case.
    EXPECT_EQ(scanMeterFolder(dir / "card").files.front()[kColDataType], "MULTI");
}

// A card as the meter fills it: SINGLE and MULTI measurements numbered in the order
// they were taken, over two days. NO follows that order.
TEST(MeterFolderScan, SingleAndMultiFilesMixInTheMetersMemoryOrder) {
    test::TempDir dir;
    // The numbers run 1 to 10 across both kinds and both days, and S0010 is written before S0009,
    // so neither the folder nor the creation order decides the result.
    for (const char* f :
         {"SINGLE/20260412/CSV/S0001.csv", "MULTI/20260412/CSV/M0002.csv", "MULTI/20260412/CSV/M0003.csv",
          "SINGLE/20260412/CSV/S0004.csv", "MULTI/20260413/CSV/M0005.CSV", "SINGLE/20260413/CSV/S0010.csv",
          "SINGLE/20260413/CSV/S0009.csv"}) {
        fs::create_directories((dir / f).parent_path());
        test::writeFile(dir / f, "x");
    }
    std::vector<std::string> names;
    for (const LocationTableRow& r : rowsNotYetListed({}, scanMeterFolder(dir.path()).files))
        names.push_back(r[kColNo] + " " + r[kColFileName]);
    // S0009 comes before S0010 by value; with an empty existing list NO starts at 1, and M0005.CSV
    // keeps its upper-case extension.
    EXPECT_EQ(names, (std::vector<std::string>{"1 S0001.csv", "2 M0002.csv", "3 M0003.csv", "4 S0004.csv",
                                               "5 M0005.CSV", "6 S0009.csv", "7 S0010.csv"}));
}

TEST(RowsNotYetListed, SkipsFilesAlreadyListedAndNumbersOn) {
    // Field order is NO, DATA_TYPE, DATE, FILE_TYPE, FILE_NAME, PLACEMENT1, PLACEMENT2, as in the
    // table's header row.
    auto row = [](const char* no, const char* type, const char* date, const std::string& name, const char* p1 = "") {
        LocationTableRow r;
        r.field = {no, type, date, "CSV", name, p1, ""};
        return r;
    };
    // Five rows with NO values up to 14, including a PNG row and one whose kind is lower-case
    // "single"; a new row is still numbered 6, one past the row count and not past the largest NO.
    const std::vector<LocationTableRow> existing = {
        row("5", "SINGLE", "20130405", "a.csv", "1F"), row("9", "PNG", "20130405", "p.png"),
        row("12", "SINGLE", "20130405", "M0008.CSV"), row("13", "single", "20130405", "b.csv"),
        row("14", "SINGLE", "20130405", test::cp("ア.csv"))};
    struct Case {
        const char* what;
        LocationTableRow scanned;
        bool added;
    };
    const Case cases[] = {
        {"listed", row("", "SINGLE", "20130405", "a.csv"), false},
        {"another date", row("", "SINGLE", "20130406", "a.csv"), true},
        {"another kind", row("", "MULTI", "20130405", "a.csv"), true},
        {"listed in another letter case", row("", "SINGLE", "20130405", "A.CSV"), false},
        {"listed in another letter case, the other way", row("", "SINGLE", "20130405", "m0008.csv"), false},
        // A row the reading run passes over does not stand for the file.
        {"listed under a kind the run skips", row("", "SINGLE", "20130405", "b.csv"), true},
        // Letter case is that of the names, not of the bytes: the second byte of ア
        // (83 41) is "A", of ヂ (83 61) "a", and they are two names.
        {"a character whose second byte is a letter", row("", "SINGLE", "20130405", test::cp("ヂ.csv")), true},
        {"that character itself", row("", "SINGLE", "20130405", test::cp("ア.csv")), false},
    };
    for (const Case& c : cases) {
        // Each case offers one scanned row; when it is added, the result must equal that row with
        // only NO filled in.
        const std::vector<LocationTableRow> fresh = rowsNotYetListed(existing, {c.scanned});
        ASSERT_EQ(fresh.size(), c.added ? 1u : 0u) << c.what;
        if (c.added) {
            LocationTableRow numbered = c.scanned;
            numbered[kColNo] = "6";
            EXPECT_EQ(fresh[0], numbered) << c.what;
        }
    }

    // Within one scan the first of two names for one file is taken, and the numbers
    // run on from the list's end.
    const std::vector<LocationTableRow> scanned = {row("", "SINGLE", "20130406", "x.csv"),
                                                   row("", "SINGLE", "20130406", "X.csv"),
                                                   row("", "MULTI", "20130406", "y.csv")};
    // x.csv and X.csv name one file, so only the first is kept, and the two new rows take 6 and 7.
    EXPECT_EQ(rowsNotYetListed(existing, scanned),
              (std::vector<LocationTableRow>{row("6", "SINGLE", "20130406", "x.csv"),
                                             row("7", "MULTI", "20130406", "y.csv")}));
    // A scan checked against its own rows adds nothing, including the second spelling of x.csv.
    EXPECT_TRUE(rowsNotYetListed(scanned, scanned).empty());
}

TEST(NaturalLess, OrdersDigitRunsByValue) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"2.csv", "10.csv", true},  {"10.csv", "2.csv", false},  {"file9", "file10", true},
        {"a", "b", true},           {"abc", "abcd", true},       {"20130405", "20130406", true},
        {"007.csv", "7.csv", true}, {"7.csv", "007.csv", false}, {"x.csv", "x.csv", false},
        {"MULTI", "SINGLE", true},
    };
    // Digit runs compare by value, so 9 < 10; equal values with leading zeros put the longer run
    // first ("007" before "7"), and equal strings are not less.
    for (const Case& c : cases) EXPECT_EQ(naturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace mireva
