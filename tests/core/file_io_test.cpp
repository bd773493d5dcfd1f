#include "core/file_io.h"

#include "core/error_reason.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>
#include <csignal>
#include <functional>
#include <thread>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "support/test_support.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;

TEST(AtomicFileWriter, ReplacesTheTargetAndRemovesTheScratchFile) {
    test::TempDir dir;
    fs::path target = dir / "worksheet.csv";
    test::writeFile(target, "old");
    std::string error;
    ASSERT_TRUE(replaceFileContent(target, "new\r\n", &error)) << error;
    EXPECT_EQ(test::readFile(target), "new\r\n");
    EXPECT_EQ(test::folderNames(dir.path()), std::vector<std::string>{"worksheet.csv"});
}

TEST(AtomicFileWriter, AFailedWriteLeavesTheOriginal) {
    test::TempDir dir;
    fs::path target = dir / "worksheet.csv";
    test::writeFile(target, "old");
    std::string error;
    // A path through a regular file: the folder cannot hold a scratch file.
    EXPECT_FALSE(replaceFileContent(target / "inner.csv", "new", &error));
    EXPECT_NE(error.find("inner.csv"), std::string::npos) << error;
    EXPECT_EQ(test::readFile(target), "old");
}

TEST(AtomicFileWriter, AbandonedWriteLeavesTheOriginal) {
    test::TempDir dir;
    fs::path target = dir / "a.txt";
    test::writeFile(target, "old");
    {
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.open());
        writer.write("partial");
    }
    EXPECT_EQ(test::readFile(target), "old");
    EXPECT_EQ(test::folderNames(dir.path()), std::vector<std::string>{"a.txt"});
}

// What lies around the target before the rewrite, and what must hold after it.
TEST(AtomicFileWriter, RewritesOnlyTheTargetWhateverLiesBesideIt) {
    struct Case {
        const char* what;
        std::function<fs::path(const test::TempDir&)> prepare;  // returns the target
        std::function<void(const test::TempDir&)> check;
    };
    const std::vector<Case> cases = {
#ifndef _WIN32  // Wine makes no symbolic links; Windows's need a privilege
        {"a link planted at the names scratch files used to have leads nowhere",
         [](const test::TempDir& d) {
             test::writeFile(d / "victim", "secret");
             fs::create_symlink(d / "victim", d / "w.csv.tmp");
             fs::create_symlink(d / "victim", d / ".w.csv.part");
             test::writeFile(d / "w.csv", "old");
             return d / "w.csv";
         },
         [](const test::TempDir& d) {
             EXPECT_EQ(test::readFile(d / "victim"), "secret");
             EXPECT_TRUE(fs::is_symlink(d / "w.csv.tmp"));
             EXPECT_TRUE(fs::is_symlink(d / ".w.csv.part"));
         }},
#endif
        {"the user's own X.tmp stays",
         [](const test::TempDir& d) {
             test::writeFile(d / "w.csv.tmp", "mine");
             return d / "w.csv";
         },
         [](const test::TempDir& d) { EXPECT_EQ(test::readFile(d / "w.csv.tmp"), "mine"); }},
        {"a name of 255 bytes", [](const test::TempDir& d) { return d / (std::string(251, 'n') + ".csv"); },
         [](const test::TempDir&) {}},
        {"a folder with a Japanese name",
         [](const test::TempDir& d) {
             fs::create_directories(d.path() / pathFromUtf8("測定データ"));
             test::writeFile(d.path() / pathFromUtf8("測定データ") / pathFromUtf8("現場１.csv"), "old");
             return d.path() / pathFromUtf8("測定データ") / pathFromUtf8("現場１.csv");
         },
         [](const test::TempDir& d) {
             EXPECT_EQ(test::folderNames(d.path() / pathFromUtf8("測定データ")),
                       std::vector<std::string>{"現場１.csv"});
         }},
#ifndef _WIN32
        {"a link is replaced through: it stays and leads to the new file",
         [](const test::TempDir& d) {
             fs::create_directory(d / "real");
             test::writeFile(d / "real" / "w.csv", "old");
             fs::create_symlink("real/w.csv", d / "w.csv");
             return d / "w.csv";
         },
         [](const test::TempDir& d) {
             EXPECT_TRUE(fs::is_symlink(d / "w.csv"));
             EXPECT_EQ(fs::read_symlink(d / "w.csv"), "real/w.csv");
             EXPECT_EQ(test::readFile(d / "real" / "w.csv"), "new");
             EXPECT_EQ(test::folderNames(d / "real"), std::vector<std::string>{"w.csv"});
         }},
        {"a link whose file does not exist yet creates it there",
         [](const test::TempDir& d) {
             fs::create_directory(d / "real");
             fs::create_symlink(d / "real" / "w.csv", d / "w.csv");
             return d / "w.csv";
         },
         [](const test::TempDir& d) {
             EXPECT_TRUE(fs::is_symlink(d / "w.csv"));
             EXPECT_EQ(test::readFile(d / "real" / "w.csv"), "new");
         }},
#endif
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const fs::path target = c.prepare(dir);
        std::vector<std::string> expected = test::folderNames(dir.path());
        if (!fs::exists(fs::symlink_status(target)) && target.parent_path() == dir.path())
            expected.push_back(pathToUtf8(target.filename()));
        std::sort(expected.begin(), expected.end());
        std::string error;
        ASSERT_TRUE(replaceFileContent(target, "new", &error)) << c.what << ": " << error;
        EXPECT_EQ(test::readFile(target), "new") << c.what;
        EXPECT_EQ(test::folderNames(dir.path()), expected) << c.what << ": a scratch file was left";
        c.check(dir);
    }
}

