/*
 * Paints a level chart model onto any QPainter, be it the window, an image, an SVG generator or a
 * printer. measure() converts the texts once, chooses fonts and decides whether labels and level
 * texts must be turned upright and how much height each strip needs. layoutOf() then places the
 * plot, the bar rectangles, the level text boxes and the standard value labels from those
 * measurements. paintLevelChart() runs both and draws the parts in a fixed order, so that later
 * parts cover earlier ones. `unit` scales every pixel constant, so a chart printed at a printer's
 * resolution keeps the proportions it has in the window at 96 dpi.
 */
#include "charts/ui/level_chart_renderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "uikit/qt_text.h"
#include "reports/ui/painter_report_canvas.h"
#include "reports/ui/report_face.h"

namespace mireva::ui {
namespace {

// Sizes in pixels at unit 1; every use in the layout and drawing multiplies them by `unit`.
constexpr double kTitlePixels = 15;
constexpr double kLabelPixels = 11;
constexpr double kValuePixels = 10;
constexpr double kMarginLeft = 58;
constexpr double kMarginRight = 18;
constexpr double kMarginTop = 8;
constexpr double kMarginBottom = 8;
constexpr double kMaxBarWidth = 44;
constexpr int kImageHeight = 480;
constexpr int kMinImageWidth = 640;
constexpr int kMaxImageWidth = 2400;
// Width each bar gets in a picture file; levelChartImageSize() clamps the total between the
// minimum and maximum widths.
constexpr int kImageSlot = 40;

// Rounds to the nearest whole pixel and keeps at least 1, so a very narrow slot still yields a
// usable font.
QFont fontOfPixels(double pixels) {
    QFont f = levelChartFont();
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return f;
}

// Texts of one chart converted once, with the fonts the layout chose.
struct Texts {
    QFont title, label, value;
    std::vector<QString> channel, broadcaster, value_;
    // Their widths, measured once: the layout and the drawing need them again.
    std::vector<double> channelWidth, broadcasterWidth, valueWidth;
    // Set when the widest text exceeds the slot less 2 units; the turned texts then read upwards.
    bool labelsTurned = false, valuesTurned = false;
    double labelArea = 0, valueArea = 0, titleArea = 0;
    double standardArea = 0;  // the row of the standard values, when there are several lines
};

// A tolerance of 1e-9 absorbs floating error: 60 gives "60", 62.5 gives "62.5", and 62.54 gives
// "62.5".
QString numberText(double v) {
    // Axis and line labels: whole numbers without a point, others with one decimal.
    if (std::fabs(v - std::round(v)) < 1e-9) return QString::number(static_cast<long long>(std::llround(v)));
    return QString::number(v, 'f', 1);
}

// Converts and measures every bar's texts once and derives the heights of the title, level text,
// label and standard strips that layoutOf() stacks around the plot.
Texts measure(const QRectF& area, const LevelChartModel& m, double unit) {
    Texts t;
    t.title = fontOfPixels(kTitlePixels * unit);
    const QFontMetricsF titleMetrics(t.title);
    t.titleArea = titleMetrics.height() + 10 * unit;

    const size_t n = m.bars.size();
    // At least 1, so the slot stays positive when the area is narrower than the two margins.
    const double plotWidth = std::max(1.0, area.width() - (kMarginLeft + kMarginRight) * unit);
    // With no bars the slot is the whole plot width, so the font sizes below are still defined.
    const double slot = n ? plotWidth / static_cast<double>(n) : plotWidth;
    // Labels shrink to the slot when turned upright texts would overlap.
    t.label = fontOfPixels(std::min(kLabelPixels * unit, slot * 0.9));
    // Each font is capped at 90% of the slot; at unit 1 with a 10-pixel slot the label font
    // becomes 9 pixels instead of 11.
    t.value = fontOfPixels(std::min(kValuePixels * unit, slot * 0.9));
    const QFontMetricsF lm(t.label), vm(t.value);
    double widestLabel = 0, widestValue = 0;
    bool anyBroadcaster = false;
    for (const LevelBar& bar : m.bars) {
        t.channel.push_back(fromSj(SjView{bar.channelText}));
        t.broadcaster.push_back(fromSj(SjView{bar.broadcaster}));
        t.value_.push_back(fromSj(SjView{bar.valueText}));
        t.channelWidth.push_back(lm.horizontalAdvance(t.channel.back()));
        t.broadcasterWidth.push_back(t.broadcaster.back().isEmpty() ? 0 : lm.horizontalAdvance(t.broadcaster.back()));
        t.valueWidth.push_back(vm.horizontalAdvance(t.value_.back()));
        widestLabel = std::max({widestLabel, t.channelWidth.back(), t.broadcasterWidth.back()});
        widestValue = std::max(widestValue, t.valueWidth.back());
        anyBroadcaster = anyBroadcaster || !bar.broadcaster.empty();
    }
    const double room = slot - 2 * unit;
    t.labelsTurned = widestLabel > room;
    t.valuesTurned = widestValue > room;
    // Turned labels join channel and broadcaster with a space, and the strip is sized to the
    // longest of them plus 8 units, capped at 30% of the area height (144 pixels of a 480-pixel
    // image).
    if (t.labelsTurned) {
        double longest = 0;
        for (size_t i = 0; i < n; ++i) {
            QString s = t.channel[i];
            if (!t.broadcaster[i].isEmpty()) s += QLatin1Char(' ') + t.broadcaster[i];
            longest = std::max(longest, lm.horizontalAdvance(s));
        }
        t.labelArea = std::min(longest + 8 * unit, area.height() * 0.3);
    } else {
        // Labels across take two lines for every bar as soon as any bar has a broadcaster, so all
        // labels share one baseline.
        t.labelArea = lm.height() * (anyBroadcaster ? 2 : 1) + 8 * unit;
    }
    t.valueArea = (t.valuesTurned ? std::min(widestValue, area.height() * 0.2) : vm.height()) + 6 * unit;
    // The row for standard values exists only with several lines; a single line's value goes into
    // the legend instead.
    if (m.standards.size() > 1) t.standardArea = QFontMetricsF(fontOfPixels(kLabelPixels * unit)).height() + 4 * unit;
    return t;
}

QString standardLabelText(const StandardLine& line) {
    return QStringLiteral("基準値 ") + fromSj(SjView{line.valueText});
}

// Stacks from the top the margin, the title, the standard row and the level text strip, then the
// plot; at the bottom it reserves the label strip. The plot keeps at least 1 pixel of height even
// when the strips fill the area.
LevelChartLayout layoutOf(const QRectF& area, const LevelChartModel& m, double unit, const Texts& t) {
    LevelChartLayout l;
    const double stripTop = area.top() + kMarginTop * unit + t.titleArea;
    const double top = stripTop + t.standardArea + t.valueArea;
    const double bottom = area.bottom() - kMarginBottom * unit - t.labelArea;
    l.plot = QRectF(QPointF(area.left() + kMarginLeft * unit, top),
                    QPointF(area.right() - kMarginRight * unit, std::max(top + 1, bottom)));
    l.slot = m.bars.empty() ? l.plot.width() : l.plot.width() / static_cast<double>(m.bars.size());
    l.axisMin = m.axisMin;
    // An empty or inverted axis range is widened to 1 dB so the axis always has an extent.
    l.axisMax = m.axisMax > m.axisMin ? m.axisMax : m.axisMin + 1;
    // Bars grow from 0 dB, clamped into the axis; with an axis from 40, for example, they grow
    // from the plot's 40 line.
    l.base = std::round(l.yOf(std::clamp(0.0, l.axisMin, l.axisMax)));

    // With an earlier survey's levels each slot holds a pair: then on the left, now on
    // the right, each narrower than a single bar.
    const bool pairs = m.showsEarlier();
    // At unit 1 with a 40-pixel slot a single bar is 28 wide (0.7 of the slot); a bar of a pair is
    // 15.2 wide (0.38 of the slot, under the 26.4 cap).
    const double barWidth = pairs ? std::max(1.0, std::min(l.slot * 0.38, kMaxBarWidth * unit * 0.6))
                                  : std::max(1.0, std::min(l.slot * 0.7, kMaxBarWidth * unit));
    const double pairGap = pairs ? std::min(2 * unit, l.slot * 0.05) : 0;
    // A text without a number gets a zero-height bar at the base, so its level text stands on the
    // axis.
    const auto barTop = [&](bool hasNumber, double value, LevelBound bound) {
        if (!hasNumber) return l.base;
        double top = std::round(l.yOf(std::clamp(value, l.axisMin, l.axisMax)));
        // A bound's triangle points up from the top of an "over" bar.
        if (bound == LevelBound::Over) top -= std::min(barWidth, 10 * unit) * 0.8;
        return top;
    };
    const QFontMetricsF vm(t.value);
    for (size_t i = 0; i < m.bars.size(); ++i) {
        const LevelBar& bar = m.bars[i];
        const double centre = l.slotLeft(static_cast<int>(i)) + l.slot / 2;
        const double now = pairs ? centre + pairGap / 2 + barWidth / 2 : centre;
        double top = barTop(bar.hasNumber, bar.value, bar.bound);
        // The corners are ordered by min and max, so a level below 0 on an axis reaching below 0
        // still gives a valid rectangle hanging down from the base.
        l.bars.emplace_back(QPointF(now - barWidth / 2, std::min(top, l.base)),
                            QPointF(now + barWidth / 2, std::max(top, l.base)));
        if (pairs) {
            const double then = centre - pairGap / 2 - barWidth / 2;
            if (bar.earlier) {
                const double earlierTop = barTop(bar.earlier->hasNumber, bar.earlier->value, bar.earlier->bound);
                l.earlier.emplace_back(QPointF(then - barWidth / 2, std::min(earlierTop, l.base)),
                                       QPointF(then + barWidth / 2, std::max(earlierTop, l.base)));
                // The text stands on the taller of the pair.
                top = std::min(top, earlierTop);
            } else {
                // An empty rectangle keeps `earlier` indexed like `bars`; drawBars() skips it.
                l.earlier.emplace_back();
            }
        }
        // The level text stands on the bar (on the taller of a pair), reading across
        // or, when too wide, upwards.
        const double foot = std::min(top, l.base) - 3 * unit;
        const double w = t.valueWidth[i];
        // A turned box is one line high across and as tall as the text is wide, ending at the
        // foot.
        l.values.push_back(t.valuesTurned ? QRectF(centre - vm.height() / 2, foot - w, vm.height(), w)
                                          : QRectF(centre - w / 2, foot - vm.height(), w, vm.height()));
    }

    // Labels are placed only when measure() reserved their row, that is with more than one
    // standard line.
    if (t.standardArea > 0) {
        const QFontMetricsF lm(fontOfPixels(kLabelPixels * unit));
        for (size_t i = 0; i < m.standards.size(); ++i) {
            const StandardLine& line = m.standards[i];
            const double left = l.slotLeft(line.firstBar) + 2 * unit;
            const double right =
                i + 1 < m.standards.size() ? l.slotLeft(m.standards[i + 1].firstBar) - 4 * unit : area.right();
            const double room = std::max(0.0, right - left);
            QString text = standardLabelText(line);
            // Falls back from "基準値 60" to the bare value, then to an elided value, and finally to
            // no text at all.
            if (lm.horizontalAdvance(text) > room) text = fromSj(SjView{line.valueText});
            if (lm.horizontalAdvance(text) > room) text = lm.elidedText(text, Qt::ElideRight, room);
            if (lm.horizontalAdvance(text) > room) text.clear();  // no room even for "…"
            l.standardLabels.push_back(
                {QRectF(left, stripTop + 2 * unit, lm.horizontalAdvance(text), lm.height()), text});
        }
    }
    return l;
}

// Text drawn reading upwards with its start at `foot`.
void drawTurned(QPainter& p, const QPointF& foot, const QString& text, double ascentShift) {
    p.save();
    p.translate(foot);
    // After the rotation the x axis points up, so text drawn along it reads upwards from `foot`.
    p.rotate(-90);
    p.drawText(QPointF(0, ascentShift), text);
    p.restore();
}

// Height of a line of the title font.
double titleMetrics(const QFont& font) { return QFontMetricsF(font).height(); }

// Halfway to white, channel by channel: (70, 130, 180) becomes (162, 192, 217).
QColor lighter(const QColor& c) { return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2); }

}  // namespace

