/*
 * Exercises the survey and compare commands in-process through runSurvey and runCompare, with a
 * survey library inside a temporary folder. The fixture adds the bundled sample site, and its
 * worksheet output must equal a stored expected worksheet byte for byte. The tests walk one survey
 * through add, list, worksheet, export, import and delete. They check wrong usage and missing
 * surveys against their exit statuses and error prefixes, a site that yields no place, and the
 * default per-user library with a damaged file moved aside. Compare is checked with inputs given
 * as a survey id, an exported file or a worksheet, and its summaries as JSON, CSV and text.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "core/text.h"
#include "support/test_support.h"
#include "surveys/survey_library.h"

namespace mireva::cli {
namespace {
namespace fs = std::filesystem;

using Result = test::ProgramRun;  // the exit status and what was printed

// Runs one survey invocation and gathers its status with everything written to both streams.
Result survey(Args args) {
    std::ostringstream out, err;
    const int status = runSurvey(args, out, err);
    return {status, out.str(), err.str()};
}

const fs::path kSite = test::sourcePath("samples/site");
// Read once, at static initialisation. The sample survey's worksheet output is compared with this
// throughout.
const std::string kExpectedWorksheet = test::readFile(test::sourcePath("tests/cli/expected/sample_worksheet.csv"));

class SurveyCommandTest : public ::testing::Test {
protected:
    // The sample site kept as a survey; its id.
    std::string addSample() {
        // Adds the sample site from its location table, data folder and settings file. On success,
        // add prints the new survey's id.
        const Result r = survey({"add", "--table", (kSite / "list.csv").string(), "--data", (kSite / "data").string(),
                                 "--settings", (kSite / "Mireva.ini").string(), "--library", library});
        EXPECT_EQ(r.status, kExitOk) << r.err;
        // The id comes back as printed, newline included, e.g. "1\n".
        return r.out;
    }

    test::TempDir dir;
    // Each test gets its own temporary folder, so the library starts empty.
    std::string library = (dir / "lib.sqlite").string();
};

// The whole round: a site added, listed, its worksheet written out byte for byte,
// exported, imported as a second survey, deleted.
TEST_F(SurveyCommandTest, ASurveyGoesRoundTheLibrary) {
    EXPECT_EQ(addSample(), "1\n");

    Result r = survey({"list", "--library", library});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // A tab-separated header and one row. The read and changed times depend on when the test runs,
    // so they are matched only by their pattern.
    EXPECT_TRUE(
        std::regex_match(r.out, std::regex("id\tproperty\ttest date\ttester\tplaces\tread at\tchanged at\n"
                                           "1\tサンプル集合住宅\t2026年4月12日\t点検担当\t5\t"
                                           "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d\t\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d\n")))
        << r.out;
    // With --json the same survey becomes an array of objects whose times are ISO 8601 with a UTC
    // offset.
    r = survey({"list", "--json", "--library", library});
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex(R"(\[\{"id":1,"property":"サンプル集合住宅","testDate":"2026年4月12日","tester":"点検担当",)"
                          R"("places":5,"readAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d",)"
                          R"("changedAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d"\}\]\n)")))
        << r.out;

    // The default form and --as-read must give the same bytes for the sample survey.
    for (const char* form : {"", "--as-read"}) {
        Args args = {"worksheet", "1", "--out", (dir / "w.csv").string(), "--library", library};
        if (*form) args.push_back(form);
        r = survey(args);
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(test::readFile(dir / "w.csv"), kExpectedWorksheet) << form;
    }

    r = survey({"export", "1", "--out", (dir / "a.mireva").string(), "--library", library});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // Export writes only the file; it prints nothing.
    EXPECT_EQ(r.out, "");
    r = survey({"import", (dir / "a.mireva").string(), "--library", library});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // The imported copy is a new survey and gets id 2, while survey 1 is still in the library.
    EXPECT_EQ(r.out, "2\n");

    r = survey({"delete", "1", "--library", library});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    r = survey({"list", "--library", library});
    // Two lines remain: the header and survey 2.
    EXPECT_EQ(splitLines(r.out).size(), 2u);
    // A row starting with id 1 would follow a newline.
    EXPECT_EQ(r.out.find("\n1\t"), std::string::npos);
    r = survey({"worksheet", "2", "--out", (dir / "w2.csv").string(), "--library", library});
    // The imported copy still yields the original worksheet after survey 1 is gone.
    EXPECT_EQ(test::readFile(dir / "w2.csv"), kExpectedWorksheet);
}

TEST_F(SurveyCommandTest, WrongUsageAndSurveysThatAreNotThere) {
    // Survey 1 exists, so the id 7 in the cases below names a survey that is not there.
    addSample();
    test::writeFile(dir / "worksheet.csv", kExpectedWorksheet);
    const std::string lib = library;
    struct Case {
        Args args;
        int status;
        std::string err;  // the start of stderr
    } cases[] = {
        {{}, kExitUsage, "usage: mireva-cli survey add"},
        {{"rename"}, kExitUsage, "mireva-cli survey: unknown action 'rename'"},
        {{"export", "--out", "x.mireva", "--library", lib}, kExitUsage, "mireva-cli survey export: missing ID"},
        {{"export", "1", "--library", lib}, kExitUsage, "mireva-cli survey export: missing --out"},
        {{"delete", "abc", "--library", lib}, kExitUsage, "mireva-cli survey delete: not a survey id: abc"},
        {{"delete", "0", "--library", lib}, kExitUsage, "mireva-cli survey delete: not a survey id: 0"},
        {{"delete", "1", "2", "--library", lib}, kExitUsage, "mireva-cli survey delete: unknown argument: 2"},
        {{"delete", "7", "--library", lib}, kExitUsage, "mireva-cli survey delete: 指定の測定記録がありません。 (7)"},
        {{"worksheet", "7", "--out", (dir / "o.csv").string(), "--library", lib},
         kExitUsage,
         "mireva-cli survey worksheet: 指定の測定記録がありません。 (7)"},
        {{"import", (dir / "none.mireva").string(), "--library", lib},
         kExitUsage,
         "mireva-cli survey import: 測定記録ファイルを読み込めません: " + (dir / "none.mireva").string() +
             ": No such file or directory"},
        {{"import", (dir / "worksheet.csv").string(), "--library", lib},
         kExitUsage,
         "mireva-cli survey import: 測定記録ファイルを読み込めません: " + (dir / "worksheet.csv").string() +
             ": Mireva３の測定記録ファイルではありません。"},
        {{"export", "1", "--out", (dir / "worksheet.csv" / "a.mireva").string(), "--library", lib},
         kExitFailed,
         "mireva-cli survey export: 測定記録ファイルを書き込めません: "},
        {{"worksheet", "1", "--out", (dir / "worksheet.csv" / "w.csv").string(), "--library", lib},
         kExitFailed,
         "mireva-cli survey worksheet: cannot write "},
        {{"list", "--library", (dir / "worksheet.csv" / "lib").string()},
         kExitUsage,
         "mireva-cli survey list: 測定記録を開けません: " + (dir / "worksheet.csv" / "lib").string()},
    };
    // Only the start of stderr is compared, because some messages go on with system error text.
    for (const Case& c : cases) {
        const Result r = survey(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
    // The writes aimed through worksheet.csv as if it were a folder must leave that file
    // untouched.
    EXPECT_EQ(test::readFile(dir / "worksheet.csv"), kExpectedWorksheet);
    EXPECT_EQ(survey({"--help"}).status, kExitOk);
    // Help for one action goes to stdout and starts with that action's usage.
    EXPECT_EQ(survey({"add", "--help"}).out.rfind("usage: mireva-cli survey add", 0), 0u);
}

// A site that gives no place adds nothing: the command says so with the number of
// missing files, and lists the error log's lines.
TEST_F(SurveyCommandTest, ASiteWithoutPlacesAddsNothing) {
    // A data folder holding no measurement files, so no place can be read.
    fs::create_directories(dir / "empty");
    Result r = survey({"add", "--table", (kSite / "list.csv").string(), "--data", (dir / "empty").string(),
                       "--settings", (kSite / "Mireva.ini").string(), "--library", library});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.out, "");
    // The summary gives the count of missing files, 8 here, and states that nothing was added.
    EXPECT_NE(r.err.find("mireva-cli survey add: 測定場所を1か所も読み込めませんでした。: 存在しないファイル: 8 件; "
                         "nothing was added\n"),
              std::string::npos)
        << r.err;
    // Each line of the error log names the file that could not be opened.
    EXPECT_NE(r.err.find((dir / "empty").string() + "/SINGLE/20260412/CSV/S0001.csv,ファイルを開けません\n"),
              std::string::npos)
        << r.err;
    r = survey({"list", "--library", library});
    // Only the header line remains, so the failed add left the library empty.
    EXPECT_EQ(splitLines(r.out).size(), 1u);

    r = survey(
        {"add", "--table", (dir / "none.csv").string(), "--data", (kSite / "data").string(), "--library", library});
    // A location table that cannot be read is wrong usage, unlike the empty data folder above,
    // which is a failure.
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err.rfind("mireva-cli survey add: cannot read the location table ", 0), 0u) << r.err;
}

TEST_F(SurveyCommandTest, TheDefaultLibraryIsThePerUserOneAndADamagedOneIsMovedAside) {
    const fs::path perUser = SurveyLibrary::defaultPath();
    // TempDir points the data folder into the temporary folder, so the per-user library is created
    // there.
    ASSERT_EQ(perUser.parent_path(), dir.dataFolder());
    // Content that cannot be opened as a library.
    test::writeFile(perUser, "not a library");
    Result r = survey({"add", "--table", (kSite / "list.csv").string(), "--data", (kSite / "data").string(),
                       "--settings", (kSite / "Mireva.ini").string()});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "1\n");
    // The add still succeeds in a fresh library. A note on stderr says where the damaged file was
    // moved.
    EXPECT_NE(r.err.find("mireva-cli: " + perUser.string() + " was damaged or not a survey library; it was moved to " +
                         dir.dataFolder().string() + "/surveys.damaged-"),
              std::string::npos)
        << r.err;
    r = survey({"list"});
    // list without --library uses the same default library and finds the one survey: header plus
    // one row.
    EXPECT_EQ(splitLines(r.out).size(), 2u);
}

Result compare(Args args) {
    std::ostringstream out, err;
    const int status = runCompare(args, out, err);
    return {status, out.str(), err.str()};
}

// The sample's worksheet with the level of its first place's channel "20" (地デジ) and
// the first place's name changed, so one level degrades and places are added and
// removed.
std::string editedSample() {
    // Replaces the first ",62.4," in the sample, 6 characters, with ",58.0,". That level drops by
    // 4.4 dB.
    std::string w = kExpectedWorksheet;
    const size_t at = w.find(",62.4,");
    w.replace(at, 6, ",58.0,");
    return w;
}

TEST_F(SurveyCommandTest, CompareTakesSurveysMirevaFilesAndWorksheets) {
    addSample();
    survey({"export", "1", "--out", (dir / "a.mireva").string(), "--library", library});
    // A worksheet in a file whose name is only digits.
    test::writeFile(dir / "12", editedSample());
    const std::string settings = (kSite / "Mireva.ini").string();
    // A file named with digits only is named "./12": "12" alone is a survey id.
    struct InFolder {
        fs::path before = fs::current_path();
        // Changes the working directory so "./12" resolves inside the temporary folder. The
        // destructor restores the previous directory even if an assertion returns early.
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(before); }
    } inFolder(dir.path());
    // The before side is given once as survey id 1 and once as the exported file. Both must give
    // the same results.
    for (const std::string& before : {std::string("1"), (dir / "a.mireva").string()}) {
        const Result r = compare({"--before", before, "--after", "./12", "--library", library, "--settings", settings,
                                  "--out", (dir / "diff.csv").string(), "--json"});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        // One of 77 compared levels changed: -4.4 dB, beyond the default threshold of 3, so it
        // counts as degraded. The mean change is -4.4 / 77 = -0.05714285714. The new 58.0 falls
        // below its standard value, so newlyBelow is 1.
        EXPECT_EQ(r.out.rfind("{\"matched\":5,\"added\":0,\"removed\":0,\"compared\":77,\"notCompared\":0,"
                              "\"degraded\":1,\"improved\":0,\"unchanged\":76,\"newlyBelow\":1,\"recovered\":0,"
                              "\"meanChange\":-0.05714285714,\"threshold\":3,\"bands\":{\"UHF\":{\"matched\":3,",
                              0),
                  0u)
            << r.out;
        const std::string csv = test::u8(test::readFile(dir / "diff.csv"));
        // The CSV row carries before 62.4, after 58.0 and the change -4.4.
        EXPECT_NE(csv.find("\r\n1F101,1,1,地デジ,20,62.4,58.0,-4.4,悪化,基準値以下になった\r\n"), std::string::npos)
            << csv;
    }
    // The sides are reversed, so the change becomes +4.4. With --threshold 4.5 it counts as
    // neither improved nor degraded: UHF shows 11 unchanged and 1 recovered, and a mean of +4.4 /
    // 11 = +0.40.
    const Result text = compare({"--before", (dir / "12").string(), "--after", "1", "--library", library, "--settings",
                                 settings, "--threshold", "4.5"});
    ASSERT_EQ(text.status, kExitOk) << text.err;
    const std::vector<std::string_view> lines = splitLines(text.out);
    // Without --json the text table has a header line, one line per band, and a total line: 12
    // lines.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0],
              "band      matched added removed compared notCompared degraded improved unchanged newlyBelow recovered "
              "meanChange");
    EXPECT_EQ(lines[1],
              "UHF             3     0       0       11           0        0        0        11          0 "
              "        1      +0.40");
    EXPECT_EQ(lines[11].substr(0, 9), "total    ");
}

TEST_F(SurveyCommandTest, CompareRefusesWhatItCannotCompare) {
    addSample();
    test::writeFile(dir / "w.csv", kExpectedWorksheet);
    // A location table copy: a CSV file that is neither a worksheet nor a survey file.
    test::writeFile(dir / "list.csv", test::readFile(kSite / "list.csv"));
    // These bytes must be refused with the damaged-file message of the case list.
    test::writeFile(dir / "bad.mireva", "\x89MIREVA-SURVEY\r\n\x1a\n\x01");
    const std::string w = (dir / "w.csv").string(), lib = library;
    struct Case {
        Args args;
        int status;
        std::string err;
    } cases[] = {
        {{"--before", w}, kExitUsage, "mireva-cli compare: missing --after"},
        {{"--before", w, "--after", w, "--threshold", "0"},
         kExitUsage,
         "mireva-cli compare: --threshold takes a number of dB greater than 0, not '0'"},
        {{"--before", w, "--after", w, "--threshold", "-3"}, kExitUsage, "mireva-cli compare: --threshold takes"},
        {{"--before", w, "--after", w, "--threshold", "3dB"}, kExitUsage, "mireva-cli compare: --threshold takes"},
        {{"--before", "9", "--after", w, "--library", lib},
         kExitUsage,
         "mireva-cli compare: 指定の測定記録がありません。 (9)"},
        {{"--before", (dir / "none.csv").string(), "--after", w},
         kExitUsage,
         "mireva-cli compare: cannot read " + (dir / "none.csv").string() + ": No such file or directory"},
        {{"--before", (dir / "list.csv").string(), "--after", w},
         kExitUsage,
         "mireva-cli compare: " + (dir / "list.csv").string() + " is neither a worksheet nor a .mireva file"},
        {{"--before", w, "--after", (dir / "bad.mireva").string()},
         kExitUsage,
         "mireva-cli compare: " + (dir / "bad.mireva").string() + ": ファイルが壊れています。"},
        {{"--before", w, "--after", w, "--settings", (dir / "Mirova.ini").string()},
         kExitUsage,
         "mireva-cli compare: cannot read the settings file"},
        {{"--before", w, "--after", w, "--out", (dir / "w.csv" / "d.csv").string()},
         kExitFailed,
         "mireva-cli compare: cannot write " + (dir / "w.csv" / "d.csv").string()},
    };
    // As above, only the start of stderr is compared.
    for (const Case& c : cases) {
        const Result r = compare(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace mireva::cli
