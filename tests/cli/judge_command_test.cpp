/*
 * Runs the judge subcommand as the built program and checks the CSV list of levels it writes. The
 * fixture puts a generated two-place worksheet and a settings file giving only a CATV standard
 * value into a temporary folder before each test. The tests cover output to stdout and to a file
 * given with --out, the bundled sample site, default settings when --settings is left out, and the
 * exit statuses for unusable input (2) and for a failed write (1).
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "core/channel_catalog.h"
#include "core/worksheet_document.h"
#include "support/test_support.h"

namespace mireva {
namespace {
using test::cp;

// The judge subcommand of the built program.
test::CliRun runJudge(const std::string& arguments) { return test::runCli("judge " + arguments); }

// Two places; the second has CATV channel "C13" (index 93) at 30 and channel 0 at "－".
std::string worksheetBytes() {
    WorksheetDocument doc;
    doc.hasHeader1 = doc.hasHeader2 = true;
    for (const char* name : {"1F", "2F-201"}) {
        for (int row = 0; row < kRowsPerPlace; ++row) {
            // Each place gets kRowsPerPlace rows. Row 2 is the one labelled as the level row, and
            // it is the row named in the expected output as "2F-201:レベル".
            std::string line = "d,t," + cp(name) + cp(row == 2 ? ":レベル" : ":周波数") + ",m,o";
            for (int c = 0; c < kChannelCount; ++c)
                line += "," + (row == 2 && c == 93 && name[0] == '2' ? std::string("30") : cp("－"));
            doc.lines.push_back(line);
        }
    }
    return doc.serialize();
}

class JudgeCommand : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string worksheet = (dir / "worksheet.csv").string();
    std::string settings = (dir / "Mireva.ini").string();
    void SetUp() override {
        test::writeFile(worksheet, worksheetBytes());
        // The only standard value is CATV=30. The expected list still contains the level 30, so a
        // level equal to its standard value is listed.
        test::writeFile(settings, "[StandardValue]\r\nCATV=30\r\n");
    }
};

TEST_F(JudgeCommand, WritesTheListToStandardOutputOrToAFile) {
    // The header line plus one row giving place row, band, channel name and level, with CRLF line
    // ends. No other cell contributes a row.
    const std::string expected = cp("測定場所,帯域,チャンネル,レベル\r\n2F-201:レベル,CATV,C13,30\r\n");
    test::CliRun run = runJudge("--worksheet " + worksheet + " --settings " + settings);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);

    std::string out = (dir / "below.csv").string();
    // The existing content must be replaced completely, and with --out nothing goes to stdout.
    test::writeFile(out, "old");
    run = runJudge("--worksheet " + worksheet + " --settings " + settings + " --out " + out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(test::readFile(out), expected);
}

// The bundled sample site with its settings file, as the README shows it.
TEST(JudgeCommandOnTheSample, ListsTheSampleLevelsBelowItsStandardValues) {
    const std::string worksheet = test::sourcePath("tests/cli/expected/sample_worksheet.csv").string();
    const std::string settings = test::sourcePath("samples/site/Mireva.ini").string();
    const std::string before = test::readFile(settings);
    test::CliRun run = runJudge("--worksheet " + worksheet + " --settings " + settings);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, cp("測定場所,帯域,チャンネル,レベル\r\n"
                          "1F102:レベル,地デジ,13,58.1\r\n1F102:レベル,地デジ,16,57.3\r\n"
                          "1F102:レベル,地デジ,20,59.8\r\n1F102:レベル,地デジ,23,58.8\r\n"
                          "1F102:レベル,地デジ,24,57.9\r\n1F102:レベル,地デジ,26,55.0\r\n"
                          "1F102:レベル,地デジ,27,56.4\r\n2F202:レベル,地デジ,27,59.4\r\n"));
    EXPECT_EQ(test::readFile(settings), before) << "judging must not rewrite the settings file";
}

TEST_F(JudgeCommand, DefaultSettingsComeFromTheDataFolder) {
    // TempDir is the data folder's home: no Mireva.ini there, so every standard value is 0.0.
    test::CliRun run = runJudge("--worksheet " + worksheet);
    EXPECT_EQ(run.status, 0);
    // Only the header line is printed. With every standard value at 0.0, the level 30 is not
    // listed.
    EXPECT_EQ(run.out, cp("測定場所,帯域,チャンネル,レベル\r\n"));
}

TEST_F(JudgeCommand, RefusesMissingInputsAndReportsAFailedWrite) {
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"", 2},
        {"--worksheet", 2},
        {"--worksheet " + worksheet + " --bogus", 2},
        {"--worksheet " + (dir / "none.csv").string(), 2},
        {"--worksheet " + worksheet + " --settings " + (dir / "none.ini").string(), 2},
#ifndef _WIN32
        {"--worksheet " + worksheet + " --settings /proc/self/mem", 2},  // opens, cannot be read
#endif
        {"--worksheet " + worksheet + " --settings " + worksheet + "/Mireva.ini", 2},
        {"--worksheet " + worksheet + " --settings " + settings + " --out " + (dir / "no" / "x.csv").string(), 1},
    };
    // Missing or unreadable inputs and wrong options give 2. Only writing into a folder that does
    // not exist gives 1.
    for (const Case& c : cases) EXPECT_EQ(runJudge(c.arguments).status, c.status) << c.arguments;
    // Naming a settings file that does not exist must not create it.
    EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

}  // namespace
}  // namespace mireva
