// The comparison window: an earlier survey beside the worksheet shown, for the band
// tab of the panel; its cells, colours, filters and summary lines with their exact
// texts; following the panel; the CSV, the printout and the PDF.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>

#include "compare/comparison_fixture.h"
#include "charts/ui/level_chart_window.h"
#include "compare/comparison_pages.h"
#include "panel/ui/level_chart_feed.h"
#include "panel/ui/operation_pages.h"
#include "panel/ui/worksheet_grid.h"
#include "reports/ui/report_printing.h"
#include "surveys/survey_fixture.h"
#include "surveys/surveys_ui_support.h"
#include "surveys/ui/comparison_window.h"
#include "uikit/desktop_open.h"

namespace mireva::ui {
namespace {
namespace fs = std::filesystem;
using test::cp;
using test::u8;

// Channel indices as test::worksheetOf takes them; the comparison heads them "13", "14" and "16"
// on the first band tab and "BS-1" on the second, so kBs1 never appears among the first tab's
// columns.
constexpr int kUhf13 = 0, kUhf14 = 1, kUhf16 = 3, kBs1 = 40;

// Stores two surveys of the same property in the library: an earlier one and a later one. They
// share the places 1F101 and 2F201; 1F102 exists only in the earlier survey and 3F301 only in the
// later, so the window has matched, removed and added places to show.
class ComparisonUi : public test::SurveysUi {
protected:
    void SetUp() override {
        test::SurveysUi::SetUp();
        SurveyLibrary library;
        ASSERT_TRUE(library.open(locations().surveyLibrary()));
        Survey before = test::makeSurvey(1, 1);
        before.siteSettings = test::siteSettingsNaming("コーポ南", "山田", "2025/04/10");
        before.worksheet = test::worksheetOf({
            {"1F101", {{kUhf13, "64.0"}, {kUhf14, "58.0"}, {kUhf16, "<20.0"}, {kBs1, "55.0"}}},
            {"1F102", {{kUhf13, "61.0"}}},
            {"2F201", {{kUhf13, "66.0"}}},
        });
        // The as-read copy equals the worksheet, so each survey starts unedited.
        before.worksheetAsRead = before.worksheet;
        // The label shows the earlier survey's read time through surveyTimeText of this value, and
        // the first test checks that text.
        before.readAt = 1744250000;
        Survey after = test::makeSurvey(1, 2);
        after.siteSettings = test::siteSettingsNaming("コーポ南", "鈴木", "2026/04/12");
        after.worksheet = test::worksheetOf({
            {"1F101", {{kUhf13, "60.0"}, {kUhf14, "62.5"}, {kUhf16, "45.0"}, {kBs1, "55.5"}}},
            {"2F201", {{kUhf13, "73.0"}}},
            {"3F301", {{kUhf13, "70.0"}}},
        });
        after.worksheetAsRead = after.worksheet;
        after.readAt = 1775950000;
        // The later survey is added last; the tests open it as current and compare it against the
        // earlier one.
        beforeId = *library.add(before);
        afterId = *library.add(after);
    }

    // The program showing the later survey, and the comparison with the earlier one open.
    ComparisonWindow* openComparison(MainWindow& window) {
        // Makes the later survey current first, because the comparison is taken between the
        // current survey and the one chosen next.
        withList(window.openSurveyAction(), [&](SurveyListDialog& list) {
            list.selectSurvey(afterId);
            list.chooseButton()->click();
        });
        withList(window.compareAction(), [&](SurveyListDialog& list) {
            // The compare list is expected to offer the earlier survey at the top; choosing it
            // opens the window.
            EXPECT_EQ(list.listingAt(0).id, beforeId);
            list.chooseButton()->click();
        });
        // Null when no comparison window is open; the tests assert on that before using it.
        return window.view()->comparison();
    }