#ifndef _WIN32
TEST(AtomicFileWriter, AReplacedFileKeepsItsPermissionBits) {
    for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755), fs::perms(0222)}) {
        test::TempDir dir;
        const fs::path target = dir / "w.csv";
        test::writeFile(target, "old");
        fs::permissions(target, mode, fs::perm_options::replace);
        ASSERT_TRUE(replaceFileContent(target, "new"));
        EXPECT_EQ(fs::status(target).permissions(), mode) << static_cast<int>(mode);
    }
}
#endif

// Tests run as the superuser, whom the system lets write anything: the writer itself
// honours a file without write permission (on Windows: with the read-only attribute).
TEST(AtomicFileWriter, AReadOnlyTargetIsRefusedAndLeftAsItIs) {
#ifdef _WIN32
    const fs::perms writable = fs::perms(0666);
    for (fs::perms mode : {fs::perms(0444)}) {
#else
    const fs::perms writable = fs::perms(0600);
    for (fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms(0000)}) {
#endif
        test::TempDir dir;
        const fs::path target = dir / "w.csv";
        test::writeFile(target, "old");
        fs::permissions(target, mode, fs::perm_options::replace);
        std::string error;
        EXPECT_FALSE(replaceFileContent(target, "new", &error));
        EXPECT_NE(error.find("w.csv"), std::string::npos) << error;
        EXPECT_NE(error.find(errorReason(EACCES)), std::string::npos) << error;
        fs::permissions(target, writable, fs::perm_options::replace);
        EXPECT_EQ(test::readFile(target), "old");
        EXPECT_EQ(fs::status(target).permissions(), writable);
        EXPECT_EQ(test::folderNames(dir.path()), std::vector<std::string>{"w.csv"});
    }
    // Something that is not a file is not replaced either.
    test::TempDir dir;
    fs::create_directory(dir / "w.csv");
    std::string error;
    EXPECT_FALSE(replaceFileContent(dir / "w.csv", "new", &error));
    EXPECT_TRUE(fs::is_directory(dir / "w.csv"));
}

