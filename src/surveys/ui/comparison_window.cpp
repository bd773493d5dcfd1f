/*
 * Builds the survey comparison window, which is a table model, a cell painter and a window around
 * one SurveyComparison that the window owns. The window builds that comparison in compare() from
 * the stored earlier worksheet and the panel's current worksheet, standard values and threshold.
 * It then fills the per-band summary and hands the comparison to the model through showBand(). The
 * model keeps only a raw pointer to the comparison, so every replacement of comparison_ is
 * followed by showBand(), and the destructor detaches the model first. Edits, settings changes and
 * threshold changes recompare through a zero-interval single-shot timer, while the filter boxes
 * only rebuild the model. CSV, print and PDF output all render from the current comparison and
 * filter.
 */
#include "surveys/ui/comparison_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "compare/comparison_pages.h"
#include "core/file_io.h"
#include "core/worksheet_lines.h"
#include "panel/ui/level_chart_feed.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "reports/ui/report_printing.h"
#include "settings/ui/settings_cache.h"
#include "uikit/desktop_open.h"
#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"
#include "uikit/qt_path.h"
#include "uikit/qt_text.h"
#include "uikit/screen_placement.h"
#include "uikit/ui_fonts.h"
#include "uikit/work_progress_dialog.h"

namespace mireva::ui {

namespace {

// Must match the length of the titles array in summaryTitle and of the values array in
// fillSummary.
constexpr int kSummaryColumns = 11;
// Fixed pixel width of every channel column; the horizontal header does not resize.
constexpr int kCellWidth = 66;
// Fixed width of the place header; longer labels are elided on the right.
constexpr int kPlaceHeaderWidth = 200;

QString text(std::string_view cp932) { return fromSj(SjView{cp932}); }

// A level text as the cell shows it: "－" where the survey holds none.
QString levelText(std::string_view cp932) {
    // Trimmed first, so a level of only spaces also shows as "－".
    const QString t = text(cp932).trimmed();
    return t.isEmpty() ? QStringLiteral("－") : t;
}

// Three lines in a cell: the level then (small, grey), now, and the change (bold).
class CellDelegate : public QStyledItemDelegate {
public:
    // The model is not owned here; the window owns it and outlives the table that owns this
    // delegate.
    explicit CellDelegate(ComparisonTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    // Cells with no comparison row get only a white fill. Cells whose row fails the filter are
    // dimmed: white background and grey text, with no crossing frame.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const ComparisonRow* row = model_->rowAt(index.row(), index.column());
        const bool shown = model_->shown(index.row(), index.column());
        // Selection overrides both colours so the chosen cell reads the same whatever its change.
        const bool selected = option.state & QStyle::State_Selected;
        QColor background = row && shown ? ComparisonWindow::cellBackground(*row, model_->threshold()) : Qt::white;
        QColor foreground =
            row && shown ? ComparisonWindow::cellForeground(*row, model_->threshold()) : QColor(165, 165, 165);
        if (selected) {
            background = WorksheetGridModel::selectedBackground();
            foreground = Qt::white;
        }
        painter->fillRect(option.rect, background);
        if (row) {
            const QRect r = option.rect.adjusted(2, 1, -2, -1);
            // The rect is split into three lines, and the last line takes the remainder. For
            // example, an inner height of 50 gives lines of 16, 16 and 18 pixels.
            const int line = r.height() / 3;
            QFont small = option.font;
            small.setPointSizeF(option.font.pointSizeF() * 0.9);
            painter->setFont(small);
            // The "then" line is softened from the foreground colour, except when selected or
            // dimmed, where the plain colour is used.
            painter->setPen(selected || !shown ? foreground : foreground.lighter(160).darker(130));
            painter->drawText(QRect(r.x(), r.y(), r.width(), line), Qt::AlignCenter,
                              index.data(ComparisonTableModel::BeforeRole).toString());
            painter->setFont(option.font);
            painter->setPen(foreground);
            painter->drawText(QRect(r.x(), r.y() + line, r.width(), line), Qt::AlignCenter,
                              index.data(ComparisonTableModel::AfterRole).toString());
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->drawText(QRect(r.x(), r.y() + 2 * line, r.width(), r.height() - 2 * line), Qt::AlignCenter,
                              index.data(ComparisonTableModel::ChangeRole).toString());
            // The frame is drawn 3 pixels wide just inside the cell, and only for cells the filter
            // keeps.
            const QColor frame = ComparisonWindow::crossingFrame(*row);
            if (frame.isValid() && shown) {
                painter->setPen(QPen(frame, 3));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
            }
        }
        // Restoring pairs with the save above so the fonts, pen and brush set here do not carry
        // over to the next cell.
        painter->restore();
    }

private:
    ComparisonTableModel* model_;
};

}  // namespace

// ---- the table ----

ComparisonTableModel::ComparisonTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rebuilds the whole table inside a model reset. Views see no intermediate state while places_,
// channels_ and cells_ are replaced. A null comparison leaves an empty table.
void ComparisonTableModel::show(const SurveyComparison* comparison, int tab, const ComparisonFilter& filter,
                                const std::array<std::string, kChannelCount>& broadcasterNames) {
    beginResetModel();
    comparison_ = comparison;
    filter_ = filter;
    names_ = broadcasterNames;
    places_.clear();
    channels_.clear();
    cells_.clear();
    // Counts only levels that pass the filter in this band, not the dimmed levels also placed in
    // the table.
    shownLevels_ = 0;
    if (comparison_) {
        const std::span<const ComparisonRow> rows = comparison_->rowsOfBand(tab);
        // The band's rows are a span inside comparison_->rows, and base turns a band-local index
        // into an index of the whole vector. For example, if the band starts at element 40, its
        // fourth row is stored as 43.
        const size_t base = static_cast<size_t>(rows.data() - comparison_->rows.data());
        // The places and channels holding a level the filter keeps; with no filter, every
        // one holding a level.
        std::vector<char> placeKept(comparison_->places.size(), 0), channelKept(kChannelCount, 0);
        for (const ComparisonRow& row : rows) {
            if (!rowShown(row, filter_)) continue;
            ++shownLevels_;
            placeKept[static_cast<size_t>(row.place)] = 1;
            channelKept[static_cast<size_t>(row.channel)] = 1;
        }
        for (size_t p = 0; p < placeKept.size(); ++p)
            if (placeKept[p]) places_.push_back(static_cast<int>(p));
        for (int c = 0; c < kChannelCount; ++c)
            if (channelKept[static_cast<size_t>(c)]) channels_.push_back(c);
        // Reverse maps from place and channel index to table row and column. Dropped places and
        // channels stay -1.
        std::vector<int> rowOfPlace(comparison_->places.size(), -1), columnOfChannel(kChannelCount, -1);
        for (size_t r = 0; r < places_.size(); ++r) rowOfPlace[static_cast<size_t>(places_[r])] = static_cast<int>(r);
        for (size_t c = 0; c < channels_.size(); ++c)
            columnOfChannel[static_cast<size_t>(channels_[c])] = static_cast<int>(c);
        cells_.assign(places_.size() * channels_.size(), -1);
        // Every row of a kept place and kept channel is placed, even one the filter rejects. Such
        // a row is what the delegate draws dimmed beside the kept levels.
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = rowOfPlace[static_cast<size_t>(rows[i].place)];
            const int c = columnOfChannel[static_cast<size_t>(rows[i].channel)];
            // Rows whose place or channel was dropped are skipped, and cells with no row stay -1.
            if (r >= 0 && c >= 0)
                cells_[static_cast<size_t>(r) * channels_.size() + static_cast<size_t>(c)] = static_cast<int>(base + i);
        }
    }
    endResetModel();
}

int ComparisonTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(places_.size());
}

int ComparisonTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(channels_.size());
}

const ComparisonRow* ComparisonTableModel::rowAt(int row, int column) const {
    // Out-of-range indexes and a cleared model both give null. The delegate and data() rely on
    // this for empty cells.
    if (!comparison_ || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    const int i = cells_[static_cast<size_t>(row) * channels_.size() + static_cast<size_t>(column)];
    return i < 0 ? nullptr : &comparison_->rows[static_cast<size_t>(i)];
}

bool ComparisonTableModel::shown(int row, int column) const {
    const ComparisonRow* r = rowAt(row, column);
    return r && rowShown(*r, filter_);
}

// Rows of added places have no "then" text and rows of removed places no "now" text.
QVariant ComparisonTableModel::data(const QModelIndex& index, int role) const {
    const ComparisonRow* row = rowAt(index.row(), index.column());
    if (!row) return {};
    // The change line is the dB figure when changeText gives one, otherwise the row's state text.
    auto change = [row] {
        const std::string t = changeText(*row);
        if (!t.empty()) return QString::fromStdString(t);
        return text(stateText(*row).bytes);
    };
    switch (role) {
        case BeforeRole:
            return row->has(kAddedPlace) ? QString() : levelText(row->before);
        case AfterRole:
            return row->has(kRemovedPlace) ? QString() : levelText(row->after);
        case ChangeRole:
            return change();
        case ShownRole:
            return rowShown(*row, filter_);
        case Qt::DisplayRole:
            // All three lines in one newline-joined string, built from the same roles the delegate
            // draws.
            return data(index, BeforeRole).toString() + "\n" + data(index, AfterRole).toString() + "\n" + change();
        case Qt::BackgroundRole:
            return ComparisonWindow::cellBackground(*row, threshold());
        // The tooltip gives the place and channel, the two levels, the state with the dB change
        // for compared rows, and then any crossing of the standard value.
        case Qt::ToolTipRole: {
            const ComparedPlace& place = comparison_->places[static_cast<size_t>(row->place)];
            QString tip = text(place.name) + QStringLiteral("　") +
                          text(ChannelCatalog::instance().channel(row->channel).name) +
                          QStringLiteral("\n前回：%1\n今回：%2").arg(levelText(row->before), levelText(row->after));
            if (const QString state = text(stateText(*row).bytes); !state.isEmpty()) {
                tip += QStringLiteral("\n") + state;
                if (row->has(kCompared))
                    tip += QStringLiteral("（%1 dB）").arg(QString::fromStdString(changeText(*row)));
            }
            if (const QString crossing = text(crossingText(*row).bytes); !crossing.isEmpty())
                tip += QStringLiteral("\n") + crossing;
            return tip;
        }
        default:
            return {};
    }
}

QString ComparisonTableModel::placeLabel(const ComparedPlace& place) {
    if (place.after >= 0) return QStringLiteral("%1　%2").arg(place.after + 1).arg(text(place.name));
    return QStringLiteral("(前回 %1)　%2").arg(place.before + 1).arg(text(place.name));
}

// The horizontal header shows the channel name, and its tooltip adds "_" and the broadcaster name
// when one is set.
QVariant ComparisonTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!comparison_) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        const int channel = channels_[static_cast<size_t>(section)];
        const QString name = text(ChannelCatalog::instance().channel(channel).name);
        if (role == Qt::DisplayRole) return name;
        if (role == Qt::ToolTipRole) {
            const QString broadcaster = text(names_[static_cast<size_t>(channel)]);
            return broadcaster.isEmpty() ? name : name + QStringLiteral("_") + broadcaster;
        }
        return {};
    }
    if (section < 0 || section >= rowCount()) return {};
    const ComparedPlace& place = comparison_->places[static_cast<size_t>(places_[static_cast<size_t>(section)])];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return placeLabel(place);
        case Qt::ForegroundRole:
            // Places that exist only in the earlier survey get a grey header.
            return place.after < 0 ? QColor(120, 120, 120) : QVariant();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