    // Each row becomes its vertical header followed by its cells, joined with '|'. A cell's lines
    // (then, now, change) are joined with '/', so a cell reads like "64.0/60.0/-4.0", and an empty
    // side leaves an empty field, as in "/70.0/追加".
    static QStringList cellsOf(ComparisonWindow& w) {
        QStringList out;
        QAbstractItemModel* m = w.table()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row{m->headerData(r, Qt::Vertical).toString()};
            for (int c = 0; c < m->columnCount(); ++c) row << m->index(r, c).data().toString().replace('\n', '/');
            out << row.join('|');
        }
        return out;
    }
    static QStringList columnsOf(ComparisonWindow& w) {
        QStringList out;
        for (int c = 0; c < w.table()->model()->columnCount(); ++c)
            out << w.table()->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Reads the per-band summary table row by row, joining the cells of each row with '|'.
    static QStringList summaryOf(ComparisonWindow& w) {
        QStringList out;
        for (int r = 0; r < w.summary()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < w.summary()->columnCount(); ++c) row << w.summary()->item(r, c)->text();
            out << row.join('|');
        }
        return out;
    }

    SurveyId beforeId = 0, afterId = 0;
};

TEST_F(ComparisonUi, EachCellShowsThenNowAndTheChange) {
    auto window = start();
    EXPECT_EQ(window->compareAction()->text(), QStringLiteral("測定記録と比較(&C)..."));
    ComparisonWindow* w = openComparison(*window);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("測定記録の比較"));
    // The earlier survey shows when it was read; the later one is marked as the worksheet being
    // worked on, because the comparison reads the current data.
    EXPECT_EQ(w->surveysLabel()->text(),
              QStringLiteral("前回：コーポ南　試験日 2025/04/10　試験者 山田　（読込 %1）\n"
                             "今回：コーポ南　試験日 2026/04/12　試験者 鈴木　（作業中の測定データ）")
                  .arg(QString::fromStdString(surveyTimeText(1744250000))));
    EXPECT_EQ(w->bandTabs()->currentIndex(), 0);
    EXPECT_EQ(columnsOf(*w), QStringList({"13", "14", "16"}));
    // Traced: 60.0 - 64.0 = -4.0; 62.5 - 58.0 = +4.5; 73.0 - 66.0 = +7.0. A "<20.0" earlier level
    // gives 比較不可. Current places are numbered in their own order; the removed 1F102 comes last and
    // carries its earlier position, 2.
    EXPECT_EQ(cellsOf(*w), QStringList({
                               "1　1F101|64.0/60.0/-4.0|58.0/62.5/+4.5|<20.0/45.0/比較不可",
                               "2　2F201|66.0/73.0/+7.0||",
                               "3　3F301|/70.0/追加||",
                               "(前回 2)　1F102|61.0//削除||",
                           }));
    // 4 places by 3 channels; the levels are 1F101's three, plus one each for 2F201, 3F301 and
    // 1F102, which makes 6.
    EXPECT_EQ(w->countLabel()->text().toStdString(), "4 か所 × 3 チャンネル、該当するレベル 6");
    EXPECT_EQ(w->table()->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("13_ＮＨＫ総合"));

    // Colour: the size and sign of the change; the frame: a crossing of the standard value.
    QAbstractItemModel* m = w->table()->model();
    auto background = [&](int r, int c) { return m->index(r, c).data(Qt::BackgroundRole).value<QColor>(); };
    EXPECT_EQ(background(0, 0), QColor(244, 160, 145));  // -4.0: degraded
    EXPECT_EQ(background(0, 1), QColor(150, 188, 238));  // +4.5: improved
    EXPECT_EQ(background(1, 0), QColor(40, 95, 190));    // +7.0: twice the threshold
    EXPECT_EQ(background(0, 2), QColor(244, 238, 214));  // not compared
    EXPECT_EQ(background(2, 0), QColor(226, 240, 217));  // added
    EXPECT_EQ(background(3, 0), QColor(232, 232, 232));  // removed
    auto* model = w->model();
    // The frame colour is taken from the row data alone. Channel 13 of 1F101 gets one colour (it
    // is flagged 基準値以下になった in the CSV below), channel 14 gets another, and +7.0 with no crossing
    // gets an invalid colour.
    EXPECT_EQ(ComparisonWindow::crossingFrame(*model->rowAt(0, 0)), QColor(255, 69, 0));
    EXPECT_EQ(ComparisonWindow::crossingFrame(*model->rowAt(0, 1)), QColor(0, 150, 60));
    EXPECT_FALSE(ComparisonWindow::crossingFrame(*model->rowAt(1, 0)).isValid());
    // With the threshold of 3.0 passed here, +7.0 is beyond twice the threshold, and the deep
    // background takes white text.
    EXPECT_EQ(ComparisonWindow::cellForeground(*model->rowAt(1, 0), 3.0), QColor(Qt::white));

