/*
 * Drives CSetStdValDlg, the dialog that edits the seventeen values of the StandardValue section in
 * a settings file. Each test opens it over a temporary ini, types into edits found by key, clicks
 * OK with QTest, and collects message boxes through ScriptedDialogs. The checks cover what is
 * shown, what is saved and in which key order, the five-character limit, and the tab order. They
 * also check that Enter, Escape, the close box and a failed save neither write the file nor accept
 * the dialog.
 */
#include "standards/ui/set_std_val_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {
using test::cp;

// dialogs is declared after dir, so message boxes are scripted before any dialog is built in a
// test body.
class SetStdValDlgTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path ini = dir.dataFolder() / "Mireva.ini";
    test::ScriptedDialogs dialogs;
};

TEST_F(SetStdValDlgTest, OpensWithTheStoredTextsAndDefaults) {
    // Both sections are present, but only the StandardValue keys feed the edits. Keys missing from
    // the file show "0.0".
    test::writeFile(ini, cp("[BCName]\r\nUHF13=局\r\n[StandardValue]\r\nCATV=50.\r\nFM=123456\r\n"));
    CSetStdValDlg dlg(ini);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("基準値の設定"));
    EXPECT_EQ(dlg.edit(kStdCatv)->text(), "50.");
    // A six-character value is longer than typing allows, yet it is shown whole.
    EXPECT_EQ(dlg.edit(kStdFm)->text(), "123456");  // a longer hand-edited value is shown whole
    EXPECT_EQ(dlg.edit(kStdUhf)->text(), "0.0");
    EXPECT_EQ(dlg.edit(kStdPilot)->text(), "0.0");
    // Each edit's object name is its file key, and the tab order test relies on this.
    EXPECT_EQ(dlg.edit(kStdJcsat3aH)->objectName(), "JCSAT3AH");
}

TEST_F(SetStdValDlgTest, AllValidSavesEverySeventeenKeysAndCloses) {
    CSetStdValDlg dlg(ini);
    dlg.show();
    dlg.edit(kStdUhf)->setText("47");
    dlg.edit(kStdSkyp)->setText("50.");
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    // The whole section is written in file key order, not the on-screen order the tab test checks.
    EXPECT_EQ(test::readFile(ini),
              "[StandardValue]\r\nCATV=0.0\r\nCATVUP=0.0\r\nUHF=47\r\nBSCS=0.0\r\nBSLCSL=0.0\r\nLTE=0.0\r\n"
              "JCSAT3A=0.0\r\nJCSAT3AH=0.0\r\nJCSAT4B=0.0\r\nJCSAT4BH=0.0\r\nSCCB=0.0\r\nSCCBH=0.0\r\n"
              "SCCCH=0.0\r\nSCCC=0.0\r\nFM=0.0\r\nSKYP=50.\r\nPILOT=0.0\r\n");
}

TEST_F(SetStdValDlgTest, FaultyEditsGiveOneErrorEachInOrderAndNothingIsWritten) {
    test::writeFile(ini, "[StandardValue]\r\nUHF=40\r\n");
    CSetStdValDlg dlg(ini);
    dlg.show();
    dlg.edit(kStdJcsat3a)->setText("");
    dlg.edit(kStdUhf)->setText("4O");
    dlg.edit(kStdCatv)->setText("-3");
    dlg.edit(kStdPilot)->setText("1..2");
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 4u);
    // The messages follow dialog order, not the order the edits were changed. Each faulty field
    // gives one message, for the first rule it breaks, and "4O" fails because it holds a letter O.
    EXPECT_EQ(dialogs.texts(), QStringList({"地デジの基準値に半角数値またはピリオド以外の文字が含まれています。",
                                            "CATVの基準値に半角数値またはピリオド以外の文字が含まれています。",
                                            "JCSAT-3A（垂直）の基準値に値が入力されていません。",
                                            "PILOTの基準値を数値として読み取れません。"}));
    for (const auto& m : dialogs.messages) {
        EXPECT_EQ(m.icon, MessageIcon::Warning);
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
    }
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.edit(kStdUhf)->text(), "4O");  // the edits keep what was typed
    // Nothing is written while any value is faulty, so the file still holds UHF=40.
    EXPECT_EQ(test::readFile(ini), "[StandardValue]\r\nUHF=40\r\n");
}

TEST_F(SetStdValDlgTest, EnterAndEscapeDoNothing) {
    CSetStdValDlg dlg(ini);
    dlg.show();
    dlg.edit(kStdUhf)->setFocus();
    // Each key goes both to the focused edit and to the dialog itself, so neither route may accept
    // or reject the dialog.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(dlg.edit(kStdUhf), static_cast<Qt::Key>(key));
        QTest::keyClick(&dlg, static_cast<Qt::Key>(key));
    }
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(ini));  // read, never written
}

TEST_F(SetStdValDlgTest, ClosingWithTheCloseBoxSavesNothing) {
    CSetStdValDlg dlg(ini);
    dlg.show();
    dlg.edit(kStdUhf)->setText("60");
    dlg.close();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(SetStdValDlgTest, EditsTakeAtMostFiveCharacters) {
    CSetStdValDlg dlg(ini);
    dlg.show();
    QLineEdit* edit = dlg.edit(kStdCatv);
    edit->clear();
    QTest::keyClicks(edit, "1234567");
    EXPECT_EQ(edit->text(), "12345");

    // A longer value from the file stays whole; it can be shortened, not lengthened.
    test::writeFile(ini, "[StandardValue]\r\nFM=123456\r\n");
    CSetStdValDlg stored(ini);
    stored.show();
    QLineEdit* fm = stored.edit(kStdFm);
    fm->setFocus();
    // The cursor moves to the end so that typed text would be appended. The six-character value
    // refuses "7".
    fm->end(false);
    QTest::keyClicks(fm, "7");
    EXPECT_EQ(fm->text(), "123456");
    QTest::keyClick(fm, Qt::Key_Backspace);
    // After Backspace the text is five characters, the limit, so "89" is refused as well.
    QTest::keyClicks(fm, "89");
    EXPECT_EQ(fm->text(), "12345");
}

TEST_F(SetStdValDlgTest, TabRunsRowByRowLeftBeforeRightEndingWithOk) {
    CSetStdValDlg dlg(ini);
    // Tab runs across each row, left before right, which is not the key order used in the file.
    const char* expected[] = {"UHF",   "BSCS", "BSLCSL", "CATV", "CATVUP", "JCSAT3AH", "JCSAT3A", "JCSAT4BH", "JCSAT4B",
                              "SCCBH", "SCCB", "SCCCH",  "SCCC", "FM",     "SKYP",     "LTE",     "PILOT"};
    QWidget* w = dlg.edit(kStdUhf);
    for (const char* name : expected) {
        ASSERT_EQ(w->objectName(), name);
        // Widgets in the focus chain that take no tab focus are skipped.
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(w, dlg.okButton());
}

TEST_F(SetStdValDlgTest, AFailedSaveIsReportedAndTheDialogStaysOpen) {
    // An empty read-only file lets the dialog open with defaults but makes the save fail. The
    // failure is shown with an Error icon and the dialog stays open.
    test::writeFile(ini, "");
    test::makeReadOnly(ini);  // the settings file cannot be rewritten
    CSetStdValDlg dlg(ini);
    dlg.show();
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("基準値を保存できませんでした。"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dlg.isVisible());
}

}  // namespace
}  // namespace mireva::ui
