// Small text helpers shared by every reader of the system's comma-separated files.
// Fields are separated by commas without quoting; lines end in CR LF (a lone LF is
// accepted on reading).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace mireva {

// Walks the comma-separated fields of a line from left to right without copying: the
// text before the first comma, between two commas, and after the last comma are the
// fields, so "a,,b," gives "a", "", "b", "" and an empty line one empty field.
class FieldCursor {
public:
    explicit FieldCursor(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

    // The next field; false once the field after the last comma has been given.
    bool next(std::string_view& field) {
        if (done_) return false;
        const char* const comma = findComma(p_, end_);
        field = std::string_view(p_, static_cast<size_t>(comma - p_));
        if (comma == end_)
            done_ = true;
        else
            p_ = comma + 1;
        ++index_;
        return true;
    }
    // Passes over `count` fields; false when the line ends before all were passed.
    bool skip(size_t count) {
        std::string_view field;
        for (size_t i = 0; i < count; ++i)
            if (!next(field)) return false;
        return true;
    }
    // Number of fields given so far, which is the 0-based index of the next one.
    size_t index() const { return index_; }
    bool atEnd() const { return done_; }

private:
    // The first comma in [p, end), or end. Fields are a few bytes each (a meter line's
    // are read by the thousand), so the comma is looked for eight bytes at a time, in a
    // word.
    static const char* findComma(const char* p, const char* end) {
        static_assert(std::endian::native == std::endian::little, "the word's first byte is its lowest");
        constexpr uint64_t kCommas = 0x2c2c2c2c2c2c2c2cull, kLow7 = 0x7f7f7f7f7f7f7f7full;
        for (; end - p >= 8; p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t x = word ^ kCommas;  // a zero byte where a comma is
            // 0x80 in exactly the bytes of x that are zero (no carry crosses a byte).
            const uint64_t zeros = ~(((x & kLow7) + kLow7) | x | kLow7);
            if (zeros != 0) return p + std::countr_zero(zeros) / 8;
        }
        while (p != end && *p != ',') ++p;
        return p;
    }

    const char* p_;  // the start of the next field
    const char* end_;
    size_t index_ = 0;
    bool done_ = false;
};

// Calls `visit(index, field)` for every field of the line in order (index from 0).
// A visitor that returns bool stops the walk by returning false.
template <class Visit>
void forEachField(std::string_view line, Visit&& visit) {
    FieldCursor cursor(line);
    std::string_view field;
    while (cursor.next(field)) {
        const size_t index = cursor.index() - 1;
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, size_t, std::string_view>, bool>) {
            if (!visit(index, field)) return;
        } else {
            visit(index, field);
        }
    }
}

// Rewrites a line field by field: `rewrite(index, text, out)` appends to `out` the new
// text of field `index` (from 0) whose old text is `text`; the commas between the
// fields stay, so the line keeps its number of fields.
template <class Rewrite>
void rewriteFields(std::string& line, Rewrite&& rewrite) {
    std::string out;
    out.reserve(line.size() + 64);
    FieldCursor cursor(line);
    std::string_view field;
    while (cursor.next(field)) {
        if (cursor.index() > 1) out += ',';
        rewrite(static_cast<int>(cursor.index() - 1), field, out);
    }
    line = std::move(out);
}

// Splits at every comma: "a,,b," gives "a", "", "b", "".
std::vector<std::string_view> splitFields(std::string_view line);

// Field `index` (0-based) of a line, or an empty view when the line has fewer fields.
std::string_view fieldAt(std::string_view line, size_t index);

// Removes leading and trailing ASCII blanks (0x20 only; tabs stay).
inline std::string_view trimSpaces(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.substr(b, e - b);
}

// Byte-for-byte containment, case-sensitive.
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Copies `n` bytes from `from` to `to` (which do not overlap). The texts of a meter
// line are a few bytes each: those up to 16 bytes are moved in two words that may
// overlap, without a call, reading and writing only the n bytes.
inline void copyShortText(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
}

// True when every byte is below 0x80: the text reads the same in UTF-8 and code page 932.
// Eight bytes at a time: the texts asked about are mostly short lines and fields.
inline bool isAscii(std::string_view text) {
    const char* p = text.data();
    size_t n = text.size();
    uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

// Byte-by-byte equality with the letters A-Z and a-z taken as the same; every other
// byte must be equal. Meant for ASCII names (settings keys, the meter's folder and
// file names in UTF-8, whose multi-byte sequences hold no ASCII bytes).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The text with a-z turned into A-Z, other bytes unchanged.
std::string asciiUpper(std::string_view text);

// Splits file content into lines: each ends at LF, a CR before the LF is dropped,
// and a last line without LF counts when it is not empty.
std::vector<std::string_view> splitLines(std::string_view content);

// Reads lines one at a time from content held in memory (same rules as splitLines).
class LineCursor {
public:
    explicit LineCursor(std::string_view content) : rest_(content) {}
    bool atEnd() const { return rest_.empty(); }
    // Next line without its line end; false at the end. Inline: readers call it for
    // every line of thousands of files.
    bool next(std::string_view& line) {
        if (rest_.empty()) return false;
        const size_t lf = rest_.find('\n');
        if (lf == std::string_view::npos) {
            line = rest_;
            rest_ = {};
        } else {
            line = std::string_view(rest_.data(), lf);
            rest_.remove_prefix(lf + 1);
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }

private:
    std::string_view rest_;
};

// Reads an integer the way the C library's atoi does: leading white space, an
// optional sign, digits; anything after them is ignored; no digits gives 0.
// Saturates instead of overflowing.
long long leadingInteger(std::string_view text);

// The value of the longest leading decimal number of a text: leading white space
// skipped, then an optional sign, digits with at most one point (at least one digit),
// and an optional exponent ("e" or "E", an optional sign, digits); anything after it
// is ignored, and a text without one gives 0. Nothing else is a number: "0x10" gives
// 0, "inf" and "nan" give 0. A number beyond the range of a double gives the largest
// double of its sign, one too close to zero gives 0, so the value is always finite.
// Independent of the process locale.
double leadingDecimal(std::string_view text);

// The same number, or nothing when the text does not start with one (after white
// space and a sign): "－", "" and "abc" give nothing where leadingDecimal() gives 0.
std::optional<double> readLeadingDecimal(std::string_view text);

// The same number when it is all the text holds apart from white space before and
// after it: " 46.5 " gives 46.5; "<20.0", "46.5dB", "---", "－" and "" give nothing.
std::optional<double> readWholeDecimal(std::string_view text);

}  // namespace mireva
