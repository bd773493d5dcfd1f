/*
 * Keeps surveys in an SQLite file. open looks at an existing file through a read-only connection
 * and moves a damaged or foreign one aside, then reopens it read-write in WAL mode and creates the
 * tables in a new file. Each survey is split over three tables that share one id: surveys holds
 * what the list shows, survey_data what stays fixed since reading, and survey_current what editing
 * changes. library_info holds the 'current' survey and the 'adopted' mark. Writes of several
 * statements run in an immediate Transaction. Every failure goes through fail, which records a
 * failure kind and a user message in error_ and returns false.
 */
#include "surveys/survey_library.h"

#include <sqlite3.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "core/cp932.h"
#include "core/data_locations.h"
#include "core/error_reason.h"
#include "core/file_io.h"
#include "core/worksheet_lines.h"
#include "ingest/error_log.h"
#include "surveys/survey_file.h"
#include "surveys/survey_packing.h"

namespace mireva {
namespace fs = std::filesystem;

namespace {

// "MRV3": what PRAGMA application_id holds in a survey library.
constexpr int kApplicationId = 0x4D525633;
// The schema this code writes; a library of a later one is left alone.
constexpr int kSchemaVersion = 1;
// How long a change waits for another process's change to end.
constexpr int kBusyTimeoutMs = 15000;
// A .mireva file beyond this is not one this program wrote.
constexpr std::uintmax_t kMaxSurveyFileSize = std::uintmax_t{1} << 31;

// IF NOT EXISTS lets the schema run over tables another process has just made. A NULL
// survey_current.worksheet means the worksheet equals the as-read copy. as_read_crc and
// as_read_size let update spot that without unpacking. The index matches the ORDER BY of list.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS library_info (
  key TEXT PRIMARY KEY NOT NULL,
  value
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS surveys (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  property BLOB NOT NULL,
  test_date BLOB NOT NULL,
  tester BLOB NOT NULL,
  places INTEGER NOT NULL,
  place_names BLOB NOT NULL,
  read_at INTEGER NOT NULL,
  changed_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS surveys_newest_first ON surveys (read_at DESC, id DESC);
CREATE TABLE IF NOT EXISTS survey_data (
  id INTEGER PRIMARY KEY NOT NULL,
  table_path BLOB NOT NULL,
  data_folder BLOB NOT NULL,
  location_table BLOB NOT NULL,
  worksheet_as_read BLOB NOT NULL,
  as_read_crc INTEGER NOT NULL,
  as_read_size INTEGER NOT NULL,
  error_log BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS survey_current (
  id INTEGER PRIMARY KEY NOT NULL,
  worksheet BLOB,
  selection TEXT NOT NULL,
  site_settings BLOB NOT NULL
);
)sql";

// One prepared statement; bound texts must outlive its steps.
class Statement {
public:
    // The -1 length makes SQLite read the SQL up to its terminating NUL. When preparing fails,
    // stmt_ stays null and every bind is skipped. step then returns the prepare error, so callers
    // check only the result of step or run.
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    // sqlite3_finalize accepts a null statement, so a statement that failed to prepare is closed
    // without a check.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int rc() const { return rc_; }
    bool prepared() const { return rc_ == SQLITE_OK; }
    Statement& bind(int index, std::int64_t value) {
        if (stmt_) sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // Empty bytes are bound as a zero-length blob. A null data pointer would bind SQL NULL, which
    // the NOT NULL columns refuse.
    Statement& bindBytes(int index, std::string_view bytes) {
        if (!stmt_) return *this;
        if (bytes.empty())
            sqlite3_bind_zeroblob(stmt_, index, 0);
        else
            sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC);
        return *this;
    }
    Statement& bindText(int index, std::string_view text) {
        // Bound as text, not as a blob; selection is the only column declared TEXT, and the
        // selection text is ASCII.
        if (stmt_) sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        return *this;
    }
    Statement& bindNull(int index) {
        if (stmt_) sqlite3_bind_null(stmt_, index);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or the error.
    int step() {
        if (!stmt_) return rc_;
        // rc_ keeps the latest step's result, so rc() after a failed run reports that error.
        rc_ = sqlite3_step(stmt_);
        return rc_;
    }
    // True after the statement ran to its end.
    bool run() { return step() == SQLITE_DONE; }

    // The column readers are valid only after step returned SQLITE_ROW.
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string bytes(int column) const {
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        // SQLite gives a null pointer for an empty blob, which becomes an empty string.
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// A write transaction, taken at once (BEGIN IMMEDIATE) so that it waits for another
// process's change at its start instead of failing halfway; rolled back unless committed.
class Transaction {
public:
    // Under the connection's busy timeout, BEGIN IMMEDIATE waits for another writer instead of
    // failing at once.
    explicit Transaction(sqlite3* db) : db_(db) {
        rc_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        active_ = rc_ == SQLITE_OK;
    }
    ~Transaction() {
        // Every early return through fail in a transaction's scope therefore undoes what that
        // transaction had written.
        if (active_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begun() const { return active_; }
    int rc() const { return rc_; }
    bool commit() {
        rc_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        // After a failed commit active_ stays true, so the destructor still rolls back.
        if (rc_ == SQLITE_OK) active_ = false;
        return rc_ == SQLITE_OK;
    }

private:
    sqlite3* db_;
    int rc_ = SQLITE_OK;
    bool active_ = false;
};

// The reason of an SQLite result, in the user's words.
Sj reasonOf(sqlite3* db, int rc) {
    // The system error is read first, before anything else can reset it.
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    // Extended result codes are on (see connect); & 0xFF gives the primary code, so
    // SQLITE_IOERR_WRITE is handled under SQLITE_IOERR.
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return sj("他の処理が測定記録を使用中です。しばらくしてからもう一度お試しください。");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return sj("測定記録のファイルが壊れています。");
        case SQLITE_FULL:
            // The system's own reason is preferred; failing that, the plain reason of the case,
            // here a full disk.
            return toCp932(errorReason(systemError ? systemError : ENOSPC));
        case SQLITE_READONLY:
            return toCp932(errorReason(systemError ? systemError : EROFS));
        case SQLITE_NOMEM:
            return toCp932(errorReason(ENOMEM));
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            if (systemError) return toCp932(errorReason(systemError));
            // A write refused by the disk whose system error SQLite no longer holds (it
            // is lost when the failed commit is rolled back): what the user can look into.
            if (rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC || rc == SQLITE_IOERR_TRUNCATE ||
                rc == SQLITE_IOERR_SHMSIZE)
                return sj("ディスクに書き込めません。空き容量が足りないか、ディスクに異常があります。") + " (" +
                       SjView{sqlite3_errstr(rc)} + ")";
            // Other I/O, open and permission errors without a system error get the generic text
            // plus SQLite's own description.
            [[fallthrough]];
        default:
            return toCp932(errorReason(systemError)) + " (" + SjView{sqlite3_errstr(rc)} + ")";
    }
}

// Gives "<stem>.damaged-<local time as %Y%m%d-%H%M%S><ext>". Attempt 0 has no suffix and attempt 1
// adds "-2", so names made within the same second stay apart.
std::string datedName(const fs::path& file, int attempt) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = file.stem().string() + ".damaged-" + stamp;
    if (attempt > 0) name += "-" + std::to_string(attempt + 1);
    return name + file.extension().string();
}

// symlink_status, so a dangling symbolic link counts as present and is never renamed over.
bool isMissing(const fs::path& file) {
    std::error_code ec;
    return !fs::exists(fs::symlink_status(file, ec));
}

// Binds what the list shows of a survey to the statement's parameters 1-5: property,
// test_date, tester, places, place_names.
Statement& bindListing(Statement& statement, const SurveyListing& listing) {
    // Parameter numbers 1 to 5 are fixed here; callers bind theirs from 6 on.
    return statement.bindBytes(1, listing.property)
        .bindBytes(2, listing.testDate)
        .bindBytes(3, listing.tester)
        .bind(4, listing.places)
        .bindBytes(5, listing.placeNames);
}

}  // namespace

// close, so the connection is released when the library object goes.
SurveyLibrary::~SurveyLibrary() { close(); }

fs::path SurveyLibrary::defaultPath() { return DataLocations(DataLocations::perUserFolder()).surveyLibrary(); }

// sqlite3_close_v2 accepts a null handle, and db_ is cleared, so calling close twice is harmless.
void SurveyLibrary::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Returns false, so callers can write "return fail(...)"; those returning an optional add ",
// std::nullopt".
bool SurveyLibrary::fail(SurveyFailure failure, Sj message) {
    error_.failure = failure;
    error_.message = std::move(message);
    return false;
}

// The message has three lines: what failed, the library's path and the reason.
bool SurveyLibrary::fail(SurveyFailure failure, const char* what, int rc) {
    Sj message = toCp932(what);
    message += "\n";
    message += pathText(file_);
    message += "\n";
    message += reasonOf(db_, rc);
    return fail(failure, std::move(message));
}

// Runs on a read-only connection. A query that fails for other reasons returns Library with the
// error left in rc, which open treats as "cannot open". The checks run in order: fresh file,
// foreign application id, newer schema, missing tables, then page damage.
SurveyLibrary::FileState SurveyLibrary::inspect(bool checkPages, int& rc) {
    Statement id(db_, "PRAGMA application_id");
    rc = id.step();
    // The first statement reads the file header; a file that is no database shows up here.
    if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT) return FileState::Damaged;
    if (rc != SQLITE_ROW) return FileState::Library;  // rc tells the caller what failed
    const std::int64_t applicationId = id.integer(0);

    Statement version(db_, "PRAGMA user_version");
    rc = version.step();
    // A corrupt file yields Damaged here; any other failure of this query is left to the caller
    // through rc, as above.
    if (rc != SQLITE_ROW) return (rc & 0xFF) == SQLITE_CORRUPT ? FileState::Damaged : FileState::Library;
    const std::int64_t schemaVersion = version.integer(0);

    Statement tables(db_,
                     "SELECT count(*), count(CASE WHEN name IN ('library_info', 'surveys', 'survey_data', "
                     "'survey_current') THEN 1 END) FROM sqlite_schema WHERE type = 'table'");
    rc = tables.step();
    // The same rule for the table count query.
    if (rc != SQLITE_ROW) return (rc & 0xFF) == SQLITE_CORRUPT ? FileState::Damaged : FileState::Library;
    const std::int64_t tableCount = tables.integer(0), ours = tables.integer(1);

    // The three queries succeeded, so an error left over from them must not reach the caller.
    rc = SQLITE_OK;
    // Application id 0 and no tables: a database file no one has set up, which gets its tables
    // later.
    if (applicationId == 0 && tableCount == 0) return FileState::New;
    // Any other application id belongs to something else; open moves such a file aside.
    if (applicationId != kApplicationId) return FileState::NotALibrary;
    if (schemaVersion > kSchemaVersion) return FileState::Newer;
    // Our id, but schema version 0 or not all four tables: damaged.
    if (schemaVersion < 1 || ours != 4) return FileState::Damaged;
    if (checkPages) {
        // quick_check(1) returns one row: "ok" or the first problem found.
        Statement check(db_, "PRAGMA quick_check(1)");
        rc = check.step();
        if (rc == SQLITE_ROW) {
            // A successful check must not look like an error to the caller.
            rc = SQLITE_OK;
            if (check.bytes(0) != "ok") return FileState::Damaged;
        } else if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB) {
            return FileState::Damaged;
        }
    }
    return FileState::Library;
}

bool SurveyLibrary::prepareNew() {
    Transaction t(db_);
    if (!t.begun()) return fail(SurveyFailure::CannotOpen, "測定記録を開けません", t.rc());
    // Another process may have started the library meanwhile: its tables are kept.
    const std::string pragmas = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    int rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, pragmas.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !t.commit())
        return fail(SurveyFailure::CannotOpen, "測定記録を開けません", rc ? rc : t.rc());
    return true;
}

bool SurveyLibrary::moveAside() {
    std::error_code ec;
    // Up to 100 names are tried; an existing name is skipped, not replaced.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path target = file_.parent_path() / datedName(file_, attempt);
        if (!isMissing(target)) continue;
        // rename can still fail, for example on a read-only folder or a file in use.
        fs::rename(file_, target, ec);
        if (ec) {
            Sj message = sj("測定記録のファイルが壊れているか測定記録ではありませんが、別の名前に変えられません");
            return fail(SurveyFailure::CannotOpen,
                        message + "\n" + pathText(file_) + "\n" + toCp932(errorReason(ec.value())));
        }
        // Its log of changes goes with it: it belongs to that file and may hold its
        // last changes; the shared-memory index is rebuilt from it.
        const fs::path wal = file_.string() + "-wal";
        // Errors moving the log or removing the index are ignored; the main file has already
        // moved.
        if (!isMissing(wal)) fs::rename(wal, target.string() + "-wal", ec);
        fs::remove(file_.string() + "-shm", ec);
        // Kept so that the caller can tell the user where the file went (movedAsideMessage).
        movedAside_ = target;
        return true;
    }
    // All 100 names were taken.
    return fail(SurveyFailure::CannotOpen, sj("測定記録を開けません") + "\n" + pathText(file_));
}

bool SurveyLibrary::connect(int flags) {
    // SQLite usually returns a handle even when opening fails, so close() below releases it.
    const int rc = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        fail(SurveyFailure::CannotOpen, "測定記録を開けません", rc);
        close();
        return false;
    }
    // Extended codes let reasonOf tell a refused write from other I/O errors.
    sqlite3_extended_result_codes(db_, 1);
    // Statements and BEGIN IMMEDIATE wait up to 15 seconds for another process's lock before they
    // give up.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // These two SQLite settings apply to every statement run on this connection.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return true;
}

