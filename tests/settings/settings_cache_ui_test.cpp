// Mireva.ini as the program's windows share it: read again only when its bytes
// changed, and changed() when a dialog or another program changed it.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "settings/ui/settings_cache.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {

using test::cp;

TEST(SettingsCache, FollowsTheFileAndSaysWhenItChanged) {
    test::TempDir dir;
    const auto ini = dir.dataFolder() / "Mireva.ini";
    SettingsCache cache(ini);
    QSignalSpy changed(&cache, &SettingsCache::changed);

    // No file: the defaults, and none is made.
    EXPECT_EQ(cache.settings().standardValues[kStdUhf], "0.0");
    EXPECT_EQ(cache.settings().printData2.report, cp("報告書"));
    EXPECT_FALSE(std::filesystem::exists(ini));
    cache.refresh();
    EXPECT_EQ(changed.count(), 0);

    // Written by a dialog: the new values at once, and changed() at the refresh.
    ReportSettings s = ReportSettings::defaults();
    s.standardValues[kStdUhf] = "60.0";
    ASSERT_TRUE(SettingsFile(ini).writeStandardValues(s));
    EXPECT_EQ(cache.settings().standardValues[kStdUhf], "60.0");
    cache.refresh();
    EXPECT_EQ(changed.count(), 0) << "already seen";
    s.broadcasterNames[0] = cp("第一放送");
    ASSERT_TRUE(SettingsFile(ini).writeBroadcasterNames(s));
    cache.refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cache.settings().broadcasterNames[0], cp("第一放送"));

    // The same bytes again (a dialog saved without a change): nothing to say.
    ASSERT_TRUE(SettingsFile(ini).writeBroadcasterNames(s));
    cache.refresh();
    EXPECT_EQ(changed.count(), 1);

    // Edited by hand, the same size: still seen.
    std::string text = test::readFile(ini);
    text.replace(text.find("60.0"), 4, "61.0");
    test::writeFile(ini, text);
    cache.refresh();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(cache.settings().standardValues[kStdUhf], "61.0");
}

}  // namespace
}  // namespace mireva::ui
