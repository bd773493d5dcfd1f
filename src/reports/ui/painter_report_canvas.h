// The report canvas on a QPainter: printers, the print preview and PDF files. Maps
// 0.01 mm with y upward from the bottom edge of the printable area onto the device;
// a printable area too small for the A4 layout (other paper, landscape) gets the
// whole page scaled down to fit instead of losing its top.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "reports/report_canvas.h"

namespace mireva::ui {

class PainterReportCanvas : public ReportCanvas {
public:
    // `area` is the printable area in device pixels of the painter's device, whose
    // resolution is `dpi` pixels per inch.
    PainterReportCanvas(QPainter& painter, const QRectF& area, double dpi);
    // Sets the painter up for the next sheet of the same area as a new canvas would;
    // the texts laid out so far are kept.
    void startPage();

    void setPen(ReportPen pen) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int left, int bottom, int right, int top) override;
    void text(int x, int top, int cellHeight, SjView text, int limit) override;

    double scale() const { return scale_; }  // device pixels per 0.01 mm
    double fit() const { return fit_; }      // 1 on A4 portrait, below 1 when scaled down

private:
    QPointF map(int x, int y) const;
    // A text laid out once in one font: the same texts ("－", the labels, the units)
    // recur thousands of times in a report, and laying out is most of drawing one.
    struct LaidOutText {
        QString text;
        double width = 0;  // device pixels
        // The glyphs and their places from the start of the baseline; none when the
        // text takes more than one font or line, which is then drawn as text each time.
        // The run is this text's own: each drawing only sets its positions.
        QGlyphRun glyphs;
        QList<QPointF> offsets;
    };
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    struct FontOfHeight {
        QFont font;
        double ascent = 0;
        std::unique_ptr<QFontMetricsF> metrics;
        // By their code page 932 bytes, found without making a string of them.
        std::unordered_map<std::string, LaidOutText, TextHash, std::equal_to<>> texts;
    };
    FontOfHeight& fontFor(int cellHeight);
    LaidOutText& laidOut(FontOfHeight& font, SjView text);
    // Draws `text` with its baseline starting at `origin` in the painter's coordinates.
    void draw(LaidOutText& text, QPointF origin);

    QPainter& painter_;
    double scale_ = 1;
    double fit_ = 1;
    double left_ = 0, bottom_ = 0;
    QPen pens_[3];
    QFont base_;
    double cellPerPoint_ = 1;  // cell height in device pixels per point of font size
    double ascentShare_ = 0.8;
    std::map<int, FontOfHeight> fonts_;
    int currentFont_ = -1;
    bool glyphs_ = false;  // draws laid-out texts as glyphs (PDF devices)
};

}  // namespace mireva::ui
