// Every conversion between UTF-8 and code page 932 that the two builds must agree on,
// written as text so that the Linux build's output and the Windows build's (run under
// Wine) can be compared byte for byte (scripts/test-windows does):
//   cp932_dump conversions   toCp932 of every character of the Basic Multilingual
//                            Plane, of every sequence of up to four bytes drawn from
//                            the bytes that start each kind of UTF-8 sequence and
//                            each range of continuation bytes, and of a few texts
//                            beyond the plane; toCp932Exact of every character;
//                            fromCp932 of every byte and every pair of bytes
//   cp932_dump platform      the platform's own converter on every character of the
//                            plane, without the table of Windows forms: what
//                            scripts/make-cp932-table compares to make that table
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/cp932.h"
#include "support/test_support.h"

namespace {

using mireva::fromCp932;
using mireva::SjView;
using mireva::toCp932;

std::string hex(std::string_view bytes) {
    std::string out;
    char digits[4];
    for (unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        if (!out.empty()) out += ' ';
        out += digits;
    }
    return out;
}

using mireva::test::utf8Of;

bool isSurrogate(unsigned code) { return code >= 0xD800 && code <= 0xDFFF; }

void line(std::FILE* out, const char* kind, std::string_view input, std::string_view output) {
    std::fprintf(out, "%s %s : %s\n", kind, hex(input).c_str(), hex(output).c_str());
}

void dumpConversions(std::FILE* out) {
    for (unsigned code = 1; code < 0x10000; ++code) {
        if (isSurrogate(code)) continue;
        const std::string ch = utf8Of(code);
        line(out, "E", ch, toCp932(ch).bytes);
        const auto exact = mireva::toCp932Exact(ch);
        line(out, "X", ch, exact ? exact->bytes : std::string("none"));
    }
    // Bad UTF-8: each sequence followed by an "x", which shows how much of the text a
    // bad piece takes with it.
    static constexpr unsigned char kBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                               0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3,
                                               0xF4, 0xF5, 0xF7, 0xF8, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    constexpr size_t kCount = sizeof kBytes;
    for (size_t length = 1; length <= 4; ++length) {
        size_t total = 1;
        for (size_t i = 0; i < length; ++i) total *= kCount;
        for (size_t k = 0; k < total; ++k) {
            std::string text;
            for (size_t i = 0, rest = k; i < length; ++i, rest /= kCount)
                text += static_cast<char>(kBytes[rest % kCount]);
            text += 'x';
            line(out, "U", text, toCp932(text).bytes);
        }
    }
    for (const char* text : {"a\xF0\x9F\x98\x80"
                             "b",
                             "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF0\xA0\x80\x8B"})
        line(out, "U", text, toCp932(text).bytes);
    // Code page 932: every byte alone, every byte after each byte of 0x80 and up
    // (followed by an "x" for the same reason).
    for (unsigned b = 0; b < 0x100; ++b) {
        const std::string one(1, static_cast<char>(b));
        line(out, "D", one, fromCp932(SjView{one}));
    }
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail), 'x'};
            line(out, "D", pair, fromCp932(SjView{pair}));
        }
    }
}

void dumpPlatform(std::FILE* out) {
    for (unsigned code = 1; code < 0x10000; ++code) {
        if (isSurrogate(code)) continue;
        std::fprintf(out, "%04X %s\n", code,
                     hex(mireva::detail::platformCp932Form(static_cast<char16_t>(code))).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[1], "conversions") == 0 || std::strcmp(argv[1], "platform") == 0)) {
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out) {
            std::perror(argv[2]);
            return 1;
        }
        if (std::strcmp(argv[1], "conversions") == 0)
            dumpConversions(out);
        else
            dumpPlatform(out);
        return std::fclose(out) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: cp932_dump conversions|platform FILE\n");
    return 2;
}
