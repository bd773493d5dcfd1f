// The survey library: every survey kept in one SQLite file, by default
// surveys.sqlite in the per-user data folder, shared by the program and mireva-cli.
//
// - The file is in WAL mode with full syncing, and every change is one transaction:
//   a process killed at any moment, or a disk that fills up during a save, leaves
//   every survey committed before it as it was.
// - A second process (the program and a batch command at once) waits for the other's
//   change to end (a busy timeout) instead of failing.
// - The file carries its own application id and schema version. A file that is
//   damaged or is not a survey library is moved aside under a dated name and a new
//   library is started in its place; the caller learns where the old file went.
// - Texts stay code page 932 bytes; worksheets and the other texts are kept packed
//   (survey_packing.h).
// Every failing call leaves a message in error(): what failed, the file and the
// reason, in code page 932, one per line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/sj.h"
#include "surveys/survey.h"

struct sqlite3;

namespace mireva {

struct PackedSurvey;

enum class SurveyFailure {
    None,
    NoSuchSurvey,  // the survey named is not in the library (any more)
    FileRefused,   // a file given to read is not a survey file, is damaged or is newer
    CannotOpen,    // the library cannot be opened (its folder, a newer library, another process)
    Failed,        // reading or writing failed (full disk, a damaged library)
};

struct SurveyError {
    SurveyFailure failure = SurveyFailure::None;
    Sj message;  // what failed, the file, the reason: one per line
};

class SurveyLibrary {
public:
    SurveyLibrary() = default;
    ~SurveyLibrary();
    SurveyLibrary(const SurveyLibrary&) = delete;
    SurveyLibrary& operator=(const SurveyLibrary&) = delete;

    // surveys.sqlite in the per-user data folder.
    static std::filesystem::path defaultPath();

    // Opens the library, creating it when the file is missing or empty. A file that is
    // damaged or not a survey library is moved aside (movedAside() tells where) and a new
    // library started. `checkPages` also reads every page of the file for damage (PRAGMA
    // quick_check), which a second connection of the same process can leave out. False
    // when the library cannot be opened: a folder that cannot be written, a library of a
    // newer version (left as it is), a file that cannot be moved aside.
    bool open(const std::filesystem::path& file, bool checkPages = true);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }
    // Where open() moved a damaged file or one that is not a library; empty otherwise.
    const std::filesystem::path& movedAside() const { return movedAside_; }

    // Adds a survey; its id, or nothing when it could not be saved (nothing was added).
    std::optional<SurveyId> add(const Survey& survey);
    // Keeps the survey's state after an edit: its worksheet as it now stands, its
    // selection and settings, and the time. False when it could not be saved (the
    // survey keeps its earlier state) or the survey is gone.
    bool update(SurveyId id, const SurveyState& state);
    // Every survey's listing, newest first (by when it was read).
    bool list(std::vector<SurveyListing>& listings);
    // The whole survey; nothing when it is gone or cannot be read.
    std::optional<Survey> load(SurveyId id);
    // The survey as kept, its texts still packed.
    bool loadPacked(SurveyId id, PackedSurvey& packed);
    bool remove(SurveyId id);

    // Writes the survey to a .mireva file in one step (an earlier file of that name
    // stays as it was on a failure).
    bool exportTo(SurveyId id, const std::filesystem::path& file);
    // Adds the survey of a .mireva file; nothing, and nothing added, when the file
    // cannot be read, is not a survey file, is damaged or comes from a newer version.
    std::optional<SurveyId> importFrom(const std::filesystem::path& file);

    // The survey the program shows, kept in the library between runs; nothing when none
    // is set or it has been deleted.
    std::optional<SurveyId> currentSurvey();
    bool setCurrentSurvey(std::optional<SurveyId> id);

    // Whether a worksheet that was there before the library has been adopted (or found
    // to have no places) in this library; nothing when it cannot be told.
    std::optional<bool> adoptionDone();
    // Marks the adoption done and, given a survey, adds it as the current survey, in one
    // transaction. Nothing is added when the adoption was already done (by another
    // process meanwhile); `added` tells whether the survey was added.
    bool adopt(const Survey* survey, std::optional<SurveyId>& added);

    const SurveyError& error() const { return error_; }

private:
    enum class FileState { Library, New, Newer, NotALibrary, Damaged };

    bool connect(int flags);
    FileState inspect(bool checkPages, int& rc);
    bool prepareNew();
    bool moveAside();
    // The rows of a survey, inside a transaction the caller holds.
    std::optional<SurveyId> insertPacked(const PackedSurvey& packed, const SurveyListing& listing,
                                         std::uint32_t asReadCrc, std::uint64_t asReadSize);
    std::optional<SurveyId> addPacked(const PackedSurvey& packed, const SurveyListing& listing, std::uint32_t asReadCrc,
                                      std::uint64_t asReadSize);
    bool fail(SurveyFailure failure, const char* what, int rc);
    bool fail(SurveyFailure failure, Sj message);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    SurveyError error_;
};

// The message telling the user that a damaged library file, or a file that was not one,
// was moved aside and a new library started.
Sj movedAsideMessage(const std::filesystem::path& movedTo);

}  // namespace mireva
