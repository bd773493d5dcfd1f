// mireva-cli aggregate: the aggregation run without the window, on a location table
// and a meter data folder given on the command line.
#include <filesystem>

#include "cli/subcommand.h"
#include "core/cp932.h"
#include "core/file_io.h"
#include "core/input_checks.h"
#include "ingest/aggregation_run.h"

namespace mireva::cli {
namespace {

namespace fs = std::filesystem;

const char kHelp[] =
    "usage: mireva-cli aggregate --table TABLE.csv --data DATA_DIR --out WORKSHEET.csv\n"
    "                            [--errorlog ERRORLOG.csv] [--json]\n"
    "\n"
    "Aggregates the meter's measurement files listed in the location table TABLE.csv\n"
    "(found below DATA_DIR as DATA_TYPE/DATE/FILE_TYPE/FILE_NAME) into the worksheet\n"
    "WORKSHEET.csv: one block of eight rows per measured place, one column per channel.\n"
    "Problems met while reading go to the error log (default: errorlog.csv beside the\n"
    "worksheet); the end-of-run messages go to stderr.\n"
    "\n"
    "Prints a summary on stdout: places written, files read, missing files skipped,\n"
    "non-aggregatable items skipped (data logger, PNG, MP4), channels with values and\n"
    "whether BER, MER and C/N rows are in use. With --json the summary is one JSON\n"
    "object with the keys places, filesRead, missingFiles, nonAggregatable, channels\n"
    "(indexes of the channels with values), ber, mer and cn.\n"
    "\n"
    "Exit status: 0 run completed (possibly with skipped files), 1 run aborted or the\n"
    "worksheet could not be written, 2 wrong usage or unreadable inputs.\n";

// The text form prints the number of channels with values. The JSON form lists their indexes
// instead, so channels 2 and 5 give "[2,5]". In the text lines the three presence flags are
// printed as 1 or 0 unless the stream has boolalpha set.
void printSummary(std::ostream& out, const RunRecord& r, bool json) {
    const AggregationSummary& s = r.summary;
    int channels = 0;
    for (int v : s.channelHasValue) channels += v ? 1 : 0;
    if (json) {
        out << "{\"places\":" << r.placesWritten << ",\"filesRead\":" << r.filesRead
            << ",\"missingFiles\":" << r.missingFiles << ",\"nonAggregatable\":" << r.nonAggregatable
            << ",\"channels\":[";
        bool first = true;
        for (int c = 0; c < kChannelCount; ++c) {
            if (!s.channelHasValue[c]) continue;
            // The first index written needs no comma in front of it; every later one gets one.
            out << (first ? "" : ",") << c;
            first = false;
        }
        out << "],\"ber\":" << (s.berPresent ? "true" : "false") << ",\"mer\":" << (s.merPresent ? "true" : "false")
            << ",\"cn\":" << (s.cnPresent ? "true" : "false") << "}\n";
        return;
    }
    out << "places written:                 " << r.placesWritten << "\n"
        << "files read:                     " << r.filesRead << "\n"
        << "missing files skipped:          " << r.missingFiles << "\n"
        << "non-aggregatable items skipped: " << r.nonAggregatable << "\n"
        << "channels with values:           " << channels << "\n"
        << "BerPresent: " << s.berPresent << "  MerPresent: " << s.merPresent << "  CnPresent: " << s.cnPresent << "\n";
}

}  // namespace

int runAggregate(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("aggregate", kHelp, out, err);
    // When start returns a status, the command ends with it. The last set names the options that
    // must be given.
    if (auto done = command.start(args, {"--table", "--data", "--out", "--errorlog"}, {"--json"},
                                  {"--table", "--data", "--out"}))
        return *done;
    const CliArgs& options = command.options();

    RunRecord record;
    // Every channel is wanted, because the command line offers no way to choose channels.
    record.channelWanted.fill(1);
    record.locationTablePath = command.requiredPath("--table");
    record.dataFolder = command.requiredPath("--data");
    record.worksheetPath = command.requiredPath("--out");
    // Without --errorlog, the log goes beside the worksheet: "/x/ws.csv" gives "/x/errorlog.csv",
    // and a bare "ws.csv" has an empty parent, so the log becomes "errorlog.csv" in the current
    // folder.
    record.errorLogPath = options.value("--errorlog") ? pathFromUtf8(*options.value("--errorlog"))
                                                      : record.worksheetPath.parent_path() / "errorlog.csv";

    // Inputs that cannot be read are refused before anything is written: a table or a
    // data folder taken for an empty one would replace the previous worksheet with an
    // empty one.
    if (const std::string why = fileReadFailure(record.locationTablePath); !why.empty())
        return command.fail(kExitUsage,
                            "cannot read the location table " + pathToUtf8(record.locationTablePath) + ": " + why);
    if (const std::string why = folderListFailure(record.dataFolder); !why.empty())
        return command.fail(kExitUsage, "cannot list the data folder " + pathToUtf8(record.dataFolder) + ": " + why);

    // Each message from the run is converted from code page 932 and written to stderr on a line of
    // its own, as the run goes on.
    const int result = aggregationRun(record, [&err](const Sj& message) { err << fromCp932(message) << "\n"; });
    // A nonzero result from the run ends the command with status 1, and no summary is printed.
    if (result != 0)
        return command.fail(kExitFailed, "the run did not complete and the worksheet was not replaced (error log: " +
                                             pathToUtf8(record.errorLogPath) + ")");
    // The summary goes to stdout, apart from the run's messages on stderr, so it can be read on
    // its own.
    printSummary(out, record, options.flag("--json"));
    return kExitOk;
}

}  // namespace mireva::cli
