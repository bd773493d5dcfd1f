#include "core/error_reason.h"
#include "core/file_io.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mireva {
namespace fs = std::filesystem;

namespace {

// The scratch file's bytes are handed to the system in pieces of this size.
constexpr size_t kWriteBuffer = size_t{256} << 10;

// Every this many bytes a long scratch file's disk writing is started without waiting
// for it, so the sync at commit is left with little to wait for.
constexpr size_t kWritebackChunk = size_t{4} << 20;

// Symbolic links followed before a target is given up as a loop (the system's own limit).
[[maybe_unused]] constexpr int kMaxLinkHops = 40;

// Attempts at a fresh scratch name before giving up.
constexpr int kScratchAttempts = 100;

// Scratch names: a dot (kept out of ordinary listings on Linux), a fixed stem, ten
// random letters or digits and ".tmp".
constexpr std::string_view kScratchStem = ".mireva-";
constexpr std::string_view kScratchSuffix = ".tmp";
constexpr size_t kScratchRandomLength = 10;

std::uint64_t processNumber() {
#ifdef _WIN32
    return ::GetCurrentProcessId();
#else
    return static_cast<std::uint64_t>(::getpid());
#endif
}

// A short name no other writer uses at the same time.
std::string scratchName() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random([] {
        std::random_device device;
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ now ^ processNumber() << 16;
    }());
    std::string name(kScratchStem);
    for (size_t i = 0; i < kScratchRandomLength; ++i) name += kAlphabet[random() % (sizeof kAlphabet - 1)];
    return name + std::string(kScratchSuffix);
}

#ifdef _WIN32

int lastError() { return errorNumberOfWindowsError(::GetLastError()); }

HANDLE asHandle(void* h) { return static_cast<HANDLE>(h); }

// The form of an absolute path the system calls take beyond MAX_PATH characters:
// "\\?\C:\..." and "\\?\UNC\server\share\...". Others stay as they are.
std::wstring systemPath(const fs::path& path) {
    std::wstring text = path.native();
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    if (text.size() < MAX_PATH - 12 || text.rfind(L"\\\\?\\", 0) == 0 || !path.is_absolute()) return text;
    // The long form is taken as it is written: no "." or ".." in it.
    text = fs::path(text).lexically_normal().native();
    if (text.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + text.substr(2);
    return L"\\\\?\\" + text;
}

// A file another program has open for a moment (a virus scanner, an indexer, a second
// writer's replacement under way) refuses to be replaced: the step is tried again for
// a while before the failure is said.
bool isPassingRefusal(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}
constexpr int kReplaceAttempts = 10;
constexpr DWORD kReplacePause = 20;  // milliseconds between attempts

// This process's own replacements are made one at a time: Windows takes a file being
// replaced out of the way for a moment, and a second replacement of it meanwhile would
// fail or leave that moment's name behind.
std::mutex& replaceLock() {
    static std::mutex lock;
    return lock;
}

// "\\?\C:\x" and "\\?\UNC\server\share\x" as the ordinary "C:\x" and "\\server\share\x".
fs::path withoutLongPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return fs::path(L"\\\\" + path.substr(8));
    if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == L':') return fs::path(path.substr(4));
    return fs::path(path);
}

// Where a link (a symbolic link or a junction) leads: the final path of the file it
// names. The path itself when it is no link, or when the file it leads to does not
// exist yet (the file is then created under the link's own name).
bool followLinks(const fs::path& path, fs::path& out, int& errorNumber) {
    const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        out = path;
        return true;
    }
    HANDLE h = ::CreateFileW(systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) {
            out = path;
            return true;
        }
        errorNumber = errorNumberOfWindowsError(e);
        return false;
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (n >= final.size()) {
        final.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    }
    const DWORD e = ::GetLastError();
    ::CloseHandle(h);
    if (n == 0 || n >= final.size()) {
        errorNumber = errorNumberOfWindowsError(e);
        return false;
    }
    final.resize(n);
    out = withoutLongPrefix(final);
    return true;
}

#else

