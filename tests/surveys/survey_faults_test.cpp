// The survey library under faults, with real processes: a writer killed at random
// moments of its changes, and two processes changing and reading the library at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "surveys/sqlite_probe.h"
#include "surveys/survey_fixture.h"
#include "surveys/survey_library.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;
using test::u8;

// Survey number n in version v (v = 0 as added, each update one more).
Survey expectedSurvey(int n, int version) {
    const int places = 1 + n % 3;
    Survey s = test::makeSurvey(places, n);
    // Some surveys carry a table that does not pack, so a change spans many pages.
    if (n % 4 == 0) {
        std::mt19937 random(static_cast<unsigned>(n));
        s.locationTable.resize(200000);
        for (char& c : s.locationTable) c = static_cast<char>(random());
    }
    if (version > 0) {
        s.worksheet = test::variantWorksheet(places, n * 100 + version);
        s.changedAt = s.readAt + version;
    }
    return s;
}

struct Known {
    SurveyId id = 0;
    int version = 0;
};

// The changes a writer process makes, reported on a pipe: "B kind n\n" before a change
// begins and "C id\n" once it is committed.
[[noreturn]] void writeUntilKilled(const fs::path& file, std::map<int, Known> known, int firstNumber, int pipe,
                                   unsigned seed) {
    SurveyLibrary library;
    if (!library.open(file)) _exit(3);
    std::mt19937 random(seed);
    auto report = [&](const std::string& line) {
        if (::write(pipe, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
    };
    for (int n = firstNumber;; ++n) {
        const unsigned what = random() % 6;
        if (what < 3 || known.empty()) {
            report("B add " + std::to_string(n) + "\n");
            const std::optional<SurveyId> id = library.add(expectedSurvey(n, 0));
            if (!id) _exit(5);
            known[n] = {*id, 0};
            report("C " + std::to_string(*id) + "\n");
        } else {
            auto it = known.begin();
            std::advance(it, random() % known.size());
            const int number = it->first;
            if (what < 5) {
                const int version = it->second.version + 1;
                const Survey s = expectedSurvey(number, version);
                report("B update " + std::to_string(number) + "\n");
                if (!library.update(it->second.id, {s.worksheet, s.selection, s.siteSettings, s.changedAt})) _exit(6);
                it->second.version = version;
            } else {
                report("B delete " + std::to_string(number) + "\n");
                if (!library.remove(it->second.id)) _exit(7);
                known.erase(it);
            }
            report("C 0\n");
        }
    }
}

std::string readAll(int fd) {
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
    return all;
}

// A process killed with SIGKILL at any moment of its writing loses nothing it had
// committed: the library then opens as it is (not moved aside), passes SQLite's
// integrity check, and holds every committed survey whole; the one change in flight is
// either all there or not at all.
TEST(SurveyLibraryFaults, AWriterKilledAtAnyMomentLosesNothingCommitted) {
    test::TempDir dir;
    const fs::path file = dir.dataFolder() / "surveys.sqlite";
    std::map<int, Known> known;
    std::mt19937 random(2026);
    int nextNumber = 0;
    int killedInFlight = 0;
    for (int round = 0; round < 15; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int firstNumber = nextNumber;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(file, known, firstNumber, fds[1], static_cast<unsigned>(round));
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 300));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
        const std::string reports = readAll(fds[0]);
        ::close(fds[0]);

        // Replay what the writer reported; the last change may be in flight.
        std::istringstream lines(reports);
        std::string line;
        std::string kind;
        int number = -1;
        bool inFlight = false;
        while (std::getline(lines, line)) {
            if (lines.eof() && !reports.empty() && reports.back() != '\n') break;  // a cut report
            std::istringstream words(line);
            std::string tag;
            words >> tag;
            if (tag == "B") {
                words >> kind >> number;
                inFlight = true;
                nextNumber = std::max(nextNumber, number + 1);
            } else if (tag == "C") {
                SurveyId id = 0;
                words >> id;
                if (kind == "add") known[number] = {id, 0};
                if (kind == "update") ++known[number].version;
                if (kind == "delete") known.erase(number);
                inFlight = false;
            }
        }

        SurveyLibrary library;
        ASSERT_TRUE(library.open(file)) << u8(library.error().message);
        ASSERT_TRUE(library.movedAside().empty()) << "round " << round;
        std::vector<SurveyListing> listed;
        ASSERT_TRUE(library.list(listed));
        std::map<SurveyId, bool> seen;
        for (const SurveyListing& l : listed) seen[l.id] = false;

        // The change in flight: whichever state the library holds must be whole.
        if (inFlight) {
            ++killedInFlight;
            if (kind == "add") {
                for (const SurveyListing& l : listed) {
                    bool isKnown = false;
                    for (const auto& [n, k] : known) isKnown = isKnown || k.id == l.id;
                    if (isKnown) continue;
                    EXPECT_TRUE(test::sameSurvey(*library.load(l.id), expectedSurvey(number, 0))) << "round " << round;
                    known[number] = {l.id, 0};
                }
            } else if (known.count(number)) {
                const std::optional<Survey> now = library.load(known[number].id);
                if (kind == "delete" && !now) {
                    known.erase(number);
                } else if (kind == "update" && now &&
                           test::sameSurvey(*now, expectedSurvey(number, known[number].version + 1))) {
                    ++known[number].version;
                }
            }
        }
        for (const auto& [n, k] : known) {
            const std::optional<Survey> s = library.load(k.id);
            ASSERT_TRUE(s) << "round " << round << ": survey " << n << " lost: " << u8(library.error().message);
            EXPECT_TRUE(test::sameSurvey(*s, expectedSurvey(n, k.version))) << "round " << round << ", survey " << n;
            seen[k.id] = true;
        }
        for (const auto& [id, wasSeen] : seen) EXPECT_TRUE(wasSeen) << "round " << round << ": survey " << id;
        library.close();
        ASSERT_EQ(test::sqliteValue(file, "PRAGMA integrity_check"), "ok") << "round " << round;
    }
    EXPECT_GT(known.size(), 10u);
    RecordProperty("changesInFlightWhenKilled", killedInFlight);
}

