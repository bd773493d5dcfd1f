/*
 * Tests SettingsFile, the reader and writer of the INI file behind the report settings. Reading a
 * missing file, or a file in a missing folder, gives defaults and creates nothing. Each write
 * replaces its own section in place, or appends it after a blank line, and leaves every other line
 * with its exact bytes. A failed write returns false with an error text and leaves the file as it
 * was. Further cases cover values cut to their capacity, line breaks flattened to spaces, the site
 * text round trip, and how broadcaster keys are named and ordered.
 */
#include "settings/settings_file.h"
#include "core/cp932.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/test_support.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;
using test::cp;

// Each test gets its own temporary folder, with ini inside its data folder and a SettingsFile
// bound to that path. Members initialize in declaration order, so dir exists before ini and file
// are built from it.
class SettingsFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path ini = dir.dataFolder() / "Mireva.ini";
    SettingsFile file{ini};
};

TEST_F(SettingsFileTest, FreshSystemReadsDefaultsAndLeavesNoFile) {
    ReportSettings s;
    // A stale subject is set first to show that readAll overwrites every field with its default
    // instead of keeping what was there.
    s.printData2.subject = "stale";
    file.readAll(s);
    EXPECT_EQ(s.printData2.report, cp("報告書"));
    EXPECT_EQ(s.printData2.footer, cp("ＯＲＶＡＮＥ株式会社"));
    EXPECT_EQ(s.printData2.subject, "");
    EXPECT_EQ(s.printData2.addNote, "");
    EXPECT_EQ(s.format1, cp("フォーマット１"));
    EXPECT_EQ(s.format2, cp("フォーマット２"));
    for (const std::string& v : s.standardValues) EXPECT_EQ(v, "0.0");
    for (const std::string& n : s.broadcasterNames) EXPECT_EQ(n, "");
    // Reading leaves the folder as it was; the first write makes the file.
    EXPECT_FALSE(fs::exists(ini));
    // The first write, not the read, is what creates the file.
    ASSERT_TRUE(file.writeStandardValues(ReportSettings::defaults()));
    EXPECT_TRUE(fs::is_regular_file(ini));
}

TEST_F(SettingsFileTest, ReadingAFileInAMissingFolderGivesDefaults) {
    // The folder itself does not exist, and both reads still fall back to defaults instead of
    // failing.
    SettingsFile nowhere(dir / "missing" / "Mireva.ini");
    ReportSettings s;
    nowhere.readStandardValues(s);
    nowhere.readFormatNames(s);
    EXPECT_EQ(s.standardValues[kStdPilot], "0.0");
    EXPECT_EQ(s.format1, cp("フォーマット１"));
}

TEST_F(SettingsFileTest, SavingPrintData2OnAFreshSystemWritesAllTenKeys) {
    ReportSettings s = ReportSettings::defaults();
    ASSERT_TRUE(file.writePrintData2(s));
    // On a fresh file all ten keys are written in fixed order, empty ones included. Lines end in
    // CRLF and there is no trailing blank line.
    EXPECT_EQ(test::readFile(ini), cp("[PrintData2]\r\nREPORT=報告書\r\nSUBJECT=\r\nTITLE=\r\nPROPERNAME=\r\n"
                                      "MEASUREDATE=\r\nWEATHER=\r\nMEASURENAME=\r\nMEASUREEQUIP=\r\n"
                                      "FOOTER=ＯＲＶＡＮＥ株式会社\r\nADDNOTE=\r\n"));
}

