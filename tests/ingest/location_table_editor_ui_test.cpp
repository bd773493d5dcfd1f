/*
 * Drives the location-table editor dialog (CCreateFileDlg) and its list model through the widgets
 * a user would touch, found by object name, and checks the rows, the form and the messages that
 * come back. The fixture builds a temporary folder, the scripted dialogs and the editor. Each
 * message box or file dialog the editor opens is recorded in `dialogs` and takes the next queued
 * answer or path, and an empty path queue stands for a cancelled file dialog. Recorded messages
 * pile up until a test clears them. The last test saves a table, passes it through the read wizard
 * and an aggregation run, and checks the worksheet that results.
 */
#include "ingest/ui/location_table_editor.h"
#include "ingest/ui/location_table_model.h"

#include <QApplication>
#include <QDateEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text.h"

#include "core/channel_catalog.h"
#include "core/worksheet_document.h"
#include "ingest/aggregation_run.h"
#include "ingest/ui/drop_edit.h"
#include "ingest/ui/read_wizard.h"
#include "ingest/ui/wizard_pages.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {
namespace fs = std::filesystem;

// Exact texts the editor shows. Tests compare them whole, so any change in the dialog's wording
// must be made here too.
const QString kAddRefused = QStringLiteral("拡張子が集計対象外のため\n追加できません");
const QString kSelectRow = QStringLiteral("行を選択してください。");
const QString kEditRefused = QStringLiteral("「データロガー」「PNG」「MP4」は集計対象外のため\n編集できません");
const QString kNameMissing = QStringLiteral("ファイル名を入力してください。");
const QString kOverwrite = QStringLiteral("指定のファイルは既に存在します。\n上書きしますがよろしいでしょうか?");
const QString kSaveQuestion = QStringLiteral("測定場所管理表を保存しますか？");
// The first line of a location table as the editor writes it and as `loadTable` puts in front of
// its rows: seven columns in the order of the kCol* indices, ending in CRLF.
const std::string kHeader = "NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n";

// Gives a filesystem path in the form the widgets hold, so field texts and dialog requests can be
// compared with it; fromStdString reads the narrow string as UTF-8.
QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

// Types any text, one key press per character (QTest::keyClicks takes ASCII only).
void type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        // Each character goes out as its own text with Key_unknown, so the field's input filtering
        // sees it as one typed character; this is how full-width and unencodable characters reach
        // the placement checks.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Members are built in the order they are declared: the temporary folder and the scripted dialogs
// exist before the editor and are destroyed after it.
class LocationTableEditor : public ::testing::Test {
protected:
    // Finds a child widget by object name. A name that is not found is recorded as a failure, with
    // the name attached.
    template <class T>
    T* child(const char* name) {
        T* w = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void press(const char* name) { child<QPushButton>(name)->click(); }
    // Fills the three text fields with setText rather than key events. The default empty strings
    // clear both placement fields, so a later add does not pick up places left over from an
    // earlier one.
    void fillForm(const QString& fileName, const QString& p1 = {}, const QString& p2 = {}) {
        child<QLineEdit>("fileNameEdit")->setText(fileName);
        child<QLineEdit>("placement1Edit")->setText(p1);
        child<QLineEdit>("placement2Edit")->setText(p2);
    }
    // The rows come from the form, so the radio buttons and the date picker keep whatever state
    // they already have.
    void add(const QString& fileName, const QString& p1 = {}, const QString& p2 = {}) {
        fillForm(fileName, p1, p2);
        press("addButton");
    }
    // Each row is selected through its column-0 index with the Rows flag, so the whole row is
    // taken. An empty list leaves nothing selected, which the delete and edit checks treat as no
    // choice. The order given is the order of the select calls.
    void select(std::initializer_list<int> rows) {
        QItemSelectionModel* sm = dialog.list()->selectionModel();
        sm->clearSelection();
        for (int r : rows)
            sm->select(dialog.list()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Reads column `c` of every row, in list order, from the editor's own rows, not from the view.
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (const LocationTableRow& r : dialog.rows()) out.push_back(r[c]);
        return out;
    }
    // Setting the load field's text is enough to read the table; the tests expect the rows
    // straight after, with no key press or button.
    void loadTable(const std::string& lines) {
        test::writeFile(dir / "loaded.csv", kHeader + lines);
        child<QLineEdit>("loadEdit")->setText(qpath(dir / "loaded.csv"));
    }

    // The temporary folder that holds every file a test writes or the editor saves.
    test::TempDir dir;
    // Queued answers and paths for the editor's message boxes and file dialogs, together with the
    // record of what was shown.
    test::ScriptedDialogs dialogs;
    CCreateFileDlg dialog;
};

// The list's model keeps Qt's rules for item models through every change the editor
// makes to it.
TEST(LocationTableModel, KeepsTheItemModelRulesThroughItsChanges) {
    // With no editor in front of it, the model alone goes through every kind of change the editor
    // makes to it.
    LocationTableModel model;
    // Fatal mode stops the test at the first broken model rule, so each step below is checked as
    // it is made.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto row = [](const char* name) {
        LocationTableRow r;
        r[kColNo] = "1";
        r[kColDataType] = "SINGLE";
        r[kColFileName] = name;
        return r;
    };
    // Traced: a,b, then a,b,c,d; replacing row 1 gives a,e,c,d; removing rows 0 and 2 leaves e,d,
    // so two rows remain.
    model.setRows({row("a.csv"), row("b.csv")});
    model.appendRows({row("c.csv"), row("d.csv")});
    model.replaceRow(1, row("e.csv"));
    model.removeRowsAndRenumber({0, 2});
    EXPECT_EQ(model.rowCount(), 2);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(LocationTableEditor, OpensEmptyWithTheListAndFormAsDescribed) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("測定場所管理表の作成"));
    QTableView* list = dialog.list();
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    const char* names[] = {"NO", "DATA_TYPE", "DATE", "FILE_TYPE", "FILE_NAME", "PLACEMENT1", "PLACEMENT2"};
    // Column widths in pixels, in the same order as the header names.
    const int widths[] = {50, 90, 90, 90, 170, 170, 170};
    ASSERT_EQ(list->model()->columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(names[c]));
        EXPECT_EQ(list->columnWidth(c), widths[c]) << names[c];
    }
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_TRUE(child<QRadioButton>("singleRadio")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("multiRadio")->isChecked());
    // A new editor starts on today's date, so the test compares against the current date rather
    // than a fixed one.
    EXPECT_EQ(child<QDateEdit>("datePicker")->date(), QDate::currentDate());
    EXPECT_TRUE(child<QPushButton>("exitButton")->isDefault());
}

