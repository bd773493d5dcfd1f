// Feeds the level chart window from the main panel: the chart of the place of the
// grid's current row over the current band tab, built again whenever the grid is
// filled or changed in place (band tab change, offsets, moves, deletion, rounding,
// reset) and whenever the current row moves to another place. While the grid has no
// current row (after a band tab change) the chart keeps to the place it showed.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <string_view>

#include "charts/level_chart_model.h"
#include "standards/standard_values.h"

namespace mireva::ui {

class LevelChartWindow;
class MainPanel;

class LevelChartFeed : public QObject {
    Q_OBJECT
public:
    explicit LevelChartFeed(MainPanel* panel);

    // Opens the window (created on first use) in front, showing the current chart.
    void showWindow();
    LevelChartWindow* window() const { return window_; }
    // Position (from 0) of the place the chart shows.
    int place() const { return place_; }

    // The chart of place `place` on the current band tab as the grid holds it now, with
    // the earlier survey's levels of that place while they are shown.
    LevelChartModel chartOf(int place) const;

    // The earlier level line of the place at a position of the worksheet shown (empty
    // when the earlier survey has no such place); it stays valid until asked again.
    using EarlierLines = std::function<std::string_view(int place)>;
    // While a comparison is open: the earlier survey's levels as outlined bars beside
    // the current ones, named `label` (code page 932) in the legend.
    void showEarlier(std::string label, EarlierLines lines);
    void stopShowingEarlier();

private:
    void gridFilled();
    void currentRowChanged(int row);
    void refresh();
    void refreshLater();
    void readSettings();
    int placeCount() const;

    MainPanel* panel_;
    LevelChartWindow* window_ = nullptr;
    int place_ = 0;
    bool refreshPending_ = false;
    StandardValues standards_;
    BroadcasterNameList names_;
    bool placeWindow_ = false;  // the window is to be put beside the panel's when next shown
    std::string earlierLabel_;
    EarlierLines earlierLines_;
};

}  // namespace mireva::ui