// Each section missing from the file is appended in the order the writes happen. FormatName,
// written first, therefore opens the file and every later section follows a blank line.
TEST_F(SettingsFileTest, SectionsAreAppendedInWriteOrderAndReadBack) {
    ReportSettings s = ReportSettings::defaults();
    s.format1 = cp("月次点検");
    s.standardValues[kStdUhf] = "47";
    // Values are stored as typed: "50." keeps its trailing period and is not normalized.
    s.standardValues[kStdJcsat3aH] = "50.";
    s.broadcasterNames[0] = cp("ＮＨＫ総合");
    s.broadcasterNames[252] = cp("３Ａ局");
    s.printData2.addNote = cp("追記");
    ASSERT_TRUE(file.writeFormatNames(s));
    ASSERT_TRUE(file.writeStandardValues(s));
    ASSERT_TRUE(file.writeBroadcasterNames(s));
    ASSERT_TRUE(file.writePrintData2(s));

    std::string content = test::readFile(ini);
    const std::string head =
        cp("[FormatName]\r\nFORMAT1=月次点検\r\nFORMAT2=フォーマット２\r\n\r\n"
           "[StandardValue]\r\nCATV=0.0\r\nCATVUP=0.0\r\nUHF=47\r\n");
    EXPECT_EQ(content.substr(0, head.size()), head);
    // broadcasterNames[0] is stored under UHF13, and the next name, though empty, still gets its
    // own UHF14 line.
    EXPECT_NE(content.find("\r\n\r\n[BCName]\r\nUHF13=" + cp("ＮＨＫ総合") + "\r\nUHF14=\r\n"), std::string::npos);
    EXPECT_NE(content.find("\r\n\r\n[PrintData2]\r\n"), std::string::npos);

    ReportSettings back;
    file.readAll(back);
    EXPECT_EQ(back.format1, s.format1);
    EXPECT_EQ(back.standardValues, s.standardValues);
    EXPECT_EQ(back.broadcasterNames, s.broadcasterNames);
    EXPECT_EQ(back.printData2.addNote, s.printData2.addNote);
    EXPECT_EQ(back.printData2.report, cp("報告書"));
}

TEST_F(SettingsFileTest, HandEditedFileKeepsEveryOtherLineByteForByte) {
    // Comments, a foreign section, LF-only line ends, blanks around "=", a lower-case
    // key, a duplicate key, a blank line before the next section and no final line end.
    const std::string original =
        cp("; written by hand\r\n"
           "[Other]\r\n"
           "A=1\n"
           "\r\n"
           "[standardvalue]\r\n"
           "  uhf =  45.5 \r\n"
           "UHF=99\r\n"
           "; note inside\r\n"
           "\r\n"
           "[Tail]\r\n"
           "Z=last");
    test::writeFile(ini, original);

    ReportSettings s;
    file.readStandardValues(s);
    EXPECT_EQ(s.standardValues[kStdUhf], "45.5");  // first occurrence, trimmed
    EXPECT_EQ(s.standardValues[kStdCatv], "0.0");

    // Rewriting replaces the first UHF line in place with a plain "UHF=48" and leaves the
    // duplicate alone. The missing keys are inserted at the end of the section, before its blank
    // line, and the lower-case header and the foreign lines keep their bytes.
    s.standardValues[kStdUhf] = "48";
    ASSERT_TRUE(file.writeStandardValues(s));
    std::string expected =
        cp("; written by hand\r\n"
           "[Other]\r\n"
           "A=1\n"
           "\r\n"
           "[standardvalue]\r\n"
           "UHF=48\r\n"
           "UHF=99\r\n"
           "; note inside\r\n"
           "CATV=0.0\r\nCATVUP=0.0\r\nBSCS=0.0\r\nBSLCSL=0.0\r\nLTE=0.0\r\nJCSAT3A=0.0\r\nJCSAT3AH=0.0\r\n"
           "JCSAT4B=0.0\r\nJCSAT4BH=0.0\r\nSCCB=0.0\r\nSCCBH=0.0\r\nSCCCH=0.0\r\nSCCC=0.0\r\nFM=0.0\r\n"
           "SKYP=0.0\r\nPILOT=0.0\r\n"
           "\r\n"
           "[Tail]\r\n"
           "Z=last");
    EXPECT_EQ(test::readFile(ini), expected);

    // FormatName is not in the file, so it is appended after the last line. That line had no line
    // end, so one CRLF closes it and a second CRLF makes the blank separator.
    ASSERT_TRUE(file.writeFormatNames(ReportSettings::defaults()));
    EXPECT_EQ(test::readFile(ini),
              expected + cp("\r\n\r\n[FormatName]\r\nFORMAT1=フォーマット１\r\nFORMAT2=フォーマット２\r\n"));
}

