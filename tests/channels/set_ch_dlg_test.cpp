/*
 * Exercises the channel settings dialog CSetChDlg through its accessors: layout and labels of its
 * thirteen pages, how it fills itself from the session's summary and the settings file, the
 * select-all boxes, saving to and loading from the three preset files, OK storing into the session
 * and the settings file, and leaving by Esc or the close box. Each fixture test gets a fresh
 * temporary data folder, a session for it and ScriptedDialogs, which records every message box and
 * hands out the queued answers, so texts, icons and buttons can be checked. Later tests cover the
 * name edits' length, comma and code page 932 limits, sizing, scrolling, the wheel and the tab
 * order.
 */
#include "channels/ui/set_ch_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "uikit/qt_text.h"
#include "channels/preset_lines.h"
#include "channels/ui/broadcaster_name_edit.h"
#include "channels/ui/channel_page.h"
#include "settings/settings_file.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {

namespace fs = std::filesystem;
using test::cp;
using test::readFile;
using test::writeFile;

// Expected texts of the warning shown by save or load with no slot chosen, and of the confirmation
// after a full save.
const QString kChooseSlot = QStringLiteral("保存名を選択してください。");
const QString kSaved = QStringLiteral("チェックの状態と放送局名を保存しました。");

// Members are initialised in declaration order, so `temp` must stay above `session`, which is
// built from its folder, and `session` above `files`, which takes its locations.
class SetChDlgTest : public ::testing::Test {
protected:
    test::TempDir temp;
    AppSession session = AppSession::forFolder(temp.dataFolder());
    test::ScriptedDialogs dialogs;
    PresetFiles files = PresetFiles::in(session.locations);

    // Stores names straight through SettingsFile, bypassing the dialog, so a test can open it over
    // a prepared settings file.
    void writeNames(const BroadcasterNames& names) {
        ReportSettings settings;
        settings.broadcasterNames = names;
        ASSERT_TRUE(SettingsFile(session.settingsPath).writeBroadcasterNames(settings));
    }
    BroadcasterNames storedNames() {
        ReportSettings settings;
        SettingsFile(session.settingsPath).readBroadcasterNames(settings);
        return settings.broadcasterNames;
    }
    // Index 0 of the preset list is the "please choose" entry, so slots 1 to 3 are also their list
    // indices.
    static void choose(CSetChDlg& dlg, int slot) { dlg.presetList()->setCurrentIndex(slot); }
    // Maps a channel number to the display position that indexes columnHasValue and
    // ChannelSettingsState::boxes.
    static int displayPos(int channel) { return ChannelCatalog::displayPosition(channel); }
};

