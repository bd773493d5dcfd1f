/*
 * Holds a file's bytes in one string and records each line's offset and length, so a line is a
 * view rebuilt on each call. index() must rerun whenever the bytes change.
 */
#include "core/worksheet_lines.h"

#include "core/cp932.h"
#include "core/file_io.h"
#include "core/text.h"

namespace mireva {

WorksheetLines::WorksheetLines(std::string content) : content_(std::move(content)) { index(); }

bool WorksheetLines::load(const std::filesystem::path& path) {
    spans_.clear();
    if (!readWholeFile(path, content_)) {
        content_.clear();  // errno stays the read's, for the caller's message
        return false;
    }
    index();
    return true;
}

void WorksheetLines::clear() {
    content_.clear();
    spans_.clear();
}

void WorksheetLines::index() {
    spans_.clear();
    LineCursor cursor(content_);
    std::string_view line;
    while (cursor.next(line))
        spans_.push_back({static_cast<size_t>(line.data() - content_.data()), static_cast<uint32_t>(line.size())});
}

bool looksLikeWorksheet(const WorksheetLines& worksheet) {
    // The second line is compared as code page 932 bytes; fewer than two lines means an empty
    // header2, which fails.
    return worksheet.header2().starts_with(sj("日付,時刻,測定場所,").bytes);
}

}  // namespace mireva