// ---- the colours ----

QColor ComparisonWindow::cellBackground(const ComparisonRow& row, double threshold) {
    // The order of the checks matters. Added, removed and not-compared rows take their own colour
    // whatever the change. Among compared rows, the strong shades at twice the threshold win over
    // the flags. With threshold 3: a change of -6.5 gives the deep red, -4 with kDegraded the
    // middle red, and -1 only the faint red.
    if (row.has(kAddedPlace)) return {226, 240, 217};
    if (row.has(kRemovedPlace)) return {232, 232, 232};
    if (row.has(kNotCompared)) return {244, 238, 214};
    if (!row.has(kCompared)) return Qt::white;
    const double change = row.change;
    if (change <= -2 * threshold) return {200, 50, 45};
    if (row.has(kDegraded)) return {244, 160, 145};
    if (change < 0) return {252, 229, 223};
    // The same steps on the rising side, in the same order, so a change of +6 at threshold 3 gets
    // the deep blue even if kImproved is set.
    if (change >= 2 * threshold) return {40, 95, 190};
    if (row.has(kImproved)) return {150, 188, 238};
    if (change > 0) return {226, 236, 251};
    return Qt::white;
}

QColor ComparisonWindow::cellForeground(const ComparisonRow& row, double threshold) {
    // White text exactly on the two strongest shades. With threshold 3 that means |change| of at
    // least 6.
    if (row.has(kCompared) && std::fabs(row.change) >= 2 * threshold) return Qt::white;
    return Qt::black;
}