TEST_F(SetChDlgTest, ShowsThirteenPagesWithTheirGroupsAndLabels) {
    CSetChDlg dlg(session);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("使用チャンネル設定"));
    const QStringList tabs = {"地デジ", "BS",    "CS",  "CATV", "CATV上り",       "JCSAT-3A", "JCSAT-4B",
                              "SCC-B",  "SCC-C", "LTE", "FM",   "ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光", "PILOT"};
    // Thirteen tabs in the order of the `tabs` list above; the first is current on opening.
    ASSERT_EQ(dlg.tabs()->count(), 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(dlg.tabs()->tabText(i), tabs[i]);
    EXPECT_EQ(dlg.tabs()->currentIndex(), 0);

    // Every band group is on exactly one page, with its select-all box and one box per channel.
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    for (int g = 0; g < kBandGroupCount; ++g) {
        int owners = 0;
        // Counts the pages claiming group g; a group on two pages or on none fails here.
        for (int t = 0; t < 13; ++t) owners += dlg.page(t)->owns(g) ? 1 : 0;
        EXPECT_EQ(owners, 1) << "group " << g;
        ASSERT_NE(dlg.selectAllBox(g), nullptr);
        EXPECT_EQ(dlg.selectAllBox(g)->text(), QStringLiteral("全選択"));
        // A group covers channels first to first + count - 1, each with its own check box.
        for (int c = catalog.group(g).first; c < catalog.group(g).first + catalog.group(g).count; ++c)
            ASSERT_NE(dlg.channelBox(c), nullptr) << c;
    }
    struct Caption {
        int tab, group;
        const char* caption;
    };
    const Caption captions[] = {{0, 0, "地上波デジタル"},  {1, 1, "BS（右旋）"},
                                {1, 3, "BS（左旋）"},      {2, 2, "110度CS（右旋）"},
                                {2, 4, "110度CS（左旋）"}, {11, 17, "スカパー！プレミアム光"}};
    for (const Caption& c : captions) {
        ASSERT_TRUE(dlg.page(c.tab)->owns(c.group));
        EXPECT_EQ(dlg.page(c.tab)->groupBox(c.group)->title(), QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(dlg.channelBox(0)->text(), QStringLiteral("13ch"));
    EXPECT_EQ(dlg.channelBox(39)->text(), QStringLiteral("52ch"));
    // CATV boxes show the bare catalog name rather than a "ch" suffix as on channel 0 and 39.
    EXPECT_EQ(dlg.channelBox(90)->text(), QStringLiteral("1"));  // CATV keeps the catalog name
    EXPECT_EQ(dlg.channelBox(240)->text(), QStringLiteral("UL 1"));

    // Columns of ten run top to bottom, then left to right; the BS left-hand box is right of the right-hand one.
    EXPECT_EQ(dlg.channelBox(9)->x(), dlg.channelBox(0)->x());
    EXPECT_GT(dlg.channelBox(9)->y(), dlg.channelBox(0)->y());
    EXPECT_GT(dlg.channelBox(10)->x(), dlg.channelBox(0)->x());
    EXPECT_EQ(dlg.channelBox(10)->y(), dlg.channelBox(0)->y());
    // On page 1 group 3 is placed to the right of group 1.
    EXPECT_GT(dlg.page(1)->groupBox(3)->x(), dlg.page(1)->groupBox(1)->x());
    // The same x/y check with other strides: CATV box 115 is level with box 90, premium box 397
    // with box 377.
    EXPECT_EQ(dlg.channelBox(90 + 25)->y(), dlg.channelBox(90)->y());    // CATV: columns of 25
    EXPECT_EQ(dlg.channelBox(377 + 20)->y(), dlg.channelBox(377)->y());  // premium: columns of 20

    // Four entries: the placeholder at index 0 and slots 1 to 3.
    EXPECT_EQ(dlg.presetList()->count(), 4);
    EXPECT_EQ(dlg.presetList()->itemText(0), QStringLiteral("選択してください。"));
    EXPECT_EQ(dlg.presetList()->itemText(2), QStringLiteral("設定２"));
    EXPECT_EQ(dlg.presetList()->currentIndex(), 0);
}

TEST_F(SetChDlgTest, OpenedBeforeAnyRunShowsClearBoxesAndTheStoredNames) {
    BroadcasterNames names;
    names[0] = cp("ＮＨＫ総合");
    names[509] = "pilot20";
    // Twenty characters exceed the twelve the edit lets a user type, yet it is stored directly in
    // the file.
    names[100] = cp("あいうえおかきくけこさしすせそたちつてと");  // 20 characters, stored by hand
    writeNames(names);

    CSetChDlg dlg(session);
    ChannelSettingsState state = dlg.dialogState();
    // No run has been applied, so every display position starts unticked.
    for (int p = 0; p < kDisplayPositionCount; ++p) ASSERT_FALSE(state.boxes[p]) << p;
    EXPECT_FALSE(dlg.berBox()->isChecked());
    EXPECT_FALSE(dlg.merBox()->isChecked());
    EXPECT_FALSE(dlg.cnBox()->isChecked());
    EXPECT_EQ(dlg.page(0)->nameEdit(0)->text(), QStringLiteral("ＮＨＫ総合"));
    EXPECT_EQ(dlg.page(12)->nameEdit(509)->text(), QStringLiteral("pilot20"));
    // Loading a name from the file does not trim it to the typed-input limit.
    EXPECT_EQ(state.names, names);               // the long name is shown whole, not cut to 12
    // readFile at other tests' start returns "" for this file, which is only true because the
    // dialog creates it on opening.
    EXPECT_TRUE(fs::exists(files.checks.file));  // opening creates the empty checklist.txt
}

TEST_F(SetChDlgTest, OpenedAfterARunTicksTheChannelsWithValues) {
    AggregationSummary run;
    // Channels 0, 40, 76 and 300 get a Level value; MER and CN are applied for channel 0 with
    // false as the last argument, and BER not at all.
    for (int c : {0, 40, 76, 300}) run.apply(BlockRow::Level, c, true);
    run.apply(BlockRow::Mer, 0, false);
    run.apply(BlockRow::Cn, 0, false);
    session.summary.takeRun(run);

    CSetChDlg dlg(session);
    for (int c = 0; c < kChannelCount; ++c) {
        bool expected = c == 0 || c == 40 || c == 76 || c == 300;
        ASSERT_EQ(dlg.channelBox(c)->isChecked(), expected) << c;
    }
    for (int g = 0; g < kBandGroupCount; ++g) EXPECT_FALSE(dlg.selectAllBox(g)->isChecked()) << g;
    EXPECT_FALSE(dlg.berBox()->isChecked());
    // MER and CN are expected ticked although applied with false, while BER stays clear.
    EXPECT_TRUE(dlg.merBox()->isChecked());
    EXPECT_TRUE(dlg.cnBox()->isChecked());
}

TEST_F(SetChDlgTest, SelectAllActsOnItsOwnGroupOnly) {
    // Marks BS-1 as in use so its box opens ticked and the test can see that select-all on another
    // group leaves it.
    session.summary.current.columnHasValue[displayPos(40)] = 1;  // BS-1
    CSetChDlg dlg(session);
    QCheckBox* selectAll = dlg.selectAllBox(3);  // BS（左旋）
    dlg.channelBox(66)->setChecked(true);        // BS-4 already ticked

    // First click ticks all of 65 to 76, including 66 which was already ticked; the second click
    // clears them all, 66 too.
    selectAll->click();
    for (int c = 65; c <= 76; ++c) EXPECT_TRUE(dlg.channelBox(c)->isChecked()) << c;
    selectAll->click();
    for (int c = 65; c <= 76; ++c) EXPECT_FALSE(dlg.channelBox(c)->isChecked()) << c;
    // Of group 1 (40 to 51) only 40, ticked from the summary, is still checked after both clicks
    // on group 3's box.
    for (int c = 40; c <= 51; ++c) EXPECT_EQ(dlg.channelBox(c)->isChecked(), c == 40) << c;

    // Changing a channel box leaves the select-all box alone.
    selectAll->click();
    // Unticking one channel does not untick the select-all box; it stays as the user left it.
    dlg.channelBox(70)->click();
    EXPECT_TRUE(selectAll->isChecked());
}

TEST_F(SetChDlgTest, SaveAndLoadWithoutASlotOnlyAsk) {
    CSetChDlg dlg(session);
    dlg.saveButton()->click();
    dlg.loadButton()->click();
    // Both buttons give the same warning, with one OK button, and touch no file: checklist stays
    // empty and the other two are never created.
    ASSERT_EQ(dialogs.texts(), QStringList({kChooseSlot, kChooseSlot}));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(readFile(files.checks.file), "");
    EXPECT_FALSE(fs::exists(files.names.file));
    EXPECT_FALSE(fs::exists(files.switches.file));
}

TEST_F(SetChDlgTest, SaveAsksThenWritesWhatTheControlsShow) {
    CSetChDlg dlg(session);
    dlg.channelBox(80)->setChecked(true);
    dlg.selectAllBox(4)->setChecked(true);
    dlg.page(0)->nameEdit(0)->setText(QStringLiteral("ＮＨＫ"));
    dlg.merBox()->setChecked(true);
    // Slot 2, whose name appears in the confirmation text.
    choose(dlg, 2);
    dlg.saveButton()->click();

    // Two messages: an OK/Cancel question naming the slot, then the information that it was saved.
    ASSERT_EQ(dialogs.texts(), QStringList({QStringLiteral("設定２に保存しますか？"), kSaved}));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Information);

    ChannelSettingsState shown = dlg.dialogState();
    // The three files each hold three CRLF lines, one per slot; slot 2 gets the real line, slots 1
    // and 3 get the placeholders "00000" in the checklist and an empty line in the names file.
    EXPECT_EQ(readFile(files.checks.file), "00000\r\n" + checkLineOf(shown) + "\r\n00000\r\n");
    EXPECT_EQ(readFile(files.names.file), "\r\n" + nameLineOf(shown.names) + "\r\n\r\n");
    // One line per slot, digits in BER, MER, CN order: only MER was ticked, so slot 2 reads "010".
    EXPECT_EQ(readFile(files.switches.file), "000\r\n010\r\n000\r\n");
    // Saving stores nothing into the current set.
    EXPECT_EQ(session.summary.current, AggregationSummary{});
}

// With Cancel queued as the answer, the question is the only message and none of the three files
// is written.
TEST_F(SetChDlgTest, CancelOnTheQuestionWritesNothing) {
    CSetChDlg dlg(session);
    dlg.channelBox(0)->setChecked(true);
    choose(dlg, 1);
    dialogs.answers = {MessageAnswer::Cancel};
    dlg.saveButton()->click();
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("設定１に保存しますか？")}));
    EXPECT_EQ(readFile(files.checks.file), "");
    EXPECT_FALSE(fs::exists(files.names.file));
    EXPECT_FALSE(fs::exists(files.switches.file));
}

