/*
 * Drives runExcelExport end to end with scripted dialogs and a replaced desktop-open handler. The
 * fixture writes a generated worksheet into the session's data folder, sets the session summary
 * from it, queues file paths and message answers, and records every file asked to be opened. The
 * tests check the save dialog's caption, filter and suggested name, and the messages for nothing
 * to export, an existing file, a failed write or no program to open the result. They also check
 * that cancelling the progress, even while it is finishing, keeps an earlier workbook and leaves
 * no .part file. Further tests cover WorkProgressDialog's count text and cancel button, and
 * defaultWorkbookName.
 */
#include "excel/ui/excel_export_action.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProgressDialog>
#include <QPushButton>

#include "uikit/desktop_open.h"
#include "uikit/work_progress_dialog.h"
#include "support/worksheet_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {

// A fixed date, so every suggested file name ends in 20261210.
const QDate kToday(2026, 12, 10);

class ExcelExportAction : public ::testing::Test {
protected:
    void SetUp() override {
        session = AppSession::forFolder(dir.dataFolder());
        // Every open request is recorded. The handler returns desktopOpens, so a test can act as
        // if no program opens the file.
        DesktopOpen::setHandler([this](const QString& path) {
            opened << path;
            return desktopOpens;
        });
    }
    // Clearing the handler keeps a lambda that captures this fixture from outliving it.
    void TearDown() override { DesktopOpen::setHandler({}); }

    void writeWorksheet(int places, std::vector<int> channels) {
        WorksheetDocument ws = test::makeWorksheet({.places = places, .channels = std::move(channels)});
        test::writeFile(session.locations.worksheet(), ws.serialize());
        // Keeps the session's current summary in step with the worksheet file just written.
        session.summary.current = summaryFromWorksheet(ws);
    }
    QString pathIn(const char* name) const { return QString::fromStdString((dir / name).string()); }

    test::TempDir dir;
    AppSession session;
    test::ScriptedDialogs dialogs;
    QStringList opened;
    bool desktopOpens = true;
};

TEST_F(ExcelExportAction, SavesWhereTheUserSaysAndOpensTheWorkbook) {
    writeWorksheet(3, {0, 1});
    // With only REPORT set, the suggested file name starts with the report name, as the
    // defaultWorkbookName cases show for an empty property name.
    test::writeFile(session.settingsPath, test::cp("[PrintData2]\r\nREPORT=受信レベル報告書\r\n"));
    dialogs.paths.push_back(pathIn("book.xlsx"));
    // A null parent is passed; the scripted dialogs answer in place of real windows.
    runExcelExport(nullptr, session, kToday);

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& r = dialogs.fileRequests[0];
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::SaveFile);
    EXPECT_EQ(r.caption, "Excel出力");
    EXPECT_TRUE(r.filter.contains("*.xlsx"));
    EXPECT_EQ(QFileInfo(r.initial).fileName(), "受信レベル報告書_20261210.xlsx");
    EXPECT_EQ(r.defaultSuffix, "xlsx");
    EXPECT_TRUE(std::filesystem::exists(dir / "book.xlsx"));
    EXPECT_EQ(opened, QStringList{pathIn("book.xlsx")});
    // A successful export that opens the file shows no message.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ExcelExportAction, WhenNothingOpensTheWorkbookAMessageNamesIt) {
    writeWorksheet(1, {0});
    desktopOpens = false;
    dialogs.paths.push_back(pathIn("book.xlsx"));
    runExcelExport(nullptr, session, kToday);
    // The path in the message uses native separators, unlike the path given to the open handler.
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Excelファイルを保存しました。\nこのファイルを開くプログラムが見つかりません。\n" +
                          QDir::toNativeSeparators(pathIn("book.xlsx"))});
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
}

// The save dialog starts in the folder of the last output, with the property's name.
TEST_F(ExcelExportAction, StartsInTheFolderOfTheLastOutputAndRemembersIt) {
    writeWorksheet(1, {0});
    test::writeFile(session.settingsPath, test::cp("[PrintData2]\r\nPROPERNAME=メゾン若葉\r\n"));
    std::filesystem::create_directories(dir / "out");
    dialogs.paths.push_back(pathIn("out/first.xlsx"));
    runExcelExport(nullptr, session, kToday);
    dialogs.paths.push_back(pathIn("out/second.xlsx"));
    // The second suggestion sits in out, the folder of the first output, so the folder carries
    // over between runs in one session.
    runExcelExport(nullptr, session, kToday);
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(QFileInfo(dialogs.fileRequests[0].initial).fileName(), "メゾン若葉_20261210.xlsx");
    EXPECT_EQ(dialogs.fileRequests[1].initial, pathIn("out/メゾン若葉_20261210.xlsx"));
}