// Clears the previous connection, the moved-aside path and the last error before anything else.
bool SurveyLibrary::open(const fs::path& file, bool checkPages) {
    close();
    file_ = file;
    movedAside_.clear();
    error_ = {};
    // An existing file is looked at through a connection that cannot write, so that a
    // damaged file, or one that is no library, is moved aside exactly as it was found
    // (a connection that may write would fold its log of changes into it on closing).
    std::error_code ec;
    // A missing file (ec set) or an empty one skips inspection and is set up as a new library
    // below.
    if (fs::file_size(file, ec) > 0 && !ec) {
        if (!connect(SQLITE_OPEN_READONLY)) return false;
        int rc = SQLITE_OK;
        const FileState state = inspect(checkPages, rc);
        close();
        if (state == FileState::Damaged || state == FileState::NotALibrary) {
            if (!moveAside()) return false;
        } else if (state == FileState::Newer) {
            return fail(SurveyFailure::CannotOpen, sj("測定記録を開けません") + "\n" + pathText(file_) + "\n" +
                                                       sj("新しいバージョンのMireva３で作られた測定記録です。"));
        } else if (rc != SQLITE_OK) {
            return fail(SurveyFailure::CannotOpen, "測定記録を開けません", rc);
        }
    }

    if (!connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return false;
    int rc = SQLITE_OK;
    // Every commit reaches the disk before the call returns; the log of changes is cut
    // back after it has been written into the file.
    bool walMode = false;
    {
        Statement wal(db_, "PRAGMA journal_mode = WAL");
        rc = wal.step();
        walMode = rc == SQLITE_ROW && wal.bytes(0) == "wal";
    }
    if (walMode)
        rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL; PRAGMA journal_size_limit = 67108864;", nullptr, nullptr,
                          nullptr);
    else if (rc == SQLITE_ROW)
        rc = SQLITE_CANTOPEN;
    // A file that was not there, or was empty, gets its tables now (another process
    // starting it at the same moment keeps its own).
    if (rc == SQLITE_OK) {
        Statement tables(db_, "SELECT count(*) FROM sqlite_schema");
        rc = tables.step();
        // SQLITE_DONE is used here as a marker: the file is empty and needs its tables.
        if (rc == SQLITE_ROW) rc = tables.integer(0) == 0 ? SQLITE_DONE : SQLITE_OK;
    }
    // prepareNew has already recorded the error through fail.
    if (rc == SQLITE_DONE && !prepareNew()) {
        close();
        return false;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        fail(SurveyFailure::CannotOpen, "測定記録を開けません", rc);
        close();
        return false;
    }
    return true;
}