// Two writers of one target: each has its own scratch file, and the target always
// holds one writer's whole content.
TEST(AtomicFileWriter, TwoWritersOfOneTargetNeverMix) {
    test::TempDir dir;
    const fs::path target = dir / "w.csv";
    AtomicFileWriter first(target), second(target);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());
    ASSERT_TRUE(first.write(std::string(100000, 'a')));
    ASSERT_TRUE(second.write(std::string(50, 'b')));
    ASSERT_TRUE(first.write(std::string(100000, 'a')));
    ASSERT_TRUE(second.commit()) << second.error();
    EXPECT_EQ(test::readFile(target), std::string(50, 'b'));
    ASSERT_TRUE(first.commit()) << first.error();
    EXPECT_EQ(test::readFile(target), std::string(200000, 'a'));

    // The same with two threads racing many times.
    auto writeMany = [&](char c, size_t size) {
        for (int i = 0; i < 30; ++i) replaceFileContent(target, std::string(size, c));
    };
    std::thread a(writeMany, 'x', 300000), b(writeMany, 'y', 1000);
    a.join();
    b.join();
    const std::string content = test::readFile(target);
    EXPECT_TRUE(content == std::string(300000, 'x') || content == std::string(1000, 'y')) << content.size();
    EXPECT_EQ(test::folderNames(dir.path()), std::vector<std::string>{"w.csv"});
}

// A full disk, met while the scratch file is being written (the writer hands the bytes
// to the system every 256 KiB) or only when the last bytes go out at commit: the
// failure is said with its reason and the original is kept. Linux stands a file size
// limit in for the full disk, without touching any device; the Windows tests under Wine
// write on a small file system (test::smallDisk()).
TEST(AtomicFileWriter, AFullDiskIsReportedAndTheOriginalKept) {
#ifdef _WIN32
    const std::optional<fs::path> disk = test::smallDisk();
    if (!disk) GTEST_SKIP() << "no small disk given ($MIREVA_TEST_SMALL_DISK)";
    struct Case {
        const char* what;
        size_t pieces, pieceSize;
        bool writesPass;  // the failure shows only at commit: the disk is first filled
    } cases[] = {
        {"fails while writing", 8, 1 << 20, false},
        {"fails at commit", 1, 200 << 10, true},
    };
    const int full = ENOSPC;
#else
    struct Case {
        const char* what;
        size_t limit, pieces, pieceSize;
        bool writesPass;  // the failure shows only at commit
    } cases[] = {
        {"fails while writing", 1 << 20, 8, 1 << 20, false},
        {"fails at commit", 500, 1, 1000, true},
    };
    const int full = EFBIG;
#endif
    for (const Case& c : cases) {
#ifdef _WIN32
        test::TempDir scratch(false);  // only for its unique name
        const fs::path folder = *disk / scratch.path().filename();
        fs::create_directories(folder);
        const fs::path target = folder / "a.txt";
        test::writeFile(target, "old");
        const size_t pieceSize = c.pieceSize;
        // Room for half the piece, which the writer keeps in its buffer until commit.
        if (c.writesPass)
            test::writeFile(folder / "filler", std::string(fs::space(*disk).available - pieceSize / 2, 'f'));
#else
        test::TempDir dir;
        const fs::path folder = dir.path();
        const fs::path target = folder / "a.txt";
        test::writeFile(target, "old");
        const size_t pieceSize = c.pieceSize;
        std::optional<test::FileSizeLimit> sizeLimit(std::in_place, c.limit);
#endif
        AtomicFileWriter writer(target);
        bool wrote = writer.open();
        for (size_t i = 0; wrote && i < c.pieces; ++i) wrote = writer.write(std::string(pieceSize, 'x'));
        const bool ok = wrote && writer.commit();
#ifndef _WIN32
        sizeLimit.reset();
#endif
        EXPECT_EQ(wrote, c.writesPass) << c.what;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(writer.error().find(errorReason(full)), std::string::npos) << c.what << ": " << writer.error();
        EXPECT_EQ(writer.errorNumber(), full) << c.what;
        writer.abandon();
        EXPECT_EQ(test::readFile(target), "old") << c.what;
        std::error_code ec;
        fs::remove(folder / "filler", ec);
        EXPECT_EQ(test::folderNames(folder), std::vector<std::string>{"a.txt"}) << c.what;
#ifdef _WIN32
        fs::remove_all(folder, ec);
#endif
    }
}

