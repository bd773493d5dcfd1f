/*
 * Tests the judgement dialog CUnderStdDlg, built from a JudgementResult and a settings file, with
 * file and message dialogs answered by test::ScriptedDialogs. The fixture writes an ini with two
 * standard values and a result with two detail entries, and each test builds a fresh dialog from
 * them. The tests cover the value labels, the list model, the details being moved out of the
 * result on construction, the default button and Escape, saving the list as code page 932 CSV
 * (overwrite question, cancel, failed write, empty list) and the font of the value lines.
 */
#include "standards/ui/under_std_dlg.h"

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {
using test::cp;

class UnderStdDlgTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path ini = dir.dataFolder() / "Mireva.ini";
    test::ScriptedDialogs dialogs;
    JudgementResult result;

    void SetUp() override {
        // "CATV=50." is shown as written ("50. dBμV"), not reformatted; a key that is absent here,
        // such as the CATVUP key, is shown as "0.0".
        test::writeFile(ini, "[StandardValue]\r\nCATV=50.\r\nJCSAT4BH=45\r\n");
        result.belowStandardFlag = true;
        result.belowStandardRows = {2, 8};
        // The first place has two entries and the second has one, with an empty text, so the list
        // has three rows and the CSV's last line ends in an empty level field.
        result.belowStandardDetails = {
            {0, cp("1F:レベル"), {{93, "49.9"}, {252, "30"}}},
            {1, cp("2F:レベル"), {{0, ""}}},
        };
    }
    // The expected save: code page 932 bytes, CR LF line ends, the header line, then one line per
    // detail entry in the order given.
    const std::string csv =
        cp("測定場所,帯域,チャンネル,レベル\r\n1F:レベル,CATV,C13,49.9\r\n"
           "1F:レベル,JCSAT-3A(水平),K-2,30\r\n2F:レベル,地デジ,13,\r\n");
};

// Reads a cell's display text through the model, as a user would see it in the table.
QString cell(const CUnderStdDlg& dlg, int row, int column) {
    QAbstractItemModel* m = dlg.list()->model();
    return m->data(m->index(row, column)).toString();
}

TEST_F(UnderStdDlgTest, ShowsTheStoredValuesAndListsTheDetailsOnce) {
    CUnderStdDlg dlg(result, ini);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("基準値判定"));
    EXPECT_EQ(dlg.valueLabel(kStdCatv)->text(), QStringLiteral("CATV : 50. dBμV"));
    EXPECT_EQ(dlg.valueLabel(kStdJcsat4bH)->text(), QStringLiteral("JCSAT-4B（水平） : 45 dBμV"));
    EXPECT_EQ(dlg.valueLabel(kStdCatvUp)->text(), QStringLiteral("CATVUP : 0.0 dBμV"));

    QAbstractItemModel* m = dlg.list()->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c) headers << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"測定場所", "帯域", "チャンネル", "レベル"}));
    EXPECT_EQ(dlg.list()->columnWidth(0), 180);
    EXPECT_EQ(dlg.list()->columnWidth(2), 80);
    EXPECT_EQ(cell(dlg, 1, 0), QStringLiteral("1F:レベル"));
    EXPECT_EQ(cell(dlg, 1, 1), QStringLiteral("JCSAT-3A(水平)"));
    EXPECT_EQ(cell(dlg, 1, 2), QStringLiteral("K-2"));
    EXPECT_EQ(cell(dlg, 1, 3), QStringLiteral("30"));
    EXPECT_EQ(cell(dlg, 2, 0), QStringLiteral("2F:レベル"));

    // The details are used up; rows and flag stay for the grid.
    EXPECT_TRUE(result.belowStandardDetails.empty());
    EXPECT_EQ(result.belowStandardRows.size(), 2u);
    // A second dialog on the same result lists nothing, because the first one took the details.
    CUnderStdDlg again(result, ini);
    EXPECT_EQ(again.list()->model()->rowCount(), 0);
}

