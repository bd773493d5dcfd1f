// The read wizard driven through its real pages: the checks of both paths, "戻る",
// the paths remembered for the next run, "参照" and the folder browser going straight
// ahead, typing and dropping paths.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

#include <deque>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "ingest/ui/drop_edit.h"
#include "uikit/progress_box.h"
#include "ingest/ui/read_panel.h"
#include "ingest/ui/read_wizard.h"
#include "ingest/ui/wizard_pages.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {

// Plays the user's part on each page: steps are taken in turn while the page is open (a
// refused path leaves it open for the next step); every page shown is recorded.
class ScriptedPages {
public:
    using Step = std::function<void(QDialog&)>;
    // Replaces the modal display of each wizard page: the title and the field text at opening are
    // recorded, then queued steps run until the page finishes. If the steps run out while the page
    // is still open, Rejected is returned, just as if the user closed it, so a short script ends
    // the wizard.
    ScriptedPages() {
        ReadWizard::setPageRunner([this](QDialog& page) {
            shown.push_back(page.windowTitle());
            if (auto* first = qobject_cast<LocationTablePage*>(&page)) firstPageTexts.push_back(first->edit()->text());
            if (auto* second = qobject_cast<DataFolderPage*>(&page)) secondPageTexts.push_back(second->edit()->text());
            bool finished = false;
            QObject::connect(&page, &QDialog::finished, [&finished] { finished = true; });
            // One queue serves every page of a run in turn; a refused click leaves the page open,
            // so the next step acts on the same page.
            while (!finished && !steps.empty()) {
                Step step = steps.front();
                steps.pop_front();
                step(page);
            }
            return finished ? page.result() : int(QDialog::Rejected);
        });
    }
    // Clears the runner so a later wizard does not call into this destroyed object.
    ~ScriptedPages() { ReadWizard::setPageRunner({}); }

    // Consumed front to back across all pages; the leftover steps stay here once a run ends.
    std::deque<Step> steps;
    QStringList shown;
    QStringList firstPageTexts;
    QStringList secondPageTexts;
};

// A site on disk: a readable table and a data folder, in a private folder that is also
// where the program keeps its preferences.
struct Site {
    // The table holds only the seven-column header, which is enough for the first page to accept
    // it; the data folder is empty.
    Site() {
        std::filesystem::create_directories(dir / "data");
        test::writeFile(dir / "list.csv", "NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n");
    }
    QString path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    test::TempDir dir;
};

const QString kPage1 = QStringLiteral("測定場所管理表の選択");
const QString kPage2 = QStringLiteral("測定データ場所の選択");
const QString kNotCsv = QStringLiteral("CSVファイルの拡張子ではありません。");

// Text is set before the click because the forward buttons stay disabled while the edit is empty
// (see WizardPages below).
ScriptedPages::Step typeTable(const QString& path) {
    return [path](QDialog& d) {
        auto& page = static_cast<LocationTablePage&>(d);
        page.edit()->setText(path);
        page.nextButton()->click();
    };
}
ScriptedPages::Step typeFolder(const QString& path) {
    return [path](QDialog& d) {
        auto& page = static_cast<DataFolderPage&>(d);
        page.edit()->setText(path);
        page.startButton()->click();
    };
}
// Only valid on the second page; pressing back there reopens the first page.
ScriptedPages::Step pressBack() {
    return [](QDialog& d) { static_cast<DataFolderPage&>(d).backButton()->click(); };
}
// Rejecting the second page also reopens the first one, as the refusal test shows.
ScriptedPages::Step closePage() {
    return [](QDialog& d) { d.reject(); };
}

// Only exactly "csv" or "CSV" after the last dot counts: list.Csv is refused, and a dot in a
// folder name does not give an extensionless file one.
TEST(CsvExtension, OnlyLowerOrUpperCaseCsvAfterTheLastDot) {
    const std::pair<QString, bool> cases[] = {
        {"list.csv", true},
        {"LIST.CSV", true},
        {"list.Csv", false},
        {"d:\\data.old\\list", false},
        {"/home/u/data.old/list", false},
        {"list", false},
        {"list.csv.bak", false},
        {"a.b.csv", true},
        {"list.", false},
    };
    for (const auto& [path, ok] : cases) EXPECT_EQ(hasCsvExtension(path), ok) << path.toStdString();
}

