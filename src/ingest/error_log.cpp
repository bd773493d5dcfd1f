/*
 * Keeps the error log: begin() truncates the file and writes the code page 932 header, then each
 * append() opens the file for appending, writes one line and closes it again. A holding log
 * instead keeps its stamped lines in memory until appendHeld() writes them through a writing log.
 * Every failed write records only the first system error text, and lines_ counts only lines fully
 * written since begin().
 */
#include "ingest/error_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/cp932.h"
#include "core/file_io.h"
#include "core/system_time.h"

namespace mireva {

std::string errorLogTimestamp() {
    const std::tm local = localCalendarTime(std::time(nullptr));
    char buffer[64];
    // The format gives 19 characters, well within 64; n excludes the terminating NUL, so the
    // string holds the timestamp alone.
    size_t n = std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

Sj pathText(const std::filesystem::path& path) { return toCp932(pathToUtf8(path)); }

namespace {

// Writes the bytes and closes the file; 0 on success, otherwise the error number of
// the first failure (a full disk often shows only when the buffer is flushed at close).
int writeAndClose(std::FILE* f, std::string_view bytes) {
    errno = 0;
    int error = 0;
    // errno is cleared first so that a stale value is not reported; EIO stands in when the library
    // sets none. fclose runs even after a failed write, so the handle is always released.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = errno ? errno : EIO;
    errno = 0;
    if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
    return error;
}

}  // namespace

void ErrorLog::noteFailure(int error) const {
    // Later failures are dropped, so the first cause survives until the next begin().
    if (failure_.empty()) failure_ = std::strerror(error);
}

bool ErrorLog::begin() const {
    lines_ = 0;
    failure_.clear();
    std::FILE* f = openFile(path_, "wb");
    if (!f) {
        noteFailure(errno);
        return false;
    }
    const int error = writeAndClose(f, sj("日時,ファイル名,エラー内容\r\n").bytes);
    if (error) noteFailure(error);
    return error == 0;
}

void ErrorLog::append(SjView file, SjView message) const {
    std::string line = errorLogTimestamp();
    line += ',';
    line += file.bytes;
    line += ',';
    line += message.bytes;
    line += "\r\n";
    // The timestamp is taken now, when the problem happens, not when the held line is later
    // written.
    if (holding_) {
        held_.push_back(std::move(line));
        return;
    }
    appendLine(line);
}

void ErrorLog::appendHeld(const std::vector<std::string>& lines) const {
    for (const std::string& line : lines) appendLine(line);
}

void ErrorLog::appendLine(const std::string& line) const {
    // Reopening per line means each line is flushed at fclose before append returns.
    std::FILE* f = openFile(path_, "ab");
    if (!f) {
        noteFailure(errno);
        return;
    }
    if (const int error = writeAndClose(f, line)) {
        noteFailure(error);
        return;
    }
    ++lines_;
}

}  // namespace mireva