QFont levelChartFont() { return reportBaseFont(); }

QString emptyLevelChartText() { return QStringLiteral("表示するレベルがありません。"); }

// Runs the same measuring and layout as paintLevelChart(), so a caller gets exactly the rectangles
// that are painted.
LevelChartLayout levelChartLayout(const QRectF& area, const LevelChartModel& model, double unit) {
    return layoutOf(area, model, unit, measure(area, model, unit));
}

QSize levelChartImageSize(const LevelChartModel& model) {
    // 76 pixels of margins plus 40 per bar: 10 bars give 476 and are raised to 640, 40 bars give
    // 1676, and 70 bars give 2876 and are cut to 2400.
    const int width = static_cast<int>(kMarginLeft + kMarginRight) + static_cast<int>(model.bars.size()) * kImageSlot;
    return QSize(std::clamp(width, kMinImageWidth, kMaxImageWidth), kImageHeight);
}

namespace {

// The parts of a chart, each drawn by its own function, in the order they are painted.

QRectF titleRectOf(const QRectF& area, const Texts& t, double unit) {
    return QRectF(area.left() + kMarginLeft * unit, area.top() + kMarginTop * unit,
                  area.width() - (kMarginLeft + kMarginRight) * unit, t.titleArea);
}

void drawTitle(QPainter& p, const QRectF& titleRect, const LevelChartModel& m, const Texts& t) {
    p.setFont(t.title);
    p.setPen(Qt::black);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fromSj(SjView{m.title}));
}

