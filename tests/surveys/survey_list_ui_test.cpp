// The list of surveys (測定記録を開く, 測定記録と比較): its columns and order, the search
// field, 削除, エクスポート and インポート, with the exact texts the user reads.
#include <QAction>
#include <QDateTime>
#include <QFont>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "core/file_io.h"
#include "compare/comparison_fixture.h"
#include "surveys/survey_fixture.h"
#include "surveys/surveys_ui_support.h"

namespace mireva::ui {
namespace {
namespace fs = std::filesystem;
using test::cp;
using test::u8;

// Fixture that fills the survey library before start() is called, so the window finds three
// surveys already there; ids keeps them in the order a, b, c.
class SurveyList : public test::SurveysUi {
protected:
    // Three surveys of two properties, added before the program starts; read at
    // increasing times, so the list shows them in the reverse order.
    void SetUp() override {
        // The base setup runs before the library is opened at locations().surveyLibrary().
        test::SurveysUi::SetUp();
        SurveyLibrary library;
        ASSERT_TRUE(library.open(locations().surveyLibrary()));
        // The list's place count follows these worksheets: 3 places for a, 2 for b and 4 for c, as
        // the expected rows show.
        Survey a = test::makeSurvey(3, 1, "グランドメゾン北棟", "山田");
        Survey b = test::makeSurvey(2, 2, "コーポ南", "Suzuki");
        // An empty property name is shown as （物件名なし） in the first column, as the first expected
        // row shows.
        Survey c = test::makeSurvey(4, 3, "", "山田");  // no property yet
        // The place names are chosen for the search cases: "1F" occurs in a and c, "2F" only in a,
        // "A-2" only in b.
        a.worksheet = test::worksheetOf({{"1F101", {{0, "60.0"}}}, {"1F102", {{0, "61.0"}}}, {"2F201", {{0, "62.0"}}}});
        b.worksheet = test::worksheetOf({{"A-1", {{0, "58.0"}}}, {"A-2", {{0, "59.0"}}}});
        c.worksheet = test::worksheetOf(
            {{"1F101", {{0, "60.0"}}}, {"1F102", {{0, "60.0"}}}, {"1F103", {{0, "60.0"}}}, {"1F104", {{0, "60.0"}}}});
        // Each survey's as-read worksheet equals its current worksheet.
        for (Survey* s : {&a, &b, &c}) s->worksheetAsRead = s->worksheet;
        // c is read last, so it heads the list, and a comes last.
        a.readAt = 1775950000, b.readAt = 1775960000, c.readAt = 1775970000;
        // The offsets show in the 更新日時 column: a at 1775950000 + 3600 = 1775953600, b unchanged, c
        // at 1775970000 + 60 = 1775970060.
        a.changedAt = a.readAt + 3600, b.changedAt = b.readAt, c.changedAt = c.readAt + 60;
        // add() returns an optional id that is dereferenced here, so ids[0] is a, ids[1] is b and
        // ids[2] is c.
        ids = {*library.add(a), *library.add(b), *library.add(c)};
    }

    // The cells of the list as shown, one row a line joined by "|".
    static QStringList rowsOf(SurveyListDialog& list) {
        QStringList rows;
        QAbstractItemModel* model = list.list()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
            rows << cells.join('|');
        }
        return rows;
    }

    std::vector<SurveyId> ids;
};

// The expected times use the same formatter as the list, so the tests hard-code no time format.
QString timeText(std::int64_t seconds) { return QString::fromStdString(surveyTimeText(seconds)); }

TEST_F(SurveyList, ShowsEverySurveyNewestFirstWithItsColumns) {
    // The open action's text carries the &O mnemonic and its shortcut is Ctrl+O.
    auto window = start();
    EXPECT_EQ(window->openSurveyAction()->text(), QStringLiteral("測定記録を開く(&O)..."));
    EXPECT_EQ(window->openSurveyAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Set inside the dialog callback, so a dialog that never opened fails the test instead of
    // passing silently.
    bool ran = false;
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        ran = true;
        EXPECT_EQ(list.windowTitle(), QStringLiteral("測定記録を開く"));
        QStringList titles;
        // Only the first six header sections are read; rowsOf reads every column the model has.
        for (int c = 0; c < 6; ++c) titles << list.list()->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, QStringList({"物件名", "試験日", "試験者", "測定場所の数", "読込日時", "更新日時"}));
        EXPECT_EQ(
            rowsOf(list),
            QStringList({"（物件名なし）|2026/04/12|山田|4|" + timeText(1775970000) + "|" + timeText(1775970060),
                         "コーポ南|2026/04/12|Suzuki|2|" + timeText(1775960000) + "|" + timeText(1775960000),
                         "グランドメゾン北棟|2026/04/12|山田|3|" + timeText(1775950000) + "|" + timeText(1775953600)}));
        // With no search text the count label shows the plain total.
        EXPECT_EQ(list.countLabel()->text(), QStringLiteral("3 件"));
        EXPECT_EQ(list.chooseButton()->text(), QStringLiteral("開く"));
        EXPECT_EQ(list.deleteButton()->text(), QStringLiteral("削除"));
        EXPECT_EQ(list.exportButton()->text(), QStringLiteral("エクスポート..."));
        EXPECT_EQ(list.importButton()->text(), QStringLiteral("インポート..."));
        EXPECT_EQ(list.closeButton()->text(), QStringLiteral("閉じる"));
        // With no current survey the first row (c, the newest) is selected.
        EXPECT_EQ(list.selectedSurvey(), ids[2]);  // the first row, with no current survey
        list.closeButton()->click();
    });
    EXPECT_TRUE(ran);
    // Closing the list opens no survey, so the read panel stays shown.
    EXPECT_TRUE(window->view()->readPanel()->isVisible());
}