TEST_F(SetChDlgTest, ASaveThatCouldNotWriteIsNotReportedAsSaved) {
    CSetChDlg dlg(session);
    writeFile(files.names.file, "\r\n\r\n\r\n");
    // Only the names file is blocked; the checklist and switches files must still be written to
    // slot 3.
    test::makeReadOnly(files.names.file);  // the file cannot be rewritten
    choose(dlg, 3);
    dlg.saveButton()->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    // The other two files are written all the same, and the message says exactly that.
    EXPECT_EQ(dialogs.messages[1].text,
              QStringLiteral("設定３の一部を保存できませんでした。\n保存したもの：チェックの状態、BER/MER/CNの状態\n"
                             "保存できなかったもの：放送局名\n") +
                  QString::fromStdString(files.names.file.string()) + QStringLiteral(": アクセスが拒否されました。"));
    EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Error);
    // Slot 3 line of the switches file is "000" since no switch was ticked, and the other slots
    // get placeholders.
    EXPECT_EQ(readFile(files.switches.file), "000\r\n000\r\n000\r\n");
    EXPECT_EQ(readPresetLine(files.checks.file, 3), checkLineOf(dlg.dialogState()));
}

TEST(PresetNotSavedText, NamesTheWrittenAndTheUnwrittenParts) {
    struct Case {
        bool checks, names, switches;
        const char* expected;
    } cases[] = {
        {false, false, false, "チェックの状態と放送局名を保存できませんでした。\nwhy"},
        {true, false, false,
         "設定１の一部を保存できませんでした。\n保存したもの：チェックの状態\n"
         "保存できなかったもの：放送局名、BER/MER/CNの状態\nwhy"},
        {false, true, true,
         "設定１の一部を保存できませんでした。\n保存したもの：放送局名、BER/MER/CNの状態\n"
         "保存できなかったもの：チェックの状態\nwhy"},
    };
    for (const Case& c : cases) {
        // The three flags tell which of checklist, names and switches were written; the last field
        // is the reason appended after a newline.
        PresetSaveResult r{c.checks, c.names, c.switches, "why"};
        EXPECT_EQ(presetNotSavedText(QStringLiteral("設定１"), r), QString::fromUtf8(c.expected));
    }
}