// Nothing to measure against: no axis, no grid, no legend, only what the chart is and
// that it holds no level.
void drawEmptyNote(QPainter& p, const QRectF& area, const QRectF& titleRect, double unit) {
    // Centred in everything below the title.
    p.setFont(fontOfPixels(kLabelPixels * unit));
    p.drawText(QRectF(area.left(), titleRect.bottom(), area.width(), area.bottom() - titleRect.bottom()),
               Qt::AlignCenter, emptyLevelChartText());
}

// Level axis: grid lines and their numbers, the unit above them.
void drawLevelAxis(QPainter& p, const QRectF& area, const LevelChartModel& m, const LevelChartLayout& l, const Texts& t,
                   double unit) {
    const QFont axisFont = fontOfPixels(kLabelPixels * unit);
    const QFontMetricsF am(axisFont);
    p.setFont(axisFont);
    const QPen gridPen(QColor(220, 220, 220), std::max(1.0, unit));
    // The step count is rounded and the loop stops after 101 lines; an axis from 30 to 120 in
    // steps of 10 draws 10 lines.
    const double steps = std::round((l.axisMax - l.axisMin) / m.axisStep);
    for (int i = 0; i <= static_cast<int>(steps) && i <= 100; ++i) {
        const double v = l.axisMin + i * m.axisStep;
        const double y = std::round(l.yOf(v));
        p.setPen(gridPen);
        p.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y - am.height() / 2, l.plot.left() - area.left() - 6 * unit, am.height()),
                   Qt::AlignRight | Qt::AlignVCenter, numberText(v));
    }
    // The unit sits in the level text strip above the plot, right-aligned with the axis numbers.
    p.drawText(QRectF(area.left(), l.plot.top() - t.valueArea, l.plot.left() - area.left() - 6 * unit, am.height()),
               Qt::AlignRight | Qt::AlignTop, QStringLiteral("dBμV"));
}

