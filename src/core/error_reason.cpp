/*
 * Turns an error number into the reason text that follows a path in a message.
 * errorNumberOfWindowsError folds Windows codes into errno values, or into negated codes where
 * none fits. errorReason then reads the process-wide flag set by useJapaneseErrorReasons and picks
 * either the Japanese table or the system's text. The table itself falls back to the system's text
 * for any number it does not list.
 */
#include "core/error_reason.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace mireva {

namespace {

// Written by useJapaneseErrorReasons and read on every errorReason call; being atomic, a reader on
// another thread never sees a torn value.
std::atomic<bool> japaneseReasons{false};

// Zero gets a fixed text; on Windows a negative number is a negated Windows code; any other number
// goes to strerror.
std::string systemText(int errorNumber) {
    if (errorNumber == 0) return "unknown error";
#ifdef _WIN32
    if (errorNumber < 0) {
        // A Windows error without an errno value: Windows's own text, in UTF-8.
        wchar_t* text = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores a LocalAlloc'd buffer through the
        // pointer's address, hence the cast; n counts wide characters without the terminator.
        const DWORD n = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(-errorNumber), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string out;
        if (n > 0) {
            // The first call only measures the UTF-8 size, the second fills the string sized from
            // it.
            const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
            out.resize(static_cast<size_t>(size));
            ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), size, nullptr, nullptr);
        }
        if (text) ::LocalFree(text);
        // Trailing line breaks, spaces and the full stop are cut so the reason reads as the tail
        // of a message: "Access is denied.\r\n" becomes "Access is denied".
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
            out.pop_back();
        // With no system text left, code 1234 reads "Windows error 1234".
        return out.empty() ? "Windows error " + std::to_string(-errorNumber) : out;
    }
#endif
    // Outside Windows a negative number also lands here, passed to strerror as it is.
    return std::strerror(errorNumber);
}

}  // namespace

void useJapaneseErrorReasons(bool japanese) { japaneseReasons = japanese; }

// Several codes share one errno value, e.g. 32 and 33 both give EBUSY, so both platforms name that
// failure with one entry of the Japanese table.
int errorNumberOfWindowsError(unsigned long code) {
    // The codes of the Windows file functions (winerror.h), by number so that the
    // table reads the same on every platform.
    switch (code) {
        // Zero stays zero, so the reason is the "unknown error" text.
        case 0:
            return 0;
        case 2:    // ERROR_FILE_NOT_FOUND
        case 3:    // ERROR_PATH_NOT_FOUND
        case 15:   // ERROR_INVALID_DRIVE
        case 161:  // ERROR_BAD_PATHNAME
            return ENOENT;
        case 53:  // ERROR_BAD_NETPATH
        case 67:  // ERROR_BAD_NET_NAME
            return EHOSTUNREACH;
        case 4:  // ERROR_TOO_MANY_OPEN_FILES
            return EMFILE;
        case 5:     // ERROR_ACCESS_DENIED
        case 65:    // ERROR_NETWORK_ACCESS_DENIED
        case 1314:  // ERROR_PRIVILEGE_NOT_HELD
            return EACCES;
        case 8:   // ERROR_NOT_ENOUGH_MEMORY
        case 14:  // ERROR_OUTOFMEMORY
            return ENOMEM;
        case 17:  // ERROR_NOT_SAME_DEVICE
            return EXDEV;
        case 19:  // ERROR_WRITE_PROTECT
            return EROFS;
        case 21:    // ERROR_NOT_READY
        case 1005:  // ERROR_UNRECOGNIZED_VOLUME
            return ENODEV;
        case 23:    // ERROR_CRC
        case 25:    // ERROR_SEEK
        case 29:    // ERROR_WRITE_FAULT
        case 30:    // ERROR_READ_FAULT
        case 1117:  // ERROR_IO_DEVICE
            return EIO;
        case 32:    // ERROR_SHARING_VIOLATION
        case 33:    // ERROR_LOCK_VIOLATION
        case 1175:  // ERROR_UNABLE_TO_REMOVE_REPLACED
        case 1176:  // ERROR_UNABLE_TO_MOVE_REPLACEMENT
        case 1177:  // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
            return EBUSY;
        case 39:   // ERROR_HANDLE_DISK_FULL
        case 112:  // ERROR_DISK_FULL
            return ENOSPC;
        case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
#ifdef EDQUOT
            return EDQUOT;
#else
            return ENOSPC;
#endif
        case 223:  // ERROR_FILE_TOO_LARGE
            return EFBIG;
        case 51:    // ERROR_REM_NOT_LIST
        case 59:    // ERROR_UNEXP_NET_ERR
        case 64:    // ERROR_NETNAME_DELETED
        case 121:   // ERROR_SEM_TIMEOUT
        case 1231:  // ERROR_NETWORK_UNREACHABLE
            return ETIMEDOUT;
        case 80:   // ERROR_FILE_EXISTS
        case 183:  // ERROR_ALREADY_EXISTS
            return EEXIST;
        case 87:   // ERROR_INVALID_PARAMETER
        case 123:  // ERROR_INVALID_NAME
            return EINVAL;
        case 145:  // ERROR_DIR_NOT_EMPTY
            return ENOTEMPTY;
        case 206:  // ERROR_FILENAME_EXCED_RANGE
            return ENAMETOOLONG;
        case 267:  // ERROR_DIRECTORY
            return ENOTDIR;
        case 1921:  // ERROR_CANT_RESOLVE_FILENAME
            return ELOOP;
        // An unlisted code comes back negated, e.g. 1234 gives -1234, which systemText turns back
        // into 1234 to ask Windows for its text.
        default:
            return -static_cast<int>(code);
    }
}