QColor ComparisonWindow::crossingFrame(const ComparisonRow& row) {
    // A row with both flags gets the newly-below frame. An invalid colour means no frame is drawn.
    if (row.has(kNewlyBelow)) return {255, 69, 0};  // the grid's below-standard colour
    if (row.has(kRecovered)) return {0, 150, 60};
    return {};
}

// ---- the window ----

QString ComparisonWindow::summaryTitle(int column) {
    // Column must lie in 0..kSummaryColumns-1. The order here is the order of the values
    // fillSummary writes.
    static const QString titles[kSummaryColumns] = {QStringLiteral("帯域"),
                                                    QStringLiteral("一致"),
                                                    QStringLiteral("追加"),
                                                    QStringLiteral("削除"),
                                                    QStringLiteral("悪化"),
                                                    QStringLiteral("改善"),
                                                    QStringLiteral("変化なし"),
                                                    QStringLiteral("比較不可"),
                                                    QStringLiteral("基準値以下になった"),
                                                    QStringLiteral("基準値以下から回復"),
                                                    QStringLiteral("平均変化(dB)")};
    return titles[column];
}

QString ComparisonWindow::countText(int places, int channels, int levels) {
    return QStringLiteral("%1 か所 × %2 チャンネル、該当するレベル %3").arg(places).arg(channels).arg(levels);
}

QString ComparisonWindow::noLevelsText() { return QStringLiteral("この帯域に該当するレベルはありません。"); }

QString ComparisonWindow::cannotLoadText() { return QStringLiteral("比較する測定記録を読み込めませんでした。"); }

