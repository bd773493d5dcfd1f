// mireva-cli chart on the bundled sample site: one picture per place and band tab
// holding levels, named after both, drawn as the program draws it; options and
// failures.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <stdlib.h>

#include "charts/level_chart_model.h"
#include "charts/ui/level_chart_image.h"
#include "charts/ui/level_chart_renderer.h"
#include "core/file_io.h"
#include "core/worksheet_document.h"
#include "settings/settings_file.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva {
namespace {

namespace fs = std::filesystem;

// Only the exit status of the command line is kept; its output is dropped.
int runCli(const std::string& arguments) { return test::runCli(arguments).status; }

using test::quoted;

// The is_directory check makes a missing folder give an empty set, where directory_iterator would
// throw.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// SetUp builds w.csv from the sample site with the aggregate command and loads it. A failed ASSERT
// there stops the test before its body runs.
class ChartCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        worksheetPath = dir / "w.csv";
        ASSERT_EQ(runCli("aggregate --table " + quoted(test::sourcePath("samples/site/list.csv")) + " --data " +
                         quoted(test::sourcePath("samples/site/data")) + " --out " + quoted(worksheetPath)),
                  0);
        ASSERT_TRUE(worksheet.load(worksheetPath));
        settings = test::sourcePath("samples/site/Mireva.ini");
    }
    // These are the three options every successful chart run needs; each test adds its own options
    // after them.
    std::string base(const fs::path& out) const {
        return "chart --worksheet " + quoted(worksheetPath) + " --out " + quoted(out) + " --settings " +
               quoted(settings);
    }

    test::TempDir dir;
    fs::path worksheetPath, settings;
    WorksheetDocument worksheet;
};

TEST_F(ChartCommandTest, OnePicturePerPlaceAndBandHoldingLevels) {
    const fs::path out = dir / "charts" / "all";  // created with its parent
    ASSERT_EQ(runCli(base(out)), 0);

    // The expected set is rebuilt from the worksheet itself: one name for each place and tab with
    // any level text that holdsLevel accepts, using the 1-based place number.
    std::set<std::string> expected;
    for (int p = 0; p < worksheet.placeCount(); ++p)
        for (int tab = 0; tab < kBandTabCount; ++tab)
            for (const ChannelLevel& level : bandLevelsOfLine(worksheet.line(p, BlockRow::Level), tab))
                if (holdsLevel(level.text)) expected.insert(levelChartFileName(p + 1, tab, "png"));
    ASSERT_FALSE(expected.empty());
    // Command file names use the four-digit place number and "UHF" for tab 0. The window's offered
    // name uses the place name and "地デジ" instead.
    EXPECT_TRUE(expected.count("0001_UHF.png"));
    EXPECT_EQ(filesIn(out), expected);

    // The same drawing as the program's for the same place, band and settings.
    ReportSettings s;
    SettingsFile(settings).readStandardValues(s);
    SettingsFile(settings).readBroadcasterNames(s);
    const std::string& line = worksheet.line(0, BlockRow::Level);
    const LevelChartModel chart =
        buildLevelChart(1, placeNameOf(line), 0, bandLevelsOfLine(line, 0), s.standardValues, s.broadcasterNames);
    // Makes sure the sample settings gave this chart standard values, so the byte comparison
    // covers them too.
    ASSERT_FALSE(chart.standards.empty());
    const QByteArray drawn = ui::encodeLevelChart(chart, ui::ChartImageFormat::Png);
    // The written file must match, byte for byte, what encodeLevelChart gives for the same model.
    EXPECT_EQ(test::readFile(out / "0001_UHF.png"), std::string(drawn.constData(), static_cast<size_t>(drawn.size())));
    QImage written;
    ASSERT_TRUE(written.load(QString::fromStdString((out / "0001_UHF.png").string()), "PNG"));
    EXPECT_EQ(written.size(), ui::levelChartImageSize(chart));
}