TEST_F(SetChDlgTest, LoadShowsTheSlotAndStoresNothing) {
    ChannelSettingsState saved;
    // Display position 81 is set directly, while 252 is given as a channel and converted.
    saved.boxes[displayPos(252)] = true;
    saved.boxes[81] = true;
    saved.names[252] = "K2";
    saved.cn = true;
    ASSERT_TRUE(savePreset(files, 1, saved));

    CSetChDlg dlg(session);
    dlg.channelBox(0)->setChecked(true);
    dlg.page(0)->nameEdit(1)->setText("typed");
    dlg.berBox()->setChecked(true);
    choose(dlg, 1);
    dlg.loadButton()->click();
    // Loading asks nothing, puts the slot's state into the controls and leaves
    // session.summary.current unchanged.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dlg.dialogState(), saved);
    EXPECT_EQ(session.summary.current, AggregationSummary{});

    // Slot 3 was never saved: its placeholders clear everything.
    choose(dlg, 3);
    // Slot 3 holds only the placeholder lines written by the earlier save, and loading them clears
    // every box, name and switch.
    dlg.loadButton()->click();
    EXPECT_EQ(dlg.dialogState(), ChannelSettingsState{});
}

TEST_F(SetChDlgTest, LoadWithoutChecklistChangesNothing) {
    CSetChDlg dlg(session);
    // The checklist is removed after opening, because opening would create it again; a switches
    // file with all ones is left in place.
    fs::remove(files.checks.file);
    writeFile(files.switches.file, "111\r\n111\r\n111\r\n");
    dlg.channelBox(5)->setChecked(true);
    ChannelSettingsState before = dlg.dialogState();
    choose(dlg, 1);
    dlg.loadButton()->click();
    // Without the checklist nothing is loaded, the switches file's ones included, and no message
    // is shown.
    EXPECT_EQ(dlg.dialogState(), before);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SetChDlgTest, OkStoresTheSelectionNamesAndSwitches) {
    // Channel and display position marked together, as a reading run would leave them.
    for (int c = 280; c <= 311; ++c) {  // JCSAT-4B in use from the reading run
        session.summary.current.channelHasValue[c] = 1;
        session.summary.current.columnHasValue[displayPos(c)] = 1;
    }
    // A value in the saved set that OK must not change.
    session.summary.savedChannelHasValue[5] = 1;

    {
        CSetChDlg dlg(session);
        dlg.tabs()->setCurrentIndex(5);
        // Ticks channels 252 to 265, the checks below show these as group 7; 266 to 279 stay
        // clear.
        dlg.selectAllBox(7)->click();  // JCSAT-3A horizontal, all ticked
        dlg.selectAllBox(4)->setChecked(true);
        dlg.channelBox(76)->setChecked(true);  // BS-24
        // Changing tab must not drop what was ticked on page 5 or group 4's box.
        dlg.tabs()->setCurrentIndex(0);        // changing tabs keeps what was done on the others
        dlg.page(0)->nameEdit(0)->setText(QStringLiteral("ＮＨＫ"));
        dlg.berBox()->setChecked(true);
        dlg.okButton()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    const AggregationSummary& current = session.summary.current;
    for (int c = 252; c <= 265; ++c) EXPECT_EQ(current.channelHasValue[c], 1) << c;
    for (int c = 266; c <= 279; ++c) EXPECT_EQ(current.channelHasValue[c], 0) << c;
    // The channels marked before opening stay in use after OK even though their page was never
    // shown.
    for (int c = 280; c <= 311; ++c) EXPECT_EQ(current.channelHasValue[c], 1) << c;
    // Select-all boxes and channel boxes both have display positions, so columnHasValue records
    // them too: 81 for group 4, 80 for channel 76, 259 for group 7.
    EXPECT_EQ(current.columnHasValue[81], 1);       // CS left-hand select-all
    EXPECT_EQ(current.columnHasValue[80], 1);       // BS-24
    EXPECT_EQ(current.columnHasValue[252 + 7], 1);  // JCSAT-3A horizontal select-all
    EXPECT_EQ(current.berPresent, 1);
    EXPECT_EQ(current.merPresent, 0);
    EXPECT_EQ(session.summary.savedChannelHasValue[5], 1);  // the saved set is not touched
    EXPECT_EQ(storedNames()[0], cp("ＮＨＫ"));
    EXPECT_TRUE(dialogs.messages.empty());

    // A second dialog on the same session reads back every ticked box, the name and BER from what
    // OK stored.
    CSetChDlg reopened(session);
    EXPECT_TRUE(reopened.selectAllBox(4)->isChecked());
    EXPECT_TRUE(reopened.channelBox(76)->isChecked());
    EXPECT_TRUE(reopened.selectAllBox(7)->isChecked());
    EXPECT_EQ(reopened.page(0)->nameEdit(0)->text(), QStringLiteral("ＮＨＫ"));
    EXPECT_TRUE(reopened.berBox()->isChecked());
}

TEST_F(SetChDlgTest, OkWhoseNamesCannotBeWrittenSaysSoAndStaysOpen) {
    // A directory at the settings path makes writing the names fail.
    fs::create_directory(session.settingsPath);  // the settings file cannot be written
    CSetChDlg dlg(session);
    dlg.show();
    dlg.page(0)->nameEdit(0)->setText("typed");
    dlg.okButton()->click();
    // A single error message; the dialog is not accepted, stays shown and keeps the typed name.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("放送局名を設定ファイルに書き込めませんでした。")));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.page(0)->nameEdit(0)->text(), QStringLiteral("typed"));
}

// Esc and the close box leave without storing. With nothing changed they close at
// once; after a change they ask, and No keeps the dialog open as it was.
TEST_F(SetChDlgTest, EscAndTheCloseBoxAskBeforeDroppingChanges) {
    BroadcasterNames names;
    names[3] = "kept";
    writeNames(names);
    // The settings file's bytes, compared after every way of leaving to prove nothing was written.
    const std::string settingsBefore = readFile(session.settingsPath);

    enum class Way { EscOnTheDialog, EscInANameEdit, CloseBox };
    const auto close = [](CSetChDlg& dlg, Way way) {
        if (way == Way::EscOnTheDialog) QTest::keyClick(&dlg, Qt::Key_Escape);
        if (way == Way::EscInANameEdit) QTest::keyClick(dlg.page(0)->nameEdit(3), Qt::Key_Escape);
        if (way == Way::CloseBox) dlg.close();
    };
    struct Change {
        const char* what;
        std::function<void(CSetChDlg&)> make;
        bool changed;
    };
    const Change changes[] = {
        {"nothing", [](CSetChDlg&) {}, false},
        {"a channel box", [](CSetChDlg& d) { d.channelBox(3)->setChecked(true); }, true},
        {"a select-all box", [](CSetChDlg& d) { d.selectAllBox(5)->setChecked(true); }, true},
        {"a name", [](CSetChDlg& d) { d.page(0)->nameEdit(3)->setText("changed"); }, true},
        {"a switch", [](CSetChDlg& d) { d.cnBox()->setChecked(true); }, true},
        {"a preset loaded", [](CSetChDlg& d) { d.showState({}); }, true},
        {"changed and changed back",
         [](CSetChDlg& d) {
             d.berBox()->setChecked(true);
             d.page(0)->nameEdit(3)->setText("other");
             d.berBox()->setChecked(false);
             d.page(0)->nameEdit(3)->setText("kept");
         },
         false},
    };
    for (Way way : {Way::EscOnTheDialog, Way::EscInANameEdit, Way::CloseBox}) {
        for (const Change& c : changes) {
            // Labels each failure with the change and the numeric value of the way of closing.
            const std::string what = std::string(c.what) + " / way " + std::to_string(static_cast<int>(way));
            CSetChDlg dlg(session);
            dlg.show();
            c.make(dlg);
            EXPECT_EQ(dlg.changed(), c.changed) << what;
            // Only the messages raised by the closing below are counted.
            dialogs.messages.clear();
            if (c.changed) {
                // First close answered No: the question is asked once, the dialog stays visible
                // and still counts as changed.
                dialogs.answers = {MessageAnswer::No};
                close(dlg, way);
                ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("変更を保存せずに閉じますか？")}) << what;
                EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
                EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Question);
                EXPECT_TRUE(dlg.isVisible()) << what;
                EXPECT_TRUE(dlg.changed()) << what;
                dialogs.messages.clear();
                dialogs.answers = {MessageAnswer::Yes};
            }
            // Second close: with Yes queued a changed dialog closes after one question, an
            // unchanged one closes without any.
            close(dlg, way);
            EXPECT_EQ(dialogs.messages.size(), c.changed ? 1u : 0u) << what;
            EXPECT_FALSE(dlg.isVisible()) << what;
            // Every way of leaving gives Rejected and stores nothing in the session or the
            // settings file.
            EXPECT_EQ(dlg.result(), QDialog::Rejected) << what;
            EXPECT_EQ(session.summary.current, AggregationSummary{}) << what;
            EXPECT_EQ(readFile(session.settingsPath), settingsBefore) << what;
        }
    }
}

