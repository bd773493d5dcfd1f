/*
 * Tests the background saver that takes updates through keepCurrent and writes them into the
 * survey library. The fixture adds one survey and writes a settings file; update() rewrites the
 * working worksheet file and builds an update naming that file, the settings file, a selection and
 * a time. flush() waits for every update handed over and returns the failures. Destroying the
 * saver saves what is still waiting, and onFailure and onSaved report each save.
 */
#include "surveys/survey_saver.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/data_locations.h"
#include "core/file_io.h"
#include "surveys/survey_fixture.h"

namespace mireva {
namespace {
namespace fs = std::filesystem;
using test::u8;

class SurveySaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.open(locations.surveyLibrary()));
        id = *library.add(test::makeSurvey(3, 1));
        test::writeFile(locations.settingsFile(), test::siteSettingsNaming("北棟", "鈴木"));
    }

    // Writes the worksheet file before building the update, so the saver reads the content written
    // here.
    SurveySaver::Update update(const std::string& worksheet, std::int64_t changedAt) {
        replaceFileContent(locations.worksheet(), worksheet);  // as every edit writes it: in one step
        SummarySets selection;
        // A selection value that the tests check after loading the survey.
        selection.current.berPresent = 1;
        return {id, locations.worksheet(), locations.settingsFile(), selection, changedAt};
    }

    test::TempDir dir;
    DataLocations locations{dir.dataFolder()};
    SurveyLibrary library;
    SurveyId id = 0;
};

// Every update handed over is in the library once flush() returns: the worksheet file
// and the settings as they were when saved, the selection and the time handed over.
TEST_F(SurveySaverTest, FlushWaitsForEveryUpdateAndTheLatestStateWins) {
    SurveySaver saver(locations.surveyLibrary());
    // Twenty updates; the last one (i = 19) has worksheet variant 29 and changedAt 1800000019, and
    // that is what the library must hold.
    for (int i = 0; i < 20; ++i) saver.keepCurrent(update(test::variantWorksheet(3, 10 + i), 1800000000 + i));
    EXPECT_TRUE(saver.flush().empty());
    const Survey s = *library.load(id);
    EXPECT_EQ(s.worksheet, test::variantWorksheet(3, 29));
    EXPECT_EQ(s.changedAt, 1800000019);
    EXPECT_EQ(s.selection.current.berPresent, 1);
    EXPECT_EQ(s.siteSettings, test::siteSettingsNaming("北棟", "鈴木"));
    std::vector<SurveyListing> all;
    library.list(all);
    // The listing's tester comes from the settings file given with the update.
    EXPECT_EQ(test::u8(all[0].tester), "鈴木");
}

TEST_F(SurveySaverTest, WhatIsStillWaitingIsSavedWhenTheSaverEnds) {
    {
        SurveySaver saver(locations.surveyLibrary());
        // changedAt 0 here; after the save the stored time is later than 1700000000, so a current
        // time is put in its place.
        saver.keepCurrent(update(test::variantWorksheet(2, 40), 0));
    }
    EXPECT_EQ(library.load(id)->worksheet, test::variantWorksheet(2, 40));
    EXPECT_GT(library.load(id)->changedAt, 1700000000);
}

// A save that fails is told (on the saver's thread and by flush()) and leaves the
// survey's earlier state; later updates are saved again, and each save that succeeds
// is told as such.
TEST_F(SurveySaverTest, FailedSavesAreToldAndKeepTheEarlierState) {
    SurveySaver saver(locations.surveyLibrary());
    std::atomic<int> told{0}, saved{0};
    std::atomic<SurveyId> savedId{0};
    saver.onFailure([&](const SurveySaver::Failure&) { ++told; });
    saver.onSaved([&](SurveyId s) {
        ++saved;
        savedId = s;
    });
    const std::string before = library.load(id)->worksheet;

    SurveySaver::Update gone = update(test::variantWorksheet(1, 1), 0);
    // An id that was never added.
    gone.id = id + 50;
    SurveySaver::Update unreadable = update(test::variantWorksheet(1, 1), 0);
    // A worksheet path with no file behind it, so reading it fails.
    unreadable.worksheet = dir / "missing.csv";
    saver.keepCurrent(gone);
    saver.keepCurrent(unreadable);
    const std::vector<SurveySaver::Failure> failures = saver.flush();
    // The failures come back in the order the updates were handed over, and the survey keeps its
    // earlier worksheet.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].id, id + 50);
    EXPECT_NE(u8(failures[0].message).find("指定の測定記録がありません。"), std::string::npos);
    EXPECT_EQ(u8(failures[1].message),
              "測定記録を保存できません\n" + (dir / "missing.csv").string() + "\nNo such file or directory");
    EXPECT_EQ(told, 2);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(library.load(id)->worksheet, before);
    // A failure is returned once; the next flush() reports nothing.
    EXPECT_TRUE(saver.flush().empty());

    saver.keepCurrent(update(test::variantWorksheet(3, 44), 0));
    EXPECT_TRUE(saver.flush().empty());
    EXPECT_EQ(library.load(id)->worksheet, test::variantWorksheet(3, 44));
    EXPECT_EQ(told, 2);
    // Only the successful save reaches onSaved, with the survey's id; told stays at 2.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(savedId, id);
}

TEST_F(SurveySaverTest, ALibraryThatCannotBeOpenedIsToldForEachUpdate) {
    test::writeFile(dir / "plain", "x");
    // The library path lies under a regular file, so the library can't be opened, and each update
    // reports that.
    SurveySaver saver(dir / "plain" / "surveys.sqlite");
    saver.keepCurrent(update(test::variantWorksheet(1, 1), 0));
    const std::vector<SurveySaver::Failure> failures = saver.flush();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(u8(failures[0].message).rfind("測定記録を開けません\n", 0), 0u);
}

}  // namespace
}  // namespace mireva
