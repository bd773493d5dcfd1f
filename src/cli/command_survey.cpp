// mireva-cli survey: the survey library from the command line: a site read and kept as
// a survey, the list, export and import of .mireva files, deletion, and a survey's
// worksheet written out byte for byte.
#include "cli/subcommand.h"

#ifdef MIREVA_HAVE_SURVEYS
#include <ctime>
#include <filesystem>

#include "cli/json_text.h"
#include "core/cp932.h"
#include "core/input_checks.h"
#include "core/text.h"
#include "core/worksheet_file_writer.h"
#include "settings/settings_file.h"
#include "surveys/survey_library.h"
#include "surveys/survey_site.h"
#endif

namespace mireva::cli {
namespace {

// Marked maybe_unused because builds without SQLite never print it.
[[maybe_unused]] constexpr const char* kSurveyUsage =
    "usage: mireva-cli survey add --table TABLE.csv --data DATA_DIR [--settings Mireva.ini]\n"
    "       mireva-cli survey list [--json]\n"
    "       mireva-cli survey export ID --out FILE.mireva\n"
    "       mireva-cli survey import FILE.mireva\n"
    "       mireva-cli survey delete ID\n"
    "       mireva-cli survey worksheet ID --out WORKSHEET.csv [--as-read]\n"
    "Every form also takes --library FILE: the survey library to use (default:\n"
    "surveys.sqlite in the per-user data folder, the program's own library).\n"
    "mireva-cli survey ACTION --help describes an action.\n";

#ifdef MIREVA_HAVE_SURVEYS

namespace fs = std::filesystem;

// Help for survey add.
constexpr const char* kAddUsage =
    "usage: mireva-cli survey add --table TABLE.csv --data DATA_DIR [--settings Mireva.ini]\n"
    "                             [--library FILE]\n"
    "Reads the site of location table TABLE.csv and meter folder DATA_DIR as a reading run\n"
    "does (working in a scratch folder; no worksheet of the data folder is touched) and\n"
    "keeps it as a survey: the worksheet, the channel selection the run leaves, the error\n"
    "log, the table, and the report data, standard values and broadcaster names of the\n"
    "settings file (default: Mireva.ini in the per-user data folder). Prints the new\n"
    "survey's id. A run that reads no place adds nothing and lists the error log's lines.\n"
    "Exit status: 0 added, 1 nothing could be read or the survey could not be saved,\n"
    "2 wrong usage or unreadable inputs.\n";

// Help for survey list.
constexpr const char* kListUsage =
    "usage: mireva-cli survey list [--json] [--library FILE]\n"
    "Lists the surveys of the library, newest first (by when they were read): id, property,\n"
    "test date, tester, places, read at and changed at (local time), separated by tabs\n"
    "under a header line. --json prints one JSON array of objects with the keys id,\n"
    "property, testDate, tester, places, readAt and changedAt (ISO 8601 times).\n"
    "Exit status: 0 listed, 1 the library could not be read, 2 wrong usage or a library\n"
    "that cannot be opened.\n";

// Help for survey export.
constexpr const char* kExportUsage =
    "usage: mireva-cli survey export ID --out FILE.mireva [--library FILE]\n"
    "Writes survey ID to FILE.mireva, one file holding the whole survey, for this program\n"
    "on another computer (replaced in one step; an earlier file is kept on a failure).\n"
    "Exit status: 0 written, 1 the file could not be written, 2 wrong usage or no such survey.\n";

// Help for survey import.
constexpr const char* kImportUsage =
    "usage: mireva-cli survey import FILE.mireva [--library FILE]\n"
    "Adds the survey of FILE.mireva to the library and prints its new id. A file that is\n"
    "not a survey file, is damaged or comes from a newer version is refused and nothing\n"
    "is added.\n"
    "Exit status: 0 added, 1 the survey could not be saved, 2 wrong usage or a refused file.\n";

// Help for survey delete.
constexpr const char* kDeleteUsage =
    "usage: mireva-cli survey delete ID [--library FILE]\n"
    "Deletes survey ID from the library.\n"
    "Exit status: 0 deleted, 1 the library could not be changed, 2 wrong usage or no such\n"
    "survey.\n";

// Help for survey worksheet.
constexpr const char* kWorksheetUsage =
    "usage: mireva-cli survey worksheet ID --out WORKSHEET.csv [--as-read] [--library FILE]\n"
    "Writes the worksheet of survey ID as it now stands, or with --as-read as the reading\n"
    "run wrote it (the program's worksheet_reset.csv), byte for byte.\n"
    "Exit status: 0 written, 1 the file could not be written, 2 wrong usage or no such\n"
    "survey.\n";

// A library message (code page 932, one part per line) on one line of the terminal.
std::string oneLine(const Sj& message) {
    std::string text = fromCp932(message);
    // Replaces newlines one at a time from the start, so "a\nb\nc" becomes "a: b: c".
    for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, ": ");
    return text;
}

// Only SurveyFailure::Failed gives exit status 1; every other failure gives usage status 2.
int statusOf(SurveyFailure failure) { return failure == SurveyFailure::Failed ? kExitFailed : kExitUsage; }

// The library named by --library, or the per-user one (its folder made when missing).
// A file moved aside as damaged or foreign is said on stderr; the command goes on with
// the new library.
bool openLibrary(const Subcommand& command, SurveyLibrary& library, std::ostream& err) {
    // A --library file is used as given and no folder is made for it.
    fs::path file;
    if (auto named = command.options().value("--library")) {
        file = *named;
    } else {
        file = SurveyLibrary::defaultPath();
        std::error_code ec;
        // The error is ignored here; if the folder still cannot be made, open fails and reports
        // it.
        fs::create_directories(file.parent_path(), ec);
    }
    // A library that cannot be opened is a usage error, and the message is flattened to one line.
    if (!library.open(file)) {
        command.fail(kExitUsage, oneLine(library.error().message));
        return false;
    }
    // A non-empty movedAside path means the old file was moved away.
    if (!library.movedAside().empty())
        err << "mireva-cli: " << file.string() << " was damaged or not a survey library; it was moved to "
            << library.movedAside().string() << " and a new library was started\n";
    return true;
}

// A survey id as typed: digits only, from 1.
std::optional<SurveyId> surveyIdOf(const std::string& text) {
    // The same test as the compare command's: digits only and at most 18 of them, so the number
    // stays below 10^18.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const SurveyId id = leadingInteger(text);
    // An all-zero id such as "0" or "000" is refused.
    if (id < 1) return std::nullopt;
    return id;
}

// Formats a time in seconds as local ISO 8601 with a colon in the offset.
std::string isoTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[40];
    // strftime returns 0 when the buffer is too small, and the text is then empty.
    std::string text(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local));
    // %z gives +0900, and the colon goes two characters from the end, giving +09:00. The size
    // guard skips the insert on empty text.
    if (text.size() >= 5) text.insert(text.size() - 2, ":");  // +0900 as +09:00
    return text;
}

