#include "core/cp932.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace mireva {
namespace {

constexpr char16_t kReplacement = 0xFFFD;  // what a bad UTF-8 piece reads as
constexpr char16_t kNoCharacter = 0x30FB;  // "・": a code page 932 pair without a character
constexpr unsigned kCp932CodePage = 932;

// A character of the Basic Multilingual Plane that Windows and the platform's own
// converter write differently: Windows's form and the other's ("?" for none).
struct WindowsForm {
    char16_t character;
    const char* windows;
    const char* platform;
};

constexpr WindowsForm kWindowsForms[] = {
#include "core/cp932_windows_forms.inc"
};

const WindowsForm* windowsFormOf(char16_t c) {
    const auto* end = std::end(kWindowsForms);
    const auto* it = std::lower_bound(std::begin(kWindowsForms), end, c,
                                      [](const WindowsForm& f, char16_t v) { return f.character < v; });
    return it != end && it->character == c ? it : nullptr;
}

[[maybe_unused]] void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-8 read into UTF-16 units the way Windows reads it (MultiByteToWideChar with
// CP_UTF8, measured under Wine over every sequence of up to four bytes drawn from the
// bytes that start each kind of sequence and each range of continuation bytes):
// - a lead byte whose sequence would run past the end of the text takes the rest of
//   the text with it as one bad piece;
// - otherwise the continuation bytes are taken one at a time; a byte that is no
//   continuation ends the piece before it, and the first continuation byte of an
//   overlong form, a surrogate or a value beyond U+10FFFF ends the piece after it;
// - a byte that starts nothing (0x80-0xC1, 0xF5-0xFF) is a bad piece by itself.
// Each bad piece is one U+FFFD; a character beyond U+FFFF is two surrogate units.
// `unit(char16_t)` is called for each unit.
template <typename Unit>
void forEachUtf16Unit(std::string_view utf8, Unit unit) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i++];
        if (lead < 0x80) {
            unit(static_cast<char16_t>(lead));
            continue;
        }
        size_t more;
        std::uint32_t code;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07u;
        } else {
            unit(kReplacement);
            continue;
        }
        if (i + more > n) {
            unit(kReplacement);
            break;
        }
        bool good = true;
        for (size_t k = 0; k < more; ++k) {
            if ((s[i] & 0xC0) != 0x80) {
                good = false;
                break;
            }
            code = code << 6 | (s[i++] & 0x3Fu);
            if (k == 0) {
                const bool overlong = (more == 2 && code < (0x800 >> 6)) || (more == 3 && code < (0x10000 >> 12));
                const bool surrogate = more == 2 && code >= (0xD800 >> 6) && code <= (0xDFFF >> 6);
                const bool beyond = more == 3 && code >= (0x110000 >> 12);
                if (overlong || surrogate || beyond) {
                    good = false;
                    break;
                }
            }
        }
        if (!good) {
            unit(kReplacement);
        } else if (code >= 0x10000) {
            code -= 0x10000;
            unit(static_cast<char16_t>(0xD800 | code >> 10));
            unit(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(code));
        }
    }
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

#ifdef _WIN32

std::wstring toWide(unsigned codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    std::wstring wide(bytes.size(), L'\0');
    const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), size);
    wide.resize(static_cast<size_t>(n > 0 ? n : 0));
    return wide;
}

std::string fromWide(unsigned codePage, std::wstring_view wide, DWORD flags = 0, BOOL* usedDefault = nullptr) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int need = ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, usedDefault);
    std::string out(static_cast<size_t>(need > 0 ? need : 0), '\0');
    if (need > 0) ::WideCharToMultiByte(codePage, flags, wide.data(), size, out.data(), need, nullptr, usedDefault);
    return out;
}

#else

// One reusable conversion descriptor from UTF-8 or to it.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The whole of `in` converted, or nothing when the converter refuses any of it.
    std::optional<std::string> convert(std::string_view in) {
        char buffer[16];
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return std::nullopt;
        return std::string(buffer, static_cast<size_t>(outPtr - buffer));
    }

private:
    iconv_t cd_;
};

#endif

// The code page 932 form of one UTF-16 unit as Windows writes it: entries of one
// byte b as 0x100 | b, of two bytes b1 b2 as b1 << 8 | b2 (b1 >= 0x81).
constexpr std::uint16_t kUnknown = 0, kQuestionMark = 0x100 | '?';

