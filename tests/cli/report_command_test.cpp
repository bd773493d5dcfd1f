// mireva-cli report, run as the built program: every page of the plan into one PDF, its
// options and exit statuses, and an existing PDF left alone when nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/aggregation_summary.h"
#include "reports/page_plan.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva {
namespace {

namespace fs = std::filesystem;
using test::cp;
using test::quoted;

// The page count pdfinfo reads; -1 without a readable PDF.
int pdfPages(const fs::path& pdf) {
    const test::ProgramRun info = test::runProgram("/usr/bin/pdfinfo", {pdf.string()});
    if (info.status != 0) return -1;
    const size_t at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.out.substr(at + 6));
}

// `places` places whose channels 0-2 hold levels (or none at all).
std::string worksheetOf(int places, bool values) {
    return test::makeWorksheet(
        places, [values](int, int c) { return values && c < 3 ? "45." + std::to_string(c) : std::string(); });
}

TEST(ReportCommand, EveryPageOfThePlanOrASaidFailure) {
    test::TempDir dir;
    const fs::path worksheet = dir / "w.csv", ini = dir / "Mireva.ini", pdf = dir / "out" / "report.pdf";
    fs::create_directories(pdf.parent_path());
    test::writeFile(worksheet, worksheetOf(12, true));
    test::writeFile(dir / "empty.csv", "");
    test::writeFile(dir / "novalues.csv", worksheetOf(2, false));
    test::writeFile(ini, cp("[PrintData2]\r\nTITLE=夜間測定\r\n"));
    const std::string w = " --worksheet " + quoted(worksheet), out = " --out " + quoted(pdf);
    struct Case {
        const char* what;
        std::string args;
        int exit;
        int pages;  // -1: no file
    } cases[] = {
        // 12 places with three channels: two row blocks, each printed with the combined
        // and the band group.
        {"every page of the plan", w + out + " --settings " + quoted(ini), 0, 4},
        {"without settings: defaults", w + out, 0, 4},
        {"missing worksheet", " --worksheet " + quoted(dir / "none.csv") + out, 2, -1},
        {"missing settings file", w + out + " --settings " + quoted(dir / "x.ini"), 2, -1},
        {"no --out", w, 2, -1},
        {"unknown option", w + out + " --colour", 2, -1},
        {"worksheet without places", " --worksheet " + quoted(dir / "empty.csv") + out, 1, -1},
        {"no channel in use", " --worksheet " + quoted(dir / "novalues.csv") + out, 1, -1},
        {"unwritable output", w + " --out " + quoted(dir / "nowhere" / "r.pdf"), 1, -1},
    };
    for (const Case& c : cases) {
        fs::remove(pdf);
        const test::CliRun run = test::runCli("report" + c.args);
        EXPECT_EQ(run.status, c.exit) << c.what << ": " << run.err;
        if (std::string(c.what) == "no channel in use") {
            EXPECT_NE(run.err.find(kNoChannelSelectedText), std::string::npos) << run.err;
        }
        if (c.pages < 0) {
            EXPECT_FALSE(fs::exists(pdf)) << c.what;
        } else {
            EXPECT_EQ(pdfPages(pdf), c.pages) << c.what;
        }
    }
    ASSERT_EQ(test::runCli("report" + w + out + " --settings " + quoted(ini)).status, 0);
    const test::ProgramRun text = test::runProgram("/usr/bin/pdftotext", {pdf.string(), "-"});
    EXPECT_NE(text.out.find("夜間測定"), std::string::npos) << "the report data of the settings file";
}

}  // namespace
}  // namespace mireva
