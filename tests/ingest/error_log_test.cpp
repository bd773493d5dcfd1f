#include "ingest/error_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/cp932.h"
#include "ingest_test_support.h"
#include "support/test_support.h"

namespace mireva {
namespace {

using test::cp;

const std::string kHeader = cp("日時,ファイル名,エラー内容\r\n");

// The log cannot be created: its folder's path runs through a regular file.
TEST(ErrorLog, ALogThatCannotBeCreatedKeepsTheReason) {
    test::TempDir dir;
    test::writeFile(dir / "file", "x");
    ErrorLog log(dir / "file" / "errorlog.csv");
    EXPECT_FALSE(log.begin());
    EXPECT_EQ(log.failure(), std::strerror(test::kThroughAFile));
    log.append("a.csv", "m");
    EXPECT_EQ(log.failure(), std::strerror(test::kThroughAFile));
    EXPECT_EQ(log.linesWritten(), 0);
}

// A holding log writes nothing; its lines, handed over, are appended in their order
// after what the log already holds.
TEST(ErrorLog, HeldLinesAreAppendedInTheirOrderWhenHandedOver) {
    test::TempDir dir;
    ErrorLog log(dir / "errorlog.csv");
    ASSERT_TRUE(log.begin());
    log.append("first.csv", "m1");
    const ErrorLog held = ErrorLog::holding();
    held.append("b.csv", sj("ファイルを開けません"));
    held.append("c.csv", "m3");
    EXPECT_EQ(test::logEntries(dir / "errorlog.csv"), (std::vector<std::string>{"first.csv,m1"}));
    const std::vector<std::string> lines = held.takeHeld();
    EXPECT_TRUE(held.takeHeld().empty());
    log.appendHeld(lines);
    EXPECT_EQ(log.linesWritten(), 3);
    EXPECT_EQ(test::logEntries(dir / "errorlog.csv"),
              (std::vector<std::string>{"first.csv,m1", "b.csv,ファイルを開けません", "c.csv,m3"}));
}

// A full disk: the header still fits, the lines do not; the first failure is kept and
// a fresh begin() forgets it.
#ifndef _WIN32
TEST(ErrorLog, LinesThatCannotBeAppendedOnAFullDiskAreNoted) {
    using test::FileSizeLimit;
    test::TempDir dir;
    ErrorLog log(dir / "errorlog.csv");
    {
        FileSizeLimit full(kHeader.size() + 8);
        EXPECT_TRUE(log.begin());
        EXPECT_EQ(log.failure(), "");
        log.append("a.csv", sj("ファイルを開けません"));
        EXPECT_EQ(log.failure(), std::strerror(EFBIG));
        log.append("b.csv", sj("ファイルを開けません"));
        EXPECT_EQ(log.linesWritten(), 0);
    }
    EXPECT_EQ(log.failure(), std::strerror(EFBIG));
    EXPECT_TRUE(log.begin());
    EXPECT_EQ(log.failure(), "");
    {
        FileSizeLimit full(4);
        EXPECT_FALSE(log.begin());  // not even the header fits
        EXPECT_EQ(log.failure(), std::strerror(EFBIG));
    }
}

#endif

}  // namespace
}  // namespace mireva
