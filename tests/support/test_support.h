// Helpers for tests: a private temporary folder per test (also used as the per-user
// data folder), file reading and writing, and code page 932 literals.
#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "core/cp932.h"

namespace mireva::test {

// A fresh folder under the system's temporary folder, removed at destruction.
// With `asDataHome` it also becomes the folder the per-user data folder is made in,
// for the test's lifetime: $XDG_DATA_HOME (and its folder "config" $XDG_CONFIG_HOME),
// %LOCALAPPDATA% on Windows.
class TempDir {
public:
    explicit TempDir(bool asDataHome = true);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The per-user data folder inside it ($XDG_DATA_HOME/ORVANE), created.
    std::filesystem::path dataFolder() const;

private:
    struct SavedVariable {
        const char* name;
        bool had = false;
        std::string value;
    };

    std::filesystem::path path_;
#ifdef _WIN32
    SavedVariable dataHome_{"LOCALAPPDATA", false, {}};
    SavedVariable configHome_{"MIREVA_TEST_CONFIG_HOME", false, {}};
#else
    SavedVariable dataHome_{"XDG_DATA_HOME", false, {}};
    SavedVariable configHome_{"XDG_CONFIG_HOME", false, {}};
#endif
    bool asDataHome_ = false;
};

#ifndef _WIN32
// While it lives, file permissions apply to this process as to an ordinary user: run
// as root (where permission bits are ignored), the effective user becomes "nobody".
// So a folder of mode 0700 owned by root cannot be listed, as for the user of a
// shared computer with another user's folder. (POSIX only.)
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool switched_ = false;
};

// While it lives, no file of this process may grow beyond `bytes`: a full disk as a
// file's writes meet it (the write fails with "File too large" instead of a signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long previousLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};
#endif

// The error of a path that runs through a file ("w.csv/x"): Linux finds a part that
// is not a folder, Windows finds no such path.
#ifdef _WIN32
inline constexpr int kThroughAFile = ENOENT;
#else
inline constexpr int kThroughAFile = ENOTDIR;
#endif

// A folder on a small file system, where a write of some hundred kilobytes meets a
// full disk: named by $MIREVA_TEST_SMALL_DISK (scripts/test-windows mounts one for
// the Windows tests under Wine, where no file size limit stands in for it). Nothing
// when none is given.
std::optional<std::filesystem::path> smallDisk();

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);
// The names in a folder, sorted (a rewrite must leave no scratch file behind).
std::vector<std::string> folderNames(const std::filesystem::path& folder);
// Takes every write permission bit off a file: the user's read-only mark, which a
// rewrite must respect even for the superuser the tests run as.
void makeReadOnly(const std::filesystem::path& path);

// One text file with its lines ended in other ways than CR LF, as every reader of the
// system's files must take them: `bytes` reads as the lines of `asCrLf` (the same
// lines, each followed by CR LF). Made from content whose every line ends in CR LF.
struct LineEndCase {
    const char* name;
    std::string bytes;
    std::string asCrLf;
};
std::vector<LineEndCase> lineEndCases(const std::string& crlfContent);

// The UTF-8 form of a code point of the Basic Multilingual Plane.
std::string utf8Of(unsigned code);

// UTF-8 text to code page 932 bytes (for expected file content).
inline std::string cp(std::string_view utf8) { return toCp932(utf8).bytes; }
// Code page 932 bytes to UTF-8 (for readable failure messages).
inline std::string u8(std::string_view bytes) { return fromCp932(SjView{bytes}); }
inline std::string u8(const Sj& text) { return fromCp932(text); }

// Path of a file in the source tree (samples, fixtures).
std::filesystem::path sourcePath(const std::string& relative);

// A program of the build tree by its path below the build folder, without the
// platform's ending: builtProgram("src/cli/mireva-cli") (".exe" on Windows).
std::filesystem::path builtProgram(const std::string& relative);
// The test program itself (to run it again in a child mode).
std::filesystem::path thisProgram();

// A program run by a test to its end, its arguments passed as they are (no shell):
// the exit status (-1 when it did not exit by itself) and what it wrote on stdout;
// stderr is kept too.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args);
// The arguments of a command line written as a shell would take it: separated by
// spaces, a part in single quotes taken whole ("csv --out '/a b/o.csv'").
std::vector<std::string> splitArguments(std::string_view line);
// A path in single quotes for such a line.
std::string quoted(const std::filesystem::path& path);

// The built mireva-cli run with the arguments of `line` (splitArguments).
using CliRun = ProgramRun;
CliRun runCli(std::string_view line);

// A program started by a test and left running beside it, with one more environment
// variable set; killed (SIGKILL, TerminateProcess) when the test is done with it.
class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::string& variable, const std::string& value);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Ends it at once, as a crash or a power cut would, and waits until it is gone.
    void kill();
    bool running() const { return running_; }

private:
#ifdef _WIN32
    void* process_ = nullptr;
#else
    int pid_ = -1;
#endif
    bool running_ = false;
};

}  // namespace mireva::test