// Long files are written in chunks whose disk writing starts early; the bytes stay
// exactly those written.
TEST(AtomicFileWriter, ALongFileKeepsEveryByte) {
    test::TempDir dir;
    const fs::path target = dir / "long.csv";
    std::string expected;
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    for (int i = 0; i < 3000; ++i) {
        std::string line =
            std::to_string(i) + std::string(static_cast<size_t>(1000 + i % 7 * 911), 'a' + i % 26) + "\r\n";
        expected += line;
        ASSERT_TRUE(writer.write(line));
    }
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_EQ(test::readFile(target), expected);
    EXPECT_GT(expected.size(), size_t{8} << 20);
}

// The writer hands its bytes over in whole buffers and large pieces as they are:
// pieces just under, at and over the buffer's size, one after another in every order,
// keep every byte in its place.
TEST(AtomicFileWriter, PiecesAroundTheBufferSizeKeepEveryByte) {
    constexpr size_t kBuffer = size_t{256} << 10;
    const std::vector<std::vector<size_t>> cases = {
        {1, kBuffer - 1, 1, kBuffer, 2},
        {kBuffer, kBuffer, 3 * kBuffer + 7},
        {kBuffer - 1, kBuffer + 1, 10, kBuffer - 10, kBuffer - 1, 1},
        {0, 5, 0, 2 * kBuffer, 0},
        {7},
    };
    test::TempDir dir;
    const fs::path target = dir / "pieces.csv";
    for (const std::vector<size_t>& sizes : cases) {
        std::string expected;
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.open());
        for (size_t i = 0; i < sizes.size(); ++i) {
            std::string piece(sizes[i], '\0');
            for (size_t j = 0; j < piece.size(); ++j) piece[j] = static_cast<char>('a' + (i * 7 + j / 1000) % 26);
            expected += piece;
            ASSERT_TRUE(writer.write(piece));
        }
        ASSERT_TRUE(writer.commit()) << writer.error();
        EXPECT_EQ(test::readFile(target), expected) << sizes.size() << " pieces, first " << sizes[0];
    }
}

// A whole file is read whatever its size compared with the size it reports, and a
// path that is no file fails with the system's reason.
TEST(ReadWholeFile, ReadsEveryByteOrSaysWhyNot) {
    test::TempDir dir;
    for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{65536}, size_t{65537}, size_t{3} << 20}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 % 251);
        const fs::path file = dir / ("f" + std::to_string(size));
        test::writeFile(file, bytes);
        std::string read = "left over";
        ASSERT_TRUE(readWholeFile(file, read)) << size;
        EXPECT_EQ(read, bytes) << size;
    }
#ifdef __linux__
    // A file without a size of its own is read to its end.
    std::string status;
    ASSERT_TRUE(readWholeFile("/proc/self/status", status));
    EXPECT_NE(status.find("Name:"), std::string::npos);
#endif
    std::string content = "left over";
    errno = 0;
    EXPECT_FALSE(readWholeFile(dir / "missing", content));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(content.empty());
#ifndef _WIN32
    errno = 0;
    EXPECT_FALSE(readWholeFile(dir.path(), content));
    EXPECT_EQ(errno, EISDIR);
#endif
}