// Each page checks its path before it closes; a refused path stays in the field, the
// page open, with the reason.
TEST(ReadWizard, RefusedPathsKeepTheirPageOpenWithThePathAndTheReason) {
    // list.Csv exists but has a mixed-case extension; folder.csv is a directory with an acceptable
    // name, so opening it fails instead.
    Site site;
    test::writeFile(site.dir / "list.Csv", "NO\r\n");
    std::filesystem::create_directories(site.dir / "folder.csv");
    const QString missing = site.path("none.csv");
    test::ScriptedDialogs dialogs;
    ScriptedPages pages;
    QStringList fieldAfterRefusal;
    auto keep = [&](QDialog& d) { fieldAfterRefusal << static_cast<LocationTablePage&>(d).edit()->text(); };
    auto keepFolder = [&](QDialog& d) { fieldAfterRefusal << static_cast<DataFolderPage&>(d).edit()->text(); };
    // Three refused tables, each followed by a look at the field, then a good table opens the
    // second page; two refused folders follow, and closing the second page reopens the first. With
    // no steps left, that first page returns Rejected and the run returns false.
    pages.steps = {typeTable(site.path("list.Csv")),
                   keep,
                   typeTable(missing),
                   keep,
                   typeTable(site.path("folder.csv")),
                   keep,
                   typeTable(site.path("list.csv")),
                   typeFolder(site.path("nodata")),
                   keepFolder,
                   typeFolder(site.path("list.csv")),
                   keepFolder,
                   closePage()};
    WizardPaths paths;
    EXPECT_FALSE(ReadWizard::run(nullptr, paths));
    EXPECT_EQ(pages.shown, QStringList({kPage1, kPage2, kPage1}));
    EXPECT_EQ(fieldAfterRefusal, QStringList({site.path("list.Csv"), missing, site.path("folder.csv"),
                                              site.path("nodata"), site.path("list.csv")}));
    const QString notFound = QStringLiteral("ファイルまたはフォルダが見つかりません。");
    // One warning for the extension, then four errors built as heading, path and reason; for the
    // directory given as table and the file given as folder only the heading and path are checked.
    ASSERT_EQ(dialogs.messages.size(), 5u);
    EXPECT_EQ(dialogs.messages[0].text, kNotCsv);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.messages[1].text, "測定場所管理番号表を開けません\n" + missing + "\n" + notFound);
    EXPECT_TRUE(
        dialogs.messages[2].text.startsWith("測定場所管理番号表を開けません\n" + site.path("folder.csv") + "\n"));
    EXPECT_EQ(dialogs.messages[3].text, "読み込みフォルダを開けません\n" + site.path("nodata") + "\n" + notFound);
    EXPECT_TRUE(dialogs.messages[4].text.startsWith("読み込みフォルダを開けません\n" + site.path("list.csv") + "\n"));
    for (size_t i = 1; i < dialogs.messages.size(); ++i) EXPECT_EQ(dialogs.messages[i].icon, MessageIcon::Error);
}

// A data folder that is a folder but cannot be listed (another user's) would read as
// one without files: refused on the page.
TEST(ReadWizard, AFolderThatCannotBeListedIsRefused) {
    // Access is left to the owner alone and the click happens inside the scope of
    // test::AsOrdinaryUser, so listing the folder is refused.
    Site site;
    const std::filesystem::path locked = site.dir / "locked";
    std::filesystem::create_directories(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    test::ScriptedDialogs dialogs;
    DataFolderPage page;
    {
        test::AsOrdinaryUser user;
        page.edit()->setText(site.path("locked"));
        page.startButton()->click();
    }
    // Rejected here means the page was not accepted and stays open; the message ends with the
    // access-denied reason.
    EXPECT_EQ(page.result(), QDialog::Rejected);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"読み込みフォルダを開けません\n" + site.path("locked") + "\nアクセスが拒否されました。"}));
}

