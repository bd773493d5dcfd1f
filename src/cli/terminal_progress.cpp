#include "cli/terminal_progress.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#include <cstdio>
#else
#include <unistd.h>
#endif

namespace mireva::cli {

namespace {

#ifdef _WIN32
std::atomic<int> interruptSeen{0};

// Ctrl+C, Ctrl+Break and closing the console: the first asks the work to stop cleanly;
// a second one (the work may be finishing its file and not stop at once) is left to
// the system, which ends the process.
BOOL WINAPI onInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    return interruptSeen.exchange(1) == 0 ? TRUE : FALSE;
}
#else
volatile std::sig_atomic_t interruptSeen = 0;

// The first interrupt asks the work to stop cleanly; a second one (the work may be
// finishing its file and not stop at once) ends the process the usual way.
extern "C" void onInterrupt(int signal) {
    if (interruptSeen) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    interruptSeen = 1;
}

struct sigaction previousInt {
}, previousTerm{};
#endif

std::string grouped(int n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return n < 0 ? "-" + digits : digits;
}

// The line is printed at most this often, and always at the end.
constexpr std::chrono::milliseconds kPrintEvery{100};

}  // namespace

std::string TerminalProgress::countText(Unit unit, int done, int total) {
    return unit == Unit::Sheets ? grouped(done) + " / " + grouped(total) + " sheets"
                                : "page " + grouped(done) + " / " + grouped(total);
}

bool TerminalProgress::stderrIsTerminal() {
#ifdef _WIN32
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

TerminalProgress::TerminalProgress(std::ostream& err, Unit unit, bool show) : err_(err), unit_(unit), show_(show) {
    interruptSeen = 0;
#ifdef _WIN32
    ::SetConsoleCtrlHandler(onInterrupt, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
#endif
}

TerminalProgress::~TerminalProgress() {
#ifdef _WIN32
    ::SetConsoleCtrlHandler(onInterrupt, FALSE);
#else
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
#endif
    if (printed_) err_ << "\n" << std::flush;
}

bool TerminalProgress::interrupted() const { return interruptSeen != 0; }

ProgressCallback TerminalProgress::callback() {
    return [this](int done, int total) { return update(done, total); };
}

bool TerminalProgress::update(int done, int total) {
    if (show_) {
        const auto now = std::chrono::steady_clock::now();
        if (!printed_ || done >= total || now - lastPrint_ >= kPrintEvery) {
            err_ << "\r" << countText(unit_, done, total) << "\x1b[K" << std::flush;
            printed_ = true;
            lastPrint_ = now;
        }
    }
    return interruptSeen == 0;
}

}  // namespace mireva::cli
