// A survey library of 10,000 surveys for the benchmarks of the list: 20 generated
// worksheets of 20 to 200 places copied up to 10,000 surveys of 500 properties and 40
// testers, read an hour apart. Header only: the benchmarks that include it link the
// survey library and SQLite, the shared support does not.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "core/file_io.h"
#include "settings/settings_file.h"
#include "support/site_generator.h"
#include "surveys/survey_library.h"

namespace mireva::bench {

// Writes the library to `file` (its worksheets beside it) and returns `file`.
inline std::filesystem::path makeListLibrary(const std::filesystem::path& file) {
    {
        SurveyLibrary library;
        library.open(file);
        for (int i = 0; i < 20; ++i) {
            Survey s;
            const std::filesystem::path w = file.parent_path() / ("list-" + std::to_string(i) + ".csv");
            generateWorksheet(w, 20 + 9 * i, 100 + static_cast<unsigned>(i));
            readWholeFile(w, s.worksheet);
            s.worksheetAsRead = s.worksheet;
            s.siteSettings = siteSettingsText(ReportSettings::defaults());
            s.readAt = s.changedAt = 1700000000 + i;
            library.add(s);
        }
    }
    // Copies of those rows up to 10,000 surveys, in one transaction: the library's own
    // adding commits each survey on its own, which is not what is measured.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "BEGIN;"
                 "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 499) "
                 "INSERT INTO surveys (property, test_date, tester, places, place_names, read_at, changed_at) "
                 "SELECT property, test_date, tester, places, place_names, read_at + k * 3600, changed_at "
                 "FROM surveys, n;"
                 "INSERT INTO survey_data SELECT s.id, d.table_path, d.data_folder, d.location_table, "
                 "d.worksheet_as_read, d.as_read_crc, d.as_read_size, d.error_log FROM surveys s "
                 "JOIN survey_data d ON d.id = (s.id - 1) % 20 + 1 WHERE s.id > 20;"
                 "INSERT INTO survey_current SELECT s.id, c.worksheet, c.selection, c.site_settings FROM surveys s "
                 "JOIN survey_current c ON c.id = (s.id - 1) % 20 + 1 WHERE s.id > 20;"
                 "UPDATE surveys SET property = CAST('property ' || (id % 500) AS BLOB), "
                 "tester = CAST('tester ' || (id % 40) AS BLOB);"
                 "COMMIT;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
}

}  // namespace mireva::bench