    // 地デジ averages (-4.0 + 4.5 + 7.0) / 3 = +2.50. The 合計 row averages all four changes, 8.0 / 4 =
    // +2.00, and counts the two matched places once.
    EXPECT_EQ(summaryOf(*w), QStringList({
                                 "地デジ|2|1|1|1|2|0|1|1|1|+2.50",
                                 "BS・CS|1|0|0|0|0|1|0|0|0|+0.50",
                                 "合計|2|1|1|1|2|1|1|1|1|+2.00",
                             }));
    QStringList titles;
    for (int c = 0; c < w->summary()->columnCount(); ++c) titles << w->summary()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, QStringList({"帯域", "一致", "追加", "削除", "悪化", "改善", "変化なし", "比較不可",
                                   "基準値以下になった", "基準値以下から回復", "平均変化(dB)"}));
    // The bold row follows the band tab the window shows.
    EXPECT_TRUE(w->summary()->item(0, 0)->font().bold());  // the band tab shown
    EXPECT_FALSE(w->summary()->item(1, 0)->font().bold());
}

// The filters keep the places and channels holding a level they keep; the threshold
// decides what counts as degraded and improved.
TEST_F(ComparisonUi, FiltersAndTheThresholdChooseWhatIsShown) {
    auto window = start();
    ComparisonWindow* w = openComparison(*window);
    ASSERT_NE(w, nullptr);
    struct Case {
        bool changed, newlyBelow, recovered;
        QStringList columns;
        QStringList places;
        const char* count;
    } cases[] = {
        {true, false, false, {"13", "14"}, {"1　1F101", "2　2F201"}, "2 か所 × 2 チャンネル、該当するレベル 3"},
        {false, true, false, {"13"}, {"1　1F101"}, "1 か所 × 1 チャンネル、該当するレベル 1"},
        {false, false, true, {"14"}, {"1　1F101"}, "1 か所 × 1 チャンネル、該当するレベル 1"},
        {false, true, true, {"13", "14"}, {"1　1F101"}, "1 か所 × 2 チャンネル、該当するレベル 2"},
    };
    // The boxes keep the state the previous case left, so the checks after the loop start with
    // newlyBelow and recovered both checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        w->changedBox()->setChecked(c.changed);
        w->newlyBelowBox()->setChecked(c.newlyBelow);
        w->recoveredBox()->setChecked(c.recovered);
        EXPECT_EQ(columnsOf(*w), c.columns);
        QStringList places;
        for (int r = 0; r < w->table()->model()->rowCount(); ++r)
            places << w->table()->model()->headerData(r, Qt::Vertical).toString();
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(w->countLabel()->text(), QString::fromUtf8(c.count));
    }
    // A level of a place shown that the filter does not keep is shown dimmed.
    w->changedBox()->setChecked(false);
    w->recoveredBox()->setChecked(false);
    // With only newlyBelow left checked, channel 13 of 1F101 is kept and channel 14 in the same
    // row is not.
    EXPECT_TRUE(w->model()->shown(0, 0));
    EXPECT_FALSE(w->model()->shown(0, 1));

    w->newlyBelowBox()->setChecked(false);
    w->thresholdBox()->setValue(5.0);
    // The new threshold reaches the comparison only once posted events run.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(w->comparison().threshold, 5.0);
    // At 5.0, -4.0 and +4.5 no longer count as changed: degraded drops to 0, improved to 1 (+7.0)
    // and unchanged rises to 2. The average is unaffected.
    EXPECT_EQ(summaryOf(*w)[0].toStdString(), "地デジ|2|1|1|0|1|2|1|1|1|+2.50");
    w->changedBox()->setChecked(true);
    EXPECT_EQ(columnsOf(*w), QStringList({"13"}));
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("1 か所 × 1 チャンネル、該当するレベル 1"));

    // At 10.0 not even +7.0 counts as changed, so with "changed" checked the band keeps no level
    // and the count label gives the empty text.
    w->thresholdBox()->setValue(10.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("この帯域に該当するレベルはありません。"));
}