// Where a chain of symbolic links ends: the path itself when it is no link; a link
// whose end does not exist yet leads to that missing name (the file is created there).
bool followLinks(fs::path path, fs::path& out, int& errorNumber) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::error_code ec;
        fs::path next = fs::read_symlink(path, ec);
        if (ec) {
            errorNumber = ec.value();
            return false;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    errorNumber = ELOOP;
    return false;
}

// Makes the new file's name durable: syncs the folder that holds it. Some file systems
// cannot sync a folder; the rename has been made all the same.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#endif

// Removes the scratch file `path` when no live process holds it. A writer holds its
// scratch file from the start: on Linux by a lock taken right after creating it, on
// Windows by its handle, which lets no one delete the file. The caller has checked
// the file's age, which covers the moments a live writer does not hold it.
void removeIfNotHeld(const fs::path& path) {
#ifdef _WIN32
    // Refused with a sharing violation while a writer holds it.
    ::DeleteFileW(systemPath(path).c_str());
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held {};
    struct stat named {};
    // The lock says whether its writer is still alive; the name is removed only while
    // it still names the file that was locked.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
#endif
}

// The folders looked at for abandoned scratch files, and when.
struct ScratchSweeps {
    std::mutex mutex;
    std::map<fs::path, std::chrono::steady_clock::time_point> lastSweep;
};

ScratchSweeps& scratchSweeps() {
    static ScratchSweeps sweeps;
    return sweeps;
}

// Removes the scratch files in `folder` that their writers left behind: those no live
// process holds and whose last change is kAbandonedScratchAge old. A folder is looked
// at once every kAbandonedScratchAge at most: a run writing thousands of files into one
// folder lists it once.
void removeAbandonedScratchFiles(const fs::path& folder) {
    const auto now = std::chrono::steady_clock::now();
    {
        ScratchSweeps& sweeps = scratchSweeps();
        std::lock_guard<std::mutex> lock(sweeps.mutex);
        auto [it, first] = sweeps.lastSweep.try_emplace(folder, now);
        if (!first) {
            if (now - it->second < kAbandonedScratchAge) return;
            it->second = now;
        }
    }
    std::error_code ec;
    const auto fileNow = fs::file_time_type::clock::now();
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        if (!detail::isScratchFileName(pathToUtf8(entry->path().filename()))) continue;
        std::error_code statError;
        if (!entry->is_regular_file(statError) || entry->is_symlink(statError)) continue;
        const auto changed = fs::last_write_time(entry->path(), statError);
        if (statError || fileNow - changed < kAbandonedScratchAge) continue;
        removeIfNotHeld(entry->path());
    }
}

}  // namespace

