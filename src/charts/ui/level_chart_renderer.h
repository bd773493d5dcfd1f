// Draws a level chart with a QPainter onto any device: the chart window, picture
// files (PNG, SVG) and printers. Sizes are given in units of one screen pixel at
// 96 dpi and scaled by `unit`, so a printout looks like the window, only sharper.
// Texts are in the report's face.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

#include "charts/level_chart_model.h"

class QPainter;

namespace mireva::ui {

inline QColor toQColor(ChartColour c) { return QColor(c.r, c.g, c.b); }

// The outline of the bars of an earlier survey's levels.
inline constexpr ChartColour kEarlierBarColour{64, 64, 64};

// The face of the chart's texts: the report's.
QFont levelChartFont();

// Where the parts of a chart lie in an area.
struct LevelChartLayout {
    QRectF plot;      // the bars' area: axis minimum at its bottom, maximum at its top
    double slot = 0;  // width per bar
    double axisMin = 0, axisMax = 1;
    double base = 0;  // height of the level 0 (or the axis end nearest to it): the bars' foot

    // Per bar, in the model's order: the bar itself (its bound's triangle included; no
    // height for a text without a number) and the box of its level text above it.
    std::vector<QRectF> bars, values;
    // While the chart shows an earlier survey's levels, per bar the outlined bar of the
    // earlier level on the left of the current one, both within the bar's slot; an
    // empty rectangle where the channel held no level then. Empty otherwise.
    std::vector<QRectF> earlier;

    // With several standard lines, the value of each stands in a row of its own between
    // the title and the level texts, over the first bar of its line, in the line's
    // colour: "基準値 60.0", or the value alone where that is too wide. There it covers
    // neither a bar nor a level text. One line has its value in the legend instead.
    struct StandardLabel {
        QRectF box;
        QString text;
    };
    std::vector<StandardLabel> standardLabels;  // one per standard line, or none

    double yOf(double level) const { return plot.bottom() - (level - axisMin) / (axisMax - axisMin) * plot.height(); }
    double slotLeft(int bar) const { return plot.left() + bar * slot; }
};

LevelChartLayout levelChartLayout(const QRectF& area, const LevelChartModel& model, double unit = 1.0);

// Draws the chart filling `area` (white background included). A chart without bars
// shows its title and emptyLevelChartText(), without axis, grid or legend.
void paintLevelChart(QPainter& painter, const QRectF& area, const LevelChartModel& model, double unit = 1.0);

// Size of a chart's picture file: 480 pixels high, wide enough for its bars.
QSize levelChartImageSize(const LevelChartModel& model);

// "表示するレベルがありません。": what a chart without bars says.
QString emptyLevelChartText();

}  // namespace mireva::ui