// One bar: filled for a level, paler with its edge and a triangle pointing where the
// level lies for a bound ("<", ">"). An earlier survey's bar is only outlined, its
// bound's triangle in the outline's colour.
void drawBar(QPainter& p, double value, bool hasNumber, LevelBound bound, const QColor& colour, double centre,
             double barWidth, bool outlined, const LevelChartLayout& l, double unit) {
    if (!hasNumber) return;
    // Only the centre and width of the layout's rectangle are used: for an "over" bar the layout
    // rectangle includes the triangle's lift, while the drawn bar ends at the level itself.
    const double top = std::round(l.yOf(std::clamp(value, l.axisMin, l.axisMax)));
    const QRectF rect(QPointF(centre - barWidth / 2, std::min(top, l.base)),
                      QPointF(centre + barWidth / 2, std::max(top, l.base)));
    const double pen = std::max(1.0, std::round(unit));
    if (outlined) {
        // Inside the bar's rectangle, so that its width is the current bar's.
        p.fillRect(rect, Qt::white);
        p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    } else if (bound == LevelBound::None) {
        p.fillRect(rect, colour);
        return;
    } else {
        p.fillRect(rect, lighter(colour));
        p.setPen(QPen(colour, pen));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect);
    }
    if (bound == LevelBound::None) return;
    const double h = std::min(barWidth, 10 * unit) * 0.8;
    // An "over" triangle points up from the bar's top; an "under" one points down into the bar.
    const double dir = bound == LevelBound::Over ? -1 : 1;
    const double tipY = top + dir * h;
    QPolygonF mark({QPointF(centre - h / 2, top), QPointF(centre + h / 2, top), QPointF(centre, tipY)});
    // Antialiasing only for the triangle, switched off again so bars and lines keep hard
    // single-colour edges.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(outlined ? colour : colour.darker(130));
    p.drawPolygon(mark);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void drawBars(QPainter& p, const LevelBar& bar, const LevelChartLayout& l, size_t i, double unit) {
    const QRectF& now = l.bars[i];
    drawBar(p, bar.value, bar.hasNumber, bar.bound, toQColor(bar.colour), now.center().x(), now.width(), false, l,
            unit);
    // `l.earlier` is filled only while a comparison is shown, hence the size check as well as the
    // empty check.
    if (bar.earlier && i < l.earlier.size() && !l.earlier[i].isEmpty())
        drawBar(p, bar.earlier->value, bar.earlier->hasNumber, bar.earlier->bound, toQColor(kEarlierBarColour),
                l.earlier[i].center().x(), l.earlier[i].width(), true, l, unit);
}

