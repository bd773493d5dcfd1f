/*
 * Tests the Subcommand helper in-process, with string streams standing in for stdout and stderr.
 * start checks the arguments against lists of options that take a value, flags, required options
 * and named positionals. It returns an exit status when it has answered help or refused the usage,
 * and nullopt when the command should go on. After a start that goes on, positional, loadWorksheet
 * and settingsFile read the parsed values and report unreadable files on the error stream. Every
 * refusal is one line prefixed with the program and command name, followed by a hint to use
 * --help.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <sstream>

#include "cli/subcommand.h"
#include "core/worksheet_document.h"
#include "support/test_support.h"

namespace mireva::cli {
namespace {

namespace fs = std::filesystem;

// Compared byte for byte with what start writes to stdout for -h and --help.
constexpr const char* kHelp = "usage: mireva-cli demo --worksheet W [--settings S] [--fast]\n";

// done stays empty when start let the command go on; out and err hold what the streams received.
struct Outcome {
    std::optional<int> done;
    std::string out, err;
};

Outcome startWith(const Args& args) {
    std::ostringstream out, err;
    Subcommand command("demo", kHelp, out, err);
    Outcome o;
    // The arguments are, in order: options taking a value, flags, and the options that must be
    // given.
    o.done = command.start(args, {"--worksheet", "--settings"}, {"--fast"}, {"--worksheet"});
    o.out = out.str();
    o.err = err.str();
    return o;
}

// Help is answered even after an unknown option. A refusal writes only to err, and a successful
// start writes nothing at all.
TEST(Subcommand, StartAnswersHelpAndRefusesWrongUsage) {
    const std::string hint = "Try 'mireva-cli demo --help'.\n";
    struct Case {
        const char* what;
        Args args;
        std::optional<int> done;
        std::string out, err;
    } cases[] = {
        {"help wins over everything", {"--bogus", "-h"}, kExitOk, kHelp, ""},
        {"long help", {"--worksheet", "w.csv", "--help"}, kExitOk, kHelp, ""},
        {"unknown option",
         {"--worksheet", "w.csv", "--bogus"},
         kExitUsage,
         "",
         "mireva-cli demo: unknown argument: --bogus\n" + hint},
        {"option without its value",
         {"--worksheet"},
         kExitUsage,
         "",
         "mireva-cli demo: option --worksheet needs a value\n" + hint},
        {"required option missing", {"--fast"}, kExitUsage, "", "mireva-cli demo: missing --worksheet\n" + hint},
        {"goes on", {"--fast", "--worksheet", "w.csv"}, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        Outcome o = startWith(c.args);
        EXPECT_EQ(o.done, c.done) << c.what;
        EXPECT_EQ(o.out, c.out) << c.what;
        EXPECT_EQ(o.err, c.err) << c.what;
    }
}

// A command taking positional arguments ("survey export ID") gets them in order; one
// missing or one too many is wrong usage, and an option is never taken for one.
TEST(Subcommand, PositionalArgumentsAreTakenInOrderAndRequired) {
    const std::string hint = "Try 'mireva-cli demo --help'.\n";
    struct Case {
        const char* what;
        Args args;
        std::optional<int> done;
        std::vector<std::string> positionals;
        std::string err;
    } cases[] = {
        {"both given around an option", {"7", "--fast", "8"}, std::nullopt, {"7", "8"}, ""},
        {"second missing", {"7"}, kExitUsage, {}, "mireva-cli demo: missing TO\n" + hint},
        {"none given", {}, kExitUsage, {}, "mireva-cli demo: missing FROM\n" + hint},
        {"one too many", {"7", "8", "9"}, kExitUsage, {}, "mireva-cli demo: unknown argument: 9\n" + hint},
        {"an unknown option is no positional",
         {"7", "-x"},
         kExitUsage,
         {},
         "mireva-cli demo: unknown argument: -x\n" + hint},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        Subcommand command("demo", kHelp, out, err);
        // The fifth argument names the positionals. Those names appear in the "missing" messages,
        // and a surplus value is reported as an unknown argument.
        EXPECT_EQ(command.start(c.args, {"--worksheet"}, {"--fast"}, {}, {"FROM", "TO"}), c.done) << c.what;
        EXPECT_EQ(err.str(), c.err) << c.what;
        if (!c.done) {
            // The positionals are only read when start went on, since a refusal leaves them unset.
            for (size_t i = 0; i < c.positionals.size(); ++i) EXPECT_EQ(command.positional(i), c.positionals[i]);
        }
    }
}

TEST(Subcommand, WorksheetAndSettingsFilesMustBeReadable) {
    test::TempDir dir;
    // One line of empty cells is enough for the worksheet to count as readable.
    test::writeFile(dir / "w.csv", ",,,,,\r\n");
    test::writeFile(dir / "Mireva.ini", "[PrintData2]\r\n");
    fs::create_directories(dir / "folder");
    struct Case {
        const char* what;
        std::string worksheet, settings;  // settings empty: option not given
        bool worksheetRead, settingsRead;
        std::string err;
    } cases[] = {
        {"both readable", "w.csv", "Mireva.ini", true, true, ""},
        {"no settings option", "w.csv", "", true, true, ""},
        {"missing worksheet", "none.csv", "", false, true, "cannot read the worksheet "},
        {"worksheet is a folder", "folder", "", false, true, "cannot read the worksheet "},
        {"mistyped settings", "w.csv", "Mirova.ini", true, false,
         "cannot read the settings file " + (dir / "Mirova.ini").string() + ": No such file or directory"},
        {"settings is a folder", "w.csv", "folder", true, false, "cannot read the settings file "},
        {"settings through a file", "w.csv", "w.csv/Mireva.ini", true, false,
         "cannot read the settings file " + (dir / "w.csv/Mireva.ini").string() + ": " +
             std::strerror(test::kThroughAFile)},
#ifndef _WIN32
        {"settings that cannot be read", "w.csv", "/proc/self/mem", true, false,
         "cannot read the settings file /proc/self/mem: Input/output error"},
#endif
    };
    for (const Case& c : cases) {
        Args args = {"--worksheet", (dir / c.worksheet).string()};
        // The --settings option is added only when the case names a settings file.
        if (!c.settings.empty()) args.insert(args.end(), {"--settings", (dir / c.settings).string()});
        std::ostringstream out, err;
        Subcommand command("demo", kHelp, out, err);
        // Start must go on in every case, because these arguments are all valid usage; only the
        // loaders fail here.
        ASSERT_FALSE(command.start(args, {"--worksheet", "--settings"}, {}, {"--worksheet"})) << c.what;
        WorksheetDocument worksheet;
        std::optional<fs::path> settings;
        EXPECT_EQ(command.loadWorksheet(worksheet), c.worksheetRead) << c.what;
        EXPECT_EQ(command.settingsFile(settings), c.settingsRead) << c.what;
        // The path is filled only when --settings was given and is readable. Without the option,
        // settingsFile still succeeds and leaves it empty.
        EXPECT_EQ(settings.has_value(), c.settingsRead && !c.settings.empty()) << c.what;
        if (c.err.empty())
            EXPECT_EQ(err.str(), "") << c.what;
        else
            EXPECT_EQ(err.str().rfind("mireva-cli demo: " + c.err, 0), 0u) << c.what << ": " << err.str();
        // A failed read of a mistyped settings name must not create that file.
        EXPECT_FALSE(fs::exists(dir / "Mirova.ini")) << c.what << ": a mistyped settings name was created";
    }
}

}  // namespace
}  // namespace mireva::cli
