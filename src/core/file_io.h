// File access used by every part of the system that keeps files: paths from and to
// text, opening a file, whole-file reads and the replace-in-one-step rewrite (scratch
// file beside the target, flushed and synced, then renamed over the target), so that
// there is never a moment without a valid file and a failed write leaves the original
// untouched. Every file is opened through its std::filesystem::path, which is UTF-16
// on Windows: a folder name in Japanese is never squeezed through a narrow path.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mireva {

// The path named by a UTF-8 text (a command-line argument, a name decoded from a
// code page 932 file) and the UTF-8 text of a path (for messages). On Windows a path
// made from a narrow string would be read in the system's code page, not as UTF-8.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path& path);

// std::fopen with the same modes, on the path itself (_wfopen on Windows).
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

// Reads the whole file; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

bool fileExists(const std::filesystem::path& path);

// Opens `file` for appending, creating it empty when it is missing (never truncating
// it), and closes it again: whether files can be kept there. False with "path: reason"
// in `error` (when it is still empty) when not.
bool probeByAppending(const std::filesystem::path& file, std::string* error = nullptr);
bool isDirectory(const std::filesystem::path& path);

// Replaces `target` in one step. The new content goes into a scratch file with a
// short, unique name in the target's folder, created exclusively (an existing file or
// a symbolic link of that name is never opened), flushed and synced, then put in the
// target's place in one step: rename() over the target and a sync of the folder on
// Linux; ReplaceFileW (which keeps the target's attributes, security and creation
// time), or MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH when
// there is no target yet, on Windows. Two writers of one target each have their own
// scratch file, so the last one to finish wins with its whole content.
// - A target that is a symbolic link is replaced through the link: the file it points
//   to is replaced and the link stays.
// - A replaced file keeps its permission bits (and, for the superuser, its owner).
// - A target the user made read-only is refused and left as it is: one without any
//   write permission bit or with the read-only attribute, or one the system says the
//   running user may not write.
// - The scratch file is held while it is written (a lock on Linux, a handle that lets
//   no one delete it on Windows). One that no live process holds any more, left by a
//   writer that was killed or lost its power, is removed by the next writer in its
//   folder once its last change is kAbandonedScratchAge old: never one still written.
// Usage: open(), write() any number of times, commit(). Without commit() the scratch
// file is removed and the target is left as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open();
    bool write(std::string_view bytes);
    // Flushes, syncs and puts the scratch file in the target's place. False on any
    // failure (reported by error()); the target then keeps its previous content.
    bool commit();
    void abandon();

    // A name under which other code can open the open scratch file itself to write
    // it with its own calls (a library that wants a file name): on Linux it names the
    // open file, not a path someone could swap; on Windows it is the scratch file's
    // path, which no one else can delete or replace while it is held. Empty when not
    // open.
    std::filesystem::path scratchAccessPath() const;

    // The reason of the first failure: the target's path and why.
    const std::string& error() const { return error_; }
    // The errno value of the first failure (on Windows the system's error code taken
    // to its errno value, see error_reason.h); 0 while nothing failed.
    int errorNumber() const { return errorNumber_; }
    const std::filesystem::path& target() const { return target_; }
    // The file that is replaced: the target, or where its symbolic links lead.
    const std::filesystem::path& destination() const { return destination_; }

private:
    friend class AtomicFileBatch;

    // The three steps of commit() apart, for a batch of files that waits for the disk
    // once: hands every byte to the system and starts its disk writing without waiting
    // (the file stays held); waits until the scratch file is on the disk; puts it in the
    // target's place without syncing the folder (the batch syncs each folder once). Each
    // step does nothing after a failure; a failed placing removes the scratch file.
#ifndef _WIN32
    bool finishScratch();
    bool syncScratch();
    bool placeScratch();
#endif

    // Records the first failure: the target and the reason of `errorNumber`.
    bool fail(int errorNumber);
    bool writeOut(std::string_view bytes);
    bool flushBuffer();
    void closeScratch();

    std::filesystem::path target_;
    std::filesystem::path destination_;
    std::filesystem::path scratch_;
    bool targetExisted_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;  // the scratch file's HANDLE
#else
    int fd_ = -1;