// Channel and broadcaster name under the plot, turned when they do not fit across; the
// painter holds the labels' font, `lm` its metrics.
void drawChannelLabel(QPainter& p, const QFontMetricsF& lm, const LevelChartLayout& l, const Texts& t, size_t i,
                      double unit) {
    const double centre = l.slotLeft(static_cast<int>(i)) + l.slot / 2;
    p.setPen(Qt::black);
    const double labelTop = l.plot.bottom() + 4 * unit;
    if (t.labelsTurned) {
        QString s = t.channel[i];
        if (!t.broadcaster[i].isEmpty()) s += QLatin1Char(' ') + t.broadcaster[i];
        // Elided to the strip less 6 units, since the strip height was capped and may be shorter
        // than the longest label.
        s = lm.elidedText(s, Qt::ElideRight, t.labelArea - 6 * unit);
        const double textWidth = lm.horizontalAdvance(s);
        // The start is placed one text width below the label top, so the turned text ends at the
        // plot; the x offset centres the glyphs on the slot.
        drawTurned(p, QPointF(centre + (lm.ascent() - lm.descent()) / 2, labelTop + textWidth), s, 0);
        return;
    }
    const double w1 = t.channelWidth[i];
    p.drawText(QPointF(centre - w1 / 2, labelTop + lm.ascent()), t.channel[i]);
    if (!t.broadcaster[i].isEmpty()) {
        const double w2 = t.broadcasterWidth[i];
        p.drawText(QPointF(centre - w2 / 2, labelTop + lm.height() + lm.ascent()), t.broadcaster[i]);
    }
}

