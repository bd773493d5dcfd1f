// The main panel: the worksheet grid with its ten band tabs, the three operation pages
// under their tabs, and the buttons close, print, preview, Excel and reset anchored to
// the bottom-right corner. It also carries out the reading run that the view asks for.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/app_session.h"
#include "core/channel_catalog.h"
#include "ingest/aggregation_run.h"
#include "standards/judgement.h"
#include "standards/standard_values.h"

class QPushButton;
class QTabBar;
class QTabWidget;

namespace mireva::ui {

class LevelChartFeed;
class SettingsCache;
class OffsetPage;
class OtherPage;
class RowPage;
class WorksheetGrid;
class WorksheetGridModel;
class WorksheetUndo;

// What a reading run came to.
enum class ReadingOutcome {
    Read,         // a new worksheet (or, for a reset, the worksheet as read) is shown
    Refused,      // a path could not be used: nothing was started
    NothingRead,  // no place could be read: the previous worksheet stays as it was
    Failed,       // the run stopped or its worksheet could not be written
};

class MainPanel : public QWidget {
    Q_OBJECT
public:
    // `settings`: the program's reading of Mireva.ini (without one the panel keeps its own).
    MainPanel(AppSession& session, QWidget* parent = nullptr, SettingsCache* settings = nullptr);
    ~MainPanel() override;

    AppSession& session() const { return session_; }
    SettingsCache* settings() const { return settings_; }

    // The reading run of a site: the location table and the meter's data folder are
    // checked, read, and the new worksheet shown with its judgement. Every message of
    // the run has been shown when it returns.
    ReadingOutcome readSite(const QString& locationTable, const QString& dataFolder);
    // The worksheet and the channel flags back as the last reading run left them: one
    // more step to undo.
    ReadingOutcome resetToAsRead();
    // A worksheet put in place by other means than a reading run (a survey opened from
    // the library), shown as after a reading run: its judgement, column widths of its
    // own and a fresh undo history. The used-channel sets are the caller's to set.
    void showWorksheet();
    // The paths of the last reading run.
    QString locationTablePath() const { return locationTablePath_; }
    QString dataFolderPath() const { return dataFolderPath_; }
    // Rebuilds the grid from the worksheet for the current band tab.
    void fillGrid();
    // fillGrid(), then the judgement: the below-standard rows and flag.
    void refreshGrid();

    bool belowStandardFlag() const { return judgement_.belowStandardFlag; }
    // The last judgement: the grid rows of the level rows of places with a level at or
    // below standard (in place order), the flag and the details for the judgement
    // dialog.
    const JudgementResult& judgement() const { return judgement_; }
    const std::vector<int>& belowStandardRows() const { return judgement_.belowStandardRows; }
    // Rows painted as below standard after the places moved without a new judgement
    // (a row operation), and a judgement brought back whole (undo, redo).
    void setBelowStandardRows(std::vector<int> rows);
    void setJudgement(JudgementResult judgement);

    // The level chart window of the current row's place, opened in front ("グラフ").
    void showLevelChart();
    LevelChartFeed* levelChart() const { return levelChart_; }

    // The judgement dialog, modal (shown by the view).
    void showJudgementDialog();
    // Replaces the dialog (tests); an empty hook restores it.
    using JudgementDialogHook = std::function<void(MainPanel&)>;
    static void setJudgementDialogHook(JudgementDialogHook hook) { judgementDialogHook_ = std::move(hook); }

    int currentBandTab() const { return currentBandTab_; }
    void selectBandTab(int tab);
    int currentOperationTab() const;
    void selectOperationTab(int tab);

    WorksheetGrid* grid() const { return grid_; }
    WorksheetGridModel* gridModel() const { return model_; }
    QTabBar* bandTabs() const { return bandTabs_; }
    QTabWidget* operationTabs() const { return operationTabs_; }
    OffsetPage* offsetPage() const { return offsetPage_; }
    RowPage* rowPage() const { return rowPage_; }
    OtherPage* otherPage() const { return otherPage_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* previewButton() const { return preview_; }
    QPushButton* excelButton() const { return excel_; }
    QPushButton* resetButton() const { return reset_; }
    // Undo and redo of the worksheet edits.
    WorksheetUndo* worksheetUndo() const { return undo_; }

    // Under the end-of-run message of missing files: the first of them and where the
    // error log is.
    QString missingFilesDetails(const RunRecord& record) const;
    // "読み込める測定データがありませんでした。" with the count of missing files.
    static QString nothingReadText(int missingFiles);
    static QString openErrorLogText();  // "エラーログを開く"

    // Places the controls for the panel's current size.
    void layoutControls();
    // The smallest size at which every bottom control lies inside the panel and the
    // grid shows at least kMinimumGridRows rows (the view grows the frame to it).
    QSize minimumUsableSize() const;
    static constexpr int kMinimumGridRows = 10;
    // The size at which the grid shows kPreferredGridRows rows and every channel column
    // of the widest band tab (the frame takes what of it fits the screen).
    QSize preferredSize() const;
    static constexpr int kPreferredGridRows = 20;

signals:
    // Requests to the view. (The operation pages' requests go from each page to the
    // panel's operations directly.)
    void closeWorksheet();
    void printReport();
    void previewReport();
    void resetWorksheet();  // sent only after the user confirmed
    void exportExcel();
    // The worksheet file was rewritten by an edit of the panel (offsets, row
    // operations, rounding, reset) or by undo or redo.
    void worksheetEdited();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The panel size for `rows` grid rows and `channelColumns` 50-pixel channel columns.
    QSize usableSize(int rows, int channelColumns) const;
    ReadingOutcome readingRun();
    // A new worksheet in the grid: a new history, column widths of its own, the judgement.
    void startNewWorksheet();
    void applyBelowStandardRows();
    void showRunMessage(const Sj& message, const RunRecord& record);
    void openErrorLog() const;
    void judge();
    void askReset();

    AppSession& session_;
    SettingsCache* settings_;
    std::array<unsigned char, kChannelCount> channelWanted_{};
    int currentBandTab_ = 0;
    QString dataFolderPath_;
    QString locationTablePath_;
    JudgementResult judgement_;
    WorksheetDocument levelLines_;  // the judgement's view of the worksheet, reused
    // The last judgement made and what it was made of: the grid's read and the values.
    JudgementResult lastJudgement_;
    std::uint64_t lastJudgedRead_ = 0;  // 0: none (the grid's reads count from 1)
    StandardValues lastJudgedStandards_{};

    QTabBar* bandTabs_ = nullptr;
    WorksheetGridModel* model_ = nullptr;
    WorksheetGrid* grid_ = nullptr;
    QTabWidget* operationTabs_ = nullptr;
    OffsetPage* offsetPage_ = nullptr;
    RowPage* rowPage_ = nullptr;
    OtherPage* otherPage_ = nullptr;
    LevelChartFeed* levelChart_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* excel_ = nullptr;
    QPushButton* reset_ = nullptr;
    WorksheetUndo* undo_ = nullptr;
    static inline JudgementDialogHook judgementDialogHook_;
};

}  // namespace mireva::ui
