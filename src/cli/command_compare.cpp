// mireva-cli compare: two surveys of one building compared place by place and channel
// by channel, as the program's comparison window does: the same CSV, and the summary
// per band tab and in total.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "charts/level_chart_model.h"
#include "cli/subcommand.h"
#include "compare/survey_comparison.h"
#include "core/cp932.h"
#include "core/file_io.h"
#include "core/error_reason.h"
#include "core/text.h"
#include "settings/settings_file.h"
#include "standards/standard_values.h"

#ifdef MIREVA_HAVE_SURVEYS
#include "surveys/survey_file.h"
#include "surveys/survey_library.h"
#endif

namespace mireva::cli {
namespace {
namespace fs = std::filesystem;

// Help text handed to Subcommand for this command. Nothing in this file applies the matching,
// threshold or standard-value rules it describes, so keep it in step with compareWorksheets and
// comparisonCsv when those change.
constexpr const char* kCompareUsage =
    "usage: mireva-cli compare --before A --after B [--threshold DB] [--settings Mireva.ini]\n"
    "                          [--out DIFF.csv] [--json] [--library FILE]\n"
    "Compares survey A, the earlier, with survey B, the later. Each is a survey id of the\n"
    "library (digits only; --library FILE, default the per-user library), a .mireva file\n"
    "or a worksheet file (write ./12 for a file named 12); a survey's worksheet as it\n"
    "now stands is compared.\n"
    "Places are matched by the place text of their level line (field 3 without\n"
    "\":レベル\"), the k-th place of a name with the k-th of that name; the others are\n"
    "added or removed. A level is compared when both texts are whole numbers (blanks\n"
    "around allowed); a pair where a text is neither \"－\", empty nor a number (\"<20.0\",\n"
    "\">120.0\", \"---\") is not compared. The change is after - before (to nine decimals):\n"
    "degraded at -DB or less, improved at +DB or more (default 3.0), otherwise unchanged.\n"
    "Newly below: above its standard value before, at or below it after; recovered: the\n"
    "reverse, against the standard values of the settings file (default: Mireva.ini in\n"
    "the per-user data folder). Per band tab a place counts where it holds a level.\n"
    "--out writes the comparison as CSV (code page 932): one line per level held in\n"
    "either survey. The summary goes to stdout, per band tab (UHF, BSCS, CATV, CATVUP,\n"
    "JCSAT3A, JCSAT4B, SCC, FM, SKYP, LTEPILOT) and in total; --json prints it as one JSON\n"
    "object: matched, added, removed, compared, notCompared, degraded, improved,\n"
    "unchanged, newlyBelow, recovered, meanChange, threshold, and the same under \"bands\".\n"
    "Exit status: 0 done, 1 the CSV could not be written, 2 wrong usage or unreadable inputs.\n";

// JSON keys, paired by index with the values from countsOf. Both lists must keep the same ten
// entries in the same order, which is also the column order of the text header in printSummary.
constexpr const char* kCountNames[] = {"matched",  "added",    "removed",   "compared",   "notCompared",
                                       "degraded", "improved", "unchanged", "newlyBelow", "recovered"};

// Sets the one order in which the ten counts are read. Both jsonCounts and the text row in
// printSummary index this array by position, so an entry moved here moves a value under another
// name.
std::array<int, 10> countsOf(const ComparisonCounts& c) {
    return {c.matched,  c.added,    c.removed,   c.compared,   c.notCompared,
            c.degraded, c.improved, c.unchanged, c.newlyBelow, c.recovered};
}

// The JSON form has no sign flag and ten significant digits, so -2.5 prints as "-2.5". The table
// form always has a sign and two decimals, so 0.5 prints as "+0.50" and 0 as "+0.00". With no
// mean, JSON gets null and the table gets "-".
std::string meanText(const ComparisonCounts& c, bool json) {
    const std::optional<double> mean = c.meanChange();
    if (!mean) return json ? "null" : "-";
    char text[40];
    std::snprintf(text, sizeof text, json ? "%.10g" : "%+.2f", *mean);
    return text;
}

// Builds the inside of a JSON object without braces, so the caller adds them. A comma goes before
// every pair but the first, and meanChange comes last, for example
// "matched":3,"added":0,…,"recovered":1,"meanChange":null.
std::string jsonCounts(const ComparisonCounts& c) {
    std::string out;
    const std::array<int, 10> values = countsOf(c);
    for (size_t i = 0; i < values.size(); ++i)
        out += std::string(i ? "," : "") + "\"" + kCountNames[i] + "\":" + std::to_string(values[i]);
    return out + ",\"meanChange\":" + meanText(c, true);
}

// JSON is one line: the total counts at the top level, then the threshold, then a "bands" object
// keyed by bandTabKey. Text is a header and one row per band tab, with the total row last.
void printSummary(std::ostream& out, const SurveyComparison& r, bool json) {
    if (json) {
        char threshold[40];
        // %.6g drops trailing zeros, so the default 3.0 prints as 3 and 2.5 as 2.5.
        std::snprintf(threshold, sizeof threshold, "%.6g", r.threshold);
        out << "{" << jsonCounts(r.total) << ",\"threshold\":" << threshold << ",\"bands\":{";
        // The tab index is cast to size_t to index r.bands. A comma goes before every band but the
        // first.
        for (int tab = 0; tab < kBandTabCount; ++tab)
            out << (tab ? "," : "") << "\"" << bandTabKey(tab) << "\":{"
                << jsonCounts(r.bands[static_cast<size_t>(tab)]) << "}";
        out << "}}\n";
        return;
    }
    auto line = [&](const char* name, const ComparisonCounts& c) {
        char row[256];
        const std::array<int, 10> v = countsOf(c);
        std::snprintf(row, sizeof row, "%-9s %7d %5d %7d %8d %11d %8d %8d %9d %10d %9d %10s\n", name, v[0], v[1], v[2],
                      v[3], v[4], v[5], v[6], v[7], v[8], v[9], meanText(c, false).c_str());
        out << row;
    };
    out << "band      matched added removed compared notCompared degraded improved unchanged newlyBelow recovered "
           "meanChange\n";
    for (int tab = 0; tab < kBandTabCount; ++tab) line(bandTabKey(tab), r.bands[static_cast<size_t>(tab)]);
    line("total", r.total);
}

// Digits only, at most 18 of them so the number stays below 10^18, and the value must be above
// zero. So "007" is survey 7, but "0" and "./12" are read as file paths.
bool isSurveyId(const std::string& text) {
    return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos &&
           leadingInteger(text) > 0;
}

// The worksheet of one side: a survey of the library, a .mireva file or a worksheet
// file. Nothing after the message when it cannot be had.
class Sources {
public:
    // Keeps a reference to the command, which must outlive this object. The library opens only
    // when an id is first given.
    explicit Sources(const Subcommand& command) : command_(command) {}
    // The exit status after a failure.
    int status() const { return status_; }