// Checks the table, the data folder, the settings and the library, all before readSite runs. A bad
// input or an unopenable library stops the command before any site is read.
int runAdd(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("survey add", kAddUsage, out, err);
    if (auto done = command.start(args, {"--table", "--data", "--settings", "--library"}, {}, {"--table", "--data"}))
        return *done;
    const fs::path table = command.required("--table"), data = command.required("--data");
    if (const std::string why = fileReadFailure(table); !why.empty())
        return command.fail(kExitUsage, "cannot read the location table " + table.string() + ": " + why);
    if (const std::string why = folderListFailure(data); !why.empty())
        return command.fail(kExitUsage, "cannot list the data folder " + data.string() + ": " + why);
    std::optional<fs::path> settings;
    if (!command.settingsFile(settings)) return kExitUsage;
    SurveyLibrary library;
    if (!openLibrary(command, library, err)) return kExitUsage;

    // Reading works in the mireva-cli folder under the system temp directory. Each progress
    // message is converted from code page 932 and written to stderr on its own line.
    const SiteReading reading =
        readSite(table, data, fs::temp_directory_path() / "mireva-cli", settings.value_or(SettingsFile::defaultPath()),
                 [&err](const Sj& message) { err << fromCp932(message) << "\n"; });
    // With no survey, the failure goes out first and then the error log's lines. Nothing is added
    // to the library.
    if (!reading.survey) {
        command.fail(kExitFailed, oneLine(reading.failure) + "; nothing was added");
        // The log says why: every problem line after its header.
        LineCursor lines(reading.errorLog);
        std::string_view line;
        // header is true only on the first pass, so exactly the log's first line is skipped.
        for (bool header = true; lines.next(line); header = false)
            if (!header) err << fromCp932(SjView{line}) << "\n";
        return kExitFailed;
    }
    // The survey is added only after a successful reading; a failure's exit status follows
    // statusOf.
    const std::optional<SurveyId> id = library.add(*reading.survey);
    if (!id) return command.fail(statusOf(library.error().failure), oneLine(library.error().message));
    out << *id << "\n";
    return kExitOk;
}

