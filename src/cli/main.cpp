// mireva-cli: the batch form of the program's jobs.
#include <iostream>

#include "cli/cli_args.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/console.h"

namespace mireva::cli {

// The list is built once, on the first call. Its order is the order of the overall help. Each
// MIREVA_CLI_ macro fills the entry after the synopsis, so a command missing from this build has a
// null run.
const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"aggregate",
         "aggregate --table TABLE.csv --data DATA_DIR --out WORKSHEET.csv [--errorlog ERRORLOG.csv] [--json]",
         MIREVA_CLI_aggregate(runAggregate)},
        {"judge", "judge --worksheet W [--settings Mireva.ini] [--out FILE.csv]", MIREVA_CLI_judge(runJudge)},
        {"csv", "csv --worksheet W --out OUT.csv [--settings Mireva.ini]", MIREVA_CLI_csv(runCsv)},
        {"round", "round --worksheet W", MIREVA_CLI_round(runRound)},
        {"report", "report --worksheet W --out report.pdf [--settings Mireva.ini]", MIREVA_CLI_report(runReport)},
        {"xlsx", "xlsx --worksheet W --out book.xlsx [--settings Mireva.ini]", MIREVA_CLI_xlsx(runXlsx)},
        {"chart", "chart --worksheet W --out DIR [--settings Mireva.ini] [--band NAME] [--format png|svg]",
         MIREVA_CLI_chart(runChart)},
        {"survey",
         "survey add --table TABLE.csv --data DATA_DIR [--settings Mireva.ini]\n"
         "  survey list [--json]\n"
         "  survey export ID --out FILE.mireva\n"
         "  survey import FILE.mireva\n"
         "  survey delete ID\n"
         "  survey worksheet ID --out WORKSHEET.csv [--as-read]",
         MIREVA_CLI_survey(runSurvey)},
        {"compare", "compare --before A --after B [--threshold DB] [--settings Mireva.ini] [--out DIFF.csv] [--json]",
         MIREVA_CLI_compare(runCompare)},
    };
    return list;
}

namespace {
// Two passes: first the synopsis of every command this build can run, then, only if some command
// is missing, its name and the reason.
void usage(std::ostream& os) {
    os << "usage: mireva-cli COMMAND [OPTIONS]\n\ncommands:\n";
    bool lacking = false;
    for (const Command& c : commands()) {
        if (c.run)
            os << "  " << c.synopsis << "\n";
        else
            lacking = true;
    }
    if (lacking) {
        os << "\nnot in this build:\n";
        for (const Command& c : commands())
            if (!c.run) os << "  " << c.name << ": " << c.lacking << "\n";
    }
    os << "\nsurvey and compare take --library FILE: the survey library (default: the per-user one).\n"
          "mireva-cli COMMAND --help describes a command.\n";
}
}  // namespace
}  // namespace mireva::cli

int main(int argc, char** argv) {
    using namespace mireva::cli;
    // Done before anything is written, so no output is translated on Windows.
    prepareStandardStreams();
    const std::vector<std::string> all = utf8Arguments(argc, argv);
    // No command at all is a usage error: the usage text goes to stderr.
    if (all.empty()) {
        usage(std::cerr);
        return kExitUsage;
    }
    const std::string& name = all.front();
    // Help words are recognised only as the first argument; after a command name they reach that
    // command's own --help handling.
    if (name == "--help" || name == "-h" || name == "help") {
        usage(std::cout);
        return kExitOk;
    }
    Args args(all.begin() + 1, all.end());
    // Linear search by exact name. A command this build lacks exits with kExitUsage after its
    // reason; an unknown name falls through to the usage text on stderr.
    for (const Command& c : commands()) {
        if (name != c.name) continue;
        if (c.run) return c.run(args, std::cout, std::cerr);
        std::cerr << "mireva-cli " << name << ": " << c.lacking << "\n";
        return kExitUsage;
    }
    std::cerr << "mireva-cli: unknown command '" << name << "'\n";
    usage(std::cerr);
    return kExitUsage;
}