std::uint16_t packForm(std::string_view form) {
    if (form.size() == 1) return static_cast<std::uint16_t>(0x100 | static_cast<unsigned char>(form[0]));
    if (form.size() == 2)
        return static_cast<std::uint16_t>(static_cast<unsigned char>(form[0]) << 8 |
                                          static_cast<unsigned char>(form[1]));
    return kQuestionMark;
}

[[maybe_unused]] void appendForm(std::string& out, std::uint16_t form) {
    if (form < 0x200) {
        out += static_cast<char>(form & 0xFF);
    } else {
        out += static_cast<char>(form >> 8);
        out += static_cast<char>(form & 0xFF);
    }
}

std::uint16_t windowsFormOfUnit(char16_t c) {
    if (isSurrogate(c)) return kQuestionMark;
    if (const WindowsForm* f = windowsFormOf(c)) return packForm(f->windows);
    return packForm(detail::platformCp932Form(c));
}

// The forms of the units met so far on this thread: meter files repeat the same few
// Japanese texts on line after line.
class FormTable {
public:
    std::uint16_t operator[](char16_t c) {
        std::uint16_t& entry = entries_[c];
        if (entry == kUnknown) entry = windowsFormOfUnit(c);
        return entry;
    }

    // The form of a well-formed UTF-8 text of characters up to U+FFFF into `out`;
    // false (with `out` in an unknown state) for any other text, which the general
    // path then takes. No character grows: code page 932 needs at most two bytes
    // where UTF-8 uses two or three.
    bool convertCommon(std::string_view utf8, std::string& out) {
        const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
        const size_t n = utf8.size();
        out.resize(n);
        char* o = out.data();
        for (size_t i = 0; i < n;) {
            const unsigned char lead = p[i];
            if (lead < 0x80) {
                *o++ = static_cast<char>(lead);
                ++i;
                continue;
            }
            unsigned code;
            if (lead >= 0xC2 && lead <= 0xDF) {
                if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
                code = (lead & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu);
                i += 2;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                if (i + 2 >= n || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80) return false;
                if (lead == 0xE0 && p[i + 1] < 0xA0) return false;  // overlong
                if (lead == 0xED && p[i + 1] > 0x9F) return false;  // surrogate
                code = (lead & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu);
                i += 3;
            } else {
                return false;  // beyond U+FFFF or no lead byte
            }
            const std::uint16_t form = (*this)[static_cast<char16_t>(code)];
            if (form < 0x200) {
                *o++ = static_cast<char>(form & 0xFF);
            } else {
                *o++ = static_cast<char>(form >> 8);
                *o++ = static_cast<char>(form & 0xFF);
            }
        }
        out.resize(static_cast<size_t>(o - out.data()));
        return true;
    }

private:
    std::vector<std::uint16_t> entries_ = std::vector<std::uint16_t>(0x10000, kUnknown);
};

#ifndef _WIN32
// The character of one code page 932 byte pair, or kNoCharacter.
char16_t pairCharacter(unsigned char lead, unsigned char trail) {
    thread_local Iconv conv("UTF-16LE", "CP932");
    thread_local std::vector<char16_t> known(0x10000, 0);
    char16_t& entry = known[static_cast<size_t>(lead << 8 | trail)];
    if (entry == 0) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const auto unit = conv.convert(std::string_view(pair, 2));
        entry = unit && unit->size() == 2 ? static_cast<char16_t>(static_cast<unsigned char>((*unit)[0]) |
                                                                  static_cast<unsigned char>((*unit)[1]) << 8)
                                          : kNoCharacter;
    }
    return entry;
}
#endif

}  // namespace

namespace detail {

std::string platformCp932Form(char16_t c) {
    if (isSurrogate(c)) return "?";
#ifdef _WIN32
    const wchar_t wide = static_cast<wchar_t>(c);
    return fromWide(kCp932CodePage, std::wstring_view(&wide, 1));
#else
    thread_local Iconv conv("CP932", "UTF-8");
    std::string utf8;
    appendUtf8(utf8, c);
    return conv.convert(utf8).value_or("?");
#endif
}

std::string toCp932Uncached(std::string_view utf8) {
#ifdef _WIN32
    return fromWide(kCp932CodePage, toWide(CP_UTF8, utf8));
#else
    std::string out;
    forEachUtf16Unit(utf8, [&](char16_t c) { appendForm(out, windowsFormOfUnit(c)); });
    return out;
#endif
}

}  // namespace detail