// Files of two folders read one after another through one reader: every read gives
// exactly the file's bytes, whether it is larger or smaller than the one before (its
// buffer is used again) and when a file changed its size between two reads of it.
TEST(FolderFileReader, EveryReadGivesExactlyTheFilesBytes) {
    test::TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    auto bytesOf = [](size_t size, int seed) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) % 251);
        return bytes;
    };
    struct Step {
        const char* folder;
        const char* name;
        size_t size;  // the file is written with this size just before it is read
    };
    const std::vector<Step> steps = {{"a", "big", size_t{3} << 20},
                                     {"a", "small", 10},
                                     {"b", "empty", 0},
                                     {"b", "one", 1},
                                     {"a", "big", 65537},
                                     {"a", "big", 5},
                                     {"b", "one", size_t{1} << 20},
                                     {"a", "small", 65536},
                                     {"b", "one", 0}};
    FolderFileReader reader;
    int seed = 0;
    for (const Step& step : steps) {
        const std::string bytes = bytesOf(step.size, ++seed);
        test::writeFile(dir / step.folder / step.name, bytes);
        std::string_view read;
        ASSERT_TRUE(reader.read(dir / step.folder, step.name, read)) << step.folder << "/" << step.name;
        EXPECT_EQ(read, bytes) << step.folder << "/" << step.name << " of " << step.size << " bytes";
        std::string_view whole;
        ASSERT_TRUE(reader.read(dir / step.folder / step.name, whole));
        EXPECT_EQ(whole, bytes) << "by its path";
    }
#ifdef __linux__
    // A file without a size of its own is read to its end.
    std::string_view status;
    ASSERT_TRUE(reader.read("/proc/self", "status", status));
    EXPECT_NE(status.find("Name:"), std::string_view::npos);
#endif
}

// What cannot be read fails with the system's reason, and the reader goes on reading
// after it.
TEST(FolderFileReader, WhatCannotBeReadSaysWhy) {
    test::TempDir dir;
    fs::create_directories(dir / "a" / "folder");
    test::writeFile(dir / "a" / "file", "bytes");
    struct Case {
        fs::path folder, name;
        int error;
    };
    const std::vector<Case> cases = {
        {dir / "a", "missing", ENOENT},
        {dir / "none", "file", ENOENT},
#ifndef _WIN32
        {dir / "a", "folder", EISDIR},
        {dir / "a" / "file", "x", ENOTDIR},  // a file where the folder should be
#endif
    };
    FolderFileReader reader;
    for (const Case& c : cases) {
        std::string_view read;
        errno = 0;
        EXPECT_FALSE(reader.read(c.folder, c.name, read)) << c.folder << " " << c.name;
        EXPECT_EQ(errno, c.error) << c.folder << " " << c.name;
        ASSERT_TRUE(reader.read(dir / "a", "file", read));
        EXPECT_EQ(read, "bytes");
    }
    // A folder that appears after a first attempt failed is read from.
    std::string_view read;
    EXPECT_FALSE(reader.read(dir / "later", "file", read));
    test::writeFile(dir / "later" / "file", "now");
    ASSERT_TRUE(reader.read(dir / "later", "file", read));
    EXPECT_EQ(read, "now");
}

// Scratch files left by a writer that died (killed, a power cut): the next write in
// their folder removes those no process holds once they are kAbandonedScratchAge old,
// and nothing else.
void age(const fs::path& file) {
    std::error_code ec;  // a folder's time cannot be set on every system; its age does not matter
    fs::last_write_time(file, fs::file_time_type::clock::now() - kAbandonedScratchAge - std::chrono::seconds(5), ec);
}

TEST(AtomicFileWriter, TheNextWriteRemovesOldScratchFilesNoOneHolds) {
    test::TempDir dir;
    const std::vector<std::string> removed = {".mireva-a1b2c3d4e5.tmp", ".mireva-0000000000.tmp"};
    const std::vector<std::string> kept = {
        ".mireva-abc.tmp",         // not a name of the writer's
        ".mireva-ABCDEFGHIJ.tmp",  // nor this
        ".mireva-a1b2c3d4e5.csv",  // nor this
        "w.csv.tmp",               // the user's own
        "other.csv",
    };
    for (const std::string& name : removed) test::writeFile(dir / name, "left by a writer that died");
    for (const std::string& name : kept) test::writeFile(dir / name, "mine");
    test::writeFile(dir / ".mireva-fresh00000.tmp", "just made: its writer may not hold it yet");
    fs::create_directory(dir / ".mireva-folder0000.tmp");
    for (const std::string& name : removed) age(dir / name);
    for (const std::string& name : kept) age(dir / name);
    age(dir / ".mireva-folder0000.tmp");

    detail::forgetScratchSweeps();
    ASSERT_TRUE(replaceFileContent(dir / "w.csv", "new"));
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {".mireva-folder0000.tmp", ".mireva-fresh00000.tmp", "w.csv"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::folderNames(dir.path()), expected);

    // A folder is looked at once in a while: one written into again at once is not listed
    // again, so thousands of files written into one folder cost one listing.
    test::writeFile(dir / removed[0], "left again");
    age(dir / removed[0]);
    ASSERT_TRUE(replaceFileContent(dir / "w.csv", "newer"));
    EXPECT_TRUE(fs::exists(dir / removed[0]));
}