TEST_F(SetChDlgTest, EnterNeitherConfirmsNorCloses) {
    CSetChDlg dlg(session);
    dlg.show();
    dlg.channelBox(3)->setChecked(true);
    // Return in a name edit, Enter on the OK button and Enter on the dialog itself: none may
    // accept or close, so nothing is stored and no question is raised.
    QTest::keyClick(dlg.page(0)->nameEdit(3), Qt::Key_Return);
    QTest::keyClick(dlg.okButton(), Qt::Key_Enter);
    QTest::keyClick(&dlg, Qt::Key_Enter);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(session.summary.current, AggregationSummary{});
    EXPECT_TRUE(dialogs.messages.empty());
}

// Every name edit of every page shows ten full-width characters whole, beside its
// check box and inside its group box, and the dialog still fits a 1366 × 768 screen
// with the window's frame around it.
TEST_F(SetChDlgTest, NameEditsShowTenFullWidthCharacters) {
    CSetChDlg dlg(session);
    dlg.show();
    // Room is left for the window frame on a 1366 × 768 screen.
    EXPECT_LE(dlg.frameGeometry().width(), 1366 - 16);
    EXPECT_LE(dlg.frameGeometry().height(), 768 - 48);
    const QString ten = QStringLiteral("テレビ東京ＮＨＫ総合");
    ASSERT_EQ(ten.size(), 10);
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    for (int tab = 0; tab < CSetChDlg::kPageCount; ++tab) {
        dlg.tabs()->setCurrentIndex(tab);
        ChannelPage* page = dlg.page(tab);
        EXPECT_LE(page->x() + page->width(), dlg.tabs()->width()) << tab;
        for (int g = 0; g < kBandGroupCount; ++g) {
            if (!page->owns(g)) continue;
            const QRect box = page->groupBox(g)->geometry();
            for (int c = catalog.group(g).first; c < catalog.group(g).first + catalog.group(g).count; ++c) {
                BroadcasterNameEdit* edit = page->nameEdit(c);
                edit->setText(ten);
                // The cursor's place at either end of the text, as painted: had the text
                // to scroll, the two would lie less than the text's width apart.
                const auto cursorX = [&](int position) {
                    edit->setCursorPosition(position);
                    // grab() paints the edit so its scroll offset is set before the cursor
                    // rectangle is read.
                    edit->grab();
                    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
                };
                const int start = cursorX(0), end = cursorX(10);
                // If the cursor moved less than the text's advance from start to end, the text
                // scrolled and was not shown whole.
                ASSERT_GE(end - start, edit->fontMetrics().horizontalAdvance(ten)) << "channel " << c;
                // The end cursor must also fall inside the edit's own width.
                ASSERT_LT(end, edit->width()) << "channel " << c;
                EXPECT_TRUE(box.contains(edit->geometry())) << "channel " << c;
                EXPECT_LT(dlg.channelBox(c)->geometry().right(), edit->x()) << "channel " << c;
                // perColumn is the number of rows in a column of this page, so adding it reaches
                // the neighbour in the same row.
                const int right = c + page->pageLayout().perColumn;  // the same row of the next column
                if (right < catalog.group(g).first + catalog.group(g).count) {
                    EXPECT_LT(edit->geometry().right(), dlg.channelBox(right)->x()) << "channel " << c;
                }
            }
        }
        // The page shows its right end: the last column's edits lie inside the page.
        for (QWidget* w : page->content()->findChildren<BroadcasterNameEdit*>())
            EXPECT_LE(w->geometry().right(), page->width() - (page->scrollBar() ? page->scrollBar()->width() : 0))
                << tab;
    }
}