    // Checks an id first, so a file whose name is all digits needs a path such as ./12. Then it
    // reads the bytes, tries the .mireva form, and last the worksheet form. Every failure here
    // leaves status_ at kExitUsage.
    std::optional<std::string> worksheetOf(const std::string& option) {
        const std::string given = command_.required(option);
        if (isSurveyId(given)) return fromLibrary(given);
        std::string bytes;
        // A folder is refused before the read is tried.
        if (isDirectory(given) || !readWholeFile(given, bytes)) {
            // For a folder the reason is EISDIR, otherwise the errno left by the failed read.
            const int reason = isDirectory(given) ? EISDIR : errno;
            command_.fail(kExitUsage, "cannot read " + given + ": " + errorReason(reason));
            return std::nullopt;
        }
#ifdef MIREVA_HAVE_SURVEYS
        // Only builds with the survey library look for a .mireva file; without it the bytes go on
        // to the worksheet test.
        if (looksLikeSurveyFile(bytes)) {
            PackedSurvey packed;
            Survey survey;
            // readSurveyFile fills both packed and survey, but only the survey's current worksheet
            // is kept.
            const SurveyFileProblem problem = readSurveyFile(bytes, packed, survey);
            if (problem != SurveyFileProblem::None) {
                // The problem text comes in code page 932 and is converted for the terminal.
                command_.fail(kExitUsage, given + ": " + fromCp932(surveyFileProblemText(problem)));
                return std::nullopt;
            }
            // The worksheet is moved out of the local survey instead of copied.
            return std::move(survey.worksheet);
        }
#endif
        // The bytes are returned unchanged once they pass the worksheet test.
        if (!looksLikeWorksheet(WorksheetLines(bytes))) {
            command_.fail(kExitUsage, given + " is neither a worksheet nor a .mireva file");
            return std::nullopt;
        }
        return bytes;
    }

private:
    // Opens the library once and reuses it, so when both sides are ids they come from the same
    // library. The file is --library when given, else the default path.
    std::optional<std::string> fromLibrary(const std::string& id) {
#ifdef MIREVA_HAVE_SURVEYS
        if (!library_.isOpen()) {
            // The default path is taken as a string and turned back into a path.
            fs::path file = command_.options().value("--library").value_or(SurveyLibrary::defaultPath().string());
            if (!library_.open(file)) {
                command_.fail(kExitUsage, oneLine(library_.error().message));
                return std::nullopt;
            }
        }
        // The id was checked as digits only by isSurveyId, so leadingInteger gives the whole
        // number.
        std::optional<Survey> survey = library_.load(leadingInteger(id));
        if (!survey) {
            // A load that Failed exits 1; any other failure, such as no such survey, exits 2.
            // status_ keeps the value so that runCompare returns it.
            status_ = library_.error().failure == SurveyFailure::Failed ? kExitFailed : kExitUsage;
            command_.fail(status_, oneLine(library_.error().message));
            return std::nullopt;
        }
        return std::move(survey->worksheet);
#else
        // Builds without SQLite refuse any id with a usage error.
        command_.fail(kExitUsage, "survey " + id + ": this build has no survey library (it has no SQLite)");
        return std::nullopt;
#endif
    }

#ifdef MIREVA_HAVE_SURVEYS
    // Each newline of the message becomes ": ", so "a\nb" shows as "a: b" on one terminal line.
    static std::string oneLine(const Sj& message) {
        std::string text = fromCp932(message);
        for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, ": ");
        return text;
    }
    SurveyLibrary library_;
#endif
    const Subcommand& command_;
    // Changed only by a failed library load; every other failure exits with usage status.
    int status_ = kExitUsage;
};

}  // namespace