TEST_F(ChartCommandTest, OneBandAndSvg) {
    // The lower-case band name "uhf" is accepted, and every file then carries the "_UHF.png"
    // suffix.
    ASSERT_EQ(runCli(base(dir / "uhf") + " --band uhf"), 0);
    const std::set<std::string> uhf = filesIn(dir / "uhf");
    ASSERT_FALSE(uhf.empty());
    for (const std::string& name : uhf) EXPECT_NE(name.find("_UHF.png"), std::string::npos) << name;

    // "地デジ" picks the same band as "uhf", so the SVG run must give the same names with "png"
    // swapped for "svg".
    ASSERT_EQ(runCli(base(dir / "svg") + " --band " + quoted("地デジ") + " --format svg"), 0);
    std::set<std::string> svg;
    // The names are copied by value so the set can be changed; replacing the last three characters
    // turns "0001_UHF.png" into "0001_UHF.svg".
    for (std::string name : uhf) svg.insert(name.replace(name.size() - 3, 3, "svg"));
    EXPECT_EQ(filesIn(dir / "svg"), svg);
    EXPECT_NE(test::readFile(dir / "svg" / *svg.begin()).find("<svg"), std::string::npos);
}

// The command draws on several threads; every file must hold the bytes of the same
// chart drawn on its own, under its own name, and the messages must not change.
TEST_F(ChartCommandTest, EveryFileAsDrawnOneAtATime) {
    // A runtime folder of its own, so that Qt has nothing to say on stderr.
    const fs::path runtime = dir / "runtime";
    fs::create_directories(runtime);
    // perm_options::replace sets exactly the owner bits, whatever the umask gave the new folder.
    // setenv then puts the folder in this process's environment, which processes started later
    // inherit.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ReportSettings s;
    SettingsFile(settings).readStandardValues(s);
    SettingsFile(settings).readBroadcasterNames(s);
    struct FormatCase {
        const char* option;
        ui::ChartImageFormat format;
    };
    for (const FormatCase& c :
         {FormatCase{"png", ui::ChartImageFormat::Png}, FormatCase{"svg", ui::ChartImageFormat::Svg}}) {
        // Labels any failure inside the loop with the format being checked.
        SCOPED_TRACE(c.option);
        const fs::path out = dir / c.option;
        const test::CliRun run = test::runCli(base(out) + " --format " + c.option);
        ASSERT_EQ(run.status, 0) << run.err;

        std::set<std::string> expected;
        for (int p = 0; p < worksheet.placeCount(); ++p) {
            const std::string& line = worksheet.line(p, BlockRow::Level);
            for (int tab = 0; tab < kBandTabCount; ++tab) {
                const std::vector<ChannelLevel> levels = bandLevelsOfLine(line, tab);
                bool any = false;
                for (const ChannelLevel& level : levels) any = any || holdsLevel(level.text);
                if (!any) continue;
                const std::string name = levelChartFileName(p + 1, tab, c.option);
                expected.insert(name);
                const QByteArray drawn = ui::encodeLevelChart(
                    buildLevelChart(p + 1, placeNameOf(line), tab, levels, s.standardValues, s.broadcasterNames),
                    c.format);
                // Guards that encoding gave bytes, so an empty result cannot match a missing or
                // empty file.
                ASSERT_FALSE(drawn.isEmpty()) << name;
                EXPECT_EQ(test::readFile(out / name), std::string(drawn.constData(), static_cast<size_t>(drawn.size())))
                    << name;
            }
        }
        // More than one chart must be written, so the files are not drawn singly.
        EXPECT_GT(expected.size(), 1u);
        EXPECT_EQ(filesIn(out), expected);
        // Success is one stdout line with the count and the folder, and nothing on stderr.
        EXPECT_EQ(run.out, std::to_string(expected.size()) + " charts written to " + out.string() + "\n");
        EXPECT_EQ(run.err, "") << run.err;
    }
}