// The window follows the panel's band tab and leads it, and compares again after an
// edit of the worksheet.
TEST_F(ComparisonUi, FollowsTheBandTabAndEveryEdit) {
    auto window = start();
    ComparisonWindow* w = openComparison(*window);
    ASSERT_NE(w, nullptr);
    MainPanel* panel = window->view()->mainPanel();
    panel->selectBandTab(1);
    EXPECT_EQ(w->bandTabs()->currentIndex(), 1);
    EXPECT_EQ(columnsOf(*w), QStringList({"BS-1"}));
    EXPECT_EQ(cellsOf(*w), QStringList({"1　1F101|55.0/55.5/+0.5"}));
    EXPECT_TRUE(w->summary()->item(1, 0)->font().bold());
    w->bandTabs()->setCurrentIndex(0);
    EXPECT_EQ(panel->currentBandTab(), 0);

    // Selects the first place's rows in the panel and raises its levels by one. The changes become
    // 61.0 - 64.0 = -3.0 and 63.5 - 58.0 = +5.5, while the "<20.0" side stays 比較不可.
    panel->grid()->selectRows({0, 1, 2, 3, 4, 5}, 0);
    emit panel->offsetPage()->offsetPlusOne();
    QCoreApplication::processEvents();
    EXPECT_EQ(cellsOf(*w)[0], QStringLiteral("1　1F101|64.0/61.0/-3.0|58.0/63.5/+5.5|<20.0/46.0/比較不可"));

    // Another survey made current closes it.
    withList(window->openSurveyAction(), [&](SurveyListDialog& list) {
        list.selectSurvey(beforeId);
        list.chooseButton()->click();
    });
    // The window is deleted through deferred deletion, so comparison() is null only after those
    // events run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->view()->comparison(), nullptr);
}

// While the comparison is open the level chart shows the earlier survey's levels of
// the place it shows (matched by name) beside the current ones; a place new since has
// none; closing the comparison takes them away.
TEST_F(ComparisonUi, TheLevelChartShowsTheEarlierLevelsWhileOpen) {
    auto window = start();
    MainPanel* panel = window->view()->mainPanel();
    ComparisonWindow* w = openComparison(*window);
    ASSERT_NE(w, nullptr);
    panel->showLevelChart();
    LevelChartFeed* feed = panel->levelChart();
    ASSERT_NE(feed->window(), nullptr);
    auto earlierOf = [](const LevelChartModel& chart) {
        QStringList texts;
        for (const LevelBar& bar : chart.bars)
            texts << (bar.earlier ? QString::fromStdString(bar.earlier->valueText) : QStringLiteral("none"));
        return texts.join('|');
    };
    // Each place is looked up in the earlier survey by name: 2F201 is the second place now but the
    // third before, and it still gets 66.0.
    const struct {
        int tab, place;
        const char* earlier;  // per bar of the chart; empty: the chart shows no earlier levels
    } cases[] = {
        {0, 0, "64.0|58.0|<20.0"},  // 1F101
        {0, 1, "66.0"},             // 2F201, the third place of the earlier survey
        {0, 2, ""},                 // 3F301, added since
        {1, 0, "55.0"},             // 1F101 on BS・CS
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + "/" + std::to_string(c.place));
        panel->selectBandTab(c.tab);
        const LevelChartModel chart = feed->chartOf(c.place);
        // An empty expected text means the chart shows no earlier levels at all.
        EXPECT_EQ(chart.showsEarlier(), *c.earlier != '\0');
        if (!chart.showsEarlier()) continue;
        EXPECT_EQ(u8(chart.earlierLabel), "前回 2025/04/10");
        EXPECT_EQ(earlierOf(chart), QString::fromUtf8(c.earlier));
    }
    panel->selectBandTab(0);
    QCoreApplication::processEvents();
    // The open chart window's own model, not only chartOf, carries the earlier levels once events
    // run.
    EXPECT_EQ(earlierOf(feed->window()->model()), QStringLiteral("64.0|58.0|<20.0"));

    w->closeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(feed->window()->model().showsEarlier());
    EXPECT_FALSE(feed->chartOf(0).showsEarlier());
}