TEST_F(SettingsFileTest, OnlyALineWithBothBracketsStartsASection) {
    struct Case {
        const char* line;  // stands between UHF=45.5 and CATV=50 in section StandardValue
        const char* catv;  // the CATV value read back
    } cases[] = {
        {"[note: checked", "50"}, {"[", "50"},
        {"  [ a=b", "50"},        {"[Other]", "0.0"},  // a real section ends StandardValue
        {"[Other] tail", "0.0"},  {"[]", "0.0"},
    };
    // Each case rebuilds the file so the line under test sits inside StandardValue. Lines with an
    // opening bracket but no closing one stay inside the section, so CATV=50 is still read. "[]"
    // and "[Other] tail" end the section, so CATV falls back to 0.0.
    for (const Case& c : cases) {
        test::writeFile(ini, cp("[StandardValue]\r\nUHF=45.5\r\n") + cp(c.line) + "\r\nCATV=50\r\n");
        ReportSettings s;
        file.readStandardValues(s);
        EXPECT_EQ(s.standardValues[kStdUhf], "45.5") << c.line;
        EXPECT_EQ(s.standardValues[kStdCatv], c.catv) << c.line;
    }
    // Writing keeps the line and replaces the key after it in place.
    const std::string original = cp("[StandardValue]\r\n[note: checked\r\nCATV=50\r\n");
    test::writeFile(ini, original);
    ReportSettings s = ReportSettings::defaults();
    s.standardValues[kStdCatv] = "60";
    ASSERT_TRUE(file.writeStandardValues(s));
    const std::string written = test::readFile(ini);
    // The new CATV line must sit right after the bracket line, just past the section header. That
    // shows the bracket line was kept as ordinary text and the old key was replaced where it
    // stood.
    EXPECT_EQ(written.find("[note: checked\r\nCATV=60\r\n"), std::string("[StandardValue]\r\n").size()) << written;
    EXPECT_EQ(written.find("CATV=50"), std::string::npos);
}

// Reading cuts each value to a capacity counted in characters: 31 for a broadcaster name, 15 for a
// format name, 255 for REPORT and 1023 for ADDNOTE.
TEST_F(SettingsFileTest, LongStoredValuesAreCutToTheirCapacityInCharacters) {
    std::string name40 = cp("放送局名放送局名放送局名放送局名放送局名放送局名放送局名放送局名放送局名放送局名");
    std::string mixed = cp("ｱ") + std::string(30, 'x') + cp("局局");  // single-byte kana counts as one
    test::writeFile(ini, "[BCName]\r\nUHF13=" + name40 + "\r\nUHF14=" + mixed +
                             "\r\n[FormatName]\r\nFORMAT1=" + cp("一二三四五六七八九十一二三四五六七") +
                             "\r\n[PrintData2]\r\nREPORT=" + std::string(300, 'r') +
                             "\r\nADDNOTE=" + std::string(1100, 'n') + "\r\n");
    ReportSettings s;
    file.readAll(s);
    EXPECT_EQ(test::u8(s.broadcasterNames[0]), test::u8(cp932Prefix(name40, 31)));
    EXPECT_EQ(s.broadcasterNames[0].size(), 62u);  // 31 double-byte characters
    // mixed has 1 + 30 + 2 = 33 characters. Cutting it to 31 keeps the kana and the thirty x's and
    // drops both double-byte characters.
    EXPECT_EQ(s.broadcasterNames[1], cp("ｱ") + std::string(30, 'x'));
    EXPECT_EQ(s.format1, cp("一二三四五六七八九十一二三四五"));
    EXPECT_EQ(s.printData2.report, std::string(255, 'r'));
    EXPECT_EQ(s.printData2.addNote, std::string(1023, 'n'));
}