// beforeLines_ is built from before_ after its move, which relies on before_ being declared ahead
// of beforeLines_ in the class.
ComparisonWindow::ComparisonWindow(MainPanel* panel, SurveyListing before, std::string beforeWorksheet,
                                   ReportPrinting* printing, QWidget* parent)
    : QWidget(parent, Qt::Window),
      panel_(panel),
      listing_(std::move(before)),
      before_(std::move(beforeWorksheet)),
      beforeLines_(before_),
      printing_(printing) {
    setObjectName("comparisonWindow");
    // Closing the window deletes it, so the destructor runs on every close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("測定記録の比較"));

    surveys_ = new QLabel;
    surveys_->setFont(withJapaneseFace(surveys_->font()));
    surveys_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    tabs_ = new QTabBar;
    tabs_->setExpanding(false);
    tabs_->setDrawBase(true);
    // One tab per catalogue band label, so a tab index is the band index that rowsOfBand and the
    // panel use.
    for (const std::string& label : ChannelCatalog::instance().bandTabLabels()) tabs_->addTab(text(label));

    threshold_ = new QDoubleSpinBox;
    threshold_->setRange(0.1, 99.9);
    threshold_->setDecimals(1);
    threshold_->setSingleStep(0.5);
    threshold_->setValue(kDefaultChangeThreshold);
    threshold_->setSuffix(QStringLiteral(" dB"));
    // valueChanged fires only when an edit is committed, not on every keystroke, so typing "12.5"
    // triggers one recompare instead of several.
    threshold_->setKeyboardTracking(false);
    auto* thresholdLabel = new QLabel(QStringLiteral("しきい値(&T)："));
    thresholdLabel->setBuddy(threshold_);
    changed_ = new QCheckBox(QStringLiteral("変化がしきい値以上"));
    newlyBelow_ = new QCheckBox(QStringLiteral("基準値以下になった"));
    recovered_ = new QCheckBox(QStringLiteral("基準値以下から回復"));

    model_ = new ComparisonTableModel(this);
    table_ = new QTableView;
    table_->setModel(model_);
    // The delegate is parented to the table and goes with it.
    table_->setItemDelegate(new CellDelegate(model_, table_));
    table_->setFont(withJapaneseFace(table_->font()));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setDefaultSectionSize(kCellWidth);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Room for the delegate's three text lines plus the 2-pixel insets at top and bottom.
    table_->verticalHeader()->setDefaultSectionSize(3 * QFontMetrics(table_->font()).height() + 6);
    table_->verticalHeader()->setFixedWidth(kPlaceHeaderWidth);
    table_->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->verticalHeader()->setHighlightSections(false);
    table_->verticalHeader()->setTextElideMode(Qt::ElideRight);

    count_ = new QLabel;
    legend_ = new QLabel;
    legend_->setTextFormat(Qt::RichText);
    legend_->setWordWrap(true);

    summary_ = new QTableWidget(0, kSummaryColumns);
    summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary_->setSelectionMode(QAbstractItemView::NoSelection);
    summary_->setFocusPolicy(Qt::NoFocus);
    summary_->verticalHeader()->hide();
    summary_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    summary_->verticalHeader()->setDefaultSectionSize(QFontMetrics(summary_->font()).height() + 6);
    summary_->horizontalHeader()->setHighlightSections(false);
    // Each column as wide as its title and figures (a dozen lines at most), the band's
    // column taking what is left.
    summary_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    summary_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    summary_->horizontalHeader()->setMinimumSectionSize(56);
    summary_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summary_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int c = 0; c < kSummaryColumns; ++c)
        summary_->setHorizontalHeaderItem(c, new QTableWidgetItem(summaryTitle(c)));

    save_ = new QPushButton(QStringLiteral("CSVに保存"));
    print_ = new QPushButton(QStringLiteral("印刷"));
    pdf_ = new QPushButton(QStringLiteral("PDF出力"));
    close_ = new QPushButton(QStringLiteral("閉じる"));
    // Keeps the buttons from acting as default buttons, so Enter in the threshold box presses none
    // of them.
    for (QPushButton* b : {save_, print_, pdf_, close_}) b->setAutoDefault(false);

    auto* filters = new QHBoxLayout;
    filters->addWidget(thresholdLabel);
    filters->addWidget(threshold_);
    filters->addSpacing(16);
    filters->addWidget(new QLabel(QStringLiteral("絞り込み：")));
    filters->addWidget(changed_);
    filters->addWidget(newlyBelow_);
    filters->addWidget(recovered_);
    filters->addStretch(1);
    filters->addWidget(count_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(legend_, 1);
    buttons->addWidget(save_);
    buttons->addWidget(print_);
    buttons->addWidget(pdf_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(surveys_);
    layout->addLayout(filters);
    layout->addWidget(tabs_);
    layout->setSpacing(4);
    // The summary under the table, as tall as its lines; the user may give the table
    // more room by dragging the line between them.
    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->addWidget(table_);
    splitter_->addWidget(summary_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // Neither pane can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_, 1);
    layout->addLayout(buttons);

    // Several triggers in one pass of the event loop collapse into one compare. For example, an
    // edit and a settings change arriving together cause one recompare, not two.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &ComparisonWindow::refresh);

    // The band tab follows the panel's and leads it.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        // The panel is moved only when it differs. Its own tab signal then finds this tab already
        // current, so the two tab bars do not bounce the change back and forth.
        if (tab != panel_->currentBandTab()) panel_->selectBandTab(tab);
        showBand(tab);
    });
    connect(panel_->bandTabs(), &QTabBar::currentChanged, this, [this](int tab) {
        if (tabs_->currentIndex() != tab) tabs_->setCurrentIndex(tab);
    });
    connect(panel_, &MainPanel::worksheetEdited, this, &ComparisonWindow::refreshLater);
    connect(panel_->settings(), &SettingsCache::changed, this, &ComparisonWindow::refreshLater);
    // A new threshold needs a full recompare, because the comparison itself is made against it.
    connect(threshold_, &QDoubleSpinBox::valueChanged, this, &ComparisonWindow::refreshLater);
    for (QCheckBox* box : {changed_, newlyBelow_, recovered_})
        connect(box, &QCheckBox::toggled, this, [this] { showBand(bandTab_); });
    connect(save_, &QPushButton::clicked, this, &ComparisonWindow::saveCsv);
    connect(print_, &QPushButton::clicked, this, &ComparisonWindow::print);
    connect(pdf_, &QPushButton::clicked, this, &ComparisonWindow::writePdf);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(summary_, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Only band lines carry a tab in UserRole. A click on the total line gets an invalid value
        // and changes nothing.
        const QVariant tab = summary_->item(row, 0)->data(Qt::UserRole);
        if (tab.isValid()) tabs_->setCurrentIndex(tab.toInt());
    });

    // If this moves the tab, showBand runs while comparison_ is still null and shows an empty
    // table. compare() then fills it.
    bandTab_ = panel_->currentBandTab();
    tabs_->setCurrentIndex(bandTab_);
    compare();
    // Starting size; showBesidePanel places the window on its first showing.
    resize(980, 640);
}

// panel_ is a QPointer, so the chart is left alone when the panel has already gone.
ComparisonWindow::~ComparisonWindow() {
    if (panel_) panel_->levelChart()->stopShowingEarlier();
    // The table may still be asked for its headers while the widgets go: it lets go of
    // the comparison first.
    model_->show(nullptr, 0, {}, {});
}