// Traced: a,b,c get NO 1,2,3. Deleting row 1 leaves a,c, renumbered 1,2. Adding d and e gives 1 to
// 4, and deleting rows 0 and 3 leaves c,d, renumbered 1,2.
TEST_F(LocationTableEditor, AddNumbersRowsAndDeleteRenumbers) {
    add("a.csv", "1F", "101");
    add("b.csv", "1F", "102");
    add("c.csv", "1F", "103");
    EXPECT_EQ(column(kColNo), (std::vector<std::string>{"1", "2", "3"}));
    select({1});
    press("deleteButton");
    EXPECT_EQ(column(kColNo), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(kColFileName), (std::vector<std::string>{"a.csv", "c.csv"}));

    add("d.csv");
    add("e.csv");
    select({0, 3});  // several rows at once, not adjacent
    press("deleteButton");
    EXPECT_EQ(column(kColNo), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(kColFileName), (std::vector<std::string>{"c.csv", "d.csv"}));
    EXPECT_TRUE(dialogs.messages.empty());

    // Delete with no row selected gives one warning and leaves the two rows.
    select({});
    press("deleteButton");
    EXPECT_EQ(dialogs.texts(), QStringList{kSelectRow});
    EXPECT_EQ(dialog.rows().size(), 2u);
}

TEST_F(LocationTableEditor, TheDeleteKeyInTheListDeletesTheSelectedRows) {
    add("a.csv");
    add("b.csv");
    add("c.csv");
    // The list must be shown and hold focus before the Delete key reaches it.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.list()->setFocus();
    select({0, 2});
    QTest::keyClick(dialog.list(), Qt::Key_Delete);
    EXPECT_EQ(column(kColFileName), std::vector<std::string>{"b.csv"});
    // The one row left, b.csv, is renumbered to 1.
    EXPECT_EQ(column(kColNo), std::vector<std::string>{"1"});
}

TEST_F(LocationTableEditor, AddTakesTheFormAndChecksTheFileName) {
    // The form maps to a row like this: the MULTI radio gives "MULTI", the date is written as
    // yyyyMMdd ("20130405"), FILE_TYPE becomes "CSV", and both placements are stored in code page
    // 932 bytes, as test::cp gives them.
    child<QRadioButton>("multiRadio")->setChecked(true);
    child<QDateEdit>("datePicker")->setDate(QDate(2013, 4, 5));
    add("m.csv", "１Ｆ", "ﾛﾋﾞｰ");
    ASSERT_EQ(dialog.rows().size(), 1u);
    LocationTableRow expected;
    expected.field = {"1", "MULTI", "20130405", "CSV", "m.csv", test::cp("１Ｆ"), test::cp("ﾛﾋﾞｰ")};
    EXPECT_EQ(dialog.rows()[0], expected);

    // Outcomes shown by these cases: a name ending in .bak and a name with no dot are added, an
    // empty name is told as missing, and ".png" and ".Csv" are refused as the wrong kind.
    struct Case {
        const char* name;
        bool accepted;
        QString message;
    };
    // An empty name is missing, not of the wrong kind: the message of "編集" says so.
    const Case cases[] = {{"data.CSV.bak", true, {}},
                          {"csvfile", true, {}},
                          {"", false, kNameMissing},
                          {"x.png", false, kAddRefused},
                          {"x.Csv", false, kAddRefused}};
    for (const Case& c : cases) {
        // Messages are cleared for each case, so every case is checked against its own warning
        // alone.
        dialogs.messages.clear();
        size_t before = dialog.rows().size();
        add(QString::fromUtf8(c.name));
        // An accepted name adds exactly one row, and a refused name adds none.
        EXPECT_EQ(dialog.rows().size(), before + (c.accepted ? 1 : 0)) << c.name;
        EXPECT_EQ(dialogs.texts(), c.accepted ? QStringList{} : QStringList{c.message}) << c.name;
        if (!c.accepted) {
            // A refused name gets a warning icon.
            EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning) << c.name;
        }
    }
}

TEST_F(LocationTableEditor, LoadShowsNoAsWrittenAndSaveRenumbers) {
    // The NO values 5 and 9 are kept as written when the table is loaded, and the code page 932
    // placement is shown decoded in the list.
    loadTable("5,SINGLE,20130405,CSV,a.csv,1F,101\r\n9,MULTI,20130405,CSV,b.csv," + test::cp("屋上") + ",\r\n");
    EXPECT_EQ(column(kColNo), (std::vector<std::string>{"5", "9"}));
    EXPECT_EQ(dialog.list()->model()->index(1, kColPlacement1).data().toString(), QStringLiteral("屋上"));

    // The next save dialog returns this path.
    dialogs.paths.push_back(qpath(dir / "saved.csv"));
    EXPECT_TRUE(dialog.saveTable());
    // Saving writes the rows as 1 and 2, whatever NO they had when loaded; the placement is
    // written back as the same code page 932 bytes.
    EXPECT_EQ(
        test::readFile(dir / "saved.csv"),
        kHeader + "1,SINGLE,20130405,CSV,a.csv,1F,101\r\n2,MULTI,20130405,CSV,b.csv," + test::cp("屋上") + ",\r\n");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::SaveFile);
    EXPECT_EQ(dialogs.fileRequests[0].filter, QStringLiteral("測定場所管理番号表 (*.csv *.CSV)"));
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, QStringLiteral("csv"));
    // The target is a new file, so there is no overwrite question.
    EXPECT_TRUE(dialogs.messages.empty());  // a new file: no overwrite question
}

