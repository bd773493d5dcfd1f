// The line delta of the undo history: a text rebuilt byte for byte from another whatever
// its lines and line ends, and a delta refused when it is damaged or applied to a text
// other than the one it was made against.
#include <gtest/gtest.h>

#include <string>

#include "panel/line_delta.h"

namespace mireva {
namespace {

std::string numbered(int lines, const std::string& tag = "") {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + tag + ",a,b,c\r\n";
    return text;
}

TEST(LineDelta, RebuildsTheTargetByteForByte) {
    const std::string base = numbered(40);
    std::string everyOtherChanged;
    for (int i = 0; i < 40; ++i) everyOtherChanged += "line " + std::to_string(i) + (i % 2 ? ",x" : ",a,b,c") + "\r\n";
    const size_t line35 = base.find("line 35,");
    const std::string lastBlockFirst = base.substr(line35) + base.substr(0, line35);
    const struct {
        const char* name;
        std::string source, target;
    } cases[] = {
        {"the same text", base, base},
        {"both empty", "", ""},
        {"from empty", "", base},
        {"to empty", base, ""},
        {"every other line changed", base, everyOtherChanged},
        {"every line changed", base, numbered(40, "'")},
        {"a block moved to the front", base, lastBlockFirst},
        {"lines deleted", base, base.substr(0, 14 * 3) + base.substr(14 * 9)},
        {"lines inserted", base, base.substr(0, 14 * 3) + "new\r\nnew\r\n" + base.substr(14 * 3)},
        {"no line end at the end", "a\nb\nc", "a\nb\nc\nd"},
        {"the last line end dropped", "a\nb\nc\n", "a\nb\nc"},
        {"line ends changed", "a\r\nb\r\n", "a\nb\n"},
        {"repeated lines", "-\n-\n-\nx\n-\n-\n", "-\nx\n-\n-\n-\n-\n-\n"},
        {"bytes of every value", std::string("\0\n\x81\x7c\n\xff", 6), std::string("\xff\n\0\n\x81\x7c", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineDeltaSizes sizes;
        const std::string delta = encodeLineDelta(c.source, c.target, &sizes);
        EXPECT_EQ(sizes.packedBytes, delta.size());
        std::string rebuilt = "left over";
        std::string error;
        ASSERT_TRUE(applyLineDelta(c.source, delta, rebuilt, &error)) << error;
        EXPECT_EQ(rebuilt, c.target);
    }
}

TEST(LineDelta, KeepsOnlyTheLinesTheSourceLacks) {
    const std::string base = numbered(200);
    std::string oneChanged = base;
    oneChanged.replace(oneChanged.find("line 150,"), 9, "line 15x,");
    const struct {
        const char* name;
        std::string target;
        std::uint64_t literal;
    } cases[] = {
        {"unchanged", base, 0},
        {"one line changed", oneChanged, std::string("line 15x,a,b,c\r\n").size()},
        {"lines moved and deleted", base.substr(base.find("line 100,")) + base.substr(0, base.find("line 50,")), 0},
        // As many lines as before, but not in their places: found wherever they are.
        {"the last lines moved to the front",
         base.substr(base.find("line 190,")) + base.substr(0, base.find("line 190,")), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineDeltaSizes sizes;
        encodeLineDelta(base, c.target, &sizes);
        EXPECT_EQ(sizes.literalBytes, c.literal);
    }
}

TEST(LineDelta, RefusesADamagedDeltaOrAnotherSource) {
    const std::string source = numbered(30);
    std::string target = source;
    target.replace(target.find("line 7,"), 7, "line 7',");
    const std::string delta = encodeLineDelta(source, target);
    std::string flipped = delta;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
    std::string otherSize = delta;
    otherSize[4] = static_cast<char>(otherSize[4] + 1);
    const struct {
        const char* name;
        std::string source, delta;
    } cases[] = {
        {"a changed source line", numbered(30, "!"), delta},
        {"a shorter source", numbered(20), delta},
        {"a flipped byte", source, flipped},
        {"cut short", source, delta.substr(0, delta.size() - 3)},
        {"only the header", source, delta.substr(0, 24)},
        {"a wrong target size", source, otherSize},
        {"not a delta", source, "state_1.csv"},
        {"empty", source, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rebuilt, error;
        EXPECT_FALSE(applyLineDelta(c.source, c.delta, rebuilt, &error));
        EXPECT_FALSE(error.empty());
    }
}

// The checksum of a large text is summed in two halves on two threads and combined: it
// must equal the checksum summed in one go, whatever the size (odd ones, ones around the
// size where the halves begin).
TEST(LineDelta, TheChecksumInTwoHalvesIsTheChecksumOfTheWhole) {
    std::string text;
    for (unsigned i = 0; text.size() < (size_t{3} << 20) + 7; ++i)
        text.push_back(static_cast<char>(i * 2654435761u >> 24));
    for (const size_t size :
         {size_t{0}, size_t{1}, (size_t{1} << 20) - 1, size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{3} << 20) + 7}) {
        SCOPED_TRACE(size);
        const std::string_view part = std::string_view(text).substr(0, size);
        EXPECT_EQ(textCrcOnTwoCores(part), textCrc(part));
    }
    EXPECT_EQ(textCrc("123456789"), 0xCBF43926u);  // the CRC-32 check value
}

}  // namespace
}  // namespace mireva
