#include "core/input_checks.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/error_reason.h"
#include "core/file_io.h"

namespace mireva {
namespace fs = std::filesystem;

int fileReadError(const fs::path& path) {
    std::FILE* f = openFile(path, "rb");
    if (!f) {
        const int e = errno;
#ifdef _WIN32
        // Windows refuses to open a folder as access denied: it is named for what it is.
        std::error_code ec;
        if (e == EACCES && fs::is_directory(path, ec)) return EISDIR;
#endif
        return e;
    }
    // Opening is not enough: a folder opens on some systems, and a file may open and
    // then fail to read.
    char buffer[1 << 16];
    errno = 0;
    while (std::fread(buffer, 1, sizeof buffer, f) == sizeof buffer) {}
    const int error = std::ferror(f) ? (errno ? errno : EIO) : 0;
    std::fclose(f);
    return error;
}

int folderListError(const fs::path& path) {
    std::error_code ec;
    for (fs::directory_iterator entry(path, ec), end; !ec && entry != end; entry.increment(ec)) {}
    // As an errno value, whatever category the library reports it in.
    return ec ? ec.default_error_condition().value() : 0;
}

std::string fileReadFailure(const fs::path& path) {
    const int error = fileReadError(path);
    return error ? errorReason(error) : std::string();
}

std::string folderListFailure(const fs::path& path) {
    const int error = folderListError(path);
    return error ? errorReason(error) : std::string();
}

}  // namespace mireva