// Typing keeps the list until the text names a table: the texts on the way, a
// folder, a missing file and a file that is not a table pass in silence.
TEST_F(LocationTableEditor, TypingTheLoadPathKeepsTheListUntilItNamesATable) {
    // An unsaved row, so that a load which would replace the list has to ask first.
    add("kept.csv");
    test::writeFile(dir / "t.csv", kHeader + "1,SINGLE,20130405,CSV,a.csv,1F,101\r\n");
    // A file named like the table with .png after it, holding binary content rather than a table.
    test::writeFile(dir / "t.csv.png", std::string("\x89PNG\r\n\x1A\n\0\0", 10));
    QLineEdit* edit = child<QLineEdit>("loadEdit");
    const QString path = qpath(dir / "t.csv");
    edit->setFocus();
    // Every prefix of the path names either nothing or only a folder, so the list keeps kept.csv
    // and nothing is asked.
    QTest::keyClicks(edit, qpath(dir.path()) + "/t.cs");
    EXPECT_EQ(column(kColFileName), std::vector<std::string>{"kept.csv"});
    EXPECT_TRUE(dialogs.messages.empty());

    // The last character makes it name the table: the unsaved row is asked for (Yes).
    QTest::keyClicks(edit, "v");
    // The question about discarding kept.csv got no queued answer; per the test's comment, that
    // counts as Yes, and the table replaced the list.
    ASSERT_EQ(edit->text(), path);
    EXPECT_EQ(column(kColFileName), std::vector<std::string>{"a.csv"});
    EXPECT_EQ(dialogs.texts(), QStringList{CCreateFileDlg::discardQuestion()});

    // On past it to a picture, and back: the list stays, nothing is asked or told.
    dialogs.messages.clear();
    // b.csv makes the list unsaved again before the field goes past the table to the picture and
    // then back.
    add("b.csv");
    QTest::keyClicks(edit, ".png");
    for (int i = 0; i < 4; ++i) QTest::keyClick(edit, Qt::Key_Backspace);
    // Typing back to the same path does not read the table again: b.csv stays and nothing is
    // asked.
    ASSERT_EQ(edit->text(), path);
    EXPECT_EQ(column(kColFileName), (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_TRUE(dialogs.messages.empty());

    // A pasted path is typed too.
    edit->selectAll();
    // insert() replaces the selected text the way a paste would, and the path it gives names the
    // picture, not a table.
    edit->insert(qpath(dir / "t.csv.png"));
    EXPECT_EQ(column(kColFileName), (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A table that would replace a list with unsaved rows is asked for; No keeps the rows
// and takes the field's last change back. A list as loaded or saved goes without a
// question.
TEST_F(LocationTableEditor, ALoadOverUnsavedRowsAsksFirst) {
    // A loaded table with one row is the starting point, and another table waits to be read over
    // it.
    loadTable("1,SINGLE,20130405,CSV,a.csv,1F,101\r\n");
    test::writeFile(dir / "other.csv", kHeader + "1,SINGLE,20130405,CSV,o.csv,1F,101\r\n");
    auto* edit = child<DropEdit>("loadEdit");
    const QString loaded = edit->text();
    const QString other = qpath(dir / "other.csv");
    // b.csv is an unsaved change on top of the loaded table.
    add("b.csv", "2F");
    ASSERT_EQ(dialog.rows().size(), 2u);

    // Typed: the keystroke that makes the text name a table is taken back.
    edit->setFocus();
    edit->selectAll();
    // Every prefix short of the full path names no table, so no question comes up.
    QTest::keyClicks(edit, other.chopped(1));
    EXPECT_TRUE(dialogs.messages.empty());
    // The next question, the one the final keystroke brings up, is answered No.
    dialogs.answers = {MessageAnswer::No};
    QTest::keyClicks(edit, other.right(1));
    EXPECT_EQ(dialogs.texts(), QStringList{CCreateFileDlg::discardQuestion()});
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    // After No the field is back to its text before the keystroke, and the cursor is at its end,
    // where typing left it.
    EXPECT_EQ(edit->text(), other.chopped(1));
    EXPECT_EQ(edit->cursorPosition(), other.size() - 1);
    EXPECT_EQ(column(kColFileName), (std::vector<std::string>{"a.csv", "b.csv"}));

    // Deleting counts as an unsaved change too; a drop asks as typing does, and No
    // puts the field back as it was before the drop.
    dialogs.messages.clear();
    // setText to the loaded path also asks, because b.csv is still unsaved; with no answer queued
    // it goes ahead, so the table is read again and only a.csv is left.
    edit->setText(loaded);
    EXPECT_EQ(dialogs.texts(), QStringList{CCreateFileDlg::discardQuestion()});  // answered Yes: read afresh
    EXPECT_EQ(column(kColFileName), std::vector<std::string>{"a.csv"});
    add("b.csv");
    // Adding b.csv and then deleting a.csv leaves only b.csv; the list differs from the file, so
    // the drop below has to ask.
    select({0});
    press("deleteButton");
    dialogs.messages.clear();
    dialogs.answers = {MessageAnswer::No};
    // takeDroppedPath accepts the path (true) even though No is answered after it; the field goes
    // back to the loaded path and the list is unchanged.
    ASSERT_TRUE(edit->takeDroppedPath(other));
    EXPECT_EQ(dialogs.texts(), QStringList{CCreateFileDlg::discardQuestion()});
    EXPECT_EQ(edit->text(), loaded);
    EXPECT_EQ(column(kColFileName), std::vector<std::string>{"b.csv"});

    // Saved: nothing is lost, the table is read at once.
    dialogs.messages.clear();
    dialogs.paths = {qpath(dir / "saved.csv")};
    // Once the list has been saved it holds nothing that could be lost, so the next drop reads
    // other.csv without a question.
    ASSERT_TRUE(dialog.saveTable());
    ASSERT_TRUE(edit->takeDroppedPath(other));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(column(kColFileName), std::vector<std::string>{"o.csv"});
}

// Enter reads the file named in the field, the one already shown afresh, and never
// ends the dialog; a file it cannot read is told and the list stays.
TEST_F(LocationTableEditor, EnterInTheLoadFieldLoadsAndDoesNothingElse) {
    loadTable("1,SINGLE,20130405,CSV,a.csv,1F,101\r\n");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* edit = child<QLineEdit>("loadEdit");
    edit->setFocus();
    // The file is rewritten under a field that already names it, so Enter can be seen to read it
    // afresh rather than keep the old rows.
    test::writeFile(dir / "loaded.csv", kHeader + "1,MULTI,20130405,CSV,changed.csv,1F,101\r\n");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(edit, key);
        // Exit is the default button, but Enter in the load field loads the file and the dialog
        // stays open.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(column(kColFileName), std::vector<std::string>{"changed.csv"});
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();
    }

    edit->selectAll();
    QTest::keyClicks(edit, qpath(dir / "missing.csv"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // A file that cannot be opened is told in three lines: what failed, the path, and the reason.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("測定場所管理表を開けません。\n") + qpath(dir / "missing.csv") +
                          QStringLiteral("\nファイルまたはフォルダが見つかりません。")});
    EXPECT_EQ(column(kColFileName), std::vector<std::string>{"changed.csv"});

    // An empty field: nothing to read.
    dialogs.messages.clear();
    // Enter on an empty field reads nothing and says nothing, and the row stays.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialog.rows().size(), 1u);
}

// A file that is not a location table is refused, named with the reason, whether it
// is dropped, chosen with "参照" or typed and confirmed with Enter; the list stays.
TEST_F(LocationTableEditor, AFileThatIsNotATableIsRefusedAndTheListStays) {
    loadTable("1,SINGLE,20130405,CSV,a.csv,1F,101\r\n");
    const std::vector<LocationTableRow> before = dialog.rows();
    // The first line every refusal starts with; the path and the case's reason follow.
    const QString notATable = QStringLiteral("測定場所管理表ではないため読み出せません。\n");
    struct Case {
        const char* file;
        std::string content;
        QString reason;
    };
    // The four reasons in order: binary content, a first line that is not the table header, no row
    // whose NO is within 1 to 100000 ("a" and "0" both fall outside), and an empty file.
    const Case cases[] = {
        {"picture.csv", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
         QStringLiteral("文字以外のデータを含んでいます（テキストのCSVファイルではありません）。")},
        {"S0001.csv", "測定データ名,S\r\n13,地上デジタル,473.142857,61.5\r\n",
         QStringLiteral("1行目が見出し「NO,DATA_TYPE,DATE,…」ではありません。")},
        {"numbers.csv", kHeader + "a,SINGLE\r\n0,MULTI\r\n", QStringLiteral("NOが1～100000の行がありません。")},
        {"empty.csv", "", QStringLiteral("ファイルが空です。")},
    };
    auto* edit = child<DropEdit>("loadEdit");
    dialog.show();
    for (const Case& c : cases) {
        test::writeFile(dir / c.file, c.content);
        const QString path = qpath(dir / c.file);
        // The expected message has the common first line, then the path, then the reason.
        const QString expected = notATable + path + "\n" + c.reason;
        // Dropped.
        dialogs.messages.clear();
        ASSERT_TRUE(edit->takeDroppedPath(path));
        EXPECT_EQ(dialogs.texts(), QStringList{expected}) << c.file;
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
        EXPECT_EQ(dialog.rows(), before) << c.file;
        // Chosen with "参照" (the same file again: read afresh, refused again).
        dialogs.messages.clear();
        dialogs.paths = {path};
        // Browse takes the same path again, and the file is read again and refused again.
        press("browseButton");
        EXPECT_EQ(dialogs.texts(), QStringList{expected}) << c.file;
        EXPECT_EQ(dialog.rows(), before) << c.file;
        // Typed: quiet until Enter.
        dialogs.messages.clear();
        edit->clear();
        edit->setFocus();
        // Typing the whole path shows nothing; only Enter below makes the refusal appear.
        QTest::keyClicks(edit, path);
        EXPECT_TRUE(dialogs.messages.empty()) << c.file;
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialogs.texts(), QStringList{expected}) << c.file;
        EXPECT_EQ(dialog.rows(), before) << c.file;
        // A refusal after Enter does not close the dialog.
        EXPECT_TRUE(dialog.isVisible());
    }

    // A folder dropped on the field.
    dialogs.messages.clear();
    // A folder is refused with its own reason, and the rows stay as they were.
    ASSERT_TRUE(edit->takeDroppedPath(qpath(dir.path())));
    EXPECT_EQ(dialogs.texts(), QStringList{notATable + qpath(dir.path()) +
                                           QStringLiteral("\nファイルではありません（フォルダなど）。")});
    EXPECT_EQ(dialog.rows(), before);
}

TEST_F(LocationTableEditor, BrowseLoadsTheChosenTable) {
    test::writeFile(dir / "b.csv", kHeader + "1,SINGLE,20130405,CSV,a.csv,1F,101\r\n");
    dialogs.paths.push_back(qpath(dir / "b.csv"));
    press("browseButton");
    // One open-file request is made, with the table filter.
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(dialogs.fileRequests[0].filter, QStringLiteral("測定場所管理番号表 (*.csv *.CSV)"));
    EXPECT_EQ(child<QLineEdit>("loadEdit")->text(), qpath(dir / "b.csv"));
    EXPECT_EQ(dialog.rows().size(), 1u);

    // Cancelling the dialog changes nothing.
    press("browseButton");
    EXPECT_EQ(dialog.rows().size(), 1u);
}

TEST_F(LocationTableEditor, ADroppedTableIsLoaded) {
    test::writeFile(dir / "dropped.csv", kHeader + "3,SINGLE,20130405,CSV,a.csv,1F,101\r\n");
    auto* edit = child<DropEdit>("loadEdit");
    ASSERT_NE(edit, nullptr);
    QMimeData mime;
    // Two local files in one drag; the field takes the first one only, as the text check below
    // shows.
    mime.setUrls({QUrl::fromLocalFile(qpath(dir / "dropped.csv")), QUrl::fromLocalFile(qpath(dir / "other.csv"))});
    // The drag-enter has to be accepted, or the drop that follows would not reach the field.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &drop);
    EXPECT_EQ(edit->text(), qpath(dir / "dropped.csv"));
    // The dropped table is read, and its NO of 3 is kept as written.
    EXPECT_EQ(column(kColNo), std::vector<std::string>{"3"});
}

TEST_F(LocationTableEditor, SelectingOneRowCopiesItIntoTheForm) {
    loadTable(
        "1,MULTI,20140102,CSV,m.csv,2F,201\r\n2,PNG,20150607,PNG,p.png,3F,\r\n3,SINGLE,2016,CSV,s.csv,"
        "LONGNAME9,x\r\n");
    auto* single = child<QRadioButton>("singleRadio");
    auto* multi = child<QRadioButton>("multiRadio");
    auto* date = child<QDateEdit>("datePicker");
    select({0});
    // MULTI in the row checks the multi radio and unchecks single.
    EXPECT_TRUE(multi->isChecked());
    EXPECT_FALSE(single->isChecked());
    EXPECT_EQ(date->date(), QDate(2014, 1, 2));
    EXPECT_EQ(child<QLineEdit>("fileNameEdit")->text(), QStringLiteral("m.csv"));
    EXPECT_EQ(child<QLineEdit>("placement1Edit")->text(), QStringLiteral("2F"));
    EXPECT_EQ(child<QLineEdit>("placement2Edit")->text(), QStringLiteral("201"));

    // Another kind leaves the radio buttons as they are; the date is still taken.
    select({1});
    EXPECT_TRUE(multi->isChecked());
    EXPECT_EQ(date->date(), QDate(2015, 6, 7));
    EXPECT_EQ(child<QLineEdit>("placement2Edit")->text(), QString());

    // An unreadable date leaves the picker; a longer hand-made name is shown whole.
    select({2});
    EXPECT_TRUE(single->isChecked());
    // The picker keeps 2015-06-07 from the row before, because "2016" cannot be read.
    EXPECT_EQ(date->date(), QDate(2015, 6, 7));
    EXPECT_EQ(child<QLineEdit>("placement1Edit")->text(), QStringLiteral("LONGNAME9"));

    // A second row joins the selection: the form stays.
    dialog.list()->selectionModel()->select(dialog.list()->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(child<QLineEdit>("fileNameEdit")->text(), QStringLiteral("s.csv"));
}

TEST_F(LocationTableEditor, ClickingARowCopiesItIntoTheForm) {
    loadTable("1,MULTI,20140102,CSV,m.csv,2F,201\r\n");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The click lands in the middle of the file-name cell, inside the list's viewport.
    QRect cell = dialog.list()->visualRect(dialog.list()->model()->index(0, kColFileName));
    QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(child<QLineEdit>("fileNameEdit")->text(), QStringLiteral("m.csv"));
    EXPECT_TRUE(child<QRadioButton>("multiRadio")->isChecked());
}

TEST_F(LocationTableEditor, EditReplacesTheFirstSelectedRowAndKeepsItsNo) {
    loadTable("4,SINGLE,20130405,CSV,a.csv,1F,101\r\n8,MULTI,20130405,CSV,b.csv,1F,102\r\n");
    // Row 1 is selected first and row 0 after it, yet the edit below replaces row 0, the first in
    // list order, and keeps its NO of 4.
    select({1, 0});
    child<QRadioButton>("multiRadio")->setChecked(true);
    child<QDateEdit>("datePicker")->setDate(QDate(2020, 12, 31));
    fillForm("renamed.txt", "2F", "");  // the extension is not checked here
    press("editButton");
    LocationTableRow expected;
    // The file name renamed.txt is stored with FILE_TYPE "CSV"; edit does not check the extension
    // the way add does.
    expected.field = {"4", "MULTI", "20201231", "CSV", "renamed.txt", "2F", ""};
    EXPECT_EQ(dialog.rows()[0], expected);
    EXPECT_EQ(dialog.rows()[1][kColFileName], "b.csv");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LocationTableEditor, EditRefusals) {
    // Rows that cannot be edited: one of data type PNG, one of file type MP4, one with data type
    // "single" in lower case, and then a plain SINGLE CSV row.
    loadTable(
        "1,PNG,20130405,PNG,d.png,1F,101\r\n2,SINGLE,20130405,MP4,e.mp4,1F,\r\n3,single,20130405,CSV,f.csv,1F,"
        "\r\n4,SINGLE,20130405,CSV,g.csv,1F,\r\n");
    const std::vector<LocationTableRow> before = dialog.rows();
    struct Case {
        std::vector<int> rows;
        QString fileName;
        QString message;
    };
    // No selection asks for a row; rows 0, 1 and 2 are refused as not editable; row 3 is editable
    // but has an empty file name, so the name is asked for.
    const Case cases[] = {
        {{}, "ok.csv", kSelectRow},    {{0}, "ok.csv", kEditRefused}, {{1}, "ok.csv", kEditRefused},
        {{2}, "ok.csv", kEditRefused}, {{3}, "", kNameMissing},
    };
    for (const Case& c : cases) {
        QItemSelectionModel* sm = dialog.list()->selectionModel();
        sm->clearSelection();
        for (int r : c.rows)
            sm->select(dialog.list()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        fillForm(c.fileName, "9F", "901");  // after the selection, which fills the form
        dialogs.messages.clear();
        press("editButton");
        // Each case shows exactly one warning.
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << c.message.toStdString();
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    }
    // None of the refused edits changed any row.
    EXPECT_EQ(dialog.rows(), before);
}

TEST_F(LocationTableEditor, PlacementFieldsTakeSevenCharactersAndNoComma) {
    struct Case {
        const char* field;
        QString typed;
        QString kept;
    };
    // Limits shown here: placements take at most seven characters, and a full-width letter counts
    // as one; commas are dropped from placements and from file names; a character with no code
    // page 932 form is refused while a typed "?" is kept.
    const Case cases[] = {
        {"placement1Edit", "1234567890", "1234567"}, {"placement2Edit", "ａｂｃｄｅｆｇｈ", "ａｂｃｄｅｆｇ"},
        {"placement1Edit", "1,2,3", "123"},          {"fileNameEdit", "a,b.csv", "ab.csv"},
        {"placement1Edit", "1F한?", "1F?"},  // no code page 932 form: refused; a typed "?" stays
    };
    for (const Case& c : cases) {
        QLineEdit* edit = child<QLineEdit>(c.field);
        edit->clear();
        // type() sends one key per character, so the full-width and Hangul characters reach the
        // field as typed input.
        type(edit, c.typed);
        EXPECT_EQ(edit->text(), c.kept) << c.field;
    }
}

// A hand-made table may hold a longer place name: shown whole, it can be shortened,
// not grown, and a new text is held to seven characters again.
TEST_F(LocationTableEditor, PlacementKeepsItsSevenCharacterLimitAfterALongerStoredName) {
    // Row 0 holds a ten-character PLACEMENT1, longer than the field would let anyone type.
    loadTable("1,SINGLE,20130405,CSV,a.csv,ABCDEFGHIJ,101\r\n2,SINGLE,20130405,CSV,b.csv,1F,102\r\n");
    QLineEdit* p1 = child<QLineEdit>("placement1Edit");
    select({0});
    EXPECT_EQ(p1->text(), QStringLiteral("ABCDEFGHIJ"));
    p1->setFocus();
    p1->end(false);
    // At ten characters the field takes no more.
    QTest::keyClicks(p1, "K");
    EXPECT_EQ(p1->text(), QStringLiteral("ABCDEFGHIJ"));  // cannot grow
    QTest::keyClick(p1, Qt::Key_Backspace);
    // After a backspace there are nine; the K typed next is refused, so the name is not allowed
    // back up to ten.
    QTest::keyClicks(p1, "K");
    EXPECT_EQ(p1->text(), QStringLiteral("ABCDEFGHI"));  // shortened, and stays so
    p1->selectAll();
    // Replacing all the text brings the seven-character limit back: 1234567.
    QTest::keyClicks(p1, "1234567890");
    EXPECT_EQ(p1->text(), QStringLiteral("1234567"));
    // After another row was clicked, the long row's limit does not linger either.
    select({0});
    // Showing the long row and then a short one leaves no trace of the longer limit on new text.
    select({1});
    p1->selectAll();
    QTest::keyClicks(p1, "abcdefghij");
    EXPECT_EQ(p1->text(), QStringLiteral("abcdefg"));
}

TEST_F(LocationTableEditor, SavingOverAnExistingFileAsksFirst) {
    add("a.csv", "1F");
    test::writeFile(dir / "old.csv", "old");
    // Two saves, both to the existing file: the first is answered No and the second Yes.
    dialogs.paths = {qpath(dir / "old.csv"), qpath(dir / "old.csv")};
    dialogs.answers = {MessageAnswer::No, MessageAnswer::Yes};
    // No returns false and the old content stays.
    EXPECT_FALSE(dialog.saveTable());
    EXPECT_EQ(test::readFile(dir / "old.csv"), "old");
    EXPECT_TRUE(dialog.saveTable());
    // The DATE column is compared against the row's own value, since a new row takes today's date.
    EXPECT_EQ(test::readFile(dir / "old.csv"),
              kHeader + "1,SINGLE," + dialog.rows()[0][kColDate] + ",CSV,a.csv,1F,\r\n");
    EXPECT_EQ(dialogs.texts(), (QStringList{kOverwrite, kOverwrite}));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Question);

    // Cancelling the save dialog writes nothing and asks nothing; it offered the file
    // saved last.
    dialogs.messages.clear();
    EXPECT_FALSE(dialog.saveTable());
    EXPECT_TRUE(dialogs.messages.empty());
    // Both save paths have been used, so this save dialog is cancelled; it was opened on the path
    // saved last.
    EXPECT_EQ(dialogs.fileRequests.back().initial, qpath(dir / "old.csv"));
}

TEST_F(LocationTableEditor, AFailedSaveIsReported) {
    add("a.csv", "1F");
    // The parent folder does not exist.
    dialogs.paths.push_back(qpath(dir / "missing" / "t.csv"));
    EXPECT_FALSE(dialog.saveTable());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("測定場所管理表を保存できませんでした。\n")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(qpath(dir / "missing" / "t.csv")));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    // A failed save does not create the missing folder.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(LocationTableEditor, FinishAsksToSaveAndCloses) {
    struct Case {
        const char* name;
        std::deque<MessageAnswer> answers;
        std::deque<QString> paths;
        QStringList messages;
        bool closed;
        bool written;
    };
    const QString target = qpath(dir / "end.csv");
    // In every case the dialog closes with Accepted. A cancelled save dialog or a declined
    // overwrite closes it without writing anything.
    const Case cases[] = {
        {"no", {MessageAnswer::No}, {}, {kSaveQuestion}, true, false},
        {"yes, save dialog cancelled", {MessageAnswer::Yes}, {}, {kSaveQuestion}, true, false},
        {"yes, saved", {MessageAnswer::Yes}, {target}, {kSaveQuestion}, true, true},
        {"yes, overwrite declined",
         {MessageAnswer::Yes, MessageAnswer::No},
         {target},
         {kSaveQuestion, kOverwrite},
         true,
         false},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove(dir / "end.csv", ec);
        // Only the overwrite case (two expected messages) starts with an existing file holding
        // "old".
        if (c.messages.size() == 2) test::writeFile(dir / "end.csv", "old");
        // Each case gets a fresh editor with one added row, so it has something unsaved to ask
        // about.
        CCreateFileDlg dlg;
        dlg.findChild<QLineEdit*>("fileNameEdit")->setText("a.csv");
        dlg.findChild<QPushButton*>("addButton")->click();
        dlg.show();
        dialogs.messages.clear();
        dialogs.answers = c.answers;
        dialogs.paths = c.paths;
        dlg.findChild<QPushButton*>("exitButton")->click();
        EXPECT_EQ(dialogs.texts(), c.messages) << c.name;
        EXPECT_EQ(!dlg.isVisible(), c.closed) << c.name;
        EXPECT_EQ(dlg.result(), c.closed ? QDialog::Accepted : QDialog::Rejected) << c.name;
        // Written means the file exists and holds something other than the "old" it may have
        // started with.
        EXPECT_EQ(fs::exists(dir / "end.csv") && test::readFile(dir / "end.csv") != "old", c.written) << c.name;
    }
}

TEST_F(LocationTableEditor, FinishStaysOpenWhenTheSaveFails) {
    add("a.csv");
    dialog.show();
    dialogs.answers = {MessageAnswer::Yes};
    // The save goes to a folder that does not exist, so it fails.
    dialogs.paths = {qpath(dir / "missing" / "end.csv")};
    press("exitButton");
    // Two messages come up, the save question and then the error; the dialog stays open and keeps
    // its row.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, kSaveQuestion);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.rows().size(), 1u);
}

TEST_F(LocationTableEditor, EscapeAndTheCloseBoxCloseWithoutAQuestion) {
    add("a.csv");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Escape rejects the dialog without asking to save, even though a row is unsaved.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.show();
    // The close box also closes the dialog with no question and no file dialog.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.fileRequests.empty());
}

TEST_F(LocationTableEditor, ClearResetsListAndForm) {
    loadTable("1,MULTI,20140102,CSV,m.csv,2F,201\r\n");
    // A selected row has filled the form, so clearing has to empty the fields as well as the list.
    select({0});
    press("clearButton");
    EXPECT_TRUE(dialog.rows().empty());
    EXPECT_TRUE(child<QRadioButton>("singleRadio")->isChecked());
    EXPECT_EQ(child<QDateEdit>("datePicker")->date(), QDate::currentDate());
    // All four text fields, the load path among them, are emptied.
    for (const char* f : {"loadEdit", "fileNameEdit", "placement1Edit", "placement2Edit"})
        EXPECT_TRUE(child<QLineEdit>(f)->text().isEmpty()) << f;
}

TEST_F(LocationTableEditor, AddFromFolderAppendsEachMeasurementFileOnce) {
    fs::path data = dir / "meter";
    // Files are laid out by data type, date and file type, down to the file itself. The PNG file
    // is not a measurement file and is never added.
    for (const char* f : {"SINGLE/20130405/CSV/1.csv", "SINGLE/20130405/CSV/2.csv", "MULTI/20130406/CSV/m.csv",
                          "SINGLE/20130405/PNG/p.png"}) {
        fs::create_directories((data / f).parent_path());
        test::writeFile(data / f, "x");
    }
    // The list names 2.csv in another letter case: the reading run finds the file by
    // it, so it is not added again.
    loadTable("1,SINGLE,20130405,CSV,2.CSV,1F,101\r\n");
    // One path each for the first two scans. The third scan gets its own path below, and the
    // fourth finds the queue empty and counts as cancelled.
    dialogs.paths = {qpath(data), qpath(data)};
    press("addFromFolderButton");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::Folder);
    // 2.csv matches the loaded "2.CSV" row despite the letter case, so only 1.csv and m.csv are
    // appended, as rows 2 and 3.
    EXPECT_EQ(column(kColNo), (std::vector<std::string>{"1", "2", "3"}));
    // The new files follow in the meter's memory order: 1.csv, then m.csv (no number).
    EXPECT_EQ(column(kColFileName), (std::vector<std::string>{"2.CSV", "1.csv", "m.csv"}));
    // Rows found in the folder get empty placements, while the loaded row keeps its own.
    EXPECT_EQ(column(kColPlacement1), (std::vector<std::string>{"1F", "", ""}));
    EXPECT_TRUE(dialogs.messages.empty());

    // A second scan starts in the folder chosen before, finds nothing new and says so.
    press("addFromFolderButton");
    // The folder dialog opens on the folder chosen the time before.
    EXPECT_EQ(dialogs.fileRequests.back().initial, qpath(data));
    EXPECT_EQ(dialog.rows().size(), 3u);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("見つかった測定データはすべて一覧にあります。")});

    // A folder without measurement files.
    dialogs.messages.clear();
    // A folder with only a PNG in it holds no measurement files.
    dialogs.paths = {qpath(data / "SINGLE/20130405/PNG")};
    press("addFromFolderButton");
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("選択したフォルダに測定データ（CSVファイル）が見つかりません。")});

    // Cancelled: nothing happens.
    dialogs.messages.clear();
    press("addFromFolderButton");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialog.rows().size(), 3u);
}

