#include "surveys/sqlite_probe.h"

#include <sqlite3.h>

namespace mireva::test {

std::string sqliteValue(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string value;
    // The file is opened without SQLITE_OPEN_CREATE, so a missing file gives an "error: ..." text
    // instead of a new empty database.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        value = std::string("error: ") + sqlite3_errmsg(db);
    } else {
        // Another connection holding a lock makes this call wait up to 15 seconds instead of
        // failing at once with a busy error.
        sqlite3_busy_timeout(db, 15000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            value = std::string("error: ") + sqlite3_errmsg(db);
        } else {
            const int rc = sqlite3_step(stmt);
            // With no row, or a NULL in the first column, the value stays "", so those two cases
            // cannot be told apart.
            if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
                value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                value = std::string("error: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

bool sqliteRun(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Unlike sqliteValue, this call may create the file, so a test can build a database from
    // nothing.
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 15000);
        // sqlite3_exec runs each statement of the text in turn and stops at the first one that
        // fails.
        ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

}  // namespace mireva::test