Sj toCp932(std::string_view utf8) {
    Sj out;
    toCp932(utf8, out.bytes);
    return out;
}

void toCp932(std::string_view utf8, std::string& out) {
    if (isAscii(utf8)) {
        out.assign(utf8);
        return;
    }
#ifdef _WIN32
    out = detail::toCp932Uncached(utf8);
#else
    thread_local FormTable table;
    if (table.convertCommon(utf8, out)) return;
    out.clear();
    forEachUtf16Unit(utf8, [&](char16_t c) { appendForm(out, c < 0x80 ? 0x100 | c : table[c]); });
#endif
}

std::optional<Sj> toCp932Exact(std::string_view utf8) {
    if (isAscii(utf8)) return Sj{std::string(utf8)};
    Sj out;
    bool held = true;
    forEachUtf16Unit(utf8, [&](char16_t c) {
        if (!held) return;
        if (c == '?') {
            out.bytes += '?';
            return;
        }
        // The platform's converter writes every character of code page 932 as itself
        // and the five of other systems' Japanese input in the Windows form; where
        // Windows's form differs from it, Windows writes a best fit.
        std::string form;
        if (const WindowsForm* f = windowsFormOf(c))
            form = f->platform;
        else if (c < 0x80)
            form = std::string(1, static_cast<char>(c));
        else
            form = detail::platformCp932Form(c);
        if (form == "?" || form.empty()) {
            held = false;
            return;
        }
        out.bytes += form;
    });
    if (!held) return std::nullopt;
    return out;
}

std::string fromCp932(SjView cp932) {
    if (isAscii(cp932.bytes)) return std::string(cp932.bytes);
#ifdef _WIN32
    return fromWide(CP_UTF8, toWide(kCp932CodePage, cp932.bytes));
#else
    const auto* s = reinterpret_cast<const unsigned char*>(cp932.bytes.data());
    const size_t n = cp932.bytes.size();
    std::string out;
    out.reserve(n * 3 / 2);
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (isCp932LeadByte(b)) {
            if (i + 1 < n && s[i + 1] != 0) {
                appendUtf8(out, pairCharacter(b, s[i + 1]));
                i += 2;
            } else {
                appendUtf8(out, kNoCharacter);
                ++i;
            }
        } else {
            // The single bytes: half-width katakana, and the four Windows gives
            // private-use characters (and 0x80 its own code point).
            std::uint32_t code = b;
            if (b >= 0xA1 && b <= 0xDF)
                code = 0xFF61 + (b - 0xA1);
            else if (b == 0xA0)
                code = 0xF8F0;
            else if (b >= 0xFD)
                code = 0xF8F1 + (b - 0xFD);
            appendUtf8(out, code);
            ++i;
        }
    }
    return out;
#endif
}

const Sj& sj(Utf8Literal utf8) {
    // The literal's address is the key: it stays the same characters for the life of
    // the process, which Utf8Literal makes sure of.
    static std::mutex mutex;
    static std::unordered_map<const char*, Sj> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(utf8.data());
    if (it == cache.end()) it = cache.emplace(utf8.data(), toCp932(utf8.view())).first;
    return it->second;
}

namespace {

// Byte length of the first `characters` characters.
size_t cp932PrefixBytes(std::string_view text, size_t characters) {
    size_t i = 0;
    for (size_t n = 0; n < characters && i < text.size(); ++n)
        i += (isCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    return i;
}

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t cp932Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n)
        i += (isCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    return n;
}

std::string_view cp932Prefix(std::string_view text, size_t characters) {
    return text.substr(0, cp932PrefixBytes(text, characters));
}

std::string_view cp932DropLast(std::string_view text, size_t characters) {
    const size_t length = cp932Length(text);
    if (length <= characters) return {};
    return cp932Prefix(text, length - characters);
}

size_t utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!isUtf8Continuation(c)) ++n;
    return n;
}

std::string_view utf8DropLast(std::string_view text, size_t characters) {
    size_t end = text.size();
    while (characters > 0 && end > 0) {
        --end;
        while (end > 0 && isUtf8Continuation(text[end])) --end;
        --characters;
    }
    return characters > 0 ? std::string_view() : text.substr(0, end);
}

}  // namespace mireva