// Runs in a fixed order: options, threshold, settings, both worksheets, the comparison, the
// optional CSV, then the summary. It returns at the first failure, so a failed CSV write prints no
// summary.
int runCompare(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("compare", kCompareUsage, out, err);
    // Valued options, then the one flag, then the two options that must be given.
    if (auto done = command.start(args, {"--before", "--after", "--threshold", "--settings", "--out", "--library"},
                                  {"--json"}, {"--before", "--after"}))
        return *done;
    double threshold = kDefaultChangeThreshold;
    if (auto given = command.options().value("--threshold")) {
        // !(*value > 0) also rejects NaN, and isfinite rejects infinity. So "0", "-1" and "inf"
        // are refused, while "1.5" is accepted.
        const std::optional<double> value = readWholeDecimal(*given);
        if (!value || !(*value > 0) || !std::isfinite(*value))
            return command.usageError("--threshold takes a number of dB greater than 0, not '" + *given + "'");
        threshold = *value;
    }
    std::optional<fs::path> settings;
    // settingsFile has already reported the problem, so only the status is returned here.
    if (!command.settingsFile(settings)) return kExitUsage;

    Sources sources(command);
    // The before side is read first. If it fails, the after side is never read and only one
    // message appears.
    std::optional<std::string> before = sources.worksheetOf("--before");
    if (!before) return sources.status();
    std::optional<std::string> after = sources.worksheetOf("--after");
    if (!after) return sources.status();

    // Both texts are moved into WorksheetLines. Standard values come from --settings or the
    // default settings path.
    const SurveyComparison comparison =
        compareWorksheets(WorksheetLines(std::move(*before)), WorksheetLines(std::move(*after)),
                          readStandardValues(settings.value_or(SettingsFile::defaultPath())), threshold);
    if (auto csv = command.options().value("--out")) {
        // writeFile's status is returned as it stands when it is not kExitOk.
        if (const int status = command.writeFile(*csv, comparisonCsv(comparison)); status != kExitOk) return status;
    }
    // --json selects the one-line JSON object instead of the table.
    printSummary(out, comparison, command.options().flag("--json"));
    return kExitOk;
}

}  // namespace mireva::cli