// Twelve characters is the typing limit, and commas are refused.
TEST_F(SetChDlgTest, NameEditsRefuseAThirteenthCharacterAndCommas) {
    BroadcasterNames names;
    names[1] = cp("あいうえおかきくけこさしすせそ");  // 15 characters from the settings file
    writeNames(names);
    CSetChDlg dlg(session);
    dlg.show();

    BroadcasterNameEdit* edit = dlg.page(0)->nameEdit(0);
    // Thirteen letters typed, twelve kept.
    QTest::keyClicks(edit, "abcdefghijklm");
    EXPECT_EQ(edit->text(), QStringLiteral("abcdefghijkl"));
    edit->clear();
    QTest::keyClicks(edit, "a,b");
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));

    // A paste is cut to what still fits.
    edit->clear();
    // Seventeen characters inserted, the first twelve kept.
    edit->insert(QStringLiteral("0123456789abcdefg"));
    EXPECT_EQ(edit->text(), QStringLiteral("0123456789ab"));

    // A longer stored name can be shortened but not grown.
    BroadcasterNameEdit* stored = dlg.page(0)->nameEdit(1);
    stored->setFocus();
    stored->end(false);
    // With fifteen characters already stored, typing one more is refused, but backspace removes
    // one to fourteen.
    QTest::keyClick(stored, Qt::Key_X);
    EXPECT_EQ(stored->text().size(), 15);
    QTest::keyClick(stored, Qt::Key_Backspace);
    EXPECT_EQ(stored->text(), QStringLiteral("あいうえおかきくけこさしすせ"));
}