TEST_F(ExcelExportAction, NothingToExportIsSaidBeforeAnyDialog) {
    struct Case {
        int places;
        std::vector<int> channels;
        QString message;
    };
    const Case cases[] = {
        {0, {0}, "ワークシートに測定場所がないため、Excelファイルを作成できません。"},
        {2, {}, "出力するチャンネルが選択されていません。"},
    };
    for (const Case& c : cases) {
        // Messages are cleared for each case, because the dialogs object lasts across the loop.
        dialogs.messages.clear();
        writeWorksheet(c.places, c.channels);
        runExcelExport(nullptr, session, kToday);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        // No file request at all shows the check runs before the save dialog.
        EXPECT_TRUE(dialogs.fileRequests.empty());
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExcelExportAction, CancelOrRefusedOverwriteChangesNothing) {
    writeWorksheet(1, {0});
    // No path is queued, so the scripted file dialog comes back empty, and no message follows.
    runExcelExport(nullptr, session, kToday);  // the dialog is cancelled
    EXPECT_TRUE(dialogs.messages.empty());

    test::writeFile(dir / "book.xlsx", "previous");
    dialogs.paths.push_back(pathIn("book.xlsx"));
    // Answering No to the overwrite question must leave the existing bytes as they were.
    dialogs.answers.push_back(MessageAnswer::No);
    runExcelExport(nullptr, session, kToday);
    EXPECT_EQ(dialogs.texts(), QStringList{"指定のファイルは既に存在します。\n上書きしますがよろしいでしょうか?"});
    EXPECT_EQ(test::readFile(dir / "book.xlsx"), "previous");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExcelExportAction, AFailedWriteIsReported) {
    writeWorksheet(1, {0});
    // The folder named missing does not exist, so the workbook cannot be written.
    dialogs.paths.push_back(pathIn("missing/book.xlsx"));
    runExcelExport(nullptr, session, kToday);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The file named as chosen, and why in the user's words.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Excelファイルを保存できませんでした。\n") +
                                            pathIn("missing/book.xlsx") +
                                            QStringLiteral("\nファイルまたはフォルダが見つかりません。"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExcelExportAction, ProgressShowsTheSheetsAndCancelLeavesTheEarlierFile) {
    writeWorksheet(15, {0, 1, 2});  // Title, Contents and four page sheets
    test::writeFile(dir / "book.xlsx", "earlier workbook");
    QStringList shown;
    QString cancelText;
    // The observer sees every progress report. Cancelling once two sheets are done stops the
    // export, so only counts 0 to 2 appear.
    WorkProgressDialog::setObserver([&](WorkProgressDialog& progress, int done, int) {
        shown << progress.countText();
        if (QPushButton* b = progress.dialog()->findChild<QPushButton*>()) cancelText = b->text();
        if (done == 2) progress.cancel();
    });
    dialogs.paths.push_back(pathIn("book.xlsx"));
    dialogs.answers.push_back(MessageAnswer::Yes);  // overwrite
    runExcelExport(nullptr, session, kToday);
    WorkProgressDialog::setObserver({});
    EXPECT_EQ(shown, QStringList({"0 / 6 シート", "1 / 6 シート", "2 / 6 シート"}));
    EXPECT_EQ(cancelText, QStringLiteral("キャンセル"));
    EXPECT_EQ(test::readFile(dir / "book.xlsx"), "earlier workbook");
    // The scratch file sits beside the target, with a leading dot and a .part suffix.
    EXPECT_FALSE(std::filesystem::exists(dir / ".book.xlsx.part"));
    EXPECT_EQ(dialogs.texts(), QStringList{"指定のファイルは既に存在します。\n上書きしますがよろしいでしょうか?"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST(WorkProgressDialog, OnceEveryPartIsDoneCancelIsOffWhileTheFileIsFinished) {
    WorkProgressDialog progress(nullptr, QStringLiteral("作成しています。"), WorkProgressDialog::Unit::Sheets);
    QPushButton* cancel = progress.dialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    // update returns true while not cancelled. Reaching the total turns the button off and adds
    // the finishing text.
    EXPECT_TRUE(progress.update(1, 3));
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(progress.dialog()->labelText(), QStringLiteral("作成しています。\n1 / 3 シート"));
    EXPECT_TRUE(progress.update(3, 3));
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(progress.dialog()->labelText(),
              QStringLiteral("作成しています。\n3 / 3 シート\n") + WorkProgressDialog::finishingText());
    progress.cancel();
    // After cancel, update returns false even though the count is unchanged.
    EXPECT_FALSE(progress.update(3, 3));
}

// The workbook's finishing is stoppable: キャンセル stays on once every sheet is done, and
// a cancel then leaves the earlier file and no scratch file.
TEST_F(ExcelExportAction, CancelWhileTheWorkbookIsFinishedKeepsTheEarlierFile) {
    {
        // Finishing::Cancellable keeps the button on once every sheet is done, unlike the default
        // checked in the test above.
        WorkProgressDialog progress(nullptr, QStringLiteral("作成しています。"), WorkProgressDialog::Unit::Sheets,
                                    WorkProgressDialog::Finishing::Cancellable);
        QPushButton* cancel = progress.dialog()->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(progress.update(3, 3));
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_EQ(progress.dialog()->labelText(),
                  QStringLiteral("作成しています。\n3 / 3 シート\n") + WorkProgressDialog::finishingText());
        // While the file is finished the count stays at its end; a click on キャンセル is
        // still heard when the same count is reported again.
        progress.dialog()->show();
        // The click is queued, so the false result shows that update(3, 3) took in the queued
        // click.
        QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::QueuedConnection);
        EXPECT_FALSE(progress.update(3, 3));
    }

    writeWorksheet(15, {0, 1, 2});
    test::writeFile(dir / "book.xlsx", "earlier workbook");
    int heard = 0;
    WorkProgressDialog::setObserver([&](WorkProgressDialog& p, int done, int total) {
        ++heard;
        // Cancelling only when done equals total means the cancel lands after every sheet is
        // built, while the file is being finished.
        if (done == total) p.cancel();
    });
    dialogs.paths.push_back(pathIn("book.xlsx"));
    dialogs.answers.push_back(MessageAnswer::Yes);  // overwrite
    runExcelExport(nullptr, session, kToday);
    WorkProgressDialog::setObserver({});
    EXPECT_EQ(heard, 7);  // 0 … 6 of 6 sheets
    EXPECT_EQ(test::readFile(dir / "book.xlsx"), "earlier workbook");
    EXPECT_FALSE(std::filesystem::exists(dir / ".book.xlsx.part"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{"指定のファイルは既に存在します。\n上書きしますがよろしいでしょうか?"});
}

TEST(WorkProgressDialog, CountsAreGroupedByThousands) {
    // Both numbers are grouped by thousands. The Pages unit puts its word before the count, the
    // Sheets unit after it.
    EXPECT_EQ(WorkProgressDialog::countText(WorkProgressDialog::Unit::Sheets, 1200, 5602),
              QStringLiteral("1,200 / 5,602 シート"));
    EXPECT_EQ(WorkProgressDialog::countText(WorkProgressDialog::Unit::Pages, 300, 5600),
              QStringLiteral("ページ 300 / 5,600"));
}

TEST(DefaultWorkbookName, PropertyNameAndDate) {
    struct Case {
        QString property, report;
        QString name;
    };
    // The third case turns each of / : * ? into an underscore. The fourth shows that blank
    // property and report names fall back to 報告書.
    for (const Case& c :
         {Case{"メゾン若葉", "報告書", "メゾン若葉_20261210.xlsx"}, Case{"", "受信報告", "受信報告_20261210.xlsx"},
          Case{"A/B:C*?", "報告書", "A_B_C___20261210.xlsx"}, Case{"  ", "  ", "報告書_20261210.xlsx"}})
        EXPECT_EQ(defaultWorkbookName(c.property, c.report, kToday), c.name) << c.property.toStdString();
}

}  // namespace
}  // namespace mireva::ui
