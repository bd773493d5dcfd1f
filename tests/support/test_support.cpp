/*
 * Implements the test helpers declared in test_support.h, with a Windows branch and a POSIX branch
 * wherever they differ. TempDir makes a uniquely named folder and, when asked, points the per-user
 * data and config variables at it; its destructor restores those variables first and then removes
 * the folder. AsOrdinaryUser and FileSizeLimit each change one process-wide setting and undo it on
 * destruction. runProgram starts a program with pipes on stdout and stderr and waits for it to
 * exit. ChildProcess leaves a program running with one extra environment variable until kill().
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/file_io.h"

#ifdef _WIN32
#include <windows.h>

#include <stdlib.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The current environment, passed to posix_spawn by runProgram and copied by ChildProcess.
extern char** environ;
#endif

namespace mireva::test {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Turns each char into one wchar_t unchanged, which is right only for ASCII text such as the
// variable names here.
std::wstring wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }
#endif

void setVariable(const char* name, const fs::path& value) {
#ifdef _WIN32
    ::_wputenv_s(wide(name).c_str(), value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

// On Windows, setting a variable to the empty string removes it, so a variable that was absent is
// absent again afterwards.
void restoreVariable(const char* name, bool had, const std::string& value) {
#ifdef _WIN32
    ::_wputenv_s(wide(name).c_str(), had ? fs::path(value).c_str() : L"");
#else
    if (had)
        ::setenv(name, value.c_str(), 1);
    else
        ::unsetenv(name);
#endif
}

}  // namespace

TempDir::TempDir(bool asDataHome) : asDataHome_(asDataHome) {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    // Each name takes a fresh 64-bit random number; create_directory returns false for a name that
    // already exists, so a clash just tries again, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("mireva-test-" + std::to_string(gen()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            break;
        }
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
    if (asDataHome_) {
        // Both old values are saved before either is overwritten, so the destructor can put back
        // exactly what was there, including absence.
        for (SavedVariable* v : {&dataHome_, &configHome_}) {
            const char* old = std::getenv(v->name);
            v->had = old != nullptr;
            if (old) v->value = old;
        }
        setVariable(dataHome_.name, path_);
        setVariable(configHome_.name, path_ / "config");
    }
}

TempDir::~TempDir() {
    if (asDataHome_) {
        // The variables are restored before the folder goes, so later code does not point at a
        // removed folder.
        for (const SavedVariable* v : {&dataHome_, &configHome_}) restoreVariable(v->name, v->had, v->value);
    }
    std::error_code ec;
    // Gives the owner full rights on the top folder again, so that a test that made it read-only
    // does not stop removal; every error is kept in ec, so the destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
#ifdef _WIN32
    // Windows deletes no file marked read-only.
    for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    ec.clear();
#endif
    // Failures are ignored, so a folder that cannot be removed is left behind.
    fs::remove_all(path_, ec);
}

// Created on every call; this overload throws if it cannot be made.
fs::path TempDir::dataFolder() const {
    fs::path folder = path_ / "ORVANE";
    fs::create_directories(folder);
    return folder;
}

#ifndef _WIN32
AsOrdinaryUser::AsOrdinaryUser() {
    // Only root switches; for any other user the permission bits already apply.
    if (::geteuid() != 0) return;
    if (::seteuid(65534) != 0) throw std::runtime_error("cannot take the effective user nobody");
    switched_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    // If root cannot be taken back, later tests would run with the wrong rights, so the process
    // aborts.
    if (switched_ && ::seteuid(0) != 0) std::abort();
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of ending the
    // process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed, and the previous one is kept for the destructor.
    previousLimit_ = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The limit is lifted before the old handler comes back, so no oversize write meets the
    // default action of the signal.
    limit.rlim_cur = static_cast<rlim_t>(previousLimit_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}
#endif

// An unset or empty variable both mean that no small disk is available.
std::optional<fs::path> smallDisk() {
    const char* folder = std::getenv("MIREVA_TEST_SMALL_DISK");
    if (!folder || !*folder) return std::nullopt;
    return fs::path(folder);
}

// Binary mode keeps CR LF as bytes; a file that cannot be opened reads as the empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Missing parent folders are created, and an existing file is truncated.
void writeFile(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error leaves the names listed so far, or none; sorting makes the result comparable
    // whatever order the file system gives.
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Only write bits are removed; read and execute bits stay as they were.
void makeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

std::vector<LineEndCase> lineEndCases(const std::string& crlf) {
    // The content with line end number n (from 0) replaced by end(n).
    auto withEnds = [&](auto&& end) {
        std::string out;
        size_t n = 0;
        size_t at = 0;
        // Only CR LF pairs count as line ends; a lone CR or LF in the content is copied unchanged.
        for (size_t lf; (lf = crlf.find("\r\n", at)) != std::string::npos; at = lf + 2) {
            out.append(crlf, at, lf - at);
            out += end(n++);
        }
        out.append(crlf, at);
        return out;
    };
    auto withoutLast = [](std::string text, size_t endSize) {
        // A text shorter than the ending becomes empty instead of underflowing.
        text.resize(text.size() >= endSize ? text.size() - endSize : 0);
        return text;
    };
    const std::string lf = withEnds([](size_t) { return "\n"; });
    return {
        {"CR LF", crlf, crlf},
        {"LF", lf, crlf},
        {"CR LF and LF mixed", withEnds([](size_t n) { return n % 2 ? "\n" : "\r\n"; }), crlf},
        {"last line without its CR LF", withoutLast(crlf, 2), crlf},
        {"last line without its LF", withoutLast(lf, 1), crlf},
        // A CR after the last line end is one more line, an empty one.
        {"CR after the last line", crlf + "\r", crlf + "\r\n"},
    };
}

fs::path sourcePath(const std::string& relative) { return fs::path(MIREVA_TEST_SOURCE_DIR) / relative; }

fs::path builtProgram(const std::string& relative) {
#ifdef _WIN32
    return fs::path(MIREVA_TEST_BINARY_DIR) / (relative + ".exe");
#else
    return fs::path(MIREVA_TEST_BINARY_DIR) / relative;
#endif
}

#ifdef _WIN32

namespace {

// One argument as the C runtime of the child splits its command line again.
std::wstring quotedArgument(const std::wstring& arg) {
    // An argument is left bare only when it is not empty and has no space, tab or quote; an empty
    // one becomes "" so that it stays an argument.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are doubled only before a quote or at the end, where the child's parser
        // would take them as escapes: a\"b is written "a\\\"b" and reads back as a\"b.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring commandLine(const fs::path& program, const std::vector<std::string>& args) {
    std::wstring line = quotedArgument(program.wstring());
    // Arguments are taken as UTF-8 and passed to the child in UTF-16.
    for (const std::string& a : args) line += L" " + quotedArgument(pathFromUtf8(a).wstring());
    return line;
}

std::string readAll(HANDLE pipe) {
    std::string out;
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
    return out;
}

}  // namespace

fs::path thisProgram() {
    std::wstring name(32768, L'\0');
    // The buffer holds 32768 wide chars and is cut to the length the call returns.
    name.resize(::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size())));
    return fs::path(name);
}

ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& args) {
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) return run;
    if (!::CreatePipe(&errRead, &errWrite, &inherit, 0)) return run;
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // The child shares this process's stdin; only stdout and stderr are captured.
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine(program, args);
    const BOOL started =
        ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    // A program that did not start leaves status -1 and empty output.
    if (started) {
        // stderr is read on a thread of its own so that neither pipe fills up.
        std::string err;
        // stderr is drained on its own thread while this thread reads stdout, so neither pipe can
        // fill and block the child.
        std::thread errReader([&] { err = readAll(errRead); });
        run.out = readAll(outRead);
        errReader.join();
        run.err = std::move(err);
        ::WaitForSingleObject(info.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(info.hProcess, &code)) run.status = static_cast<int>(code);
        ::CloseHandle(info.hProcess);
        ::CloseHandle(info.hThread);
    }
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    return run;
}

// The child copies this process's environment when it is created, so the variable is set only
// around CreateProcessW; setting it to empty afterwards removes it here.
ChildProcess::ChildProcess(const fs::path& program, const std::vector<std::string>& args, const std::string& variable,
                           const std::string& value) {
    // The child takes this process's environment with the one variable added.
    const std::wstring name = pathFromUtf8(variable).wstring();
    ::_wputenv_s(name.c_str(), pathFromUtf8(value).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine(program, args);
    running_ =
        ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    ::_wputenv_s(name.c_str(), L"");
    if (running_) {
        ::CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
}

void ChildProcess::kill() {
    if (!running_) return;
    ::TerminateProcess(static_cast<HANDLE>(process_), 9);
    ::WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
    ::CloseHandle(static_cast<HANDLE>(process_));
    running_ = false;
}

#else

// Resolves the Linux link that names the running executable.
fs::path thisProgram() { return fs::read_symlink("/proc/self/exe"); }

namespace {

std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    // Interrupted reads are retried; the loop ends at end of data or at any other error.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
}

// argv points into storage, so storage must outlive every use of argv; argv[0] is the program path
// and the list ends in a null pointer.
std::vector<char*> argumentVector(const fs::path& program, const std::vector<std::string>& args,
                                  std::vector<std::string>& storage) {
    storage.assign(1, program.string());
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& args) {
    ProgramRun run;
    int out[2], err[2];
    // O_CLOEXEC keeps the original pipe ends out of the child; the dup2 copies on stdout and
    // stderr lose that flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0) return run;
    if (::pipe2(err, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> storage;
    std::vector<char*> argv = argumentVector(program, args, storage);
    pid_t pid = -1;
    // The child gets this process's stdin and environment.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned == 0) {
        std::string errText;
        std::thread errReader([&] { errText = readAll(err[0]); });
        run.out = readAll(out[0]);
        errReader.join();
        run.err = std::move(errText);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        // A child ended by a signal gives status -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(out[0]);
    ::close(err[0]);
    return run;
}

ChildProcess::ChildProcess(const fs::path& program, const std::vector<std::string>& args, const std::string& variable,
                           const std::string& value) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    // The extra entry is added after a full copy of the current environment; envp points into
    // environment.
    environment.push_back(variable + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> storage;
    std::vector<char*> argv = argumentVector(program, args, storage);
    // Without file actions, the child shares this process's stdin, stdout and stderr.
    running_ = ::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
}

void ChildProcess::kill() {
    if (!running_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Waiting reaps the killed child, so no zombie process is left.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    running_ = false;
}

#endif

// kill() does nothing once running_ is false, so calling it here after an explicit kill is
// harmless.
ChildProcess::~ChildProcess() { kill(); }

// A single quote toggles quoting and is dropped, and it also starts an argument, so '' gives an
// empty one; runs of spaces give no empty arguments. "a  'b c' ''" gives a, b c and the empty
// string.
std::vector<std::string> splitArguments(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, inQuotes = false;
    for (char c : line) {
        if (c == '\'') {
            inQuotes = !inQuotes;
            inArgument = true;
        } else if (c == ' ' && !inQuotes) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

// The path in UTF-8, in single quotes, so splitArguments takes it as one argument.
std::string quoted(const fs::path& path) { return "'" + pathToUtf8(path) + "'"; }

CliRun runCli(std::string_view line) { return runProgram(builtProgram("src/cli/mireva-cli"), splitArguments(line)); }

// Writes one byte below 0x80, two below 0x800 and three otherwise: 0x3042 gives E3 81 82.
std::string utf8Of(unsigned code) {
    std::string s;
    if (code < 0x80) {
        s += static_cast<char>(code);
    } else if (code < 0x800) {
        s += static_cast<char>(0xC0 | code >> 6);
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | code >> 12);
        s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
}

}  // namespace mireva::test