// Field order is the order of the ComparisonFilter aggregate: changed, newly below, recovered.
ComparisonFilter ComparisonWindow::filter() const {
    return {changed_->isChecked(), newlyBelow_->isChecked(), recovered_->isChecked()};
}

// Limited by the spin box to 0.1 to 99.9 dB in steps of 0.5.
double ComparisonWindow::threshold() const { return threshold_->value(); }

// Empty test date and tester are left out. An empty property name becomes a placeholder. The time
// the survey was read is always appended.
QString ComparisonWindow::beforeText() const {
    QString line = QStringLiteral("前回：") +
                   (listing_.property.empty() ? QStringLiteral("（物件名なし）") : text(listing_.property));
    if (!listing_.testDate.empty()) line += QStringLiteral("　試験日 ") + text(listing_.testDate);
    if (!listing_.tester.empty()) line += QStringLiteral("　試験者 ") + text(listing_.tester);
    return line + QStringLiteral("　（読込 %1）").arg(QString::fromStdString(surveyTimeText(listing_.readAt)));
}

// Taken from the print settings of the worksheet being worked on, with the same placeholders as
// beforeText.
QString ComparisonWindow::afterText() const {
    const PrintData2& data = panel_->settings()->settings().printData2;
    QString line =
        QStringLiteral("今回：") + (data.properName.empty() ? QStringLiteral("（物件名なし）") : text(data.properName));
    if (!data.measureDate.empty()) line += QStringLiteral("　試験日 ") + text(data.measureDate);
    if (!data.measureName.empty()) line += QStringLiteral("　試験者 ") + text(data.measureName);
    return line + QStringLiteral("　（作業中の測定データ）");
}

// Restarting a pending timer keeps a single refresh queued.
void ComparisonWindow::refreshLater() { refreshTimer_->start(); }

void ComparisonWindow::refresh() {
    // Stopping the timer drops any refresh already queued, since this one covers it.
    refreshTimer_->stop();
    compare();
}

// Builds a fresh comparison each time from the panel's current worksheet, standard values and
// threshold. The earlier worksheet is copied with std::string(before_) so before_ stays intact for
// later compares.
void ComparisonWindow::compare() {
    WorksheetLines after;
    after.load(panel_->session().locations.worksheet());
    comparison_ = std::make_unique<SurveyComparison>(
        compareWorksheets(WorksheetLines(std::string(before_)), std::move(after),
                          panel_->settings()->settings().standardValues, threshold()));
    surveys_->setText(beforeText() + "\n" + afterText());
    // The summary is filled before showBand, because showBand bolds the summary line of the
    // current tab.
    fillSummary();
    showBand(bandTab_);
    // The chart takes the earlier level line of a place through the new comparison.
    panel_->levelChart()->showEarlier(toSj(chartLabel()).bytes, [this](int place) -> std::string_view {
        // Maps a current place to its earlier place. There is no line when the place has no
        // earlier match or the index lies outside the earlier worksheet. The returned view points
        // into beforeLines_, which lives as long as the window.
        const int before = comparison_->beforePlaceOf(place);
        if (before < 0 || before >= beforeLines_.placeCount()) return {};
        return beforeLines_.line(before, BlockRow::Level);
    });
    // Emitted last, after the table, summary and chart all hold the new comparison.
    emit compared();
}

// Falls back to the date the survey was read (seconds since the epoch, shown as a local
// yyyy/MM/dd) when there is no test date.
QString ComparisonWindow::chartLabel() const {
    if (!listing_.testDate.empty()) return QStringLiteral("前回 ") + text(listing_.testDate);
    return QStringLiteral("前回 ") +
           QDateTime::fromSecsSinceEpoch(listing_.readAt).toString(QStringLiteral("yyyy/MM/dd"));
}

void ComparisonWindow::showBand(int tab) {
    // Ignores out-of-range tabs, such as the -1 a tab bar reports when it has no current tab.
    if (tab < 0 || tab >= kBandTabCount) return;
    bandTab_ = tab;
    model_->show(comparison_.get(), tab, filter(), panel_->settings()->settings().broadcasterNames);
    // With no kept place, the count line gives the no-levels text instead of "0 か所 × 0 チャンネル".
    count_->setText(model_->rowCount() == 0
                        ? noLevelsText()
                        : countText(model_->rowCount(), model_->columnCount(), model_->shownLevels()));
    legend_->setText(legendText());
    for (int r = 0; r < summary_->rowCount(); ++r) {
        // The isValid test keeps the total line from being bolded on tab 0, since its missing
        // UserRole would read as 0 through toInt().
        const bool current = summary_->item(r, 0)->data(Qt::UserRole).toInt() == tab &&
                             summary_->item(r, 0)->data(Qt::UserRole).isValid();
        for (int c = 0; c < kSummaryColumns; ++c) {
            QFont font = summary_->font();
            font.setBold(current);
            summary_->item(r, c)->setFont(font);
        }
    }
}