std::string errorReason(int errorNumber) {
    // The flag is read on every call, so a switch takes effect for every later message.
    return japaneseReasons ? japaneseErrorReason(errorNumber) : systemText(errorNumber);
}

std::string japaneseErrorReason(int errorNumber) {
    // Cases are errno values; one text may cover several numbers, such as EACCES and EPERM.
    switch (errorNumber) {
        case 0:
            return "原因不明のエラーが発生しました。";
        case ENOENT:
            return "ファイルまたはフォルダが見つかりません。";
        case EACCES:
        case EPERM:
            return "アクセスが拒否されました。";
        case EROFS:
            return "書き込みできないドライブ（読み取り専用）です。";
        case ENOSPC:
            return "ディスクの空き容量が足りません。";
#ifdef EDQUOT
        case EDQUOT:
            return "ディスクの使用量の上限に達しました。";
#endif
        case EFBIG:
            return "ファイルが大きすぎます（ディスクの空き容量またはファイルサイズの上限を超えました）。";
        case EISDIR:
            return "同じ名前のフォルダがあります。";
        case ENOTDIR:
            return "パスの途中にフォルダではないものがあります。";
        case ENAMETOOLONG:
            return "ファイル名またはパスが長すぎます。";
        case EEXIST:
            return "同じ名前のファイルまたはフォルダが既にあります。";
        case ENOTEMPTY:
            return "フォルダが空ではありません。";
        // ETXTBSY exists on some platforms only and shares EBUSY's text.
        case EBUSY:
#ifdef ETXTBSY
        case ETXTBSY:
#endif
            return "ファイルが使用中です。";
        case EIO:
            return "ディスクの読み書き中にエラーが発生しました。";
        case EINVAL:
            return "ファイル名に使用できない文字が含まれているか、この操作はできません。";
        case EMFILE:
        case ENFILE:
            return "開いているファイルが多すぎます。";
        case ENOMEM:
            return "メモリが足りません。";
        case EXDEV:
            return "別のドライブへは移動できません。";
        case ELOOP:
            return "シンボリックリンクが多すぎます。";
        case ENODEV:
        case ENXIO:
            return "ドライブまたはデバイスが見つかりません。";
#ifdef ESTALE
        case ESTALE:
#endif
#ifdef EHOSTDOWN
        case EHOSTDOWN:
#endif
        case ETIMEDOUT:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH:
            return "ネットワーク上の場所にアクセスできません。";
        // Numbers the table lacks, negated Windows codes among them, keep the system's text even
        // in Japanese mode.
        default:
            return systemText(errorNumber);
    }
}

}  // namespace mireva
