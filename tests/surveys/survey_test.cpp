/*
 * Tests the survey layer from a worksheet's listing to the file on disk. listingOf builds a
 * SurveyListing from a worksheet and site settings, and listingMatches, filterListings and
 * comparisonCandidates search and order those listings. The selection text and the packed bytes
 * must each read back exactly what was written, or be refused and leave the output as it was.
 * packSurvey stores the worksheet only when it differs from the one as read. A survey file is a
 * magic, a version at byte 18, tagged records with 8-byte lengths and a 16-byte END record
 * carrying a CRC of everything before it; readers report Foreign, Damaged or Newer.
 */
#include "surveys/survey.h"

#include <gtest/gtest.h>

#include <random>

#include "surveys/survey_file.h"
#include "surveys/survey_fixture.h"
#include "surveys/survey_packing.h"

namespace mireva {
namespace {
using test::cp;

TEST(SurveyListing, TakesTheSiteSettingsAndTheWholePlacesOfTheWorksheet) {
    const std::string settings = test::siteSettingsNaming("北棟", "山田", "2026/04/12");
    SurveyListing l = listingOf(test::makeWorksheet(3), settings);
    EXPECT_EQ(l.property, cp("北棟"));
    EXPECT_EQ(l.tester, cp("山田"));
    EXPECT_EQ(l.testDate, "2026/04/12");
    EXPECT_EQ(l.places, 3);
    EXPECT_EQ(l.placeNames, "P1\nP2\nP3\n");

    // A trailing part of a block is no place; an empty text has none.
    std::string cut = test::makeWorksheet(2);
    // Searching from three bytes before the end passes over the line break that ends the text, so
    // the cut keeps everything through the end of the line before the last.
    cut.resize(cut.rfind("\r\n", cut.size() - 3) + 2);  // the last line gone
    l = listingOf(cut, settings);
    EXPECT_EQ(l.places, 1);
    EXPECT_EQ(l.placeNames, "P1\n");
    // With neither worksheet nor settings, every field of the listing stays empty.
    l = listingOf("", "");
    EXPECT_EQ(l.places, 0);
    EXPECT_EQ(l.placeNames, "");
    EXPECT_EQ(l.property, "");
}

TEST(SurveyListing, SearchTextMatchesPropertyTesterOrAPlaceByWholeCharacters) {
    SurveyListing l;
    l.property = cp("グランドメゾンBS棟");
    l.tester = cp("山田 太郎");
    l.placeNames = cp("1F101号室\nB1倉庫\n");
    struct Case {
        const char* text;
        bool matches;
    } cases[] = {
        {"", true},
        {"  ", true},
        {"メゾン", true},
        {"bs棟", true},
        {"BS", true},
        {"太郎", true},
        {"101号", true},
        {"b1倉庫", true},
        {" 倉庫 ", true},
        {"2F", false},
        {"南棟", false},
        {"1F101号室B1", false},
        // "ア" is 83 41 and "ヂ" 83 61: the second bytes are "A" and "a" but never match as letters.
        {"A", false},
        {"ヂ", false},
        // "ソ" is 83 5C: its second byte is "\", which is no character of its own.
        {"\\", false},
    };
    // The added place supplies the lead bytes whose trail bytes the cases below test, so those
    // cases fail only because of whole-character matching and not because the text is missing.
    l.placeNames += cp("ア室ソ\n");
    // Place names are matched one line at a time, so "1F101号室B1", which spans two places, does not
    // match.
    for (const Case& c : cases) EXPECT_EQ(listingMatches(l, toCp932(c.text)), c.matches) << c.text;

    std::vector<SurveyListing> all(3, l);
    all[1].property = cp("南棟");
    all[1].placeNames.clear();
    // The results are indexes into all, in list order: all[1] has lost its property and places, so
    // メゾン is found only at 0 and 2, and an empty search keeps every index.
    EXPECT_EQ(filterListings(all, toCp932("北")), (std::vector<size_t>{}));
    EXPECT_EQ(filterListings(all, toCp932("メゾン")), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(filterListings(all, toCp932("南")), (std::vector<size_t>{1}));
    EXPECT_EQ(filterListings(all, SjView{}), (std::vector<size_t>{0, 1, 2}));
}

TEST(SurveyListing, ComparisonCandidatesPutTheSamePropertyFirst) {
    std::vector<SurveyListing> all(5);
    const char* properties[] = {"北棟", "南棟", "北棟", "東棟", "北棟"};
    for (size_t i = 0; i < all.size(); ++i) {
        all[i].id = static_cast<SurveyId>(10 - i);
        all[i].property = cp(properties[i]);
    }
    // Ids run 10 down to 6, so id 8 is index 2, which is left out; the other 北棟 listings (0, 4)
    // come first and the rest (1, 3) follow in list order. With id 99 and 西棟, nothing is left out
    // or moved.
    EXPECT_EQ(comparisonCandidates(all, 8, cp("北棟")), (std::vector<size_t>{0, 4, 1, 3}));
    EXPECT_EQ(comparisonCandidates(all, 99, cp("西棟")), (std::vector<size_t>{0, 1, 2, 3, 4}));
}

TEST(SurveySelection, TextKeepsBothSetsAndRefusesAnythingElse) {
    SummarySets s;
    s.current.columnHasValue[1] = s.current.columnHasValue[528] = 1;
    s.current.channelHasValue[0] = s.current.channelHasValue[509] = 1;
    s.current.berPresent = 0;
    s.current.merPresent = s.current.cnPresent = 1;
    s.savedColumnHasValue[42] = 1;
    s.savedChannelHasValue[40] = 1;
    const std::string text = selectionText(s);
    // Five space-separated fields: 529 column digits (indexes 0 to 528), 510 channel digits, three
    // presence flags, then the saved 529 and 510 digits.
    EXPECT_EQ(text.size(), 529u + 1 + 510 + 1 + 3 + 1 + 529 + 1 + 510);
    SummarySets back;
    ASSERT_TRUE(readSelectionText(text, back));
    EXPECT_EQ(back.current, s.current);
    EXPECT_EQ(back.savedColumnHasValue, s.savedColumnHasValue);
    EXPECT_EQ(back.savedChannelHasValue, s.savedChannelHasValue);

    std::string wrongDigit = text, shortField = text, extraField = text + " 1";
    // Fields allow only the digits 0 and 1, and shortField loses one column digit, so each bad
    // text fails on a different rule.
    wrongDigit[5] = '2';
    shortField.erase(3, 1);
    for (const std::string& bad : {wrongDigit, shortField, extraField, std::string(), std::string("1 1 1 1 1")}) {
        // Each failing read must leave the target exactly as it was, so it starts from a copy of
        // s.
        SummarySets untouched = s;
        EXPECT_FALSE(readSelectionText(bad, untouched));
        EXPECT_EQ(untouched.current, s.current);
    }
}

TEST(SurveyPacking, TextsComeBackAndDamageIsFound) {
    // The fixed seed makes the noise the same on every run, which checks a round trip of bytes
    // that do not shrink.
    std::mt19937 random(7);
    std::string noise(100000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    for (const std::string& raw : {std::string(), std::string("x"), test::makeWorksheet(20), noise}) {
        const std::string packed = packBytes(raw);
        // Output starts non-empty to show a successful unpack replaces it rather than appending.
        std::string back = "stale";
        ASSERT_TRUE(unpackBytes(packed, back));
        EXPECT_EQ(back, raw);
    }
    // A worksheet packs to a small part of its size.
    const std::string worksheet = test::variantWorksheet(200, 3);
    EXPECT_LT(packBytes(worksheet).size() * 20, worksheet.size());

    const std::string packed = packBytes(worksheet);
    std::string flipped = packed, cut = packed, longer = packed + "x", wrongSize = packed;
    flipped[packed.size() / 2] ^= 0x10;
    cut.resize(packed.size() - 1);
    // The first byte belongs to the stated unpacked size, so this changes the size without
    // damaging the packed body.
    wrongSize[0] ^= 1;
    std::string huge = packed;
    huge[7] = 0x7F;  // states far more than its bytes can give
    for (const std::string& bad : {flipped, cut, longer, wrongSize, huge, std::string("1234567")}) {
        std::string out = "kept";
        EXPECT_FALSE(unpackBytes(bad, out));
        EXPECT_EQ(out, "kept");
    }
}

TEST(SurveyPacking, AWorksheetAsReadIsNotKeptTwice) {
    // makeSurvey gives a worksheet as read, so packSurvey leaves it out and unpackSurvey must
    // rebuild it.
    Survey s = test::makeSurvey(3, 1);
    PackedSurvey p = packSurvey(s);
    EXPECT_TRUE(p.worksheet.empty());
    Survey back;
    ASSERT_TRUE(unpackSurvey(p, back));
    EXPECT_TRUE(test::sameSurvey(back, s));

    s.worksheet = test::variantWorksheet(3, 2);
    p = packSurvey(s);
    EXPECT_FALSE(p.worksheet.empty());
    ASSERT_TRUE(unpackSurvey(p, back));
    EXPECT_TRUE(test::sameSurvey(back, s));
}

class SurveyFileTest : public ::testing::Test {
protected:
    // The worksheet is changed so the file written in every test carries a worksheet record;
    // survey is declared before bytes, so it is ready when bytes is built.
    Survey survey = [] {
        Survey s = test::makeSurvey(4, 2);
        s.worksheet = test::variantWorksheet(3, 5);
        return s;
    }();
    std::string bytes = surveyFileBytes(packSurvey(survey));

    // `body` followed by its END record with the CRC of its bytes.
    static std::string resealed(std::string body) {
        const std::uint32_t crc = crc32Of(body);
        body += "END.";
        body += std::string("\x04\0\0\0\0\0\0\0", 8);
        for (int i = 0; i < 4; ++i) body += static_cast<char>((crc >> (8 * i)) & 0xFF);
        return body;
    }

    // Only the outcome matters here, so the read survey is discarded.
    SurveyFileProblem read(std::string_view file) {
        PackedSurvey packed;
        Survey out;
        return readSurveyFile(file, packed, out);
    }
};

TEST_F(SurveyFileTest, ASurveyComesBackWhole) {
    PackedSurvey packed;
    Survey back;
    ASSERT_EQ(readSurveyFile(bytes, packed, back), SurveyFileProblem::None);
    EXPECT_TRUE(test::sameSurvey(back, survey));
    EXPECT_TRUE(looksLikeSurveyFile(bytes));
    // As read, the current worksheet is left out of the file and comes back all the same.
    Survey asRead = test::makeSurvey(2, 9);
    // This file has no worksheet record, yet the survey read back must still compare equal.
    ASSERT_EQ(readSurveyFile(surveyFileBytes(packSurvey(asRead)), packed, back), SurveyFileProblem::None);
    EXPECT_TRUE(test::sameSurvey(back, asRead));
}

// A file that is not a survey file, a damaged one and one from a later version are each
// refused for their own reason.
TEST_F(SurveyFileTest, ForeignDamagedAndNewerFilesAreRefused) {
    auto withByte = [&](size_t at, char value) {
        std::string b = bytes;
        b[at] = value;
        return b;
    };
    // The version takes bytes 18 to 21, the first record's 12-byte header starts at 22, so offset
    // 54 falls 20 bytes into its data.
    const size_t payload = 18 + 4 + 12 + 20;  // inside the first record's bytes
    // Dropping the last 16 bytes removes the END record so the body can be changed and resealed.
    std::string tagRenamed = bytes.substr(0, bytes.size() - 16);
    tagRenamed.replace(22, 4, "XXXX");  // the location table record under an unknown tag
    tagRenamed = resealed(tagRenamed);
    // The second END record repeats the first, with its CRC, after the file's real end.
    std::string twoEnds = bytes + bytes.substr(bytes.size() - 16);
    struct Case {
        const char* what;
        std::string file;
        SurveyFileProblem problem;
    } cases[] = {
        {"empty", "", SurveyFileProblem::Foreign},
        {"a worksheet", test::makeWorksheet(1), SurveyFileProblem::Foreign},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), SurveyFileProblem::Foreign},
        {"saved as text (CR LF to LF)", bytes.substr(0, 14) + "\n" + bytes.substr(16), SurveyFileProblem::Foreign},
        {"cut after the magic", bytes.substr(0, 20), SurveyFileProblem::Damaged},
        {"cut in half", bytes.substr(0, bytes.size() / 2), SurveyFileProblem::Damaged},
        {"last byte missing", bytes.substr(0, bytes.size() - 1), SurveyFileProblem::Damaged},
        {"a byte changed", withByte(payload, static_cast<char>(bytes[payload] ^ 0x40)), SurveyFileProblem::Damaged},
        {"the CRC changed", withByte(bytes.size() - 1, static_cast<char>(bytes.back() ^ 1)),
         SurveyFileProblem::Damaged},
        {"bytes after the end", bytes + "x", SurveyFileProblem::Damaged},
        {"two ends", twoEnds, SurveyFileProblem::Damaged},
        {"a required record missing", tagRenamed, SurveyFileProblem::Damaged},
        {"version 0", withByte(18, 0), SurveyFileProblem::Damaged},
        {"version 2", withByte(18, 2), SurveyFileProblem::Newer},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.file), c.problem) << c.what;
    // A record this version does not know is passed over.
    const std::string unknown = std::string("NEWX") + std::string("\x03\0\0\0\0\0\0\0", 8) + "abc";
    EXPECT_EQ(read(resealed(bytes.substr(0, bytes.size() - 16) + unknown)), SurveyFileProblem::None);
    // Resealing the unchanged body must read cleanly, which shows resealed writes the same END
    // record as the writer.
    EXPECT_EQ(read(resealed(bytes.substr(0, bytes.size() - 16))), SurveyFileProblem::None);
    EXPECT_EQ(test::u8(surveyFileProblemText(SurveyFileProblem::Foreign)),
              "Mireva３の測定記録ファイルではありません。");
    EXPECT_EQ(test::u8(surveyFileProblemText(SurveyFileProblem::Damaged)), "ファイルが壊れています。");
}

// Records whose CRC is right but whose contents are not a survey's are refused too: a
// record repeated, a packed text that does not unpack, a selection that is not one.
TEST_F(SurveyFileTest, WellFormedFilesWithBadContentsAreDamaged) {
    PackedSurvey p = packSurvey(survey);
    auto problemOf = [&](PackedSurvey changed) { return read(surveyFileBytes(changed)); };
    PackedSurvey badWorksheet = p, badSelection = p;
    // Ten bytes of a packed text cannot unpack, though the record's CRC is still correct.
    badWorksheet.worksheet = packBytes("x").substr(0, 10);
    // Two fields instead of five, so readSelectionText refuses it.
    badSelection.selection = "0 1";
    EXPECT_EQ(problemOf(badWorksheet), SurveyFileProblem::Damaged);
    EXPECT_EQ(problemOf(badSelection), SurveyFileProblem::Damaged);
    EXPECT_EQ(problemOf(p), SurveyFileProblem::None);
}

}  // namespace
}  // namespace mireva