namespace detail {

bool isScratchFileName(std::string_view name) {
    if (name.size() != kScratchStem.size() + kScratchRandomLength + kScratchSuffix.size()) return false;
    if (name.substr(0, kScratchStem.size()) != kScratchStem) return false;
    if (name.substr(name.size() - kScratchSuffix.size()) != kScratchSuffix) return false;
    for (char c : name.substr(kScratchStem.size(), kScratchRandomLength))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

void forgetScratchSweeps() {
    ScratchSweeps& sweeps = scratchSweeps();
    std::lock_guard<std::mutex> lock(sweeps.mutex);
    sweeps.lastSweep.clear();
}

}  // namespace detail

fs::path pathFromUtf8(std::string_view utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string pathToUtf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::FILE* openFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
    std::wstring wideMode;
    for (const char* m = mode; *m; ++m) wideMode += static_cast<wchar_t>(*m);
    return ::_wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

#ifndef _WIN32
namespace {
// Opens `path` (relative to the open folder `folder`, or AT_FDCWD) for reading, again
// when a signal interrupts the call.
int openForReading(int folder, const char* path, int flags = 0) {
    int fd;
    do {
        fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads the open file `fd` to its end into `buffer`, from its start, and closes it. One
// read of the file's size and a byte more: when it gives exactly the size, the file has
// not grown and it is whole, so no second read is needed to find its end. A file that
// changes size meanwhile, or one without a size, is read to its end all the same. The
// buffer only grows: what it held before is overwritten, never cleared. Returns the bytes
// read; `failed` when a read failed, with errno saying why.
size_t readToEndAndClose(int fd, std::string& buffer, bool& failed) {
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    const size_t wanted = sized ? static_cast<size_t>(st.st_size) + 1 : size_t{1} << 16;
    if (buffer.size() < wanted) buffer.resize(std::max(wanted, buffer.size() * 2));
    size_t used = 0;
    int readError = 0;
    for (;;) {
        if (used == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            readError = errno;
            break;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
        if (sized && used == wanted - 1 && used == static_cast<size_t>(n)) break;  // whole at the first call
    }
    ::close(fd);
    failed = readError != 0;
    if (failed) errno = readError;  // the caller may name the reason
    return used;
}
}  // namespace
#endif

bool readWholeFile(const fs::path& path, std::string& out) {
    out.clear();
    // One read into a buffer of the file's size (a 2,000-place worksheet is over 30 MB);
    // a file that changes size meanwhile, or one without a size (/proc), is read to its
    // end all the same.
#ifdef _WIN32
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    struct _stati64 st {};
    const bool sized = ::_fstati64(::_fileno(f), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG && st.st_size > 0;
    if (sized) {
        out.resize(static_cast<size_t>(st.st_size));
        out.resize(std::fread(out.data(), 1, out.size(), f));
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    bool ok = !std::ferror(f);
    const int readError = errno;
    std::fclose(f);
    if (!ok) errno = readError;  // the caller may name the reason
    return ok;
#else
    // The system's own calls rather than a stream: a stream asks for the file's status a
    // second time to size its buffer, and a reading run opens thousands of small files.
    const int fd = openForReading(AT_FDCWD, path.c_str());
    if (fd < 0) return false;
    bool failed = false;
    out.resize(readToEndAndClose(fd, out, failed));
    return !failed;
#endif
}

bool probeByAppending(const std::filesystem::path& file, std::string* error) {
    std::FILE* probe = openFile(file, "ab");
    if (!probe) {
        if (error && error->empty()) *error = pathToUtf8(file) + ": " + errorReason(errno);
        return false;
    }
    std::fclose(probe);
    return true;
}

bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

bool AtomicFileWriter::fail(int errorNumber) {
    failed_ = true;
    if (errorNumber_ == 0) errorNumber_ = errorNumber;
    if (error_.empty()) error_ = pathToUtf8(target_) + ": " + errorReason(errorNumber);
    return false;
}

bool AtomicFileWriter::open() {
    abandon();
    failed_ = false;
    error_.clear();
    errorNumber_ = 0;
    unsynced_ = 0;
    buffer_.clear();
    int linkError = 0;
    if (!followLinks(target_, destination_, linkError)) return fail(linkError);
    const fs::path folder = destination_.parent_path();

#ifdef _WIN32
    const DWORD attributes = ::GetFileAttributesW(systemPath(destination_).c_str());
    targetExisted_ = attributes != INVALID_FILE_ATTRIBUTES;
    if (targetExisted_) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(EISDIR);
        // The read-only attribute is the user's mark that the file must not change.
        if (attributes & FILE_ATTRIBUTE_READONLY) return fail(EACCES);
        // Whether this user may write it at all, and whether another program (a
        // spreadsheet with the workbook open) keeps it from being replaced.
        HANDLE probe = ::CreateFileW(systemPath(destination_).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return fail(lastError());
        ::CloseHandle(probe);
    } else {
        const DWORD e = ::GetLastError();
        if (e != ERROR_FILE_NOT_FOUND) return fail(errorNumberOfWindowsError(e));
        // ERROR_PATH_NOT_FOUND and the like: creating the scratch file says the same.
    }
    removeAbandonedScratchFiles(folder);
    // The handle lets others read and write the file (a library writing it by its
    // name) but not delete it: that is what tells a later writer it is still held.
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kScratchAttempts && h == INVALID_HANDLE_VALUE; ++attempt) {
        scratch_ = folder / scratchName();
        h = ::CreateFileW(systemPath(scratch_).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        const int e = lastError();
        scratch_.clear();
        return fail(e);
    }
    handle_ = h;
#else
    struct stat existing {};
    targetExisted_ = ::stat(destination_.c_str(), &existing) == 0;
    if (targetExisted_) {
        if (!S_ISREG(existing.st_mode)) return fail(EISDIR);
        // The superuser may write anything; a file without any write bit is still the
        // user's mark that it must not change.
        if ((existing.st_mode & 0222) == 0) return fail(EACCES);
        if (::faccessat(AT_FDCWD, destination_.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return fail(errno);
    } else if (errno != ENOENT) {
        return fail(errno);
    }
    removeAbandonedScratchFiles(folder);
    int fd = -1;
    for (int attempt = 0; attempt < kScratchAttempts && fd < 0; ++attempt) {
        scratch_ = folder / scratchName();
        fd = ::open(scratch_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int e = errno;
        scratch_.clear();
        return fail(e);
    }
    // Held from now on: a later writer beside it leaves it alone while this lock lives.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    if (targetExisted_) {
        // The owner first: changing it clears the set-id bits the mode then restores.
        if (::geteuid() == 0 && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
            (void)::fchown(fd, existing.st_uid, existing.st_gid);
        (void)::fchmod(fd, existing.st_mode & 07777);
    }
    fd_ = fd;
#endif
    buffer_.reserve(kWriteBuffer);
    return true;
}

fs::path AtomicFileWriter::scratchAccessPath() const {
#ifdef _WIN32
    return handle_ ? scratch_ : fs::path();
#else
    if (fd_ < 0) return {};
#if defined(__linux__)
    return fs::path("/proc/self/fd") / std::to_string(fd_);
#else
    return scratch_;
#endif
#endif
}

bool AtomicFileWriter::writeOut(std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
#ifdef _WIN32
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(left, DWORD{1} << 30));
        DWORD written = 0;
        if (!::WriteFile(asHandle(handle_), p, piece, &written, nullptr)) return fail(lastError());
        const size_t n = written;
#else
        const ssize_t w = ::write(fd_, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        const size_t n = static_cast<size_t>(w);
#endif
        if (n == 0) return fail(ENOSPC);
        p += n;
        left -= n;
        unsynced_ += n;
    }
    if (unsynced_ >= kWritebackChunk) {
        unsynced_ = 0;
#if defined(__linux__)
        // Starts the disk writing of what was written and returns at once.
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }
    return true;
}

bool AtomicFileWriter::flushBuffer() {
    const bool ok = writeOut(buffer_);
    buffer_.clear();
    return ok;
}

bool AtomicFileWriter::write(std::string_view bytes) {
#ifdef _WIN32
    if (!handle_ || failed_) return false;
#else
    if (fd_ < 0 || failed_) return false;
#endif
    // The system gets whole buffers: the buffer is filled up to its size before it is
    // handed over, so that every write but the last is at least kWriteBuffer bytes.
    if (!buffer_.empty() || bytes.size() < kWriteBuffer) {
        const size_t take = std::min(bytes.size(), kWriteBuffer - buffer_.size());
        buffer_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        if (buffer_.size() < kWriteBuffer) return true;
        if (!flushBuffer()) return false;
    }
    // A large rest goes to the system as it is.
    if (bytes.size() >= kWriteBuffer) return writeOut(bytes);
    buffer_.append(bytes.data(), bytes.size());
    return true;
}

void AtomicFileWriter::closeScratch() {
#ifdef _WIN32
    if (handle_) ::CloseHandle(asHandle(handle_));
    handle_ = nullptr;
#else
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
#endif
}

bool AtomicFileWriter::commit() {
#ifdef _WIN32
    const bool open = handle_ != nullptr;
#else
    const bool open = fd_ >= 0;
#endif
    if (!open) {
        if (error_.empty()) error_ = pathToUtf8(target_) + ": not open";
        if (errorNumber_ == 0) errorNumber_ = EBADF;
        return false;
    }
    bool ok = !failed_;
    if (ok) ok = flushBuffer();
#ifdef _WIN32
    if (ok && !::FlushFileBuffers(asHandle(handle_))) ok = fail(lastError());
    closeScratch();
    const std::wstring scratch = systemPath(scratch_), destination = systemPath(destination_);
    if (ok) {
        std::lock_guard<std::mutex> one(replaceLock());
        DWORD e = 0;
        bool placed = false;
        for (int attempt = 0; attempt < kReplaceAttempts && !placed; ++attempt) {
            if (attempt > 0) ::Sleep(kReplacePause);
            if (targetExisted_) {
                // Keeps the target's attributes, security and creation time.
                placed = ::ReplaceFileW(destination.c_str(), scratch.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS | 0x4 /* REPLACEFILE_IGNORE_ACL_ERRORS */,
                                        nullptr, nullptr);
                e = placed ? 0 : ::GetLastError();
                // The target went away meanwhile, or was removed while the new file could
                // not take its name: the new file is moved into place.
                if (e == ERROR_FILE_NOT_FOUND || e == ERROR_UNABLE_TO_MOVE_REPLACEMENT) targetExisted_ = false;
            }
            if (!placed && !targetExisted_) {
                placed = ::MoveFileExW(scratch.c_str(), destination.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
                e = placed ? 0 : ::GetLastError();
            }
            if (!placed && !isPassingRefusal(e)) break;
        }
        if (!placed) ok = fail(errorNumberOfWindowsError(e));
    }
    if (!ok) ::DeleteFileW(scratch.c_str());
#else
    if (ok && ::fsync(fd_) != 0) ok = fail(errno);
    // The lock goes with the descriptor; the file keeps its fresh time until it is
    // renamed, so no other writer takes it for abandoned meanwhile.
    closeScratch();
    // The rename replaces the destination in one step; the links leading to it stay.
    if (ok && ::rename(scratch_.c_str(), destination_.c_str()) != 0) ok = fail(errno);
    if (ok)
        syncFolder(destination_.parent_path());
    else
        ::unlink(scratch_.c_str());
#endif
    scratch_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
    return ok;
}

void AtomicFileWriter::abandon() {
#ifdef _WIN32
    const bool open = handle_ != nullptr;
#else
    const bool open = fd_ >= 0;
#endif
    if (!open) return;
    closeScratch();
#ifdef _WIN32
    ::DeleteFileW(systemPath(scratch_).c_str());
#else
    ::unlink(scratch_.c_str());
#endif
    scratch_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
}

#ifndef _WIN32
bool AtomicFileWriter::finishScratch() {
    if (fd_ < 0) {
        if (error_.empty()) error_ = pathToUtf8(target_) + ": not open";
        if (errorNumber_ == 0) errorNumber_ = EBADF;
        return false;
    }
    if (failed_ || !flushBuffer()) return false;
    buffer_.shrink_to_fit();  // a batch holds many writers at once
#if defined(__linux__)
    // The disk writing of every scratch file of a batch goes on while the next is drawn
    // and written; the sync at the end then finds little left to wait for.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return true;
}

bool AtomicFileWriter::syncScratch() {
    if (fd_ < 0 || failed_) return false;
    if (::fsync(fd_) != 0) return fail(errno);
    return true;
}

bool AtomicFileWriter::placeScratch() {
    if (fd_ < 0) return false;
    bool ok = !failed_;
    // As in commit(): the lock goes with the descriptor, the rename replaces the
    // destination in one step.
    closeScratch();
    if (ok && ::rename(scratch_.c_str(), destination_.c_str()) != 0) ok = fail(errno);
    if (!ok) ::unlink(scratch_.c_str());
    scratch_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
    return ok;
}
#endif

AtomicFileBatch::AtomicFileBatch() = default;

AtomicFileBatch::~AtomicFileBatch() = default;  // each writer removes its scratch file

namespace {
void reportFailure(const AtomicFileWriter& writer, std::vector<AtomicFileBatch::Failure>* failures) {
    if (failures) failures->push_back({writer.target(), writer.error(), writer.errorNumber()});
}
}  // namespace

bool AtomicFileBatch::add(const fs::path& target, std::string_view content, std::string* error, int* errorNumber) {
#ifdef _WIN32
    // No batch here: each file is replaced at once, waiting for the disk itself.
    return replaceFileContent(target, content, error, errorNumber);
#else
    auto writer = std::make_unique<AtomicFileWriter>(target);
    if (!(writer->open() && writer->writeOut(content) && writer->finishScratch())) {
        if (error) *error = writer->error();
        if (errorNumber) *errorNumber = writer->errorNumber();
        writer->abandon();
        return false;
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    entries_.push_back({std::move(writer)});
    return true;
#endif
}

size_t AtomicFileBatch::pending() const {
    const std::lock_guard<std::mutex> hold(mutex_);
    return entries_.size();
}

bool AtomicFileBatch::commit(std::vector<Failure>* failures) { return place(failures); }

bool AtomicFileBatch::sync(std::vector<Failure>* failures) {
    const std::lock_guard<std::mutex> hold(mutex_);
    bool ok = true;
#ifndef _WIN32
    // One after the other: the first sync commits the file system's journal for all of
    // them, so the later ones find their files' records already on the disk.
    for (Entry& entry : entries_) {
        if (entry.synced || entry.failed) continue;
        entry.synced = true;
        if (!entry.writer->syncScratch()) {
            entry.failed = true;
            ok = false;
            reportFailure(*entry.writer, failures);
            entry.writer->placeScratch();  // removes the scratch file
        }
    }
#endif
    return ok;
}

bool AtomicFileBatch::place(std::vector<Failure>* failures) {
    bool ok = sync(failures);
#ifndef _WIN32
    const std::lock_guard<std::mutex> hold(mutex_);
    std::set<fs::path> folders;
    for (Entry& entry : entries_) {
        if (entry.failed) continue;
        if (entry.writer->placeScratch()) {
            folders.insert(entry.writer->destination().parent_path());
        } else {
            ok = false;
            reportFailure(*entry.writer, failures);
        }
    }
    entries_.clear();
    // The new names made durable, each folder once.
    for (const fs::path& folder : folders) syncFolder(folder);
#endif
    return ok;
}

bool replaceFileContent(const fs::path& target, std::string_view content, std::string* error, int* errorNumber) {
    AtomicFileWriter writer(target);
    bool ok = writer.open() && writer.write(content) && writer.commit();
    if (!ok && error) *error = writer.error();
    if (!ok && errorNumber) *errorNumber = writer.errorNumber();
    return ok;
}

bool copyFileReplacing(const fs::path& from, const fs::path& to, std::string* error) {
    std::string content;
    if (!readWholeFile(from, content)) {
        if (error) *error = pathToUtf8(from) + ": " + errorReason(errno);
        return false;
    }
    return replaceFileContent(to, content, error);
}

#ifdef _WIN32
FolderFileReader::~FolderFileReader() = default;

bool FolderFileReader::read(const fs::path& folder, const fs::path& name, std::string_view& bytes) {
    return read(folder / name, bytes);
}

bool FolderFileReader::read(const fs::path& path, std::string_view& bytes) {
    if (!readWholeFile(path, buffer_)) return false;
    bytes = buffer_;
    return true;
}
#else
FolderFileReader::~FolderFileReader() {
    for (const auto& [path, fd] : folders_) ::close(fd);
}

bool FolderFileReader::read(const fs::path& folder, const fs::path& name, std::string_view& bytes) {
    auto it = folders_.find(folder.native());
    if (it == folders_.end()) {
        const int dir = openForReading(AT_FDCWD, folder.c_str(), O_DIRECTORY);
        // A folder that cannot be opened is tried again for its next file; a run meets
        // few of them.
        if (dir < 0) return false;
        it = folders_.emplace(folder.native(), dir).first;
    }
    const int fd = openForReading(it->second, name.c_str());
    if (fd < 0) return false;
    return readOpen(fd, bytes);
}

bool FolderFileReader::read(const fs::path& path, std::string_view& bytes) {
    const int fd = openForReading(AT_FDCWD, path.c_str());
    if (fd < 0) return false;
    return readOpen(fd, bytes);
}

bool FolderFileReader::readOpen(int fd, std::string_view& bytes) {
    bool failed = false;
    const size_t used = readToEndAndClose(fd, buffer_, failed);
    if (failed) return false;
    bytes = std::string_view(buffer_.data(), used);
    return true;
}
#endif

}  // namespace mireva