// Only four broadcaster keys are present, each landing on its fixed index: UHF27 at 14, 3A K-2 at
// 252, SCC-B 13 at 312, C13 at 93. Every other name, and every other section, reads as its
// default.
TEST_F(SettingsFileTest, FileWithOnlySomeBroadcasterNamesReadsDefaultsElsewhere) {
    test::writeFile(ini, cp("[BCName]\r\nUHF27=局A\r\n3A K-2=局B\r\nSCC-B 13=局C\r\nC13=局D\r\n"));
    ReportSettings s;
    file.readAll(s);
    EXPECT_EQ(s.broadcasterNames[14], cp("局A"));
    EXPECT_EQ(s.broadcasterNames[252], cp("局B"));
    EXPECT_EQ(s.broadcasterNames[280], "");  // 4B K-2 is another key
    EXPECT_EQ(s.broadcasterNames[312], cp("局C"));
    EXPECT_EQ(s.broadcasterNames[93], cp("局D"));
    EXPECT_EQ(s.broadcasterNames[1], "");
    EXPECT_EQ(s.printData2.report, cp("報告書"));
    EXPECT_EQ(s.standardValues[kStdSkyp], "0.0");
    EXPECT_EQ(s.format2, cp("フォーマット２"));
}

TEST_F(SettingsFileTest, LineBreaksInAValueCannotAddLines) {
    ReportSettings s = ReportSettings::defaults();
    // The title carries a CRLF, a section header and a key, as if trying to add lines to the file.
    s.printData2.title = "a\r\n[StandardValue]\r\nUHF=9";
    ASSERT_TRUE(file.writePrintData2(s));
    ReportSettings back;
    file.readAll(back);
    // Each CR and each LF was written as one space, so "\r\n" became two spaces. The fake header
    // stayed inside TITLE, and UHF keeps its default.
    EXPECT_EQ(back.printData2.title, "a  [StandardValue]  UHF=9");
    EXPECT_EQ(back.standardValues[kStdUhf], "0.0");
}