// Two units rounded to whole pixels, at least 1, shared with the legend's line swatch so both
// match.
double standardLineWidth(double unit) { return std::max(1.0, std::round(2 * unit)); }

// Standard lines over their groups' bars (the whole width when one group fills it);
// several carry their values in their row above the level texts.
void drawStandardLines(QPainter& p, const LevelChartModel& m, const LevelChartLayout& l, double unit) {
    const QColor lineColour = toQColor(kStandardLineColour);
    const double lineWidth = standardLineWidth(unit);
    for (const StandardLine& line : m.standards) {
        const bool whole = m.standards.size() == 1;
        const double x1 = whole ? l.plot.left() : l.slotLeft(line.firstBar);
        // The slot after the last bar gives the right edge of the group's last slot.
        const double x2 = whole ? l.plot.right() : l.slotLeft(line.lastBar + 1);
        const double y = std::round(l.yOf(std::clamp(line.value, l.axisMin, l.axisMax)));
        // Offsetting by the floored half width centres the line on its y with a whole-pixel top.
        p.fillRect(QRectF(x1, y - std::floor(lineWidth / 2), x2 - x1, lineWidth), lineColour);
    }
    p.setFont(fontOfPixels(kLabelPixels * unit));
    p.setPen(lineColour);
    for (const LevelChartLayout::StandardLabel& label : l.standardLabels)
        p.drawText(label.box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.text);
}

// The level texts above their bars, over the lines: a line passing a text gives way to
// it, so that every level stays readable.
void drawLevelTexts(QPainter& p, const LevelChartModel& m, const LevelChartLayout& l, const Texts& t, double unit) {
    const QFontMetricsF vm(t.value);
    p.setFont(t.value);
    p.setPen(Qt::black);
    for (size_t i = 0; i < m.bars.size(); ++i) {
        const QRectF& value = l.values[i];
        // The white box, 1 unit wider on each side, is what makes a standard line give way; this
        // must run after drawStandardLines().
        p.fillRect(value.adjusted(-unit, 0, unit, 0), Qt::white);
        if (t.valuesTurned) {
            const double centre = value.center().x();
            drawTurned(p, QPointF(centre + (vm.ascent() - vm.descent()) / 2, value.bottom()), t.value_[i], 0);
        } else {
            // Baseline at the box bottom less the descent, matching the foot chosen in layoutOf().
            p.drawText(QPointF(value.left(), value.bottom() - vm.descent()), t.value_[i]);
        }
    }
}