TEST(AtomicFileWriter, AScratchFileThisProcessIsWritingIsNotTakenForAbandoned) {
    test::TempDir dir;
    AtomicFileWriter slow(dir / "a.csv");
    ASSERT_TRUE(slow.open());
    ASSERT_TRUE(slow.write(std::string(1000, 'a')));
    for (const std::string& name : test::folderNames(dir.path())) age(dir / name);
    detail::forgetScratchSweeps();
    ASSERT_TRUE(replaceFileContent(dir / "b.csv", "b"));
    ASSERT_TRUE(slow.commit()) << slow.error();
    EXPECT_EQ(test::readFile(dir / "a.csv"), std::string(1000, 'a'));
    EXPECT_EQ(test::folderNames(dir.path()), (std::vector<std::string>{"a.csv", "b.csv"}));
}

// The other side of the test below, run by it as a second process: holds a scratch file
// of the target named by $MIREVA_TEST_HOLD_SCRATCH open until it is killed.
constexpr char kHoldVariable[] = "MIREVA_TEST_HOLD_SCRATCH";

TEST(DISABLED_ScratchFileHolder, WritesUntilKilled) {
    const char* target = std::getenv(kHoldVariable);
    ASSERT_NE(target, nullptr);
    AtomicFileWriter writer(pathFromUtf8(target));
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write(std::string(300 << 10, 'h')));  // handed to the system
    test::writeFile(pathFromUtf8(std::string(target) + ".ready"), "");
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(AtomicFileWriter, AScratchFileAnotherProcessIsWritingIsNeverTouched) {
    test::TempDir dir;
    const fs::path target = dir / "w.csv";
    test::writeFile(target, "old");
    test::ChildProcess holder(test::thisProgram(),
                              {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_ScratchFileHolder.*"},
                              kHoldVariable, pathToUtf8(target));
    ASSERT_TRUE(holder.running());
    const fs::path ready = dir / "w.csv.ready";
    for (int i = 0; i < 300 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(ready)) << "the second process did not start writing";
    fs::remove(ready);
    std::vector<std::string> names = test::folderNames(dir.path());
    ASSERT_EQ(names.size(), 2u);  // its scratch file and the target
    const fs::path scratch = dir / names[0];
    ASSERT_TRUE(detail::isScratchFileName(names[0])) << names[0];
    age(scratch);  // as old as one left behind: only its holder keeps it

    detail::forgetScratchSweeps();
    ASSERT_TRUE(replaceFileContent(target, "mine"));
    EXPECT_TRUE(fs::exists(scratch)) << "a scratch file still being written was removed";
    EXPECT_EQ(fs::file_size(scratch), size_t{300} << 10);

    holder.kill();  // dies with the scratch file open
    EXPECT_TRUE(fs::exists(scratch));
    detail::forgetScratchSweeps();
    ASSERT_TRUE(replaceFileContent(target, "mine again"));
    EXPECT_EQ(test::folderNames(dir.path()), std::vector<std::string>{"w.csv"});
    EXPECT_EQ(test::readFile(target), "mine again");
}

// A batch of replacements: every file is replaced in one step with the disk waited for
// once; a file that fails is reported with its target and reason, keeps its old
// content, and the others are still put in place. No scratch file stays behind.
TEST(AtomicFileBatch, EachFileIsReplacedOrReportedAndKeptAsItWas) {
    enum class Fault { None, ScratchWrite, Rename };
    struct Case {
        const char* what;
        Fault fault;
        size_t failing;  // the file that fails
    } cases[] = {
        {"all succeed", Fault::None, 0},
#ifndef _WIN32
        {"the first file's scratch file cannot be written", Fault::ScratchWrite, 0},
        {"a middle file's scratch file cannot be written", Fault::ScratchWrite, 2},
        {"a new file cannot take its target's name", Fault::Rename, 1},
        {"the last file cannot take its target's name", Fault::Rename, 3},
#endif
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        // Existing targets (one read-only for others) and new ones, in one folder and a second.
        fs::create_directory(dir / "sub");
        const std::vector<fs::path> targets = {dir / "a.png", dir / "b.png", dir / "c.png", dir / "sub" / "d.png"};
        test::writeFile(targets[0], "old a");
        test::writeFile(targets[2], "old c");
        fs::permissions(targets[2], fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        const fs::perms cPermissions = fs::status(targets[2]).permissions();
        std::vector<std::string> before;
        for (const fs::path& t : targets) before.push_back(fs::exists(t) ? test::readFile(t) : "");

        AtomicFileBatch batch;
        std::string expectedError;
        for (size_t i = 0; i < targets.size(); ++i) {
            const std::string content = "new " + pathToUtf8(targets[i].filename()) + std::string(500, 'x');
            std::string error;
            int errorNumber = 0;
            if (c.fault == Fault::ScratchWrite && i == c.failing) {
#ifndef _WIN32
                test::FileSizeLimit full(100);
                EXPECT_FALSE(batch.add(targets[i], content, &error, &errorNumber)) << c.what;
                EXPECT_EQ(error, pathToUtf8(targets[i]) + ": " + errorReason(EFBIG)) << c.what;
                EXPECT_EQ(errorNumber, EFBIG) << c.what;
#endif
            } else {
                EXPECT_TRUE(batch.add(targets[i], content, &error, &errorNumber)) << c.what << ": " << error;
            }
        }
        // A folder takes the new file's name after its scratch file was written.
        if (c.fault == Fault::Rename) test::writeFile(targets[c.failing] / "in the way", "");
        std::vector<AtomicFileBatch::Failure> failures;
        EXPECT_EQ(batch.commit(&failures), c.fault != Fault::Rename) << c.what;
        EXPECT_EQ(batch.pending(), 0u) << c.what;

        if (c.fault == Fault::Rename) {
            ASSERT_EQ(failures.size(), 1u) << c.what;
            EXPECT_EQ(failures[0].target, targets[c.failing]) << c.what;
            EXPECT_EQ(failures[0].errorNumber, EISDIR) << c.what;
            EXPECT_EQ(failures[0].error, pathToUtf8(targets[c.failing]) + ": " + errorReason(EISDIR)) << c.what;
        } else {
            EXPECT_TRUE(failures.empty()) << c.what << ": " << failures.front().error;
        }
        for (size_t i = 0; i < targets.size(); ++i) {
            const bool kept = c.fault != Fault::None && i == c.failing;
            if (kept && c.fault == Fault::Rename) {
                EXPECT_TRUE(fs::is_directory(targets[i])) << c.what;
            } else {
                const std::string expected =
                    kept ? before[i] : "new " + pathToUtf8(targets[i].filename()) + std::string(500, 'x');
                if (kept && before[i].empty())
                    EXPECT_FALSE(fs::exists(targets[i])) << c.what << ": " << i;
                else
                    EXPECT_EQ(test::readFile(targets[i]), expected) << c.what << ": " << i;
            }
        }
        EXPECT_EQ(fs::status(targets[2]).permissions(), cPermissions) << c.what;
        EXPECT_EQ(test::folderNames(dir.path()), (std::vector<std::string>{"a.png", "b.png", "c.png", "sub"}))
            << c.what;
        EXPECT_EQ(test::folderNames(dir / "sub"), std::vector<std::string>{"d.png"}) << c.what;
    }
}

TEST(AtomicFileBatch, FilesNotCommittedKeepTheirTargetsAndLeaveNoScratchFile) {
    test::TempDir dir;
    test::writeFile(dir / "a.png", "old");
    {
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.add(dir / "a.png", "new"));
        ASSERT_TRUE(batch.add(dir / "b.png", "new"));
#ifndef _WIN32
        ASSERT_TRUE(batch.sync());
        EXPECT_EQ(test::readFile(dir / "a.png"), "old");  // synced, not yet in place
#endif
    }
#ifndef _WIN32
    EXPECT_EQ(test::readFile(dir / "a.png"), "old");
    EXPECT_EQ(test::folderNames(dir.path()), std::vector<std::string>{"a.png"});
#endif
}

// The other side of the test below, run by it as a second process: a batch over the
// targets a.png and b.png in the folder named by $MIREVA_TEST_HOLD_BATCH, synced and
// then held before its renames until the process is killed.
constexpr char kHoldBatchVariable[] = "MIREVA_TEST_HOLD_BATCH";

TEST(DISABLED_ScratchBatchHolder, SyncsThenWaitsUntilKilled) {
    const char* folder = std::getenv(kHoldBatchVariable);
    ASSERT_NE(folder, nullptr);
    AtomicFileBatch batch;
    ASSERT_TRUE(batch.add(pathFromUtf8(folder) / "a.png", std::string(300 << 10, 'a')));
    ASSERT_TRUE(batch.add(pathFromUtf8(folder) / "b.png", "b"));
    ASSERT_TRUE(batch.sync());
    test::writeFile(pathFromUtf8(folder) / "ready", "");
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

#ifndef _WIN32
TEST(AtomicFileBatch, AKillBetweenSyncAndRenamesLeavesTheOldFilesAndScratchFilesTheNextWriteRemoves) {
    test::TempDir dir;
    test::writeFile(dir / "a.png", "old a");
    test::ChildProcess holder(test::thisProgram(),
                              {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_ScratchBatchHolder.*"},
                              kHoldBatchVariable, pathToUtf8(dir.path()));
    ASSERT_TRUE(holder.running());
    for (int i = 0; i < 300 && !fs::exists(dir / "ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(dir / "ready")) << "the second process did not sync its batch";
    fs::remove(dir / "ready");
    std::vector<std::string> scratch;
    for (const std::string& name : test::folderNames(dir.path()))
        if (detail::isScratchFileName(name)) scratch.push_back(name);
    ASSERT_EQ(scratch.size(), 2u);
    for (const std::string& name : scratch) age(dir / name);

    // Held while their process lives, however old.
    detail::forgetScratchSweeps();
    ASSERT_TRUE(replaceFileContent(dir / "other.png", "mine"));
    for (const std::string& name : scratch) EXPECT_TRUE(fs::exists(dir / name)) << name;

    holder.kill();
    EXPECT_EQ(test::readFile(dir / "a.png"), "old a");
    EXPECT_FALSE(fs::exists(dir / "b.png"));
    detail::forgetScratchSweeps();
    ASSERT_TRUE(replaceFileContent(dir / "other.png", "mine again"));
    EXPECT_EQ(test::folderNames(dir.path()), (std::vector<std::string>{"a.png", "other.png"}));
}
#endif

TEST(CopyFileReplacing, CopiesBytesAndReportsAMissingSource) {
    test::TempDir dir;
    test::writeFile(dir / "a", std::string("x\0y\r\n", 5));
    ASSERT_TRUE(copyFileReplacing(dir / "a", dir / "b"));
    EXPECT_EQ(test::readFile(dir / "b"), std::string("x\0y\r\n", 5));
    std::string error;
    EXPECT_FALSE(copyFileReplacing(dir / "none", dir / "b", &error));
    EXPECT_EQ(test::readFile(dir / "b"), std::string("x\0y\r\n", 5));
}

}  // namespace
}  // namespace mireva