// The program and a batch command at once: while another process holds a change open,
// an export (a reader) goes on at once and an add waits for it instead of failing.
TEST(SurveyLibraryFaults, ASecondProcessWaitsForTheOthersChange) {
    test::TempDir dir;
    const fs::path file = dir.dataFolder() / "surveys.sqlite";
    SurveyLibrary library;
    ASSERT_TRUE(library.open(file));
    const SurveyId id = *library.add(test::makeSurvey(3, 1));

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        if (sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE surveys SET tester = 'x';", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            _exit(2);
        if (::write(fds[1], "L", 1) != 1) _exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    ::close(fds[1]);
    char locked = 0;
    ASSERT_EQ(::read(fds[0], &locked, 1), 1);
    ::close(fds[0]);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(library.exportTo(id, dir / "a.mireva")) << u8(library.error().message);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(library.add(test::makeSurvey(1, 2))) << u8(library.error().message);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Two processes changing the library in loops at once both succeed every time.
TEST(SurveyLibraryFaults, TwoProcessesChangingAtOnceBothSucceed) {
    test::TempDir dir;
    const fs::path file = dir.dataFolder() / "surveys.sqlite";
    {
        SurveyLibrary first;
        ASSERT_TRUE(first.open(file));
    }
    auto work = [&](int base) {
        SurveyLibrary library;
        if (!library.open(file)) return false;
        for (int i = 0; i < 25; ++i) {
            const std::optional<SurveyId> id = library.add(expectedSurvey(base + i, 0));
            if (!id || !library.exportTo(*id, dir / ("s" + std::to_string(base + i) + ".mireva"))) return false;
            const Survey s = expectedSurvey(base + i, 1);
            if (!library.update(*id, {s.worksheet, s.selection, s.siteSettings, s.changedAt})) return false;
        }
        return true;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(work(1000) ? 0 : 1);
    EXPECT_TRUE(work(0));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SurveyLibrary library;
    ASSERT_TRUE(library.open(file));
    std::vector<SurveyListing> all;
    ASSERT_TRUE(library.list(all));
    EXPECT_EQ(all.size(), 50u);
    EXPECT_EQ(test::sqliteValue(file, "PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace mireva