TEST(ReadWizard, BackOnTheSecondPageKeepsTheFirstPagesPathAndCancelEndsTheWizard) {
    Site site;
    test::ScriptedDialogs dialogs;
    ScriptedPages pages;
    // Types the folder without pressing start, so going back must not depend on the second page's
    // field.
    auto typeOnly = [&](QDialog& d) { static_cast<DataFolderPage&>(d).edit()->setText(site.path("data")); };
    pages.steps = {typeTable(site.path("list.csv")), typeOnly, pressBack(), closePage()};
    WizardPaths paths;
    EXPECT_FALSE(ReadWizard::run(nullptr, paths));
    EXPECT_EQ(pages.shown, QStringList({kPage1, kPage2, kPage1}));
    // The first opening shows an empty field because nothing has been remembered in this site's
    // folder yet; the reopened page shows the table typed before.
    EXPECT_EQ(pages.firstPageTexts, QStringList({"", site.path("list.csv")}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The paths of a finished wizard are where the next one starts, kept in the program's
// own file, not in Mireva.ini.
TEST(ReadWizard, TypedPathsFinishTheWizardAndAreOfferedNextTime) {
    Site site;
    test::ScriptedDialogs dialogs;
    {
        ScriptedPages pages;
        pages.steps = {typeTable(site.path("list.csv")), typeFolder(site.path("data"))};
        WizardPaths paths;
        ASSERT_TRUE(ReadWizard::run(nullptr, paths));
        EXPECT_EQ(paths.locationTable, site.path("list.csv"));
        EXPECT_EQ(paths.dataFolder, site.path("data"));
    }
    EXPECT_TRUE(std::filesystem::exists(site.dir / "config" / "mireva" / "preferences.ini"));
    EXPECT_FALSE(std::filesystem::exists(site.dir.dataFolder() / "Mireva.ini"));
    ScriptedPages again;
    // These steps click without typing, so the run succeeds only if both fields open filled from
    // the saved paths.
    auto next = [](QDialog& d) { static_cast<LocationTablePage&>(d).nextButton()->click(); };
    auto start = [](QDialog& d) { static_cast<DataFolderPage&>(d).startButton()->click(); };
    again.steps = {next, start};
    WizardPaths paths;
    ASSERT_TRUE(ReadWizard::run(nullptr, paths));
    EXPECT_EQ(again.firstPageTexts, QStringList{site.path("list.csv")});
    EXPECT_EQ(again.secondPageTexts, QStringList{site.path("data")});
    EXPECT_EQ(paths.dataFolder, site.path("data"));
}

TEST(ReadWizard, BrowsingGoesStraightAheadOnBothPages) {
    Site site;
    test::ScriptedDialogs dialogs;
    // The scripted dialogs answer the file dialog and then the folder dialog in order; a choice
    // closes its page at once, with no forward click.
    dialogs.paths = {site.path("list.csv"), site.path("data")};
    ScriptedPages pages;
    const auto browse = [](QDialog& d) { static_cast<LocationTablePage&>(d).browseButton()->click(); };
    const auto chooseFolder = [](QDialog& d) { static_cast<DataFolderPage&>(d).chooseButton()->click(); };
    pages.steps = {browse, chooseFolder};
    WizardPaths paths;
    ASSERT_TRUE(ReadWizard::run(nullptr, paths));
    EXPECT_EQ(paths.locationTable, site.path("list.csv"));
    EXPECT_EQ(paths.dataFolder, site.path("data"));
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(dialogs.fileRequests[0].filter, QStringLiteral("測定場所管理番号表 (*.csv *.CSV)"));
    EXPECT_EQ(dialogs.fileRequests[1].kind, FileDialogRequest::Kind::Folder);
    // The folder dialog opens in the folder of the table chosen on the first page.
    EXPECT_EQ(dialogs.fileRequests[1].initial, QString::fromStdString(site.dir.path().string()));  // the table's folder

    // The next browsers start where these choices were made.
    dialogs.paths = {site.path("list.csv"), site.path("data")};
    ScriptedPages again;
    // The fields are cleared first, so the dialogs' starting folders come from the remembered
    // choices and not from the field text.
    auto clearThenBrowse = [](QDialog& d) {
        auto& page = static_cast<LocationTablePage&>(d);
        page.edit()->clear();
        page.browseButton()->click();
    };
    auto clearThenChoose = [](QDialog& d) {
        auto& page = static_cast<DataFolderPage&>(d);
        page.edit()->clear();
        page.chooseButton()->click();
    };
    again.steps = {clearThenBrowse, clearThenChoose};
    ASSERT_TRUE(ReadWizard::run(nullptr, paths));
    ASSERT_EQ(dialogs.fileRequests.size(), 4u);
    EXPECT_EQ(dialogs.fileRequests[2].initial, QString::fromStdString(site.dir.path().string()));
    EXPECT_EQ(dialogs.fileRequests[3].initial, site.path("data"));
}

TEST(ReadWizard, CancelledBrowsersLeaveThePagesOpen) {
    test::TempDir dir;
    // With no answers queued, each dialog reports a cancel; the page must stay unaccepted and its
    // field unchanged.
    test::ScriptedDialogs dialogs;  // both dialogs cancelled
    LocationTablePage first;
    first.browseButton()->click();
    EXPECT_EQ(first.result(), QDialog::Rejected);
    EXPECT_TRUE(first.edit()->text().isEmpty());
    DataFolderPage second;
    second.edit()->setText("/kept");
    second.chooseButton()->click();
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(second.edit()->text(), QStringLiteral("/kept"));
}

TEST(WizardPages, ForwardButtonsFollowTheEditText) {
    LocationTablePage first;
    DataFolderPage second;
    // The forward buttons follow whether the edit is empty, while back is always enabled.
    EXPECT_FALSE(first.nextButton()->isEnabled());
    EXPECT_FALSE(second.startButton()->isEnabled());
    EXPECT_TRUE(second.backButton()->isEnabled());
    first.edit()->setText("x");
    second.edit()->setText("y");
    EXPECT_TRUE(first.nextButton()->isEnabled());
    EXPECT_TRUE(second.startButton()->isEnabled());
    first.edit()->clear();
    EXPECT_FALSE(first.nextButton()->isEnabled());
    // Accepting with an empty edit is ignored, so the result stays Rejected.
    first.accept();  // Enter with an empty edit does not close the page
    EXPECT_EQ(first.result(), QDialog::Rejected);
    EXPECT_EQ(first.edit()->maxLength(), kWizardPathLimit);
}

TEST(DropEdit, DroppedFileBecomesTheTextAndEnablesNext) {
    LocationTablePage page;
    QMimeData mime;
    // Two files are dropped; only the first becomes the text.
    mime.setUrls({QUrl::fromLocalFile("/site/list.csv"), QUrl::fromLocalFile("/site/other.csv")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page.edit(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page.edit(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(page.edit()->text(), QStringLiteral("/site/list.csv"));
    EXPECT_TRUE(page.nextButton()->isEnabled());
}

// The 33-character path is longer than the limit of 20, so it is refused whole instead of cut, and
// the old text stays; the 10-character path fits.
TEST(DropEdit, PathLongerThanTheEditHoldsIsRefusedWhole) {
    DropEdit edit;
    edit.setMaxLength(20);
    edit.setText("/kept");
    EXPECT_FALSE(edit.takeDroppedPath("/a/very/long/folder/name/list.csv"));
    EXPECT_EQ(edit.text(), QStringLiteral("/kept"));
    EXPECT_TRUE(edit.takeDroppedPath("/short.csv"));
    EXPECT_EQ(edit.text(), QStringLiteral("/short.csv"));
}

// The wait cursor lives as long as the box: it is set when the box is built and removed when it is
// destroyed. The box must be centred on its owner within 2 pixels.
TEST(ProgressBox, ShowsTheWaitCursorWhileOpenCentredOverItsOwner) {
    QWidget owner;
    owner.setGeometry(100, 100, 800, 500);
    owner.show();
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        ProgressBox box(&owner, ProgressBox::readingText());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.text(), QStringLiteral("測定データを読み込んでいます。"));
        EXPECT_LE((box.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
        box.setText(ProgressBox::processingText());
        EXPECT_EQ(box.text(), QStringLiteral("処理中です。しばらくお待ちください。"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ReadPanel, FinishedWizardStoresBothPathsAndAsksForTheRun) {
    Site site;
    test::ScriptedDialogs dialogs;
    ScriptedPages pages;
    ReadPanel panel;
    QSignalSpy start(&panel, &ReadPanel::startWorksheet);
    bool buttonHidden = false;
    // The pages stand in front of the panel: its button is not half shown under them.
    pages.steps = {[&](QDialog& d) {
        buttonHidden = panel.startButton()->isHidden();
        d.reject();
    }};
    panel.startButton()->click();
    EXPECT_EQ(start.count(), 0);
    EXPECT_TRUE(buttonHidden);
    EXPECT_FALSE(panel.startButton()->isHidden());
    // A finished wizard stores both paths on the panel, emits startWorksheet once and leaves the
    // button's label unchanged.
    pages.steps = {typeTable(site.path("list.csv")), typeFolder(site.path("data"))};
    panel.startButton()->click();
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(panel.locationTablePath(), site.path("list.csv"));
    EXPECT_EQ(panel.dataFolderPath(), site.path("data"));
    EXPECT_EQ(panel.startButton()->text(), QStringLiteral("読込処理開始"));
}

}  // namespace
}  // namespace mireva::ui