// 保存 writes the comparison's CSV; 印刷 and PDF出力 the A4 table.
TEST_F(ComparisonUi, SavesTheCsvAndWritesThePrintedTable) {
    auto window = start();
    ComparisonWindow* w = openComparison(*window);
    ASSERT_NE(w, nullptr);
    const fs::path csv = dir / "diff.csv";
    // Cleared so that only the save's confirmation is counted.
    dialogs.messages.clear();
    // The queued answer the file dialog returns, so no real dialog opens.
    dialogs.paths = {QString::fromStdString(csv.string())};
    w->saveButton()->click();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The suggested name is built from the property, 比較 and today's date.
    EXPECT_TRUE(dialogs.fileRequests[0].initial.endsWith(QStringLiteral("/コーポ南_比較_") + day + ".csv"))
        << dialogs.fileRequests[0].initial.toStdString();
    EXPECT_EQ(dialogs.fileRequests[0].fileKind, FileKind::Output);
    EXPECT_EQ(test::readFile(csv), comparisonCsv(w->comparison()));
    EXPECT_NE(test::readFile(csv).find(cp("1F101,1,1,地デジ,13,64.0,60.0,-4.0,悪化,基準値以下になった\r\n")),
              std::string::npos);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("保存しました。"));

    // An existing file is replaced only when the user agrees.
    test::writeFile(csv, "earlier");
    dialogs.paths = {QString::fromStdString(csv.string())};
    // Answers No to the overwrite question, so the file must keep its old contents.
    dialogs.answers = {MessageAnswer::No};
    w->saveButton()->click();
    EXPECT_EQ(test::readFile(csv), "earlier");

    const fs::path pdf = dir / "diff.pdf";
    QStringList opened;
    // Records what would be opened on the desktop instead of opening it, and is reset right after
    // so later code opens nothing.
    DesktopOpen::setHandler([&](const QString& path) {
        opened << path;
        return true;
    });
    dialogs.paths = {QString::fromStdString(pdf.string())};
    w->pdfButton()->click();
    DesktopOpen::setHandler({});
    EXPECT_EQ(test::readFile(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(opened, QStringList{QString::fromStdString(pdf.string())});

    const fs::path printed = dir / "printed.pdf";
    int pages = 0;
    // The first hook receives the print dialog: it records the last page and redirects the printer
    // to a PDF file. The table is expected to fit on one page.
    ReportPrinting::setDialogHooks({[&](QPrintDialog& dialog) {
                                        pages = dialog.maxPage();
                                        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
                                        dialog.printer()->setOutputFileName(QString::fromStdString(printed.string()));
                                        return true;
                                    },
                                    {},
                                    {}});
    DesktopOpen::setHandler([](const QString&) { return true; });
    w->printButton()->click();
    // Both hooks are cleared so later printing uses the real dialog and desktop.
    ReportPrinting::setDialogHooks({});
    DesktopOpen::setHandler({});
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(test::readFile(printed).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace mireva::ui