// Only bands with rows get a line, and a total line goes last. For example, rows in bands 0 and 3
// give three lines: tabs 0 and 3 stored in UserRole, then the total.
void ComparisonWindow::fillSummary() {
    std::vector<int> bands;
    for (int tab = 0; tab < kBandTabCount; ++tab)
        if (!comparison_->rowsOfBand(tab).empty()) bands.push_back(tab);
    summary_->setRowCount(static_cast<int>(bands.size()) + 1);
    const auto& labels = ChannelCatalog::instance().bandTabLabels();
    for (int r = 0; r <= static_cast<int>(bands.size()); ++r) {
        const bool total = r == static_cast<int>(bands.size());
        const ComparisonCounts& c =
            total ? comparison_->total : comparison_->bands[static_cast<size_t>(bands[static_cast<size_t>(r)])];
        const QString values[kSummaryColumns] = {
            total ? QStringLiteral("合計") : text(labels[static_cast<size_t>(bands[static_cast<size_t>(r)])]),
            QString::number(c.matched),
            QString::number(c.added),
            QString::number(c.removed),
            QString::number(c.degraded),
            QString::number(c.improved),
            QString::number(c.unchanged),
            QString::number(c.notCompared),
            QString::number(c.newlyBelow),
            QString::number(c.recovered),
            text(meanChangeText(c))};
        for (int col = 0; col < kSummaryColumns; ++col) {
            auto* item = new QTableWidgetItem(values[col]);
            item->setTextAlignment(col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            // The tab number sits in the first column's UserRole; both the click handler and
            // showBand read it from there.
            if (col == 0 && !total) item->setData(Qt::UserRole, bands[static_cast<size_t>(r)]);
            summary_->setItem(r, col, item);
        }
    }
    // Every line in view, up to the ten band tabs and the total; at least the first
    // line when the table is given the room.
    const int header = summary_->horizontalHeader()->sizeHint().height() + 2 * summary_->frameWidth();
    const int line = summary_->verticalHeader()->defaultSectionSize();
    const int height = header + summary_->rowCount() * line;
    summary_->setMinimumHeight(header + line);
    summary_->setMaximumHeight(height);
    const QList<int> sizes = splitter_->sizes();
    // Gives the summary exactly its height and the table the rest. This happens only when the
    // splitter reports both panes and the summary's height differs.
    if (sizes.size() == 2 && sizes[1] != height) splitter_->setSizes({sizes[0] + sizes[1] - height, height});
}

// The legend is built from sample rows passed through the same colour functions as the cells, so
// it cannot drift from them. With threshold 3 it labels the boxes -6.0, -3.0, +3.0 and +6.0 dB.
QString ComparisonWindow::legendText() const {
    const double t = threshold();
    auto box = [](const QColor& c) {
        return QStringLiteral("<span style=\"background-color:%1;\">&nbsp;&nbsp;&nbsp;&nbsp;</span>&nbsp;")
            .arg(c.name());
    };
    // At -t and +t the kDegraded and kImproved flags select the middle shades. At ±2t the strong
    // checks in cellBackground take over.
    ComparisonRow degraded, improved, strongDown, strongUp;
    degraded.flags = strongDown.flags = kCompared | kDegraded;
    improved.flags = strongUp.flags = kCompared | kImproved;
    degraded.change = -t;
    strongDown.change = -2 * t;
    improved.change = t;
    strongUp.change = 2 * t;
    ComparisonRow newly, recovered;
    newly.flags = kNewlyBelow;
    recovered.flags = kRecovered;
    const QString tText = QString::number(t, 'f', 1), t2Text = QString::number(2 * t, 'f', 1);
    return box(cellBackground(strongDown, t)) + QStringLiteral("-%1 dB以下　").arg(t2Text) +
           box(cellBackground(degraded, t)) + QStringLiteral("-%1 dB以下　").arg(tText) +
           box(cellBackground(improved, t)) + QStringLiteral("+%1 dB以上　").arg(tText) +
           box(cellBackground(strongUp, t)) + QStringLiteral("+%1 dB以上　").arg(t2Text) +
           QStringLiteral("<span style=\"color:%1;\">■</span>&nbsp;基準値以下になった　")
               .arg(crossingFrame(newly).name()) +
           QStringLiteral("<span style=\"color:%1;\">■</span>&nbsp;基準値以下から回復")
               .arg(crossingFrame(recovered).name());
}

void ComparisonWindow::showBesidePanel() {
    QWidget::show();
    // Placed only on the first showing; later calls keep wherever the user has moved it.
    if (!placed_) {
        placed_ = true;
        const QWidget* main = panel_->window();
        // The height to keep clear is measured from the top of the main window's frame, through
        // the title bar and the grid's header, down to below the grid's first two rows.
        const int keepClear = panel_->mapTo(main, QPoint(0, 0)).y() +
                              (main->frameGeometry().height() - main->height()) + panel_->grid()->y() +
                              panel_->grid()->horizontalHeader()->height() + 2 * WorksheetGrid::kRowHeight;
        showBeside(this, panel_, keepClear);
    }
    raise();
    activateWindow();
}

void ComparisonWindow::closeEvent(QCloseEvent* event) {
    // closing is emitted before the base class decides. The chart is released only if the close is
    // accepted.
    emit closing();
    QWidget::closeEvent(event);
    if (event->isAccepted() && panel_) panel_->levelChart()->stopShowingEarlier();
}

// The default file name is built from the property name, the report name and "比較_" with today's
// date as yyyyMMdd.
QString ComparisonWindow::outputName(const QString& extension) const {
    const PrintData2& data = panel_->settings()->settings().printData2;
    return FileDialogs::outputName(text(data.properName), text(data.report),
                                   QStringLiteral("比較_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                                   extension);
}

void ComparisonWindow::saveCsv() {
    const QString chosen =
        FileDialogs::saveFile(this, QStringLiteral("名前を付けて保存"), QStringLiteral("CSVファイル (*.csv *.CSV)"),
                              outputName(QStringLiteral("csv")), QStringLiteral("csv"), FileKind::Output);
    // A cancelled dialog or a declined overwrite returns without any message.
    if (chosen.isEmpty() || !FileDialogs::confirmOverwrite(this, chosen)) return;
    std::string error;
    if (!replaceFileContent(toPath(chosen), comparisonCsv(*comparison_), &error)) {
        MessageBoxes::error(this, QStringLiteral("保存できませんでした。\n") + QString::fromStdString(error));
        return;
    }
    MessageBoxes::inform(this, QStringLiteral("保存しました。"));
}

void ComparisonWindow::print() {
    // The pages follow the current filter and the two survey header lines. The renderer refers to
    // pages, which lives only for this call.
    const ComparisonPages pages(*comparison_, filter(), toSj(beforeText()), toSj(afterText()));
    printing_->printPages({pages.pageCount(), [&pages](ReportCanvas& canvas, int page) { pages.render(canvas, page); }},
                          windowTitle(), outputName(QStringLiteral("pdf")), this);
}

void ComparisonWindow::writePdf() {
    const QString chosen =
        FileDialogs::saveFile(this, QStringLiteral("PDF出力"), QStringLiteral("PDFファイル (*.pdf)"),
                              outputName(QStringLiteral("pdf")), QStringLiteral("pdf"), FileKind::Output);
    if (chosen.isEmpty() || !FileDialogs::confirmOverwrite(this, chosen)) return;
    const ComparisonPages pages(*comparison_, filter(), toSj(beforeText()), toSj(afterText()));
    std::string error;
    bool cancelled = false, written = false;
    {
        WorkProgressDialog progress(this, QStringLiteral("PDFファイルを作成しています。"),
                                    WorkProgressDialog::Unit::Pages);
        written = writeCanvasPdf(
            {pages.pageCount(), [&pages](ReportCanvas& canvas, int page) { pages.render(canvas, page); }},
            toPath(chosen), &error, progress.callback(), &cancelled);
    }
    // A cancelled write returns silently, with no error shown.
    if (cancelled) return;
    if (!written) {
        MessageBoxes::error(this, pdfFailedText(chosen, error));
        return;
    }
    // Only a successfully written file is offered for opening.
    DesktopOpen::openWritten(this, pdfWrittenText(), chosen);
}

}  // namespace mireva::ui
