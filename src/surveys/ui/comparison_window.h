// The comparison window (ファイル → 測定記録と比較...): an earlier survey beside the
// worksheet the main panel shows, for the channels of the panel's band tab. One row per
// place (matched by name, added and removed places too), one column per channel that
// holds a level in either survey; each cell the level then, now and the change in dB,
// its colour telling the size and sign of the change, its frame a crossing of the
// standard value. Filters keep the levels whose change reaches the threshold, that
// came to lie at or below their standard value, or that recovered from it. Under the
// table, a summary line per band tab; the comparison is saved as CSV, printed or
// written to PDF as an A4 table. It follows the panel: its band tab, every edit of the
// worksheet and the standard values. While it is open the level chart shows the earlier
// survey's levels of the place it shows as outlined bars beside the current ones.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "compare/survey_comparison.h"
#include "core/worksheet_lines.h"
#include "surveys/survey.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class QTableView;
class QTableWidget;
class QTimer;

namespace mireva::ui {

class MainPanel;
class ReportPrinting;
class ComparisonTableModel;

class ComparisonWindow : public QWidget {
    Q_OBJECT
public:
    // `before`: the earlier survey's listing and its worksheet as it stands; the later is
    // the panel's worksheet. `printing`: the program's printer (its choice of printer
    // and paper is shared). Deletes itself when closed.
    ComparisonWindow(MainPanel* panel, SurveyListing before, std::string beforeWorksheet, ReportPrinting* printing,
                     QWidget* parent = nullptr);
    ~ComparisonWindow() override;

    // Shows it beside the program's window (or over its lower part), in front.
    void showBesidePanel();

    const SurveyComparison& comparison() const { return *comparison_; }
    // The earlier survey's worksheet (the chart draws its levels beside the current ones).
    const std::string& beforeWorksheet() const { return before_; }
    int bandTab() const { return bandTab_; }
    ComparisonFilter filter() const;
    double threshold() const;

    QLabel* surveysLabel() const { return surveys_; }
    QTabBar* bandTabs() const { return tabs_; }
    QDoubleSpinBox* thresholdBox() const { return threshold_; }
    QCheckBox* changedBox() const { return changed_; }
    QCheckBox* newlyBelowBox() const { return newlyBelow_; }
    QCheckBox* recoveredBox() const { return recovered_; }
    QTableView* table() const { return table_; }
    ComparisonTableModel* model() const { return model_; }
    QLabel* countLabel() const { return count_; }
    QTableWidget* summary() const { return summary_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* closeButton() const { return close_; }

    // Compares again: the panel's worksheet and standard values as they are now.
    void refresh();
    // "CSVに保存", "印刷", "PDF出力".
    void saveCsv();
    void print();
    void writePdf();

    // The two surveys' lines as the window and the printout head them.
    QString beforeText() const;
    QString afterText() const;
    // The earlier survey as the level chart's legend names its outlined bars: "前回" and
    // its test date, or the day it was read when it has none.
    QString chartLabel() const;

    // The colours of a cell: its background by the size and sign of the change against
    // the threshold, and the frame of a crossing of the standard value (invalid: none).
    static QColor cellBackground(const ComparisonRow& row, double threshold);
    static QColor cellForeground(const ComparisonRow& row, double threshold);
    static QColor crossingFrame(const ComparisonRow& row);

    static QString summaryTitle(int column);
    static QString countText(int places, int channels, int levels);
    static QString noLevelsText();
    static QString cannotLoadText();  // the earlier survey cannot be read

signals:
    // The comparison was made again (the chart follows it).
    void compared();
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void compare();
    void showBand(int tab);
    void refreshLater();
    void fillSummary();
    QString outputName(const QString& extension) const;
    QString legendText() const;

    QPointer<MainPanel> panel_;
    SurveyListing listing_;
    std::string before_;
    WorksheetLines beforeLines_;  // the level lines the chart draws beside the current ones
    ReportPrinting* printing_;
    std::unique_ptr<SurveyComparison> comparison_;
    int bandTab_ = 0;
    bool placed_ = false;

    QLabel* surveys_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QDoubleSpinBox* threshold_ = nullptr;
    QCheckBox* changed_ = nullptr;
    QCheckBox* newlyBelow_ = nullptr;
    QCheckBox* recovered_ = nullptr;
    QTableView* table_ = nullptr;
    ComparisonTableModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* legend_ = nullptr;
    QTableWidget* summary_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* close_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
};

// The table of the comparison window: rows are places, columns channels of one band
// tab. Display text of a cell: the level then, now and the change, one per line.
class ComparisonTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { BeforeRole = Qt::UserRole + 1, AfterRole, ChangeRole, ShownRole };

    explicit ComparisonTableModel(QObject* parent = nullptr);

    // The rows of `tab`; with a filter chosen, only the places and channels holding a
    // level it keeps, the other levels of those shown dimmed.
    void show(const SurveyComparison* comparison, int tab, const ComparisonFilter& filter,
              const std::array<std::string, kChannelCount>& broadcasterNames);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The comparison row of a cell; nothing where neither survey holds a level.
    const ComparisonRow* rowAt(int row, int column) const;
    // Whether the cell's level meets the filter (every level without a filter).
    bool shown(int row, int column) const;
    int channelOf(int column) const { return channels_[static_cast<size_t>(column)]; }
    int placeOf(int row) const { return places_[static_cast<size_t>(row)]; }
    // The levels the filter keeps.
    int shownLevels() const { return shownLevels_; }
    double threshold() const { return comparison_ ? comparison_->threshold : kDefaultChangeThreshold; }

    // A place as the row header names it: "3　1F101号室" (its position now), or for a
    // place only in the earlier survey "(前回 4)　2F201号室".
    static QString placeLabel(const ComparedPlace& place);

private:
    const SurveyComparison* comparison_ = nullptr;
    ComparisonFilter filter_;
    std::vector<int> places_;    // into comparison_->places
    std::vector<int> channels_;  // channel indexes
    std::vector<int> cells_;     // per row and column: index into comparison_->rows, or -1
    std::array<std::string, kChannelCount> names_;
    int shownLevels_ = 0;
};

}  // namespace mireva::ui