// Lists every survey as one JSON array with --json, or as a tab-separated table under a header
// line.
int runList(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("survey list", kListUsage, out, err);
    if (auto done = command.start(args, {"--library"}, {"--json"}, {})) return *done;
    SurveyLibrary library;
    if (!openLibrary(command, library, err)) return kExitUsage;
    std::vector<SurveyListing> listings;
    if (!library.list(listings)) return command.fail(kExitFailed, oneLine(library.error().message));
    // The library keeps these texts in code page 932; they are converted before output.
    auto text = [](const std::string& cp932) { return fromCp932(SjView{cp932}); };
    if (command.options().flag("--json")) {
        out << "[";
        for (size_t i = 0; i < listings.size(); ++i) {
            const SurveyListing& l = listings[i];
            // JSON gets ISO 8601 times from isoTime, while the table uses surveyTimeText.
            out << (i ? "," : "") << "{\"id\":" << l.id << ",\"property\":" << jsonString(text(l.property))
                << ",\"testDate\":" << jsonString(text(l.testDate)) << ",\"tester\":" << jsonString(text(l.tester))
                << ",\"places\":" << l.places << ",\"readAt\":" << jsonString(isoTime(l.readAt))
                << ",\"changedAt\":" << jsonString(isoTime(l.changedAt)) << "}";
        }
        out << "]\n";
        return kExitOk;
    }
    // Tabs inside a text would shift the columns.
    auto field = [&](const std::string& cp932) {
        // Each tab becomes one space, so the text keeps its length.
        std::string t = text(cp932);
        for (char& c : t)
            if (c == '\t') c = ' ';
        return t;
    };
    out << "id\tproperty\ttest date\ttester\tplaces\tread at\tchanged at\n";
    for (const SurveyListing& l : listings)
        out << l.id << "\t" << field(l.property) << "\t" << field(l.testDate) << "\t" << field(l.tester) << "\t"
            << l.places << "\t" << surveyTimeText(l.readAt) << "\t" << surveyTimeText(l.changedAt) << "\n";
    return kExitOk;
}

// The start of the actions on one survey: options, the id, the library.
std::optional<int> startOnSurvey(Subcommand& command, const Args& args, const std::set<std::string>& valued,
                                 const std::set<std::string>& flags, std::initializer_list<const char*> required,
                                 SurveyLibrary& library, SurveyId& id, std::ostream& err) {
    // Returns an exit status to stop with, or nullopt to go on. The id is checked before the
    // library is opened, so a bad id never opens or creates a library.
    if (auto done = command.start(args, valued, flags, required, {"ID"})) return done;
    const std::optional<SurveyId> given = surveyIdOf(command.positional(0));
    // A usage error names the text as typed.
    if (!given) return command.usageError("not a survey id: " + command.positional(0));
    id = *given;
    if (!openLibrary(command, library, err)) return kExitUsage;
    return std::nullopt;
}

