// Conversion between UTF-8 and code page 932, the encoding of every text file the
// system keeps. The meter writes UTF-8; the worksheet, the error log, the location
// table, the presets and the settings file are code page 932.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/sj.h"

namespace mireva {

// UTF-8 to code page 932, as Windows converts it (UTF-8 read into UTF-16 as
// MultiByteToWideChar reads it, then WideCharToMultiByte with code page 932 and its
// default flags), on every platform:
// - a character code page 932 lacks is written as Windows writes it: by its best fit
//   ("©" as "c", "«" as "≪") where Windows has one, as "?" otherwise;
// - a character beyond U+FFFF becomes "??" (one "?" for each of its UTF-16 halves);
// - invalid UTF-8 becomes one "?" for each piece Windows takes for one bad character.
// The Windows build calls Windows itself; elsewhere the platform's converter is
// brought to the same bytes by the table of the characters where the two differ,
// measured under Windows (cp932_windows_forms.inc).
Sj toCp932(std::string_view utf8);
// The same conversion into `out` (its content replaced), keeping its storage: for a
// reader that converts line after line.
void toCp932(std::string_view utf8, std::string& out);

// The code page 932 form of a text the user types into a field the system keeps in
// its files (place names, broadcaster names, report data): every character as
// itself, never by a best fit ("é" is not saved as "e"). The characters that
// Japanese input on other systems gives where Windows has a character of its own
// take the Windows one: "〜" (U+301C) is saved as "～", "−" (U+2212) as "－", "—"
// (U+2014) as "―", "‖" (U+2016) as "∥", "‾" (U+203E) as "~". Nothing when a
// character has no place in code page 932 (a typed "?" is a "?").
std::optional<Sj> toCp932Exact(std::string_view utf8);

namespace detail {
// toCp932 without the per-thread table of characters met so far: each character
// converted on its own. toCp932 gives the same bytes, faster for texts that repeat
// the same characters.
std::string toCp932Uncached(std::string_view utf8);
// The platform's own converter on one character of the Basic Multilingual Plane,
// without the table of Windows forms: the bytes, or "?" when it has no form. Used to
// measure where the platforms differ (tests/core/cp932_dump.cpp).
std::string platformCp932Form(char16_t character);
}  // namespace detail

// Code page 932 to UTF-8, as Windows converts it (MultiByteToWideChar, code page
// 932): a lead byte and the byte after it (unless that is 0x00) are one character,
// "・" (U+30FB) when code page 932 has no character there or the lead byte ends the
// text; 0x80 is U+0080, and 0xA0, 0xFD, 0xFE, 0xFF are U+F8F0 to U+F8F3.
std::string fromCp932(SjView cp932);

// Characters of a code page 932 text: a lead byte (0x81–0x9F, 0xE0–0xFC) and the byte
// after it are one character, every other byte is one, and a lead byte that ends the
// text is one character of its own.
inline constexpr bool isCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// The number of characters.
size_t cp932Length(std::string_view cp932);
// The first `characters` characters (the whole text when it has fewer).
std::string_view cp932Prefix(std::string_view cp932, size_t characters);
// The text without its last `characters` characters (empty when it has no more).
std::string_view cp932DropLast(std::string_view cp932, size_t characters);

// The same for UTF-8 texts (the workbook's): a character is a lead byte and the
// continuation bytes after it.
size_t utf8Length(std::string_view utf8);
std::string_view utf8DropLast(std::string_view utf8, size_t characters);

// A UTF-8 text fixed when the program is compiled: a string literal or a constexpr
// character array, whose address names the same characters for the life of the
// process. A pointer or a string does not convert; a character array filled at run
// time does not compile, because the characters are read here while compiling.
class Utf8Literal {
public:
    template <std::size_t N>
    consteval Utf8Literal(const char (&text)[N]) : text_(text) {
        while (size_ < N && text[size_] != '\0') ++size_;
    }
    const char* data() const { return text_; }
    std::string_view view() const { return {text_, size_}; }

private:
    const char* text_;
    std::size_t size_ = 0;
};

// Shorthand for the system's own texts written as UTF-8 literals in the source:
// the code page 932 form, converted once and kept for the life of the process.
const Sj& sj(Utf8Literal utf8);

}  // namespace mireva
