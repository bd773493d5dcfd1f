// The progress line of the long batch commands on a terminal, and Ctrl+C stopping
// them with the earlier output left as it was.
#include "cli/terminal_progress.h"

#ifndef _WIN32
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace mireva::cli {
namespace {

namespace fs = std::filesystem;

// countText groups digits in threes with commas. Sheets puts the unit after "done / total"; Pages
// puts "page" before it.
TEST(TerminalProgress, CountTextsGroupThousands) {
    EXPECT_EQ(TerminalProgress::countText(TerminalProgress::Unit::Sheets, 1200, 5602), "1,200 / 5,602 sheets");
    EXPECT_EQ(TerminalProgress::countText(TerminalProgress::Unit::Pages, 300, 5600), "page 300 / 5,600");
    EXPECT_EQ(TerminalProgress::countText(TerminalProgress::Unit::Pages, 7, 1234567), "page 7 / 1,234,567");
}

TEST(TerminalProgress, RewritesOneLineAndEndsItOnlyWhenShown) {
    std::ostringstream shown, hidden;
    {
        // The third argument says whether the line is shown.
        TerminalProgress progress(shown, TerminalProgress::Unit::Pages, true);
        ProgressCallback callback = progress.callback();
        EXPECT_TRUE(callback(0, 2));
        EXPECT_TRUE(callback(2, 2));  // the end is always printed
    }
    // Each call writes a carriage return, the count and an erase-to-end-of-line escape, so the
    // same line is rewritten. Destroying the shown progress adds the single newline.
    EXPECT_EQ(shown.str(), "\rpage 0 / 2\x1b[K\rpage 2 / 2\x1b[K\n");
    {
        TerminalProgress progress(hidden, TerminalProgress::Unit::Sheets, false);
        // When hidden, nothing is written, but the callback still lets the work go on.
        EXPECT_TRUE(progress.callback()(1, 2));
    }
    EXPECT_EQ(hidden.str(), "");
}

// Ctrl+C on a terminal: POSIX signals and pseudo-terminals (a Windows console cannot be
// made under the tests).
#ifndef _WIN32
TEST(TerminalProgress, AnInterruptStopsTheWorkAndTheSystemGetsItBackAfterwards) {
    struct sigaction before {};
    // Saves the SIGINT disposition so it can be compared after the progress is destroyed.
    sigaction(SIGINT, nullptr, &before);
    {
        std::ostringstream err;
        // A hidden progress still takes over SIGINT for its lifetime.
        TerminalProgress progress(err, TerminalProgress::Unit::Sheets, false);
        EXPECT_TRUE(progress.callback()(1, 10));
        // std::raise runs the handler before returning, so the flag is already set on the next
        // line.
        std::raise(SIGINT);  // caught: the test goes on
        EXPECT_TRUE(progress.interrupted());
        // Once interrupted, the callback returns false, which tells the work to stop.
        EXPECT_FALSE(progress.callback()(2, 10));
    }
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    // Destroying the progress puts back the handler that was there before.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A worksheet of many places: the sample site's places repeated.
void writeLargeWorksheet(const fs::path& path, int copies) {
    const std::string sample = test::readFile(test::sourcePath("tests/cli/expected/sample_worksheet.csv"));
    size_t bodyStart = sample.find("\r\n");
    // The body starts after the second CRLF, so the two header lines are kept once and only the
    // place lines are repeated.
    bodyStart = sample.find("\r\n", bodyStart + 2) + 2;
    std::string out = sample.substr(0, bodyStart);
    for (int i = 0; i < copies; ++i) out += sample.substr(bodyStart);
    test::writeFile(path, out);
}

struct TerminalRun {
    int status = -1;
    std::string terminal;  // what the command wrote to its terminal
};

// Runs mireva-cli with stdout and stderr on a new terminal; with `interruptAfter`,
// sends Ctrl+C's signal once the terminal has shown that text.
TerminalRun runOnTerminal(const std::vector<std::string>& args, const std::string& interruptAfter = {}) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        std::vector<char*> argv;
        // Runs only in the child, between forkpty and execv; static keeps its buffer alive for
        // argv.
        static std::string cli = MIREVA_BINARY_DIR "/src/cli/mireva-cli";
        argv.push_back(cli.data());
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child without running the parent's
        // cleanup, with status 127.
        _exit(127);
    }
    TerminalRun run;
    // When forkpty fails, the run keeps status -1 and an empty terminal text.
    if (pid < 0) return run;
    bool interrupted = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        // Reads return 0 or an error once the child has closed the terminal's other side.
        if (n <= 0) break;  // the command ended and closed its terminal
        run.terminal.append(buffer, static_cast<size_t>(n));
        if (!interruptAfter.empty() && !interrupted && run.terminal.find(interruptAfter) != std::string::npos) {
            // Sent only once, the first time the awaited text appears.
            kill(pid, SIGINT);
            interrupted = true;
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1 instead of an exit status.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(TerminalProgress, XlsxShowsItsSheetsOnATerminalAndCtrlCLeavesTheEarlierFile) {
    test::TempDir dir;
    const fs::path worksheet = dir / "w.csv";
    writeLargeWorksheet(worksheet, 40);  // 200 places
    const fs::path book = dir / "book.xlsx";

    TerminalRun xlsx = runOnTerminal({"xlsx", "--worksheet", worksheet.string(), "--out", book.string()});
    EXPECT_EQ(xlsx.status, 0) << xlsx.terminal;
    // The first count is drawn at 0 after a carriage return.
    EXPECT_NE(xlsx.terminal.find("\r0 / "), std::string::npos) << xlsx.terminal;
    EXPECT_NE(xlsx.terminal.find(" sheets"), std::string::npos) << xlsx.terminal;

    test::writeFile(book, "earlier workbook");
    // Interrupted as soon as the first sheet count appears. The earlier file must keep its
    // content, and no .part file may be left beside it.
    TerminalRun stopped = runOnTerminal({"xlsx", "--worksheet", worksheet.string(), "--out", book.string()}, " sheets");
    EXPECT_EQ(stopped.status, kExitInterrupted) << stopped.terminal;
    EXPECT_EQ(test::readFile(book), "earlier workbook");
    EXPECT_FALSE(fs::exists(dir / ".book.xlsx.part"));
}

TEST(TerminalProgress, ReportShowsItsPagesOnATerminalAndCtrlCLeavesTheEarlierFile) {
    test::TempDir dir;
    const fs::path worksheet = dir / "w.csv";
    writeLargeWorksheet(worksheet, 40);
    const fs::path pdf = dir / "report.pdf";
    test::writeFile(pdf, "earlier report");
    TerminalRun report = runOnTerminal({"report", "--worksheet", worksheet.string(), "--out", pdf.string()}, "page ");
    // A build without the report prints this message; the test is then skipped instead of failed.
    if (report.terminal.find("this build has no drawing") != std::string::npos)
        GTEST_SKIP() << "mireva-cli was built without the report";
    EXPECT_EQ(report.status, kExitInterrupted) << report.terminal;
    // The interrupt came after "page ", so at least the first page count was drawn.
    EXPECT_NE(report.terminal.find("\rpage 0 / "), std::string::npos) << report.terminal;
    EXPECT_EQ(test::readFile(pdf), "earlier report");
    // Stopping must leave no temporary file beside the PDF.
    EXPECT_FALSE(fs::exists(pdf.string() + ".tmp"));
}

#endif

}  // namespace
}  // namespace mireva::cli
