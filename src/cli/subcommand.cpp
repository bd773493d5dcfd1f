/*
 * Gives every subcommand the same start and the same messages. start() parses the arguments into
 * options_, and required(), requiredPath(), loadWorksheet() and settingsFile() all read options_,
 * so start() or startOnWorksheet() must run first. Help goes to out_; every error goes to err_
 * with the "mireva-cli NAME: " prefix. Each helper returns an exit status, or false, so the
 * command can return at once.
 */
#include "cli/subcommand.h"

#include "core/file_io.h"
#include "core/input_checks.h"
#include "core/worksheet_document.h"
#include "cli/terminal_progress.h"

namespace mireva::cli {

Subcommand::Subcommand(std::string name, std::string_view help, std::ostream& out, std::ostream& err)
    : name_(std::move(name)), help_(help), out_(out), err_(err) {}

std::optional<int> Subcommand::start(const Args& args, const std::set<std::string>& valued,
                                     const std::set<std::string>& flags, std::initializer_list<const char*> required,
                                     std::initializer_list<const char*> positionals) {
    // Help is looked for before parsing, so --help wins even next to an unknown option or an
    // option missing its value.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            out_ << help_;
            return kExitOk;
        }
    }
    std::string error;
    if (!options_.parse(args, valued, flags, error, positionals.size())) return usageError(error);
    // Required options are checked in the order given, and only the first missing one is reported.
    for (const char* name : required)
        if (!options_.value(name)) return usageError(std::string("missing ") + name);
    // The message names the first positional not given: with positionals {"ID"} and none given,
    // the index is 0 and the message is "missing ID".
    if (options_.positionals().size() < positionals.size())
        return usageError(std::string("missing ") + *(positionals.begin() + options_.positionals().size()));
    return std::nullopt;
}

int Subcommand::usageError(const std::string& message) const {
    err_ << "mireva-cli " << name_ << ": " << message << "\n"
         << "Try 'mireva-cli " << name_ << " --help'.\n";
    return kExitUsage;
}

int Subcommand::fail(int status, const std::string& message) const {
    err_ << "mireva-cli " << name_ << ": " << message << "\n";
    return status;
}

// An absent option gives an empty string here, so this is meaningful only for options start()
// checked as required.
std::filesystem::path Subcommand::requiredPath(const std::string& name) const { return pathFromUtf8(required(name)); }

bool Subcommand::loadWorksheet(WorksheetDocument& worksheet) const {
    const std::filesystem::path path = requiredPath("--worksheet");
    // A folder is refused before a load is tried; a folder and a failed load give the same
    // message.
    if (isDirectory(path) || !worksheet.load(path)) {
        fail(kExitUsage, "cannot read the worksheet " + pathToUtf8(path));
        return false;
    }
    return true;
}

bool Subcommand::settingsFile(std::optional<std::filesystem::path>& path) const {
    // Cleared first, so a false return, or no --settings at all, never leaves an earlier path
    // behind.
    path.reset();
    const auto given = options_.value("--settings");
    if (!given) return true;
    // Reading a settings file never fails by itself (what cannot be read gives the
    // defaults), so a named file is read here once: a file that cannot be read is
    // refused, not taken for one without values.
    if (const std::string why = fileReadFailure(pathFromUtf8(*given)); !why.empty()) {
        fail(kExitUsage, "cannot read the settings file " + *given + ": " + why);
        return false;
    }
    path = pathFromUtf8(*given);
    return true;
}

std::optional<int> Subcommand::startOnWorksheet(const Args& args, const std::set<std::string>& valued,
                                                std::initializer_list<const char*> required,
                                                WorksheetDocument& worksheet,
                                                std::optional<std::filesystem::path>* settingsPath) {
    // Order matters: arguments, then the worksheet, then the settings file. start() returns its
    // own status (kExitOk for help); the later checks return kExitUsage.
    if (auto done = start(args, valued, {}, required)) return done;
    if (!loadWorksheet(worksheet)) return kExitUsage;
    if (settingsPath && !settingsFile(*settingsPath)) return kExitUsage;
    return std::nullopt;
}

// The file is replaced by replaceFileContent. Target only changes the verb in the message.
int Subcommand::writeFile(const std::filesystem::path& path, const std::string& content, Target target) const {
    std::string error;
    if (replaceFileContent(path, content, &error)) return kExitOk;
    return fail(kExitFailed,
                (target == Target::Input ? "cannot rewrite " : "cannot write ") + pathToUtf8(path) + ": " + error);
}

int Subcommand::stopped(const std::filesystem::path& path) const {
    err_ << "mireva-cli " << name_ << ": stopped; " << pathToUtf8(path) << " left as it was\n";
    return kExitInterrupted;
}

}  // namespace mireva::cli
