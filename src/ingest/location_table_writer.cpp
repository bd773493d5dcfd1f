/*
 * Reads, checks and writes the location table as rows of text fields. Loading goes through status,
 * then a regular-file check, a whole-file read, a content check and only then a parse, each stage
 * stopping with its own fault. Writing rebuilds the whole text with a fresh header and NO values
 * numbered from 1, and hands it to replaceFileContent.
 */
#include "ingest/location_table_writer.h"

#include <cerrno>
#include <system_error>

#include "core/file_io.h"
#include "core/text.h"
#include "ingest/location_table.h"

namespace mireva {

std::string_view locationTableHeader() { return "NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2"; }

std::vector<LocationTableRow> parseLocationTableRows(std::string_view content) {
    std::vector<LocationTableRow> rows;
    LineCursor cursor(content);
    std::string_view line;
    // The first line is skipped without checking it; checkLocationTableContent does that check.
    if (!cursor.next(line)) return rows;  // the header, whatever it holds
    while (cursor.next(line)) {
        if (line.empty()) continue;  // blank lines (often a trailing one) hold no item
        LocationTableRow row;
        std::vector<std::string_view> fields = splitFields(line);
        // Fields beyond the row's capacity are dropped, and a short line leaves its later fields
        // empty.
        for (size_t i = 0; i < fields.size() && i < row.field.size(); ++i) row.field[i] = std::string(fields[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A byte no text file holds: NUL and the control codes other than TAB, LF, CR and the
// end-of-file mark 0x1A an old editor may leave at the end.
bool isBinaryByte(unsigned char c) {
    // Bytes 0x80 and above pass, so multibyte code page 932 or UTF-8 text is accepted; for example
    // 0x00 and 0x1B are rejected, while 0x09 and 0x1A are not.
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x1A) || c == 0x7F;
}

bool isTableHeader(std::string_view line) {
    // A UTF-8 byte order mark before the header is ignored.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    std::string_view first = trimBlanks(fieldAt(line, 0));
    // Quotes and surrounding blanks are removed, and the match ignores case, so `"no"` and ` No `
    // both count as the header.
    if (first.size() >= 2 && first.front() == '"' && first.back() == '"')
        first = trimBlanks(first.substr(1, first.size() - 2));
    return equalsIgnoringAsciiCase(first, "NO");
}

}  // namespace

LocationTableFault checkLocationTableContent(std::string_view content) {
    if (content.empty()) return LocationTableFault::Empty;
    for (unsigned char c : content)
        if (isBinaryByte(c)) return LocationTableFault::Binary;
    LineCursor cursor(content);
    std::string_view line;
    if (!cursor.next(line) || !isTableHeader(line)) return LocationTableFault::OtherHeader;
    bool anyLine = false;
    while (cursor.next(line)) {
        if (line.empty()) continue;
        anyLine = true;
        const long long no = leadingInteger(fieldAt(line, 0));
        // One line with a NO in 1..100000 is enough to accept the table; for example, lines
        // starting with 0 or 100001 do not count.
        if (no >= 1 && no <= kMaxItemNumber) return LocationTableFault::None;
    }
    // A table with only the header and blank lines is accepted as empty; non-blank lines without
    // any usable NO give NoItem.
    return anyLine ? LocationTableFault::NoItem : LocationTableFault::None;
}

LocationTableLoad loadLocationTableRows(const std::filesystem::path& path) {
    LocationTableLoad load;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        load.fault = LocationTableFault::CannotOpen;
        // A path that does not exist reports ENOENT; a failing status call reports its own code.
        load.errorNumber = ec ? ec.value() : ENOENT;
        return load;
    }
    // Only regular files: a path typed half-way may name a folder, a device or a pipe,
    // and reading those would fail or never end.
    if (!std::filesystem::is_regular_file(status)) {
        load.fault = LocationTableFault::NotAFile;
        return load;
    }
    std::string content;
    if (!readWholeFile(path, content)) {
        load.fault = LocationTableFault::CannotOpen;
        // EIO is used when the read failed without setting errno.
        load.errorNumber = errno != 0 ? errno : EIO;
        return load;
    }
    load.fault = checkLocationTableContent(content);
    // Rows are parsed only for an accepted table, so on any fault rows stays empty.
    if (load.ok()) load.rows = parseLocationTableRows(content);
    return load;
}

std::string formatLocationTable(const std::vector<LocationTableRow>& rows) {
    std::string out;
    out.reserve(64 + rows.size() * 64);
    out.append(locationTableHeader());
    out.append("\r\n");
    for (size_t i = 0; i < rows.size(); ++i) {
        // The rows' own NO fields are not written; each row is renumbered by position, 1 for the
        // first row.
        out.append(std::to_string(i + 1));
        for (int c = kColDataType; c < kLocationColumnCount; ++c) {
            out.push_back(',');
            out.append(rows[i][c]);
        }
        out.append("\r\n");
    }
    return out;
}

bool writeLocationTable(const std::filesystem::path& path, const std::vector<LocationTableRow>& rows,
                        std::string* error) {
    return replaceFileContent(path, formatLocationTable(rows), error);
}

}  // namespace mireva