// A one-channel terrestrial measurement as the meter writes it (UTF-8).
std::string meterFile(const char* level) {
    // Channel 0's catalogue name, converted from code page 932 to UTF-8, so the file names the
    // same channel the run will look for.
    const std::string channel = fromCp932(SjView{ChannelCatalog::instance().channel(0).name});
    std::string s =
        "測定データ名,S\r\n日付,2013/04/05\r\n時刻,10:00:00\r\n測定モード,UHF\r\n"
        "測定項目,レベル/CN/BER\r\nレベルオフセット(dB),0.0\r\n"
        "チャンネル名称,BAND,周波数(MHz),レベル(dBuV),CN(dB),BER,測定階層\r\n";
    // The same level is written for layers A, B and C, so the one level is what the place's Level
    // row should show.
    for (const char* layer : {"A階層", "B階層", "C階層"})
        s += channel + ",地上デジタル,473.142857," + level + ",30.0,0.0E+00," + layer + "\r\n";
    return s;
}

TEST_F(LocationTableEditor, ASavedTableAggregates) {
    fs::path data = dir / "meter";
    // Two SINGLE files and one MULTI file in the same date folder, each with its own level.
    const char* files[] = {"SINGLE/20130405/CSV/S00001.csv", "SINGLE/20130405/CSV/S00002.csv",
                           "MULTI/20130405/CSV/M00003.csv"};
    const char* levels[] = {"61.5", "58.0", "62.0"};
    for (int i = 0; i < 3; ++i) {
        fs::create_directories((data / files[i]).parent_path());
        test::writeFile(data / files[i], meterFile(levels[i]));
    }
    // The rows come from the folder in the meter's memory order; the places are typed.
    dialogs.paths = {qpath(data)};
    press("addFromFolderButton");
    ASSERT_EQ(dialog.rows().size(), 3u);
    // Rows 0 and 2 share the places 1F and 101 and so make one place; row 1, the roof, is the
    // other, which gives two places.
    const QString places[][2] = {{"1F", "101"}, {"屋上", ""}, {"1F", "101"}};
    for (int r = 0; r < 3; ++r) {
        // Selecting a row fills the form from it, so the edit keeps the row's other fields and
        // changes only the placements set here.
        select({r});
        child<QLineEdit>("placement1Edit")->setText(places[r][0]);
        child<QLineEdit>("placement2Edit")->setText(places[r][1]);
        press("editButton");
    }
    dialogs.paths = {qpath(dir / "list.csv")};
    ASSERT_TRUE(dialog.saveTable());
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();

    // The read wizard takes the saved table and the data folder.
    ReadWizard::setPageRunner([&](QDialog& page) {
        if (auto* first = qobject_cast<LocationTablePage*>(&page)) {
            first->edit()->setText(qpath(dir / "list.csv"));
            first->nextButton()->click();
        } else if (auto* second = qobject_cast<DataFolderPage*>(&page)) {
            second->edit()->setText(qpath(data));
            second->startButton()->click();
        }
        return page.result();
    });
    WizardPaths paths;
    const bool finished = ReadWizard::run(nullptr, paths);
    // The normal page runner is restored before the assertion, so a failed run does not leave this
    // one set for later tests.
    ReadWizard::setPageRunner({});
    ASSERT_TRUE(finished);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();

    RunRecord record;
    // Every channel is wanted.
    record.channelWanted.fill(1);
    record.locationTablePath = paths.locationTable.toStdString();
    record.dataFolder = paths.dataFolder.toStdString();
    record.worksheetPath = dir / "worksheet.csv";
    record.errorLogPath = dir / "errorlog.csv";
    std::vector<std::string> runMessages;
    // Messages from the run are collected as UTF-8; success is the 0 return checked here.
    ASSERT_EQ(aggregationRun(record, [&](const Sj& m) { runMessages.push_back(test::u8(m)); }), 0);
    // gtest evaluates the streamed message only when the check fails, so front() is read only when
    // there is a message.
    EXPECT_TRUE(runMessages.empty()) << runMessages.front();
    // All three listed files were read.
    EXPECT_EQ(record.filesRead, 3);

    WorksheetDocument sheet;
    ASSERT_TRUE(sheet.load(record.worksheetPath));
    // Two places, each taking kRowsPerPlace lines of the worksheet.
    ASSERT_EQ(sheet.placeCount(), 2);
    // The first place's name joins PLACEMENT1 and PLACEMENT2: "1F" and "101" give "1F101".
    EXPECT_EQ(test::u8(placeNameOf(sheet.lines[0])), "1F101");
    EXPECT_EQ(test::u8(placeNameOf(sheet.lines[kRowsPerPlace])), "屋上");
    // The roof place holds the level of the one file listed for it (S00002).
    EXPECT_EQ(fieldAt(sheet.lines[kRowsPerPlace + static_cast<int>(BlockRow::Level)], channelField(0)), "58.0");
}

}  // namespace
}  // namespace mireva::ui
