// mireva-cli judge: the below-standard list of a worksheet as the CSV that the
// judgement dialog saves.
#include <filesystem>

#include "cli/subcommand.h"
#include "core/worksheet_document.h"
#include "settings/settings_file.h"
#include "standards/judgement.h"

namespace mireva::cli {

namespace {
// Help text handed to Subcommand.
constexpr const char* kJudgeUsage =
    "usage: mireva-cli judge --worksheet W [--settings Mireva.ini] [--out FILE.csv]\n"
    "Judges every level of worksheet W against the standard values of the settings file\n"
    "(default: Mireva.ini in the per-user data folder) and writes the list of levels at\n"
    "or below standard as CSV (code page 932) to FILE.csv, or to standard output.\n"
    "Exit status: 0 done, 1 the file could not be written, 2 wrong usage or unreadable inputs.\n";
}  // namespace

// startOnWorksheet parses the options and loads W, along with the --settings path when one is
// given.
int runJudge(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("judge", kJudgeUsage, out, err);
    WorksheetDocument worksheet;
    std::optional<std::filesystem::path> settingsPath;
    if (auto done = command.startOnWorksheet(args, {"--worksheet", "--settings", "--out"}, {"--worksheet"}, worksheet,
                                             &settingsPath))
        return *done;

    JudgementResult result;
    // Without --settings, the standard values come from the default settings file.
    judge(worksheet, readStandardValues(settingsPath.value_or(SettingsFile::defaultPath())), result);
    // Only the below-standard details go into the CSV.
    std::string csv = judgementCsv(judgementRows(result.belowStandardDetails));

    // With --out the CSV goes through writeFile; without it, the CSV is written raw to standard
    // output.
    if (command.options().value("--out")) return command.writeFile(command.requiredPath("--out"), csv);
    out.write(csv.data(), static_cast<std::streamsize>(csv.size()));
    out.flush();
    // A failed write or flush leaves the stream bad, and that gives exit status 1.
    return out ? kExitOk : kExitFailed;
}

}  // namespace mireva::cli