// The search keeps the surveys whose property, tester or a place name holds the text,
// as it is typed; ASCII letters in either case, blanks around the text ignored.
TEST_F(SurveyList, TheSearchFiltersAsTheUserTypes) {
    auto window = start();
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        // Each case gives the typed text, the surveys expected in display order as indexes into
        // ids, and the count label text.
        struct Case {
            const char* typed;
            std::vector<size_t> shown;  // positions into ids
            const char* count;
        } cases[] = {
            {"北棟", {0}, "3 件中 1 件"},    {"山田", {2, 0}, "3 件中 2 件"},
            {"suzuki", {1}, "3 件中 1 件"},  {" a-2 ", {1}, "3 件中 1 件"},  // a place of コーポ南
            {"1F", {2, 0}, "3 件中 2 件"},   {"2F", {0}, "3 件中 1 件"},
            {"無い物件", {}, "3 件中 0 件"}, {"", {2, 1, 0}, "3 件"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Each case starts from an empty field, so earlier text doesn't combine with it.
            list.searchField()->clear();
            // Typed one character at a time (as an input method commits them).
            for (const QChar ch : QString::fromUtf8(c.typed)) list.searchField()->insert(QString(ch));
            // An id missing from ids would map to ids.size() and fail the comparison.
            std::vector<size_t> shown;
            for (int r = 0; r < list.rowCount(); ++r)
                shown.push_back(
                    static_cast<size_t>(std::find(ids.begin(), ids.end(), list.listingAt(r).id) - ids.begin()));
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(list.countLabel()->text(), QString::fromUtf8(c.count));
            // 開く and 削除 are enabled only while at least one row is shown; the "無い物件" case turns
            // both off.
            EXPECT_EQ(list.chooseButton()->isEnabled(), !c.shown.empty());
            EXPECT_EQ(list.deleteButton()->isEnabled(), !c.shown.empty());
        }
        list.closeButton()->click();
    });
}

TEST_F(SurveyList, AnEmptyLibrarySaysHowSurveysComeInto) {
    // Every survey added by the fixture is removed before start(), so the list opens on an empty
    // library.
    for (SurveyId id : ids) {
        SurveyLibrary library;
        ASSERT_TRUE(library.open(locations().surveyLibrary()));
        ASSERT_TRUE(library.remove(id));
    }
    auto window = start();
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        EXPECT_EQ(list.rowCount(), 0);
        EXPECT_EQ(
            list.countLabel()->text(),
            QStringLiteral("測定記録はまだありません。読込処理を行うと、読み込んだ現場が測定記録に保存されます。"));
        EXPECT_FALSE(list.chooseButton()->isEnabled());
        // エクスポート needs a survey, but インポート stays enabled so the user can still bring surveys in.
        EXPECT_FALSE(list.exportButton()->isEnabled());
        EXPECT_TRUE(list.importButton()->isEnabled());
        list.closeButton()->click();
    });
}