// What the name edit shows is what the settings file keeps: characters code page 932
// cannot hold are refused, typed or pasted, and those it keeps in another form are
// shown in that form at once.
// Types each character as a key press carrying its text (any character, not only
// those with a key of their own).
void typeText(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        // Key_unknown with the character as text sends even characters without a key of their own
        // through the edit's key handling.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

TEST_F(SetChDlgTest, NameEditsRefuseCharactersCodePage932CannotHold) {
    CSetChDlg dlg(session);
    dlg.show();
    BroadcasterNameEdit* edit = dlg.page(0)->nameEdit(0);
    struct Case {
        const char* what;
        QString typed, pasted, shown;
    } cases[] = {
        {"accented letter typed", "Café", "", "Caf"},
        {"hangul pasted", "", "한국방송", ""},
        {"a paste with one foreign character is refused whole", "ＮＨＫ", "総合é", "ＮＨＫ"},
        {"wave dash and minus sign", "1〜2−3", "", "1～2－3"},
        {"a typed question mark stays", "BS?", "", "BS?"},
        {"Japanese", "", "テレビ東京", "テレビ東京"},
    };
    for (const Case& c : cases) {
        edit->clear();
        if (!c.typed.isEmpty()) typeText(edit, c.typed);
        if (!c.pasted.isEmpty()) edit->insert(c.pasted);
        EXPECT_EQ(edit->text(), c.shown) << c.what;
    }
    edit->setText(QStringLiteral("1〜2"));
    // The same conversion applies to setText, not only to typing.
    EXPECT_EQ(edit->text(), QStringLiteral("1～2"));  // also when set by the program
    edit->clear();
    typeText(edit, QStringLiteral("局〜"));
    dlg.okButton()->click();
    ReportSettings settings;
    SettingsFile(session.settingsPath).readBroadcasterNames(settings);
    // Decoding the stored bytes with fromSj gives back the converted text shown in the edit.
    EXPECT_EQ(fromSj(SjView{settings.broadcasterNames[0]}), QStringLiteral("局～"));
}

TEST_F(SetChDlgTest, PremiumScrollsToItsEndInOneStepAndCatvInSix) {
    CSetChDlg dlg(session);
    struct Case {
        int tab;
        std::vector<int> positions;  // after each line-down step
    };
    // Premium (tab 11) reaches 210 in one step and stays; CATV (tab 3) moves 63 a step, 5 × 63 =
    // 315, then stops at 320.
    const Case cases[] = {{11, {210, 210}}, {3, {63, 126, 189, 252, 315, 320, 320}}};
    for (const Case& c : cases) {
        ChannelPage* page = dlg.page(c.tab);
        QScrollBar* bar = page->scrollBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->value(), 0);
        for (int expected : c.positions) {
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            EXPECT_EQ(bar->value(), expected) << "tab " << c.tab;
            // The content widget moves up by exactly the scroll bar's value.
            EXPECT_EQ(page->content()->y(), -expected);
        }
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        // One page step back from the end: premium goes from 210 to 0, CATV from 320 to 257, that
        // is 320 - 63.
        EXPECT_EQ(bar->value(), c.positions.front() == 210 ? 0 : 320 - 63);
        // Reset before the next case so each starts from the top.
        bar->setValue(0);
    }
    // These pages fit without scrolling and have no scroll bar.
    for (int tab : {0, 4, 10}) EXPECT_EQ(dlg.page(tab)->scrollBar(), nullptr) << tab;
}

