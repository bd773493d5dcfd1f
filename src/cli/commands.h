// The subcommands of mireva-cli. Each takes its arguments (after the subcommand
// name) and the two output streams, and returns the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mireva::cli {

using Args = std::vector<std::string>;

int runAggregate(const Args& args, std::ostream& out, std::ostream& err);
int runJudge(const Args& args, std::ostream& out, std::ostream& err);
int runCsv(const Args& args, std::ostream& out, std::ostream& err);
int runRound(const Args& args, std::ostream& out, std::ostream& err);
int runReport(const Args& args, std::ostream& out, std::ostream& err);
int runXlsx(const Args& args, std::ostream& out, std::ostream& err);
int runChart(const Args& args, std::ostream& out, std::ostream& err);
int runSurvey(const Args& args, std::ostream& out, std::ostream& err);
int runCompare(const Args& args, std::ostream& out, std::ostream& err);

struct Command {
    const char* name;
    const char* synopsis;                                   // one line for the overall help
    int (*run)(const Args&, std::ostream&, std::ostream&);  // null when this build lacks the command
    const char* lacking;                                    // why this build lacks the command, or null
};

// Every subcommand, with those this build lacks (src/cli/CMakeLists.txt decides).
const std::vector<Command>& commands();

}  // namespace mireva::cli