// 削除 asks first, naming the survey: No keeps it, Yes deletes it and selects the next.
// The survey shown in the main panel cannot be deleted.
TEST_F(SurveyList, DeleteAsksFirstAndSparesTheSurveyShown) {
    auto window = start();
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        // b is the middle row, so after deletion the next row is a.
        list.selectSurvey(ids[1]);
        // Answers are used in queue order; No here keeps the survey and leaves three rows.
        dialogs.answers = {MessageAnswer::No};
        list.deleteButton()->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(
            dialogs.messages[0].text,
            QStringLiteral("次の測定記録を削除しますか？\nコーポ南（読込日時 %1）\n削除した測定記録は元に戻せません。")
                .arg(timeText(1775960000)));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Question);
        EXPECT_EQ(list.rowCount(), 3);
        // Yes deletes b; the selection moves to the following row, ids[0].
        dialogs.answers = {MessageAnswer::Yes};
        list.deleteButton()->click();
        EXPECT_EQ(list.rowCount(), 2);
        EXPECT_EQ(list.selectedSurvey(), ids[0]);
        EXPECT_EQ(list.countLabel()->text(), QStringLiteral("2 件"));
        list.closeButton()->click();
    });
    // load() of the deleted id is empty, and the window's listing holds two surveys.
    EXPECT_FALSE(libraryOf(*window).load(ids[1]));
    EXPECT_EQ(listOf(*window).size(), 2u);

    // The survey shown.
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        // Opening a with 開く makes it the survey shown in the main panel.
        list.selectSurvey(ids[0]);
        list.chooseButton()->click();
    });
    ASSERT_EQ(window->view()->surveys()->current(), ids[0]);
    // Cleared so that only the refusal message is counted below.
    dialogs.messages.clear();
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        EXPECT_EQ(list.selectedSurvey(), ids[0]);  // the current survey is selected, in bold
        // The row of the current survey, used to check that only that row carries a font.
        const int row = list.list()->selectionModel()->selectedRows().first().row();
        for (int r = 0; r < list.rowCount(); ++r) {
            // FontRole is set only on the current row's first column; other rows return an invalid
            // QVariant.
            const QVariant font = list.list()->model()->index(r, 0).data(Qt::FontRole);
            EXPECT_EQ(font.isValid(), r == row) << r;
            if (r != row) continue;
            EXPECT_TRUE(font.value<QFont>().bold());
            // The bold font keeps the view's family, so only the weight differs.
            EXPECT_EQ(font.value<QFont>().family(), list.list()->font().family());
        }
        // No answer is queued: instead of asking, deletion of the shown survey is refused with a
        // message.
        list.deleteButton()->click();
        list.closeButton()->click();
    });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("表示中の測定記録は削除できません。\n閉じてから削除してください。"));
    // a survives the refused deletion.
    EXPECT_TRUE(libraryOf(*window).load(ids[0]));
}

// エクスポート writes the survey to a .mireva file named after its property and the day
// it was read; インポート adds the survey of such a file, selected in the list.
TEST_F(SurveyList, ExportThenImportAddsTheSameSurvey) {
    auto window = start();
    const fs::path file = dir / "北棟.mireva";
    // Two answers: the first goes to the export's save dialog, the second to the import's open
    // dialog.
    dialogs.paths = {QString::fromStdString(file.string()), QString::fromStdString(file.string())};
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        list.selectSurvey(ids[0]);
        list.exportButton()->click();
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        const FileDialogRequest& request = dialogs.fileRequests[0];
        EXPECT_EQ(request.kind, FileDialogRequest::Kind::SaveFile);
        EXPECT_EQ(request.caption, QStringLiteral("測定記録のエクスポート"));
        EXPECT_EQ(request.filter, QStringLiteral("測定記録ファイル (*.mireva)"));
        // The suggested name is the property, "_" and the read day as yyyyMMdd in local time via
        // QDateTime, e.g. グランドメゾン北棟_ followed by the day of 1775950000.
        EXPECT_TRUE(request.initial.endsWith(QStringLiteral("/グランドメゾン北棟_") +
                                             QDateTime::fromSecsSinceEpoch(1775950000).toString("yyyyMMdd") +
                                             QStringLiteral(".mireva")))
            << request.initial.toStdString();
        EXPECT_EQ(request.fileKind, FileKind::SurveyFile);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("測定記録をエクスポートしました。"));
        // The message's details carry the written path.
        EXPECT_EQ(dialogs.messages[0].details, QString::fromStdString(file.string()));

        dialogs.messages.clear();
        list.importButton()->click();
        ASSERT_EQ(dialogs.fileRequests.size(), 2u);
        EXPECT_EQ(dialogs.fileRequests[1].caption, QStringLiteral("測定記録のインポート"));
        EXPECT_EQ(dialogs.fileRequests[1].kind, FileDialogRequest::Kind::OpenFile);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("測定記録をインポートしました。"));
        EXPECT_EQ(list.rowCount(), 4);
        EXPECT_EQ(list.countLabel()->text(), QStringLiteral("4 件"));
        // The imported survey is selected and has an id that none of the fixture's surveys has.
        const std::optional<SurveyId> imported = list.selectedSurvey();
        ASSERT_TRUE(imported);
        EXPECT_EQ(std::find(ids.begin(), ids.end(), *imported), ids.end());
        list.closeButton()->click();
    });
    const std::vector<SurveyListing> all = listOf(*window);
    const Survey original = *libraryOf(*window).load(ids[0]);
    // Every survey outside ids (the imported one) must equal a as loaded from the library.
    for (const SurveyListing& l : all) {
        if (std::find(ids.begin(), ids.end(), l.id) != ids.end()) continue;
        EXPECT_TRUE(test::sameSurvey(*libraryOf(*window).load(l.id), original));
    }
}