TEST_F(SetChDlgTest, WheelNotchMovesOneStep) {
    CSetChDlg dlg(session);
    ChannelPage* page = dlg.page(3);
    auto wheel = [&](QWidget* target, int delta) {
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    // Each 120 units is one notch and one 63-pixel step: -120 gives 63, then -240 on the bar adds
    // two steps to 189, and +120 goes back to 126.
    wheel(page, -120);  // towards the user: one line down
    EXPECT_EQ(page->scrollBar()->value(), 63);
    wheel(page->scrollBar(), -240);  // two notches on the bar itself
    EXPECT_EQ(page->scrollBar()->value(), 189);
    wheel(page, 120);
    EXPECT_EQ(page->scrollBar()->value(), 126);
    wheel(page, 60);  // half a notch does nothing yet
    EXPECT_EQ(page->scrollBar()->value(), 126);
    // Two half notches add up to one, moving 126 back to 63.
    wheel(page, 60);
    EXPECT_EQ(page->scrollBar()->value(), 63);
}

TEST_F(SetChDlgTest, TabMovesThroughTheControlsOfAPage) {
    CSetChDlg dlg(session);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // The window must be active so keyboard focus and Tab go to its widgets.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    dlg.tabs()->setCurrentIndex(3);
    ChannelPage* page = dlg.page(3);
    page->selectAllBox(5)->setFocus();
    // Tab runs from group 5's select-all box to the first channel's box, then its name edit, then
    // the next channel's box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->channelBox(90));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->nameEdit(90));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->channelBox(91));

    // A control below the view comes into view when it takes the focus.
    page->nameEdit(90 + 24)->setFocus();
    EXPECT_GT(page->scrollBar()->value(), 0);
    QRect r(page->nameEdit(90 + 24)->mapTo(page, QPoint(0, 0)), page->nameEdit(90 + 24)->size());
    // The edit, mapped into page coordinates, must lie fully inside the visible page.
    EXPECT_TRUE(page->rect().contains(r));
}

}  // namespace
}  // namespace mireva::ui
