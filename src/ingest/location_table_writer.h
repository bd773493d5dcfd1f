// The location table as the editor holds it: one row of seven texts per line of the
// file, kept as code page 932 bytes exactly as the file holds them, and the two ways
// between such rows and a file: loading every line after the header, and writing the
// header plus one line per row with NO renumbered 1, 2, 3… in row order.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mireva {

enum LocationColumn : int {
    kColNo,
    kColDataType,
    kColDate,
    kColFileType,
    kColFileName,
    kColPlacement1,
    kColPlacement2,
    kLocationColumnCount
};

// One line of the table: NO, DATA_TYPE, DATE, FILE_TYPE, FILE_NAME, PLACEMENT1,
// PLACEMENT2 (code page 932).
struct LocationTableRow {
    std::array<std::string, kLocationColumnCount> field;

    std::string& operator[](int column) { return field[static_cast<size_t>(column)]; }
    const std::string& operator[](int column) const { return field[static_cast<size_t>(column)]; }
    bool operator==(const LocationTableRow&) const = default;
};

// "NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2"
std::string_view locationTableHeader();

// Every line after the first, split at commas into its first seven fields (missing
// fields stay empty, fields after the seventh are dropped). NO stays as written.
// Blank lines are passed over.
std::vector<LocationTableRow> parseLocationTableRows(std::string_view content);

// Why a file cannot be taken as a location table.
enum class LocationTableFault {
    None,
    CannotOpen,   // missing or unreadable: errorNumber says why
    NotAFile,     // a folder, a device or a pipe
    Empty,        // not one byte
    Binary,       // a NUL or another control byte no text file holds
    OtherHeader,  // line 1 is not the table's header: its first field is not NO
    NoItem,       // lines after the header, none of them with a NO from 1 to 100000
};

// Whether file content reads as a location table. Line 1 must be the table's header:
// its first field, blanks and a pair of double quotes around it left aside, is "NO" in
// any letter case (hand-made tables may name the other columns differently; a UTF-8
// byte order mark before it is passed over). A table of the header alone is an empty
// table. Otherwise at least one line after it must start with a NO the reading run
// can use (1 to 100000, read as the run reads it).
LocationTableFault checkLocationTableContent(std::string_view content);

struct LocationTableLoad {
    LocationTableFault fault = LocationTableFault::None;
    int errorNumber = 0;  // the errno value of CannotOpen
    std::vector<LocationTableRow> rows;

    bool ok() const { return fault == LocationTableFault::None; }
};

// Reads a table file for the editor: the rows when the path names a regular file that
// is a location table, otherwise the fault and no rows.
LocationTableLoad loadLocationTableRows(const std::filesystem::path& path);

// The file form of the rows: the header, then per row its position + 1 as NO and the
// six other texts, joined with commas; every line ends in CR LF.
std::string formatLocationTable(const std::vector<LocationTableRow>& rows);

// Writes the table through a scratch file beside the target, so a failed write leaves
// an existing file untouched. False with a description in `error` on failure.
bool writeLocationTable(const std::filesystem::path& path, const std::vector<LocationTableRow>& rows,
                        std::string* error = nullptr);

}  // namespace mireva
