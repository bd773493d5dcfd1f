/*
 * Checks the ChannelCatalog singleton. The tests cover finding a channel index from a name and
 * band text in code page 932, with and without a guessed index, and band groups that cover every
 * index in order. They also cover unique band and name pairs, fixed names at chosen indices, the
 * mapping between channel indices and display positions, mode bits to and from mode texts, and the
 * text of the initial offsets.
 */
#include "core/channel_catalog.h"

#include <gtest/gtest.h>

#include <set>

#include "support/test_support.h"

namespace mireva {
namespace {
using test::cp;

// Every test reads the one catalog returned by instance().
const ChannelCatalog& cat() { return ChannelCatalog::instance(); }

struct FindCase {
    const char* name;
    const char* band;
    int expected;
};

class FindChannelTest : public ::testing::TestWithParam<FindCase> {};

// The band decides the match, so "13" gives 152 under CATV, 0 under 地上デジタル and 312 under SCC-B. A
// text that differs by letter case, a trailing blank, a missing or extra character, or a band that
// is a prefix of another gives -1. "地デジ(換算)" finds a channel but "地デジ" does not.
TEST_P(FindChannelTest, FindsFirstMatchingRow) {
    const FindCase& c = GetParam();
    EXPECT_EQ(cat().findChannel(cp(c.name), cp(c.band)), c.expected) << c.name << " / " << c.band;
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, FindChannelTest,
    ::testing::Values(FindCase{"13", "CATV", 152}, FindCase{"13", "地上デジタル", 0}, FindCase{"13", "SCC-B", 312},
                      FindCase{"7", "CATV", -1}, FindCase{"K-2", "JCSAT-4B", 280}, FindCase{"K-2", "JCSAT-3A", 252},
                      FindCase{"20", "地デジ(換算)", 7}, FindCase{"20", "CATV(換算)", 159},
                      FindCase{"20", "地デジ", -1}, FindCase{"BS-1", "BS", 40}, FindCase{"ND1", "110°CS", 77},
                      FindCase{"H-11", "スカパー！プレミアムサービス光", 388}, FindCase{"PL 20", "PILOT", 509},
                      FindCase{"UL-L", "LTE", 359}, FindCase{"13", "", -1}, FindCase{"", "CATV", -1},
                      // One byte or one letter's case away from a known channel, and the
                      // band and name texts cut at another place.
                      FindCase{"bs-1", "BS", -1}, FindCase{"BS-1", "bs", -1}, FindCase{"BS-", "BS", -1},
                      FindCase{"BS-1 ", "BS", -1}, FindCase{"BS-3", "BS", 41}, FindCase{"BS-25", "BS", -1},
                      FindCase{"c13", "CATV", -1}, FindCase{"C13", "CATV", 93}, FindCase{"3", "CATV1", -1},
                      FindCase{"113", "CATV", -1}, FindCase{"13", "CATVX", -1}, FindCase{"13", "CAT", -1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Every channel of the catalog is found by its own band and name.
TEST(ChannelCatalog, FindsEveryChannelByItsBandAndName) {
    // Each channel's own band and name must lead back to its index.
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelEntry& e = cat().channel(c);
        EXPECT_EQ(cat().findChannel(e.name, e.band), c) << e.name;
    }
}

// A guess of the channel (the one of the line before) never changes what is found: a
// right guess, a wrong one, or none, for known texts and for texts close to them.
TEST(ChannelCatalog, AGuessedChannelFindsWhatTheLookupFinds) {
    // The guesses include -1 and kChannelCount, which lie outside the catalog, so findChannel must
    // accept any int as a guess. Texts that are not found must stay at -1 for every guess.
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelEntry& e = cat().channel(c);
        for (int near : {-1, 0, c - 1, c, c + 1, kChannelCount - 1, kChannelCount})
            EXPECT_EQ(cat().findChannel(e.name, e.band, near), c) << e.name << " near " << near;
    }
    const std::pair<const char*, const char*> texts[] = {
        {"13", "CATV"},  {"13", "地上デジタル"}, {"20", "地デジ(換算)"}, {"20", "CATV(換算)"}, {"20", "地デジ"},
        {"bs-1", "BS"},  {"BS-1", "bs"},         {"BS-", "BS"},          {"BS-1 ", "BS"},      {"C13", "CATV"},
        {"13", "CATVX"}, {"13", "CAT"},          {"", "CATV"},           {"13", ""},           {"PL 20", "PILOT"},
        {"UL-L", "LTE"}, {"K-2", "JCSAT-3A"},    {"7", "CATV"},
    };
    for (const auto& [name, band] : texts) {
        const int expected = cat().findChannel(cp(name), cp(band));
        for (int near = -1; near <= kChannelCount; ++near)
            EXPECT_EQ(cat().findChannel(cp(name), cp(band), near), expected)
                << name << " / " << band << " near " << near;
    }
}

// Groups are contiguous: each starts where the previous one ended, and together they reach exactly
// kChannelCount.
TEST(ChannelCatalog, GroupsCoverEveryChannelInOrder) {
    int next = 0;
    for (int g = 0; g < kBandGroupCount; ++g) {
        EXPECT_EQ(cat().group(g).first, next) << g;
        next += cat().group(g).count;
    }
    EXPECT_EQ(next, kChannelCount);
    EXPECT_EQ(cat().group(5).count, 150);
    EXPECT_EQ(cat().group(17).count, 113);
}

// A repeated band and name pair would make findChannel return the first match, and the round trip
// above would fail for the second.
TEST(ChannelCatalog, NamesAreUniqueWithinABand) {
    std::set<std::pair<std::string, std::string>> seen;
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelEntry& e = cat().channel(c);
        EXPECT_TRUE(seen.insert({e.band, e.name}).second) << e.name;
    }
}

// These indices sit where the lists change, for example from "C101" at 239 to "UL 1" at 240, and
// from "DL-H" (tab 10) at 364 to "FM 1" at 365.
TEST(ChannelCatalog, ListsFollowTheirDefinedSequences) {
    EXPECT_EQ(cat().channel(90).name, "1");
    EXPECT_EQ(cat().channel(93).name, "C13");
    EXPECT_EQ(cat().channel(103).name, "4");
    EXPECT_EQ(cat().channel(106).name, "8");
    EXPECT_EQ(cat().channel(239).name, "C101");
    EXPECT_EQ(cat().channel(240).name, "UL 1");
    EXPECT_EQ(cat().channel(377).name, "H001");
    EXPECT_EQ(cat().channel(387).name, "H011");
    EXPECT_EQ(cat().channel(388).name, "H-11");
    EXPECT_EQ(cat().channel(489).name, "H106");
    EXPECT_EQ(cat().channel(364).name, "DL-H");
    EXPECT_EQ(cat().channel(364).tab, 10);
    EXPECT_EQ(cat().channel(365).name, "FM 1");
    EXPECT_EQ(cat().group(2).band, cp("110°CS"));
    EXPECT_EQ(cat().group(3).label, cp("BS(左旋)"));
}

// displayPosition is static, and positions are not indices: channel 0 is at 1, 40 at 42 and 509 at
// 528. Positions 0 and 41 hold no channel, so the reverse lookup gives -1 for them.
TEST(ChannelCatalog, DisplayPositions) {
    EXPECT_EQ(ChannelCatalog::displayPosition(40), 42);
    EXPECT_EQ(ChannelCatalog::displayPosition(0), 1);
    EXPECT_EQ(ChannelCatalog::displayPosition(509), 528);
    EXPECT_EQ(cat().channelAtDisplayPosition(0), -1);
    EXPECT_EQ(cat().channelAtDisplayPosition(41), -1);
    EXPECT_EQ(cat().channelAtDisplayPosition(42), 40);
    EXPECT_EQ(cat().channelAtDisplayPosition(528), 509);
}

// modeBitsOf sets a bit for each known text contained in its argument. The match is
// case-sensitive, so "uhf" gives 0, and an empty text gives 0. modeFieldOf turns bits back into
// names, each followed by a blank, and gives an empty text for 0.
TEST(ChannelCatalog, ModeBitsAreContainmentTests) {
    struct Case {
        const char* text;
        unsigned bits;
    } cases[] = {{"BS/CS", 0x0006},
                 {"CATV上り", 0x0018},
                 {"UHF", 0x0001},
                 {"JCSAT-3A", 0x0024},  // "JCSAT" contains "CS"
                 {"ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光", 0x0800},
                 {"", 0},
                 {"uhf", 0}};
    for (const Case& c : cases) EXPECT_EQ(cat().modeBitsOf(cp(c.text)), c.bits) << c.text;
    EXPECT_EQ(cat().modeFieldOf(0x0007), "UHF BS CS ");
    EXPECT_EQ(cat().modeFieldOf(0x0820), cp("JCSAT3A ｽｶﾊﾟｰ! "));
    EXPECT_EQ(cat().modeFieldOf(0), "");
}

// The text is one "name:0.0" per offset group, the groups separated by single blanks.
TEST(ChannelCatalog, InitialOffsetsText) {
    EXPECT_EQ(cat().initialOffsetsText(),
              cp("地ﾃﾞｼﾞ:0.0 BS/CS:0.0 CATV:0.0 CATV上り:0.0 JCSAT-3A/4B:0.0 SCC-B/C:0.0 FM:0.0 ｽｶﾊﾟｰ!:0.0 LTE:0.0 "
                 "PILOT:0.0"));
}

}  // namespace
}  // namespace mireva