TEST_F(SettingsFileTest, FailedWritesAreReportedAndLeaveTheFileAsItWas) {
    const std::string original = "[FormatName]\r\nFORMAT1=x\r\n";
    test::writeFile(ini, original);

    // The user made it read-only.
    test::makeReadOnly(ini);
    std::string error;
    // A read-only file makes the write return false and fill in the error text, and the bytes stay
    // unchanged.
    EXPECT_FALSE(file.writeStandardValues(ReportSettings::defaults(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::readFile(ini), original);
    fs::permissions(ini, fs::perms::owner_write, fs::perm_options::add);

    // A settings path that cannot be read is not replaced by a file holding one section.
    fs::path folderIni = dir / "Folder.ini";
    // A directory stands at the settings path. The write fails instead of replacing it, and the
    // file inside the directory survives.
    fs::create_directory(folderIni);
    test::writeFile(folderIni / "inside", "kept");
    error.clear();
    EXPECT_FALSE(SettingsFile(folderIni).writeFormatNames(ReportSettings::defaults(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::readFile(folderIni / "inside"), "kept");
}

// A site's sections travel as a settings text and come back into a settings file in
// one rewrite: the other sections and lines of the file stay as they were.
TEST_F(SettingsFileTest, SiteSectionsRoundTripThroughTheirTextAndIntoAnotherFile) {
    ReportSettings site = ReportSettings::defaults();
    site.printData2.properName = cp("グランドメゾン北棟");
    site.printData2.measureName = cp("山田");
    site.standardValues[kStdUhf] = "47";
    site.standardValues[kStdPilot] = "50.";
    site.broadcasterNames[0] = cp("ＮＨＫ総合");
    site.broadcasterNames[509] = "PL";
    // siteSettingsText starts with PrintData2, puts StandardValue and BCName after blank lines,
    // and leaves out FormatName.
    const std::string text = siteSettingsText(site);
    EXPECT_EQ(text.rfind(cp("[PrintData2]\r\nREPORT=報告書\r\n"), 0), 0u);
    EXPECT_NE(text.find("\r\n\r\n[StandardValue]\r\nCATV=0.0\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n[BCName]\r\n" + cp("UHF13=ＮＨＫ総合") + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find("FormatName"), std::string::npos);

    ReportSettings back;
    readSiteSettings(text, back);
    EXPECT_EQ(back.printData2, site.printData2);
    EXPECT_EQ(back.standardValues, site.standardValues);
    EXPECT_EQ(back.broadcasterNames, site.broadcasterNames);

    const std::string other = "; kept\r\n[FormatName]\r\nFORMAT1=x\r\n\r\n[StandardValue]\r\nUHF=60\r\nEXTRA=1\r\n";
    test::writeFile(ini, other);
    // writeSite rewrites the site sections in one pass. The comment and FormatName are untouched,
    // UHF is replaced in place, and the unknown EXTRA key in StandardValue is kept.
    ASSERT_TRUE(file.writeSite(site));
    const std::string written = test::readFile(ini);
    EXPECT_EQ(written.rfind("; kept\r\n[FormatName]\r\nFORMAT1=x\r\n\r\n[StandardValue]\r\nUHF=47\r\nEXTRA=1\r\n", 0),
              0u)
        << written;
    ReportSettings fromFile;
    file.readSite(fromFile);
    EXPECT_EQ(fromFile.printData2, site.printData2);
    EXPECT_EQ(fromFile.standardValues, site.standardValues);
    EXPECT_EQ(fromFile.broadcasterNames, site.broadcasterNames);

    // A file that cannot be rewritten keeps all three sections as they were.
    test::makeReadOnly(ini);
    site.printData2.properName = "changed";
    // When the rewrite fails, none of the three sections changes, not only the first.
    EXPECT_FALSE(file.writeSite(site));
    EXPECT_EQ(test::readFile(ini), written);
}

TEST(BroadcasterKeys, KeysFollowTheBandPrefixRule) {
    struct Case {
        int channel;
        const char* key;
    } cases[] = {
        {0, "UHF13"},    {39, "UHF52"},   {40, "BS-1"},     {52, "ND2"},       {65, "BS-2"},     {89, "ND25"},
        {90, "1"},       {93, "C13"},     {106, "8"},       {152, "13"},       {240, "UL 1"},    {252, "3A K-2"},
        {266, "3A K-1"}, {280, "4B K-2"}, {311, "4B K-31"}, {312, "SCC-B 13"}, {323, "SCC-B 1"}, {335, "D1"},
        {359, "UL-L"},   {365, "FM 1"},   {377, "H001"},    {388, "H-11"},     {509, "PL 20"},
    };
    // The cases sample band edges: indices 0 to 39 run UHF13 to UHF52, and BS starts at 40.
    for (const Case& c : cases) EXPECT_EQ(broadcasterKey(c.channel), c.key) << c.channel;
}

TEST(BroadcasterKeys, WriteOrderPutsAllBsBeforeAllCs) {
    const auto& order = broadcasterKeyOrder();
    // The write order must hold every channel exactly once, and every channel must get its own
    // key. No channel uses the bare key "7".
    std::set<int> seen(order.begin(), order.end());
    EXPECT_EQ(seen.size(), static_cast<size_t>(kChannelCount));
    std::set<std::string> keys;
    for (int c = 0; c < kChannelCount; ++c) keys.insert(broadcasterKey(c));
    EXPECT_EQ(keys.size(), static_cast<size_t>(kChannelCount));
    EXPECT_EQ(keys.count("7"), 0u);

    struct Case {
        int position;
        const char* key;
    } cases[] = {{39, "UHF52"}, {40, "BS-1"}, {51, "BS-23"}, {52, "BS-2"}, {63, "BS-24"}, {64, "ND2"},
                 {76, "ND26"},  {77, "ND1"},  {89, "ND25"},  {90, "1"},    {509, "PL 20"}};
    // In write order, positions 40 to 51 run BS-1 to BS-23 and 52 to 63 run BS-2 to BS-24. Then
    // come ND2 to ND26 and ND1 to ND25, so every BS key comes before every ND key.
    for (const Case& c : cases) EXPECT_EQ(broadcasterKey(order[c.position]), c.key) << c.position;
}

}  // namespace
}  // namespace mireva