int runExport(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("survey export", kExportUsage, out, err);
    SurveyLibrary library;
    SurveyId id = 0;
    // Export needs --out and takes the optional --library.
    if (auto done = startOnSurvey(command, args, {"--out", "--library"}, {}, {"--out"}, library, id, err)) return *done;
    // Failures map through statusOf, so a missing survey exits 2 and a failed write exits 1.
    if (!library.exportTo(id, command.required("--out")))
        return command.fail(statusOf(library.error().failure), oneLine(library.error().message));
    return kExitOk;
}

int runImport(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("survey import", kImportUsage, out, err);
    // The one positional argument is the file to import.
    if (auto done = command.start(args, {"--library"}, {}, {}, {"FILE.mireva"})) return *done;
    SurveyLibrary library;
    if (!openLibrary(command, library, err)) return kExitUsage;
    // On success the new id is printed.
    const std::optional<SurveyId> id = library.importFrom(command.positional(0));
    if (!id) return command.fail(statusOf(library.error().failure), oneLine(library.error().message));
    out << *id << "\n";
    return kExitOk;
}

int runDelete(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("survey delete", kDeleteUsage, out, err);
    SurveyLibrary library;
    SurveyId id = 0;
    // Delete takes only --library besides the id.
    if (auto done = startOnSurvey(command, args, {"--library"}, {}, {}, library, id, err)) return *done;
    if (!library.remove(id)) return command.fail(statusOf(library.error().failure), oneLine(library.error().message));
    return kExitOk;
}

int runWorksheet(const Args& args, std::ostream& out, std::ostream& err) {
    Subcommand command("survey worksheet", kWorksheetUsage, out, err);
    SurveyLibrary library;
    SurveyId id = 0;
    if (auto done = startOnSurvey(command, args, {"--out", "--library"}, {"--as-read"}, {"--out"}, library, id, err))
        return *done;
    const std::optional<Survey> survey = library.load(id);
    if (!survey) return command.fail(statusOf(library.error().failure), oneLine(library.error().message));
    // --as-read picks the worksheet as the reading run wrote it; without the flag, the current one
    // is used. The reference stays valid because survey lives until return.
    const std::string& bytes = command.options().flag("--as-read") ? survey->worksheetAsRead : survey->worksheet;
    const std::string target = command.required("--out");
    WorksheetFileWriter writer(target);
    // open, writeLines and commit run in that order, and the first failure stops the rest. The
    // writer's error text then goes in the message.
    if (!writer.open() || !writer.writeLines(bytes) || !writer.commit())
        return command.fail(kExitFailed, "cannot write " + target + ": " + writer.error());
    return kExitOk;
}

#endif

}  // namespace

// Dispatches on the first argument, the action, and passes the remaining arguments on.
int runSurvey(const Args& args, std::ostream& out, std::ostream& err) {
#ifndef MIREVA_HAVE_SURVEYS
    err << "mireva-cli survey: not available in this build (it has no SQLite)\n";
    return kExitUsage;
#else
    if (args.empty()) {
        err << kSurveyUsage;
        return kExitUsage;
    }
    const std::string& action = args[0];
    if (action == "--help" || action == "-h" || action == "help") {
        out << kSurveyUsage;
        return kExitOk;
    }
    // The action word is removed, so each action sees only its own options.
    const Args rest(args.begin() + 1, args.end());
    struct Action {
        const char* name;
        int (*run)(const Args&, std::ostream&, std::ostream&);
    };
    // The action name must match exactly; there is no prefix matching.
    static const Action actions[] = {{"add", runAdd},       {"list", runList},     {"export", runExport},
                                     {"import", runImport}, {"delete", runDelete}, {"worksheet", runWorksheet}};
    for (const Action& a : actions)
        if (action == a.name) return a.run(rest, out, err);
    // An unknown action is named, then followed by the help text, all on stderr.
    err << "mireva-cli survey: unknown action '" << action << "'\n" << kSurveyUsage;
    return kExitUsage;
#endif
}

}  // namespace mireva::cli