// A file that is damaged, or is no survey file, is refused with the reason; nothing is
// added. Exporting where no file can be written says why.
TEST_F(SurveyList, ADamagedOrForeignFileIsRefusedAndNothingIsImported) {
    auto window = start();
    const fs::path good = dir / "good.mireva";
    // A real survey file is exported straight from the library, as the source for the damaged
    // copy.
    ASSERT_TRUE(libraryOf(*window).exportTo(ids[0], good));
    std::string damaged = test::readFile(good);
    // Flipping one bit of the middle byte keeps the size but breaks the content.
    damaged[damaged.size() / 2] ^= 0x20;
    test::writeFile(dir / "damaged.mireva", damaged);
    // A location table CSV under a .mireva name, so the extension alone does not make a survey
    // file.
    test::writeFile(dir / "list.mireva", test::readFile(test::sourcePath("samples/site/list.csv")));
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {{"damaged.mireva", "ファイルが壊れています。"},
                 {"list.mireva", "Mireva３の測定記録ファイルではありません。"}};
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            dialogs.messages.clear();
            const QString path = QString::fromStdString((dir / c.file).string());
            dialogs.paths = {path};
            list.importButton()->click();
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
            // The refusal has four lines: the outcome, the reading failure, the file's path and
            // the reason for that case.
            EXPECT_EQ(dialogs.messages[0].text,
                      QStringLiteral("測定記録をインポートできませんでした。何も追加していません。\n"
                                     "測定記録ファイルを読み込めません\n") +
                          path + "\n" + QString::fromUtf8(c.reason));
            // Neither refused file adds a row.
            EXPECT_EQ(list.rowCount(), 3);
        }
        dialogs.messages.clear();
        // list.mireva is a regular file, so no file can be created beneath it.
        dialogs.paths = {QString::fromStdString((dir / "list.mireva" / "x.mireva").string())};
        list.exportButton()->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // Only the start is checked; the rest of the message holds the path and the system's
        // reason.
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(
            QStringLiteral("測定記録をエクスポートできませんでした。\n測定記録ファイルを書き込めません\n")))
            << dialogs.messages[0].text.toStdString();
        list.closeButton()->click();
    });
    // The library still holds the three surveys after both refusals and the failed export.
    EXPECT_EQ(listOf(*window).size(), 3u);
}

// 測定記録と比較 offers every survey but the one shown, those of its property first.
TEST_F(SurveyList, TheComparisonOffersTheSameBuildingFirst) {
    auto window = start();
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        // b (コーポ南) becomes the survey shown, so the comparison leaves it out.
        list.selectSurvey(ids[1]);
        list.chooseButton()->click();
    });
    // The property of the survey now shown: another survey of it comes first.
    SurveyLibrary library;
    ASSERT_TRUE(library.open(locations().surveyLibrary()));
    // A second handle adds another survey of the same property while the window runs, read earlier
    // than any other.
    Survey again = test::makeSurvey(2, 9, "コーポ南", "Suzuki");
    again.readAt = 1775900000;
    const SurveyId older = *library.add(again);
    withList(window->compareAction(), [&](SurveyListDialog& list) {
        EXPECT_EQ(list.windowTitle(), QStringLiteral("測定記録と比較"));
        EXPECT_EQ(list.chooseButton()->text(), QStringLiteral("比較"));
        EXPECT_EQ(list.closeButton()->text(), QStringLiteral("キャンセル"));
        EXPECT_FALSE(list.deleteButton()->isVisible());
        std::vector<SurveyId> shown;
        for (int r = 0; r < list.rowCount(); ++r) shown.push_back(list.listingAt(r).id);
        // The same-property survey comes first although it is the oldest; the rest follow newest
        // first, and b is absent.
        EXPECT_EQ(shown, (std::vector<SurveyId>{older, ids[2], ids[0]}));
        EXPECT_EQ(list.countLabel()->text(), QStringLiteral("3 件"));
        list.closeButton()->click();
    });
    // Cancelling the comparison list leaves no comparison in the view.
    EXPECT_EQ(window->view()->comparison(), nullptr);
}

}  // namespace
}  // namespace mireva::ui
