/*
 * Keeps the level chart window in step with the grid. It listens to the model's resets and data
 * changes and to the current row. It rebuilds the chart of one place from the grid's level-row
 * cells, the current band tab, and the standard values and broadcaster names from the settings.
 * Refreshes are skipped while the window is hidden, and bursts of data changes are merged into one
 * queued refresh. An earlier survey's levels can be laid over the chart through the callback given
 * to showEarlier.
 */
#include "panel/ui/level_chart_feed.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include "charts/ui/level_chart_window.h"
#include "core/worksheet_layout.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "settings/ui/settings_cache.h"
#include "uikit/screen_placement.h"

namespace mireva::ui {

LevelChartFeed::LevelChartFeed(MainPanel* panel) : QObject(panel), panel_(panel) {
    // Until the settings are read, every standard value is "0.0".
    standards_.fill("0.0");
    WorksheetGridModel* model = panel->gridModel();
    connect(model, &QAbstractItemModel::modelReset, this, &LevelChartFeed::gridFilled);
    // A fill repaints every row after judging: the chart is drawn once, when that is over.
    connect(model, &QAbstractItemModel::dataChanged, this, &LevelChartFeed::refreshLater);
    connect(panel->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index leaves place_ alone, so the chart stays on its place.
                if (current.isValid()) currentRowChanged(current.row());
            });
}

void LevelChartFeed::showWindow() {
    // Created on first use. Its shown handler reads the settings and draws, because refresh() does
    // nothing while the window is hidden.
    if (!window_) {
        window_ = new LevelChartWindow(panel_);
        connect(window_, &LevelChartWindow::shown, this, [this] {
            readSettings();
            refresh();
        });
        placeWindow_ = true;
    }
    const QModelIndex current = panel_->grid()->currentIndex();
    // The chart opens on the place of the grid's current row; without a current row it keeps
    // place_.
    if (current.isValid()) place_ = current.row() / kGridRowsPerPlace;
    // A window that is already visible is redrawn here with fresh settings; a hidden one draws
    // from its shown handler.
    if (window_->isVisible()) {
        readSettings();
        refresh();
    }
    window_->show();
    if (placeWindow_) {
        // Beside the program's window, or over its lower part: its menu, band tabs and
        // the first rows of the grid stay in view. Placed once shown, when its frame is known.
        placeWindow_ = false;
        const QWidget* main = panel_->window();
        // Pixels from the top of the main window's frame down past the grid's second row. It sums
        // the panel's offset, the title bar (frame height minus client height), the grid's top,
        // its header and two rows.
        const int keepClear = panel_->mapTo(main, QPoint(0, 0)).y() +
                              (main->frameGeometry().height() - main->height()) + panel_->grid()->y() +
                              panel_->grid()->horizontalHeader()->height() + 2 * WorksheetGrid::kRowHeight;
        showBeside(window_, panel_, keepClear);
    }
    window_->raise();
    window_->activateWindow();
}

int LevelChartFeed::placeCount() const {
    // Places whose level row the grid holds.
    const int rows = panel_->gridModel()->rowCount();
    // Counts every place whose level row exists, even if that place's later rows are missing. E.g.
    // with 6 rows per place and kGridLevelRow 2: 9 rows give (9 - 3) / 6 + 1 = 2, 8 rows give 1,
    // and 2 rows give 0.
    return rows > kGridLevelRow ? (rows - kGridLevelRow - 1) / kGridRowsPerPlace + 1 : 0;
}

void LevelChartFeed::readSettings() {
    const ReportSettings& settings = panel_->settings()->settings();
    standards_ = settings.standardValues;
    names_ = settings.broadcasterNames;
}

void LevelChartFeed::gridFilled() {
    if (!window_ || !window_->isVisible()) return;
    // Every fill reads the broadcaster names and the judgement the standard values
    // afresh; the chart takes the same ones.
    readSettings();
    refresh();
}

void LevelChartFeed::currentRowChanged(int row) {
    const int place = row / kGridRowsPerPlace;
    // Moving within the same place changes nothing.
    if (place == place_) return;
    place_ = place;
    refresh();
}

LevelChartModel LevelChartFeed::chartOf(int place) const {
    const WorksheetGridModel* model = panel_->gridModel();
    const int row = place * kGridRowsPerPlace + kGridLevelRow;
    const int tab = panel_->currentBandTab();
    // A place outside the grid gives a chart with its number but no name or levels.
    if (place < 0 || row >= model->rowCount()) return buildLevelChart(place + 1, {}, tab, {}, standards_, names_);
    std::vector<std::string> texts;
    std::vector<int> channels;
    std::string placeText;
    // Column 0 is skipped. The place field is read before fields below kLeadingFields are skipped.
    // Each field from kLeadingFields on is a channel, numbered from 0.
    for (int column = 1; column < model->columnCount(); ++column) {
        const int field = model->columnField(column);
        if (field == kPlaceField) placeText = model->cellBytes(row, column);
        if (field < kLeadingFields) continue;
        channels.push_back(field - kLeadingFields);
        texts.push_back(model->cellBytes(row, column));
    }
    std::vector<ChannelLevel> levels;
    levels.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) levels.push_back({channels[i], texts[i]});
    // The field holds "name:レベル"; the chart names the place alone.
    std::string_view name = placeText;
    // Cut at the last colon: "駅前:レベル" gives "駅前". Text without a colon is used whole.
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos) name = name.substr(0, colon);
    LevelChartModel chart = buildLevelChart(place + 1, name, tab, levels, standards_, names_);
    if (earlierLines_) {
        const std::string_view earlier = earlierLines_(place);
        // Earlier levels are taken for the same band tab; an empty earlier line adds nothing.
        if (!earlier.empty()) addEarlierLevels(chart, bandLevelsOfLine(earlier, tab), earlierLabel_);
    }
    return chart;
}

void LevelChartFeed::showEarlier(std::string label, EarlierLines lines) {
    earlierLabel_ = std::move(label);
    earlierLines_ = std::move(lines);
    refresh();
}

void LevelChartFeed::stopShowingEarlier() {
    // With no comparison shown there is nothing to clear and no refresh.
    if (!earlierLines_) return;
    earlierLabel_.clear();
    earlierLines_ = {};
    refresh();
}

void LevelChartFeed::refreshLater() {
    // A fill or an operation raises many dataChanged signals. refreshPending_ lets only the first
    // one queue a refresh, and refresh() clears the flag.
    if (!window_ || !window_->isVisible() || refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, &LevelChartFeed::refresh, Qt::QueuedConnection);
}

void LevelChartFeed::refresh() {
    refreshPending_ = false;
    if (!window_ || !window_->isVisible()) return;
    const int places = placeCount();
    // A deletion can leave place_ past the end. It is clamped to the last place, or to 0 when the
    // grid has none.
    if (place_ >= places) place_ = std::max(0, places - 1);
    window_->setModel(chartOf(place_));
}

}  // namespace mireva::ui