#endif
    std::string buffer_;  // bytes written and not yet handed to the system
    bool failed_ = false;
    size_t unsynced_ = 0;  // bytes handed to the system since its disk writing was last started
    int errorNumber_ = 0;
    std::string error_;
};

// A scratch file of AtomicFileWriter that no process holds is removed by a later
// writer in its folder once its last change is this old. The age keeps clear of the
// moments a live writer's file is not held: on Linux between creating the file and
// locking it, on Windows between closing it and putting it in the target's place.
inline constexpr std::chrono::seconds kAbandonedScratchAge{10};

namespace detail {
// Whether `name` is one AtomicFileWriter gives its scratch files.
bool isScratchFileName(std::string_view name);
// A writer looks for abandoned scratch files in a folder at most once every
// kAbandonedScratchAge; this forgets when each folder was last looked at.
void forgetScratchSweeps();
}  // namespace detail

// One-call form of AtomicFileWriter.
bool replaceFileContent(const std::filesystem::path& target, std::string_view content, std::string* error = nullptr,
                        int* errorNumber = nullptr);

// Many files each replaced in one step, waiting for the disk once for them all instead
// of twice per file: add() writes each file's content into its own scratch file beside
// its target (checked and held exactly as AtomicFileWriter's) and starts its disk
// writing; commit() waits until every scratch file is on the disk (sync()), renames each
// over its target in the order they were added, then syncs each folder once (place()).
// A kill at any moment leaves every target with its old or its new complete content;
// scratch files not yet renamed are then removed by a later writer like any other
// writer's. A file that fails (its scratch file cannot be written, synced or renamed)
// is reported with its target and reason as replaceFileContent reports it, keeps its
// old content, and takes no part further: the others are still put in place.
// add() may be called from several threads; sync(), place() and commit() by one.
// Where the system gives no way to do this (Windows), add() replaces the file at once
// as replaceFileContent does and commit() has nothing left to do.
class AtomicFileBatch {
public:
    struct Failure {
        std::filesystem::path target;
        std::string error;  // "target: reason"
        int errorNumber = 0;
    };

    AtomicFileBatch();
    // Scratch files not yet placed are removed; their targets keep their content.
    ~AtomicFileBatch();
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

    // False when this file failed, with its reason in `error` and `errorNumber`.
    bool add(const std::filesystem::path& target, std::string_view content, std::string* error = nullptr,
             int* errorNumber = nullptr);
    // Files added and not yet placed.
    size_t pending() const;

    // sync() then place(). True when every file added since the last commit was put in
    // place; the failures, in the order the files were added, go to `failures`.
    bool commit(std::vector<Failure>* failures = nullptr);
    // Waits until every scratch file added is on the disk.
    bool sync(std::vector<Failure>* failures = nullptr);
    // Syncs what sync() has not yet, then renames each scratch file over its target and
    // syncs their folders.
    bool place(std::vector<Failure>* failures = nullptr);

private:
    struct Entry {
        std::unique_ptr<AtomicFileWriter> writer;
        bool synced = false;
        bool failed = false;  // reported by sync(): place() leaves it out
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Copies `from` over `to` in one step (through a scratch file beside `to`).
bool copyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::string* error = nullptr);

// Reads many whole files of a few folders one after another, as a reading run reads its
// meter files. On Linux each folder is opened once and its files are opened relative to
// it, so the system does not walk the whole path again for every file, and the bytes go
// into one buffer that is used again for every file without being cleared first.
// Elsewhere it reads each file through readWholeFile.
class FolderFileReader {
public:
    FolderFileReader() = default;
    ~FolderFileReader();
    FolderFileReader(const FolderFileReader&) = delete;
    FolderFileReader& operator=(const FolderFileReader&) = delete;

    // The bytes of the file `name` in `folder`, valid until the next read; false when it
    // cannot be opened or read (errno says why), as readWholeFile(folder / name).
    bool read(const std::filesystem::path& folder, const std::filesystem::path& name, std::string_view& bytes);
    // The same for a file named by its whole path.
    bool read(const std::filesystem::path& path, std::string_view& bytes);

private:
    std::string buffer_;
#ifndef _WIN32
    bool readOpen(int fd, std::string_view& bytes);
    std::unordered_map<std::string, int> folders_;  // path -> open folder
#endif
};

}  // namespace mireva
