#include "ingest/place_accumulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mireva {
namespace {

// Every field of a place set, some of them again, with texts from empty to far longer
// than the texts' first buffer: each field gives back its last text, the others none,
// and a cleared place none at all.
TEST(PlaceAccumulator, EveryFieldKeepsItsLastTextAsTheTextsGrow) {
    PlaceAccumulator acc;
    acc.clear();
    auto textOf = [](int row, int channel, int round) {
        const size_t length = static_cast<size_t>((row * 131 + channel * 7 + round) % 40);
        std::string text(length == 39 ? 5000 : length, static_cast<char>('a' + (row + channel + round) % 26));
        if (!text.empty()) text.back() = static_cast<char>('0' + round);
        return text;
    };
    for (int round = 0; round < 2; ++round)
        for (int r = 0; r < kRowsPerPlace; ++r)
            for (int c = round; c < kChannelCount; c += round + 1)  // the second round sets every other one again
                acc.setValue(static_cast<BlockRow>(r), c, textOf(r, c, round));
    for (int r = 0; r < kRowsPerPlace; ++r)
        for (int c = 0; c < kChannelCount; ++c)
            ASSERT_EQ(acc.value(static_cast<BlockRow>(r), c), textOf(r, c, c % 2 == 1 ? 1 : 0)) << r << " " << c;

    acc.clear();
    std::vector<int> set;
    acc.forEachSetChannel(BlockRow::Level, [&](int c) { set.push_back(c); });
    EXPECT_TRUE(set.empty());
    for (int r = 0; r < kRowsPerPlace; ++r)
        for (int c = 0; c < kChannelCount; ++c) ASSERT_EQ(acc.value(static_cast<BlockRow>(r), c), "") << r << " " << c;

    acc.setValue(BlockRow::Ber, 509, "1.0E-05");
    acc.setValue(BlockRow::Ber, 3, "");
    acc.forEachSetChannel(BlockRow::Ber, [&](int c) { set.push_back(c); });
    EXPECT_EQ(set, (std::vector<int>{3, 509}));
    EXPECT_EQ(acc.value(BlockRow::Ber, 509), "1.0E-05");
    EXPECT_EQ(acc.value(BlockRow::Ber, 3), "");
}

}  // namespace
}  // namespace mireva