// A chart whose file cannot be replaced (a folder holds its name) is reported with its
// reason; the files drawn before it are whole, and no scratch file stays behind.
TEST_F(ChartCommandTest, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWhole) {
    const fs::path out = dir / "taken";
    // A folder holding a file takes the name of the second place's UHF chart, so that one file
    // cannot be replaced.
    fs::create_directories(out / "0002_UHF.png");
    test::writeFile(out / "0002_UHF.png" / "mine", "mine");
    const test::CliRun run = test::runCli(base(out));
    EXPECT_EQ(run.status, 1);
    const std::string target = (out / "0002_UHF.png").string();
    // The target path appears twice: once after "cannot write" and again at the start of the
    // reason text.
    EXPECT_NE(run.err.find("mireva-cli chart: cannot write " + target + ": " + target + ": Is a directory" + "\n"),
              std::string::npos)
        << run.err;
    // Nothing reaches stdout once any chart fails, and the folder in the way keeps its own
    // content.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(test::readFile(out / "0002_UHF.png" / "mine"), "mine");

    ReportSettings s;
    SettingsFile(settings).readStandardValues(s);
    SettingsFile(settings).readBroadcasterNames(s);
    for (const std::string& name : filesIn(out)) {
        // No scratch file may be left among the outputs.
        ASSERT_FALSE(detail::isScratchFileName(name)) << name;
        if (name == "0002_UHF.png") continue;
        // The place comes from the first four digits, and the tab from matching the name against
        // every tab's name. ASSERT_GE rejects any file whose name fits no tab.
        const int place = std::stoi(name.substr(0, 4));
        int tab = -1;
        for (int t = 0; t < kBandTabCount; ++t)
            if (levelChartFileName(place, t, "png") == name) tab = t;
        ASSERT_GE(tab, 0) << name;
        // Place numbers in names start at 1, while worksheet places start at 0.
        const std::string& line = worksheet.line(place - 1, BlockRow::Level);
        const QByteArray drawn =
            ui::encodeLevelChart(buildLevelChart(place, placeNameOf(line), tab, bandLevelsOfLine(line, tab),
                                                 s.standardValues, s.broadcasterNames),
                                 ui::ChartImageFormat::Png);
        EXPECT_EQ(test::readFile(out / name), std::string(drawn.constData(), static_cast<size_t>(drawn.size())))
            << name;
    }
}

// Status 2 is for bad arguments or inputs that cannot be read; status 1 is for runs that start but
// write nothing.
TEST_F(ChartCommandTest, UsageAndFailures) {
    test::writeFile(dir / "file", "x");
    test::writeFile(dir / "empty.csv", test::makeWorksheet(2));
    const std::string w = " --worksheet " + quoted(worksheetPath);
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"chart" + w, 2},
        {"chart --out " + quoted(dir / "o"), 2},
        {base(dir / "o") + " --band BS", 2},
        {base(dir / "o") + " --format jpeg", 2},
        {"chart --worksheet " + quoted(dir / "none.csv") + " --out " + quoted(dir / "o"), 2},
        {"chart" + w + " --out " + quoted(dir / "o") + " --settings " + quoted(dir / "none.ini"), 2},
        {base(dir / "file" / "o"), 1},  // not a folder
        {"chart --worksheet " + quoted(dir / "empty.csv") + " --out " + quoted(dir / "o") + " --settings " +
             quoted(settings),
         1},  // nothing to draw
        {base(dir / "o") + " --band PILOT", 2},
        {base(dir / "o") + " --band 4", 1},  // the sample holds no CATV上り level
        {"chart --help", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(runCli(c.arguments), c.status) << c.arguments;
    // No case, failed or help-only, may create the "o" folder.
    EXPECT_TRUE(filesIn(dir / "o").empty());
}

}  // namespace
}  // namespace mireva