// Legend at the right of the title: the standard line and the below-standard colour.
void drawLegend(QPainter& p, const QRectF& titleRect, const LevelChartModel& m, const Texts& t, double unit) {
    const QFont legendFont = fontOfPixels(kLabelPixels * unit);
    const QFontMetricsF lg(legendFont);
    p.setFont(legendFont);
    const QString below = QStringLiteral("基準値以下");
    QString standard = QStringLiteral("基準値");
    // The value is shown here only for a single line; several lines carry theirs in the row above
    // the plot.
    if (m.standards.size() == 1) standard += QLatin1Char(' ') + fromSj(SjView{m.standards.front().valueText});
    standard += QStringLiteral(" dBμV");
    const double swatch = 18 * unit, gap = 6 * unit;
    const double lineWidth = standardLineWidth(unit);
    // Laid out from the title's right edge leftwards: each item moves `x` left by its width and a
    // gap, three gaps separating the groups.
    double x = titleRect.right() - lg.horizontalAdvance(below);
    const double mid = titleRect.top() + titleMetrics(t.title) / 2;
    p.setPen(Qt::black);
    p.drawText(QPointF(x, mid + (lg.ascent() - lg.descent()) / 2), below);
    x -= gap + lg.height() * 0.8;
    p.fillRect(QRectF(x, mid - lg.height() * 0.4, lg.height() * 0.8, lg.height() * 0.8),
               toQColor(kBelowStandardBarColour));
    if (!m.standards.empty()) {
        x -= 3 * gap + lg.horizontalAdvance(standard);
        p.drawText(QPointF(x, mid + (lg.ascent() - lg.descent()) / 2), standard);
        x -= gap + swatch;
        p.fillRect(QRectF(x, mid - lineWidth / 2, swatch, lineWidth), toQColor(kStandardLineColour));
    }
    if (m.showsEarlier()) {
        // The outlined bars: the earlier survey's levels.
        const QString earlier = fromSj(SjView{m.earlierLabel});
        x -= 3 * gap + lg.horizontalAdvance(earlier);
        p.setPen(Qt::black);
        p.drawText(QPointF(x, mid + (lg.ascent() - lg.descent()) / 2), earlier);
        const double box = lg.height() * 0.8, pen = std::max(1.0, std::round(unit));
        x -= gap + box;
        p.setPen(QPen(toQColor(kEarlierBarColour), pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x, mid - box / 2, box, box).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    }
}

// Axis lines last, over the bars' feet.
void drawAxisLines(QPainter& p, const LevelChartLayout& l, double unit) {
    // The horizontal axis is drawn at the base (0 dB or the clamped axis end), not at the plot's
    // bottom edge.
    p.setPen(QPen(Qt::black, std::max(1.0, unit)));
    p.drawLine(QPointF(l.plot.left(), l.plot.top()), QPointF(l.plot.left(), l.plot.bottom()));
    p.drawLine(QPointF(l.plot.left(), l.base), QPointF(l.plot.right(), l.base));
}

}  // namespace

// Draws into `area` with the painter's state saved and restored, so the caller's pen, font and
// hints are left as they were.
void paintLevelChart(QPainter& p, const QRectF& area, const LevelChartModel& m, double unit) {
    const Texts t = measure(area, m, unit);
    const LevelChartLayout l = layoutOf(area, m, unit, t);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The whole area is painted white first; levelChartImage() and the scratch image rely on this
    // instead of clearing the image.
    p.fillRect(area, Qt::white);
    const QRectF titleRect = titleRectOf(area, t, unit);
    drawTitle(p, titleRect, m, t);
    // With no bars only the title and a note are drawn; the layout computed above goes unused.
    if (m.bars.empty()) {
        drawEmptyNote(p, area, titleRect, unit);
        p.restore();
        return;
    }
    drawLevelAxis(p, area, m, l, t, unit);
    // The bars leave the font alone: the labels' font is set once for all of them.
    const QFontMetricsF labelMetrics(t.label);
    p.setFont(t.label);
    for (size_t i = 0; i < m.bars.size(); ++i) {
        drawBars(p, m.bars[i], l, i, unit);
        drawChannelLabel(p, labelMetrics, l, t, i, unit);
    }
    drawStandardLines(p, m, l, unit);
    drawLevelTexts(p, m, l, t, unit);
    drawLegend(p, titleRect, m, t, unit);
    drawAxisLines(p, l, unit);
    p.restore();
}

}  // namespace mireva::ui