// Writes the three rows of one survey without a transaction of its own; addPacked and adopt wrap
// it in one. surveys is written first so that its AUTOINCREMENT id keys the other two rows.
std::optional<SurveyId> SurveyLibrary::insertPacked(const PackedSurvey& packed, const SurveyListing& listing,
                                                    std::uint32_t asReadCrc, std::uint64_t asReadSize) {
    Statement insert(db_,
                     "INSERT INTO surveys (property, test_date, tester, places, place_names, read_at, changed_at) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)");
    bindListing(insert, listing).bind(6, packed.readAt).bind(7, packed.changedAt);
    if (!insert.run()) return fail(SurveyFailure::Failed, "測定記録を保存できません", insert.rc()), std::nullopt;
    // The rowid of this connection's last insert, the row just written, even while other processes
    // write.
    const SurveyId id = sqlite3_last_insert_rowid(db_);

    Statement data(db_,
                   "INSERT INTO survey_data (id, table_path, data_folder, location_table, worksheet_as_read, "
                   "as_read_crc, as_read_size, error_log) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    data.bind(1, id)
        .bindBytes(2, packed.tablePath)
        .bindBytes(3, packed.dataFolder)
        .bindBytes(4, packed.locationTable)
        .bindBytes(5, packed.worksheetAsRead)
        .bind(6, asReadCrc)
        .bind(7, static_cast<std::int64_t>(asReadSize))
        .bindBytes(8, packed.errorLog);
    if (!data.run()) return fail(SurveyFailure::Failed, "測定記録を保存できません", data.rc()), std::nullopt;

    Statement current(db_, "INSERT INTO survey_current (id, worksheet, selection, site_settings) VALUES (?, ?, ?, ?)");
    current.bind(1, id);
    // An empty worksheet is stored as NULL ("as read"); loadPacked turns it back into an empty
    // string.
    if (packed.worksheet.empty())
        current.bindNull(2);
    else
        current.bindBytes(2, packed.worksheet);
    current.bindText(3, packed.selection).bindBytes(4, packed.siteSettings);
    if (!current.run()) return fail(SurveyFailure::Failed, "測定記録を保存できません", current.rc()), std::nullopt;
    return id;
}

std::optional<SurveyId> SurveyLibrary::addPacked(const PackedSurvey& packed, const SurveyListing& listing,
                                                 std::uint32_t asReadCrc, std::uint64_t asReadSize) {
    Transaction t(db_);
    if (!t.begun()) return fail(SurveyFailure::Failed, "測定記録を保存できません", t.rc()), std::nullopt;
    const std::optional<SurveyId> id = insertPacked(packed, listing, asReadCrc, asReadSize);
    if (!id) return std::nullopt;
    if (!t.commit()) return fail(SurveyFailure::Failed, "測定記録を保存できません", t.rc()), std::nullopt;
    return id;
}

// The listing, CRC and size come from the unpacked texts: the CRC and size of the unpacked as-read
// worksheet, as update compares them.
std::optional<SurveyId> SurveyLibrary::add(const Survey& survey) {
    error_ = {};
    const PackedSurvey packed = packSurvey(survey);
    return addPacked(packed, listingOf(survey.worksheet, survey.siteSettings), crc32Of(survey.worksheetAsRead),
                     survey.worksheetAsRead.size());
}

// Rewrites a survey's current state and its listing; readAt is never changed.
bool SurveyLibrary::update(SurveyId id, const SurveyState& state) {
    error_ = {};
    const SurveyListing listing = listingOf(state.worksheet, state.siteSettings);

    // A worksheet back as it was read (a reset, undoing every edit) is kept as such
    // instead of as a second packed copy.
    bool asRead = false;
    {
        Statement read(db_, "SELECT as_read_crc, as_read_size, worksheet_as_read FROM survey_data WHERE id = ?");
        read.bind(1, id);
        const int rc = read.step();
        // No survey_data row: the id is unknown.
        if (rc == SQLITE_DONE)
            return fail(SurveyFailure::NoSuchSurvey, sj("測定記録を保存できません") + "\n" +
                                                         sj("指定の測定記録がありません。") + " (" +
                                                         SjView{std::to_string(id)} + ")");
        if (rc != SQLITE_ROW) return fail(SurveyFailure::Failed, "測定記録を保存できません", rc);
        // Size and CRC are a cheap filter. Only when both agree is the stored copy unpacked and
        // compared byte for byte, so a CRC collision cannot drop an edited worksheet.
        if (static_cast<std::uint64_t>(read.integer(1)) == state.worksheet.size() &&
            static_cast<std::uint32_t>(read.integer(0)) == crc32Of(state.worksheet)) {
            std::string asReadBytes;
            asRead = unpackBytes(read.bytes(2), asReadBytes) && asReadBytes == state.worksheet;
        }
    }
    // Packing is done before the transaction, so the write lock is held only for the updates.
    const std::string worksheet = asRead ? std::string() : packBytes(state.worksheet);
    const std::string settings = packBytes(state.siteSettings);
    const std::string selection = selectionText(state.selection);

    Transaction t(db_);
    if (!t.begun()) return fail(SurveyFailure::Failed, "測定記録を保存できません", t.rc());
    Statement current(db_, "UPDATE survey_current SET worksheet = ?, selection = ?, site_settings = ? WHERE id = ?");
    if (asRead)
        current.bindNull(1);
    else
        current.bindBytes(1, worksheet);
    current.bindText(2, selection).bindBytes(3, settings).bind(4, id);
    if (!current.run()) return fail(SurveyFailure::Failed, "測定記録を保存できません", current.rc());
    // The survey may have been removed by another process between the read above and this
    // transaction.
    if (sqlite3_changes(db_) == 0)
        return fail(SurveyFailure::NoSuchSurvey, sj("測定記録を保存できません") + "\n" +
                                                     sj("指定の測定記録がありません。") + " (" +
                                                     SjView{std::to_string(id)} + ")");
    Statement listed(db_,
                     "UPDATE surveys SET property = ?, test_date = ?, tester = ?, places = ?, place_names = ?, "
                     "changed_at = ? WHERE id = ?");
    // Only changedAt is stamped; readAt keeps the time of reading.
    bindListing(listed, listing).bind(6, state.changedAt).bind(7, id);
    if (!listed.run()) return fail(SurveyFailure::Failed, "測定記録を保存できません", listed.rc());
    if (!t.commit()) return fail(SurveyFailure::Failed, "測定記録を保存できません", t.rc());
    return true;
}

// Newest read first, ties broken by the later id. On an error the vector is emptied rather than
// left partly filled.
bool SurveyLibrary::list(std::vector<SurveyListing>& listings) {
    error_ = {};
    listings.clear();
    Statement all(db_,
                  "SELECT id, property, test_date, tester, places, place_names, read_at, changed_at FROM surveys "
                  "ORDER BY read_at DESC, id DESC");
    int rc;
    while ((rc = all.step()) == SQLITE_ROW) {
        SurveyListing l;
        l.id = all.integer(0);
        l.property = all.bytes(1);
        l.testDate = all.bytes(2);
        l.tester = all.bytes(3);
        l.places = static_cast<int>(all.integer(4));
        l.placeNames = all.bytes(5);
        l.readAt = all.integer(6);
        l.changedAt = all.integer(7);
        listings.push_back(std::move(l));
    }
    if (rc != SQLITE_DONE) {
        listings.clear();
        return fail(SurveyFailure::Failed, "測定記録を読み込めません", rc);
    }
    return true;
}

// Reads the packed texts without unpacking them. The survey needs its row in all three tables; a
// missing row in any of them gives NoSuchSurvey.
bool SurveyLibrary::loadPacked(SurveyId id, PackedSurvey& p) {
    error_ = {};
    Statement one(db_,
                  "SELECT d.table_path, d.data_folder, d.location_table, d.worksheet_as_read, d.error_log, "
                  "c.worksheet, c.selection, c.site_settings, s.read_at, s.changed_at "
                  "FROM surveys s JOIN survey_data d ON d.id = s.id JOIN survey_current c ON c.id = s.id "
                  "WHERE s.id = ?");
    one.bind(1, id);
    const int rc = one.step();
    if (rc == SQLITE_DONE)
        return fail(SurveyFailure::NoSuchSurvey,
                    sj("指定の測定記録がありません。") + " (" + SjView{std::to_string(id)} + ")");
    if (rc != SQLITE_ROW) return fail(SurveyFailure::Failed, "測定記録を読み込めません", rc);
    p.tablePath = one.bytes(0);
    p.dataFolder = one.bytes(1);
    p.locationTable = one.bytes(2);
    p.worksheetAsRead = one.bytes(3);
    p.errorLog = one.bytes(4);
    // NULL becomes the empty worksheet meaning "as read", which surveyFileBytes then leaves out as
    // WSNW.
    p.worksheet = one.isNull(5) ? std::string() : one.bytes(5);
    p.selection = one.bytes(6);
    p.siteSettings = one.bytes(7);
    p.readAt = one.integer(8);
    p.changedAt = one.integer(9);
    return true;
}

std::optional<Survey> SurveyLibrary::load(SurveyId id) {
    error_ = {};
    PackedSurvey packed;
    if (!loadPacked(id, packed)) return std::nullopt;
    Survey survey;
    // SQLITE_CORRUPT makes reasonOf report a damaged library.
    if (!unpackSurvey(packed, survey))
        return fail(SurveyFailure::Failed, "測定記録を読み込めません", SQLITE_CORRUPT), std::nullopt;
    return survey;
}

// The surveys row goes first, so an unknown id is found before anything else is deleted. The
// 'current' mark is dropped only if it pointed at this survey.
bool SurveyLibrary::remove(SurveyId id) {
    error_ = {};
    Transaction t(db_);
    if (!t.begun()) return fail(SurveyFailure::Failed, "測定記録を削除できません", t.rc());
    Statement survey(db_, "DELETE FROM surveys WHERE id = ?");
    survey.bind(1, id);
    if (!survey.run()) return fail(SurveyFailure::Failed, "測定記録を削除できません", survey.rc());
    if (sqlite3_changes(db_) == 0)
        return fail(SurveyFailure::NoSuchSurvey,
                    sj("指定の測定記録がありません。") + " (" + SjView{std::to_string(id)} + ")");
    for (const char* sql : {"DELETE FROM survey_data WHERE id = ?", "DELETE FROM survey_current WHERE id = ?",
                            "DELETE FROM library_info WHERE key = 'current' AND value = ?"}) {
        Statement rest(db_, sql);
        rest.bind(1, id);
        if (!rest.run()) return fail(SurveyFailure::Failed, "測定記録を削除できません", rest.rc());
    }
    if (!t.commit()) return fail(SurveyFailure::Failed, "測定記録を削除できません", t.rc());
    return true;
}

// Writes the packed texts as they are stored, without packing them again.
bool SurveyLibrary::exportTo(SurveyId id, const fs::path& file) {
    error_ = {};
    PackedSurvey packed;
    if (!loadPacked(id, packed)) return false;
    // A survey whose texts do not unpack is not written: the file would be refused
    // wherever it is taken.
    Survey check;
    if (!unpackSurvey(packed, check)) return fail(SurveyFailure::Failed, "測定記録を読み込めません", SQLITE_CORRUPT);
    int errorNumber = 0;
    // The error text is not asked for; the error number becomes the reason shown.
    if (!replaceFileContent(file, surveyFileBytes(packed), nullptr, &errorNumber))
        return fail(SurveyFailure::Failed, sj("測定記録ファイルを書き込めません") + "\n" + pathText(file) + "\n" +
                                               toCp932(errorReason(errorNumber)));
    return true;
}

// The survey is added under a new id; readAt and changedAt keep the file's values.
std::optional<SurveyId> SurveyLibrary::importFrom(const fs::path& file) {
    error_ = {};
    auto refuse = [&](SurveyFailure failure, SjView reason) {
        fail(failure, sj("測定記録ファイルを読み込めません") + "\n" + pathText(file) + "\n" + reason);
        return std::nullopt;
    };
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // The size is checked before the whole file is read into memory; 1 << 31 bytes is 2 GiB. If
    // the size cannot be read, the read below reports the problem.
    if (!ec && size > kMaxSurveyFileSize)
        return refuse(SurveyFailure::FileRefused, surveyFileProblemText(SurveyFileProblem::Damaged));
    std::string bytes;
    // A folder is refused with the reason EISDIR.
    if (fs::is_directory(file, ec)) return refuse(SurveyFailure::FileRefused, toCp932(errorReason(EISDIR)));
    // The reason is taken from errno as it stands after the failed read.
    if (!readWholeFile(file, bytes)) return refuse(SurveyFailure::FileRefused, toCp932(errorReason(errno)));
    PackedSurvey packed;
    Survey survey;
    SurveyFileProblem problem = readSurveyFile(bytes, packed, survey);
    // A file that decodes but whose worksheets do not look like worksheets is refused as damaged.
    if (problem == SurveyFileProblem::None && (!looksLikeWorksheet(WorksheetLines(survey.worksheet)) ||
                                               !looksLikeWorksheet(WorksheetLines(survey.worksheetAsRead))))
        problem = SurveyFileProblem::Damaged;
    if (problem != SurveyFileProblem::None) return refuse(SurveyFailure::FileRefused, surveyFileProblemText(problem));
    // addPacked runs in its own transaction.
    return addPacked(packed, listingOf(survey.worksheet, survey.siteSettings), crc32Of(survey.worksheetAsRead),
                     survey.worksheetAsRead.size());
}

// Joined with surveys, so a 'current' mark naming a removed survey yields no survey.
std::optional<SurveyId> SurveyLibrary::currentSurvey() {
    error_ = {};
    Statement current(db_, "SELECT s.id FROM library_info i JOIN surveys s ON s.id = i.value WHERE i.key = 'current'");
    const int rc = current.step();
    if (rc == SQLITE_ROW) return current.integer(0);
    // No row is no error. On an error the result is empty too, and only error_ tells the two cases
    // apart.
    if (rc != SQLITE_DONE) fail(SurveyFailure::Failed, "測定記録を読み込めません", rc);
    return std::nullopt;
}

// key is the primary key, so INSERT OR REPLACE keeps a single 'current' row; nullopt deletes it.
bool SurveyLibrary::setCurrentSurvey(std::optional<SurveyId> id) {
    error_ = {};
    Statement set(db_, id ? "INSERT OR REPLACE INTO library_info (key, value) VALUES ('current', ?)"
                          : "DELETE FROM library_info WHERE key = 'current'");
    if (id) set.bind(1, *id);
    if (!set.run()) return fail(SurveyFailure::Failed, "測定記録を保存できません", set.rc());
    return true;
}

// true or false as the mark is there or not; nullopt on a read error.
std::optional<bool> SurveyLibrary::adoptionDone() {
    error_ = {};
    Statement done(db_, "SELECT 1 FROM library_info WHERE key = 'adopted'");
    const int rc = done.step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(SurveyFailure::Failed, "測定記録を読み込めません", rc);
    return std::nullopt;
}

// Done once per library. The mark is checked and set within one transaction, so two processes
// cannot both adopt. A null survey only sets the mark. If the mark is already there, the call
// returns true, `added` stays empty and nothing is written.
bool SurveyLibrary::adopt(const Survey* survey, std::optional<SurveyId>& added) {
    error_ = {};
    added.reset();
    // Packed before the transaction, which holds other processes' changes back.
    PackedSurvey packed;
    SurveyListing listing;
    if (survey) {
        packed = packSurvey(*survey);
        listing = listingOf(survey->worksheet, survey->siteSettings);
    }
    Transaction t(db_);
    if (!t.begun()) return fail(SurveyFailure::Failed, "測定記録を保存できません", t.rc());
    Statement done(db_, "SELECT 1 FROM library_info WHERE key = 'adopted'");
    const int rc = done.step();
    // Already adopted: the destructor rolls the unused transaction back.
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) return fail(SurveyFailure::Failed, "測定記録を保存できません", rc);
    Statement mark(db_, "INSERT INTO library_info (key, value) VALUES ('adopted', 1)");
    if (!mark.run()) return fail(SurveyFailure::Failed, "測定記録を保存できません", mark.rc());
    std::optional<SurveyId> id;
    if (survey) {
        id = insertPacked(packed, listing, crc32Of(survey->worksheetAsRead), survey->worksheetAsRead.size());
        if (!id) return false;
        Statement current(db_, "INSERT OR REPLACE INTO library_info (key, value) VALUES ('current', ?)");
        current.bind(1, *id);
        if (!current.run()) return fail(SurveyFailure::Failed, "測定記録を保存できません", current.rc());
    }
    if (!t.commit()) return fail(SurveyFailure::Failed, "測定記録を保存できません", t.rc());
    // `added` is set only after the commit, so a failed commit leaves it empty.
    added = id;
    return true;
}

// The message for movedAside_ after open moved a file aside: the user's explanation, then the new
// path.
Sj movedAsideMessage(const fs::path& movedTo) {
    return sj("測定記録のファイルが壊れているか測定記録ではないため、次の名前で残し、新しい測定記録を始めました。") +
           "\n" + pathText(movedTo);
}

}  // namespace mireva
