// The reasons named after a path in file error messages: Japanese from the table in
// the program, the system's text in the batch command and for errors the table lacks.
#include "core/error_reason.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file_io.h"
#include "support/test_support.h"

namespace mireva {
namespace {

// What the user reads after a path when a file operation fails, for the failures a
// user meets, each brought about for real: the system's error for it, named in Japanese.
TEST(ErrorReason, TheFailuresAUserMeetsAreNamedInJapanese) {
    test::TempDir dir;
    test::writeFile(dir / "file.csv", "x");
    test::writeFile(dir / "kept.csv", "x");
    test::makeReadOnly(dir / "kept.csv");
    std::filesystem::create_directories(dir / "folder.csv");
    // The error number an operation left, 0 when it went through.
    auto readError = [](const std::filesystem::path& p) {
        std::string content;
        return readWholeFile(p, content) ? 0 : errno;
    };
    auto writeError = [](const std::filesystem::path& p) {
        AtomicFileWriter writer(p);
        if (!writer.open() || !writer.write("new") || !writer.commit()) return writer.errorNumber();
        return 0;
    };
    struct Case {
        const char* what;
        int error;
        const char* reason;
    } cases[] = {
        {"a file that is not there", readError(dir / "none.csv"), "ファイルまたはフォルダが見つかりません。"},
        {"a folder where the file should be", writeError(dir / "folder.csv"), "同じ名前のフォルダがあります。"},
        {"a read-only file", writeError(dir / "kept.csv"), "アクセスが拒否されました。"},
#ifndef _WIN32
        // Windows (and Wine) report an over-long name as a name that is not there.
        {"a name far too long", readError(dir / std::string(300, 'n')), "ファイル名またはパスが長すぎます。"},
        {"a path through a file", readError(dir / "file.csv" / "x.csv"),
         "パスの途中にフォルダではないものがあります。"},
#endif
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.error, 0) << c.what;
        EXPECT_EQ(japaneseErrorReason(c.error), c.reason) << c.what << ": " << c.error;
    }
#ifndef _WIN32
    {
        // A disk that is full as the file grows.
        int full = 0;
        {
            test::FileSizeLimit limit(1000);
            AtomicFileWriter writer(dir / "big.csv");
            if (writer.open() && writer.write(std::string(1 << 20, 'x'))) writer.commit();
            full = writer.errorNumber();
        }
        EXPECT_EQ(japaneseErrorReason(full),
                  "ファイルが大きすぎます（ディスクの空き容量またはファイルサイズの上限を超えました）。");
    }
#endif
    // A failure without a cause, and one the table does not name: the system's text.
    EXPECT_EQ(japaneseErrorReason(0), "原因不明のエラーが発生しました。");
    EXPECT_EQ(japaneseErrorReason(EDOM), std::strerror(EDOM));
}

// The codes of the Windows file functions are named from the same table.
TEST(ErrorReason, WindowsErrorsTakeTheirErrnoValue) {
    struct Case {
        unsigned long code;
        int number;
    } cases[] = {
        {0, 0},
        {2, ENOENT},
        {3, ENOENT},
        {5, EACCES},
        {19, EROFS},
        {32, EBUSY},
        {33, EBUSY},
        {39, ENOSPC},
        {112, ENOSPC},
        {80, EEXIST},
        {183, EEXIST},
        {123, EINVAL},
        {206, ENAMETOOLONG},
        {267, ENOTDIR},
        {1176, EBUSY},
        {53, EHOSTUNREACH},
        {64, ETIMEDOUT},
    };
    for (const Case& c : cases) EXPECT_EQ(errorNumberOfWindowsError(c.code), c.number) << c.code;
    // A code without an errno value stays itself; the table gives the system's text.
    EXPECT_EQ(errorNumberOfWindowsError(1460), -1460);
    EXPECT_FALSE(japaneseErrorReason(-1460).empty());
}

TEST(ErrorReason, TheSystemsTextUntilJapaneseIsChosen) {
    EXPECT_EQ(errorReason(ENOENT), std::strerror(ENOENT));
    useJapaneseErrorReasons(true);
    EXPECT_EQ(errorReason(ENOENT), japaneseErrorReason(ENOENT));
    useJapaneseErrorReasons(false);
    EXPECT_EQ(errorReason(ENOSPC), std::strerror(ENOSPC));
}

}  // namespace
}  // namespace mireva
