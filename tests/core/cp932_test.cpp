#include "core/cp932.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mireva {
namespace {

TEST(Cp932, EmptyMarkIsTwoBytesAndReadsBackAsFullWidthHyphenMinus) {
    EXPECT_EQ(toCp932("－").bytes, "\x81\x7C");
    EXPECT_EQ(fromCp932(Sj{"\x81\x7C"}), "－");
}

TEST(Cp932, ConvertsJapaneseBothWays) {
    struct Case {
        const char* utf8;
        const char* cp932;
    } cases[] = {{"日付", "\x93\xFA\x95\x74"},
                 {"ｽｶﾊﾟｰ!", "\xBD\xB6\xCA\xDF\xB0!"},
                 {"110°CS",
                  "110\x81\x8B"
                  "CS"},
                 {"abc,123", "abc,123"},
                 {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(toCp932(c.utf8).bytes, c.cp932) << c.utf8;
        EXPECT_EQ(fromCp932(Sj{c.cp932}), c.utf8) << c.utf8;
    }
}

// The meter's text is converted as Windows converts it, on every platform: best fits
// where Windows has them, "?" for the rest, beyond the plane and bad UTF-8 as Windows
// splits them. (tests/core/cp932_dump.cpp compares every character with Windows.)
// Converting into one buffer text after text, longer and shorter, plain ASCII and not,
// valid and not: each time the same bytes as a fresh conversion, nothing of the text before.
TEST(Cp932, ConvertingIntoAKeptBufferGivesTheSameBytes) {
    const std::vector<std::string> texts = {"チャンネル名称,BAND,周波数(MHz),レベル(dBuV),CN(dB),BER",
                                            "20,地上デジタル,515.142857,45.3",
                                            "ab",
                                            "",
                                            "日付,2013/04/05",
                                            "4\xFF"
                                            "5.0,1😀2,〜−",
                                            "plain ASCII line that is longer than the one before it"};
    std::string buffer = "left over";
    for (const std::string& text : texts) {
        toCp932(text, buffer);
        EXPECT_EQ(buffer, toCp932(text).bytes) << text;
    }
}

TEST(Cp932, WritesWhatCodePage932LacksAsWindowsDoes) {
    struct Case {
        const char* what;
        std::string utf8, cp932;
    } cases[] = {
        {"byte order mark",
         "a\xEF\xBB\xBF"
         "b",
         "a?b"},
        {"best fit to ASCII", "©®À", "cRA"},
        {"best fit to a two-byte character", "«µ¯", "\x81\xE1\x83\xCA\x81\x50"},
        {"no form on Windows, though other converters have one", "〜−—‖‾", "?????"},
        {"beyond U+FFFF: one mark per UTF-16 half", "x😀y", "x??y"},
        {"a surrogate written in UTF-8 is two bad pieces", "\xED\xA0\x80", "??"},
        {"an invalid byte, a sequence cut at the end",
         "a\xFF"
         "b\xC3",
         "a?b?"},
        {"a cut sequence keeps what follows",
         "\xE6\x97"
         "日付",
         "?\x93\xFA\x95\x74"},
        {"a lead byte with too few bytes left takes them along", "x\xE3\x81", "x?"},
        {"an overlong form",
         "\xC0\xAF"
         "a",
         "??a"},
    };
    for (const Case& c : cases) EXPECT_EQ(toCp932(c.utf8).bytes, c.cp932) << c.what;
}

TEST(Cp932, ReadsCodePage932AsWindowsDoes) {
    struct Case {
        const char* what;
        std::string cp932, utf8;
    } cases[] = {
        {"a lead byte cut at the end", "a\x81", "a・"},
        {"a lead byte takes the next byte along",
         "\x81\x20"
         "b",
         "・b"},
        {"but not a NUL", std::string("\x81\0b", 3), std::string("・\0b", 5)},
        {"a pair without a character", "\x85\x40", "・"},
        {"0x80 is its own code point", "\x80", "\xC2\x80"},
        {"0xA0 and 0xFD-0xFF are private-use characters", "\xA0\xFD\xFE\xFF", "\uF8F0\uF8F1\uF8F2\uF8F3"},
        {"half-width katakana", "\xB1\xDF", "ｱﾟ"},
    };
    for (const Case& c : cases) EXPECT_EQ(fromCp932(SjView{c.cp932}), c.utf8) << c.what;
}

// What the user types is saved as itself or not at all; the wave dash and its kin of
// other systems' Japanese input take the Windows characters.
TEST(Cp932, ExactFormRefusesWhatCodePage932CannotHoldAsItself) {
    struct Case {
        const char* utf8;
        std::optional<std::string> cp932;
    } cases[] = {
        {"NHK総合", toCp932("NHK総合").bytes},
        {"表示?", toCp932("表示?").bytes},
        {"", ""},
        {"Café", std::nullopt},
        {"©", std::nullopt},
        {"ゔ", std::nullopt},
        {"😀", std::nullopt},
        {"한국", std::nullopt},
        {"1〜2−3",
         "1\x81\x60"
         "2\x81\x7C"
         "3"},
        {"—‖", "\x81\x5C\x81\x61"},
        {"¥", "\x5C"},
    };
    for (const Case& c : cases) {
        const auto exact = toCp932Exact(c.utf8);
        EXPECT_EQ(exact.has_value(), c.cp932.has_value()) << c.utf8;
        if (exact && c.cp932) {
            EXPECT_EQ(exact->bytes, *c.cp932) << c.utf8;
        }
    }
}

using test::utf8Of;

// Characters are converted from a table filled one character at a time; every text
// must still come out as the conversion of each character on its own gives it.
TEST(Cp932, CharacterTableGivesTheUncachedConversion) {
    for (unsigned code = 0x80; code < 0x10000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        const std::string ch = utf8Of(code);
        const std::string text = ch + "a" + ch + ",\xE6\x97\xA5" + ch;  // twice: once looked up, once from the table
        ASSERT_EQ(toCp932(text).bytes, detail::toCp932Uncached(text)) << "U+" << std::hex << code;
    }
    const char* unusual[] = {
        "\xED\xA0\x80 surrogate",
        "\xE0\x80\xAF overlong",
        "\xC0\xAF overlong",
        "\xF0\x9F\x98\x80 emoji",
        "\xE6\x97 cut",
        "\xE6\x97",
        "\x80 stray",
        "\xF8\x88\x80\x80\x80 five",
        "\xFF\xFE",
    };
    for (const char* u : unusual) EXPECT_EQ(toCp932(u).bytes, detail::toCp932Uncached(u)) << u;
    unsigned seed = 12345;
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        for (int k = 0; k < 12; ++k) {
            seed = seed * 1103515245u + 12345u;
            const unsigned r = seed >> 16;
            text += r % 3 ? static_cast<char>(r >> 3) : static_cast<char>(0x80 | (r & 0x3F));
        }
        ASSERT_EQ(toCp932(text).bytes, detail::toCp932Uncached(text)) << n;
    }
}

TEST(Cp932, LiteralCacheGivesTheSameBytes) {
    EXPECT_EQ(sj("レベル"), toCp932("レベル"));
    EXPECT_EQ(&sj("レベル"), &sj("レベル"));
}

// Characters counted and cut: a double-byte character is one and never split; a lead
// byte that ends the text is one of its own. UTF-8 likewise.
TEST(Cp932Characters, CountAndCut) {
    const auto cp = [](const char* utf8) { return toCp932(utf8).bytes; };
    EXPECT_EQ(cp932Length(cp("ab場所ｱ")), 5u);
    EXPECT_EQ(cp932Prefix(cp("場所ab"), 3), cp("場所a"));
    EXPECT_EQ(cp932Prefix(cp("場所"), 9), cp("場所"));
    EXPECT_EQ(cp932DropLast(cp("居間:レベル"), 4), cp("居間"));
    EXPECT_EQ(cp932DropLast(cp(":レベル"), 4), "");
    EXPECT_EQ(cp932Length("\x81"), 1u) << "a lone lead byte at the end counts as one";
    EXPECT_EQ(cp932Prefix("a\x81", 2), "a\x81");
    EXPECT_EQ(utf8Length("ab場所"), 4u);
    EXPECT_EQ(utf8DropLast("居間:レベル", 4), "居間");
    EXPECT_EQ(utf8DropLast("レベル", 4), "");
}

}  // namespace
}  // namespace mireva
