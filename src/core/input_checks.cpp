#include "core/input_checks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/file_io.h"

namespace mireva {
namespace fs = std::filesystem;

std::string fileReadFailure(const fs::path& path) {
    std::FILE* f = openFile(path, "rb");
    if (!f) {
        const int e = errno;
#ifdef _WIN32
        // Windows refuses to open a folder as access denied: it is named for what it is.
        std::error_code ec;
        if (e == EACCES && fs::is_directory(path, ec)) return std::strerror(EISDIR);
#endif
        return std::strerror(e);
    }
    // Opening is not enough: a folder opens on some systems, and a file may open and
    // then fail to read.
    char buffer[1 << 16];
    std::string reason;
    errno = 0;
    while (std::fread(buffer, 1, sizeof buffer, f) == sizeof buffer) {}
    if (std::ferror(f)) reason = std::strerror(errno ? errno : EIO);
    std::fclose(f);
    return reason;
}

std::string folderListFailure(const fs::path& path) {
    std::error_code ec;
    for (fs::directory_iterator entry(path, ec), end; !ec && entry != end; entry.increment(ec)) {}
    return ec ? ec.message() : std::string();
}

}  // namespace mireva