TEST_F(UnderStdDlgTest, OkIsTheDefaultAndEscapeCloses) {
    CUnderStdDlg dlg(result, ini);
    EXPECT_TRUE(dlg.okButton()->isDefault());
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(UnderStdDlgTest, SavesTheListToANewFile) {
    CUnderStdDlg dlg(result, ini);
    const QString out = QString::fromStdString((dir / "below.csv").string());
    // The scripted file dialog answers with this path; without it the save counts as cancelled.
    dialogs.paths.push_back(out);
    QTest::mouseClick(dlg.saveButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::SaveFile);
    // A CSV list, not a location table; named after the property, the list and the day.
    EXPECT_EQ(dialogs.fileRequests[0].filter, QStringLiteral("CSVファイル (*.csv *.CSV)"));
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, "csv");
    // The suggested name holds today's date, so it is compared with the date read while the test
    // runs.
    EXPECT_EQ(QFileInfo(dialogs.fileRequests[0].initial).fileName(),
              QStringLiteral("報告書_基準値判定_") + QDate::currentDate().toString("yyyyMMdd") + ".csv");
    EXPECT_EQ(test::readFile(dir / "below.csv"), csv);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("保存しました。"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
}

TEST_F(UnderStdDlgTest, AnExistingFileIsOverwrittenOnlyAfterYes) {
    const std::filesystem::path out = dir / "below.csv";
    test::writeFile(out, "keep");
    const QString question = QStringLiteral("指定のファイルは既に存在します。\n上書きしますがよろしいでしょうか?");
    CUnderStdDlg dlg(result, ini);

    dialogs.paths.push_back(QString::fromStdString(out.string()));
    // The first save is answered No, so the file keeps its old bytes "keep".
    dialogs.answers.push_back(MessageAnswer::No);
    dlg.saveCsv();
    EXPECT_EQ(dialogs.texts(), QStringList({question}));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(test::readFile(out), "keep");

    // The messages are cleared so that texts() lists only what the second save shows: the question
    // again, then the success message.
    dialogs.messages.clear();
    dialogs.paths.push_back(QString::fromStdString(out.string()));
    dialogs.answers.push_back(MessageAnswer::Yes);
    dlg.saveCsv();
    EXPECT_EQ(dialogs.texts(), QStringList({question, "保存しました。"}));
    EXPECT_EQ(test::readFile(out), csv);
}

TEST_F(UnderStdDlgTest, CancelWritesNothingAndAFailedWriteIsReported) {
    CUnderStdDlg dlg(result, ini);
    // With no path scripted, the file dialog returns nothing, and no message may follow.
    dlg.saveCsv();  // no path scripted: cancelled
    EXPECT_TRUE(dialogs.messages.empty());

    // The folder "missing" does not exist, so the write fails; only the start of the error text is
    // fixed.
    dialogs.paths.push_back(QString::fromStdString((dir / "missing" / "below.csv").string()));
    dlg.saveCsv();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("保存できませんでした。")));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
}

TEST_F(UnderStdDlgTest, EmptyDetailsSaveTheHeaderAlone) {
    result.belowStandardDetails.clear();
    CUnderStdDlg dlg(result, ini);
    dialogs.paths.push_back(QString::fromStdString((dir / "empty.csv").string()));
    dlg.saveCsv();
    // With no details the file still gets its header line.
    EXPECT_EQ(test::readFile(dir / "empty.csv"), cp("測定場所,帯域,チャンネル,レベル\r\n"));
}

// Every value line is drawn in one face that holds all its characters: the figures
// of "地デジ : 60.0 dBμV" look like those of "CATV : 65.0 dBμV".
TEST_F(UnderStdDlgTest, EveryValueLineIsDrawnInOneFace) {
    CUnderStdDlg dlg(result, ini);
    // The UHF label's resolved family is the reference; each label must resolve to the same
    // family, and every code point of its text must be in that font.
    const QString family = QFontInfo(dlg.valueLabel(kStdUhf)->font()).family();
    for (int key = 0; key < kStandardValueCount; ++key) {
        QLabel* label = dlg.valueLabel(key);
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(QFontInfo(label->font()).family(), family);
        const QFontMetrics metrics(label->font());
        for (const uint c : label->text().toUcs4()) EXPECT_TRUE(metrics.inFontUcs4(c)) << std::hex << c;
    }
}

}  // namespace
}  // namespace mireva::ui
