#include "reports/ui/painter_report_canvas.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPaintEngine>
#include <QTextLayout>

#include <algorithm>

#include "uikit/qt_text.h"
#include "reports/report_page_renderer.h"
#include "reports/ui/report_face.h"

namespace mireva::ui {

namespace {
constexpr double kUnitsPerInch = 2540.0;
constexpr int kFramePenWidth = 30;  // 0.30 mm
// The ordinary and the dotted pen: fine lines that still print clearly.
constexpr double kPlainPenWidth = 8;
constexpr double kDottedPenWidth = 8;
constexpr double kMeasurePoints = 100;
}  // namespace

PainterReportCanvas::PainterReportCanvas(QPainter& painter, const QRectF& area, double dpi) : painter_(painter) {
    scale_ = dpi / kUnitsPerInch;
    fit_ = std::min({1.0, area.width() / (report_layout::kContentWidth * scale_),
                     area.height() / (report_layout::kContentHeight * scale_)});
    scale_ *= fit_;
    // Scaled down, the page is centred across the width; on A4 portrait it keeps the
    // printable area's left and bottom edges as its origin.
    left_ = area.left() + (fit_ < 1.0 ? (area.width() - report_layout::kContentWidth * scale_) / 2 : 0.0);
    bottom_ = area.bottom();

    pens_[int(ReportPen::Frame)] =
        QPen(Qt::black, kFramePenWidth * scale_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pens_[int(ReportPen::Plain)] =
        QPen(Qt::black, kPlainPenWidth * scale_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pens_[int(ReportPen::Dotted)] = QPen(Qt::black, kDottedPenWidth * scale_, Qt::DotLine, Qt::FlatCap, Qt::MiterJoin);

    base_ = reportBaseFont();
    QFont probe = base_;
    probe.setPointSizeF(kMeasurePoints);
    QFontMetricsF metrics(probe, painter_.device());
    const double cell = metrics.ascent() + metrics.descent();
    if (cell > 0) {
        cellPerPoint_ = cell / kMeasurePoints;
        ascentShare_ = metrics.ascent() / cell;
    }
    // Glyphs laid out once are drawn as glyphs only into PDF (files and printers). A
    // recording device (a QPicture, Qt's stock print preview) keeps glyphs without their
    // text as outlines, which is slow and large: it gets the text each time, and so does
    // an image (the preview's pages), drawn once per page shown.
    glyphs_ = painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Pdf;
    startPage();
}

void PainterReportCanvas::startPage() {
    painter_.setBackgroundMode(Qt::TransparentMode);
    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(pens_[int(ReportPen::Plain)]);
    currentFont_ = -1;
}

QPointF PainterReportCanvas::map(int x, int y) const { return {left_ + x * scale_, bottom_ - y * scale_}; }

void PainterReportCanvas::setPen(ReportPen pen) { painter_.setPen(pens_[int(pen)]); }

void PainterReportCanvas::line(int x1, int y1, int x2, int y2) { painter_.drawLine(map(x1, y1), map(x2, y2)); }

void PainterReportCanvas::rectangle(int left, int bottom, int right, int top) {
    painter_.drawRect(QRectF(map(left, top), map(right, bottom)));
}

PainterReportCanvas::FontOfHeight& PainterReportCanvas::fontFor(int cellHeight) {
    auto it = fonts_.find(cellHeight);
    if (it != fonts_.end()) return it->second;
    const double cellPixels = cellHeight * scale_;
    FontOfHeight f;
    f.font = base_;
    f.font.setPointSizeF(cellPixels / cellPerPoint_);
    f.ascent = cellPixels * ascentShare_;
    f.metrics = std::make_unique<QFontMetricsF>(f.font, painter_.device());
    return fonts_.emplace(cellHeight, std::move(f)).first->second;
}

PainterReportCanvas::LaidOutText& PainterReportCanvas::laidOut(FontOfHeight& font, SjView text) {
    auto it = font.texts.find(text.bytes);
    if (it != font.texts.end()) return it->second;
    LaidOutText t;
    t.text = fromSj(text);
    t.width = font.metrics->horizontalAdvance(t.text);
    // Laid out as the painter lays out a text it draws, in the painter's font on its
    // device. Trailing spaces are left to the painter: a line does not draw them.
    if (!t.text.isEmpty() && !t.text.back().isSpace()) {
        QTextLayout layout(t.text, font.font, painter_.device());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (layout.lineCount() == 1 && line.textLength() == t.text.size() && runs.size() == 1) {
            t.glyphs = runs.front();
            const QPointF baseline(line.x(), line.y() + line.ascent());
            for (const QPointF& at : t.glyphs.positions()) t.offsets.push_back(at - baseline);
        }
    }
    return font.texts.emplace(std::string(text.bytes), std::move(t)).first->second;
}

namespace {
// A coordinate as the painter keeps a text's origin: on a grid of 1/64 pixel, cut
// toward zero. Glyphs placed from it land where the painter's own text drawing puts them.
double onTextGrid(double v) { return static_cast<int>(v * 64) / 64.0; }
}  // namespace

void PainterReportCanvas::draw(LaidOutText& text, QPointF origin) {
    if (!glyphs_ || text.offsets.isEmpty()) {
        painter_.drawText(origin, text.text);
        return;
    }
    const double x = onTextGrid(origin.x()), y = onTextGrid(origin.y());
    QList<QPointF> positions;
    positions.reserve(text.offsets.size());
    for (const QPointF& offset : text.offsets) positions.push_back(QPointF(x + offset.x(), y + offset.y()));
    text.glyphs.setPositions(positions);
    painter_.drawGlyphRun(QPointF(0, 0), text.glyphs);
}

void PainterReportCanvas::text(int x, int top, int cellHeight, SjView text, int limit) {
    const double room = (limit - x) * scale_;
    if (room <= 0) return;  // no cell to draw in
    FontOfHeight* f = &fontFor(cellHeight);
    LaidOutText* t = &laidOut(*f, text);
    double stretch = 1;
    if (t->width > room) {
        stretch = room / t->width;
        if (stretch < kMinTextStretch) {
            // Condensed further the glyphs would be too thin: it gets smaller as well.
            const int height = std::max(1, static_cast<int>(cellHeight * stretch / kMinTextStretch));
            f = &fontFor(height);
            t = &laidOut(*f, text);
            stretch = t->width > room ? room / t->width : 1.0;
            cellHeight = height;
        }
    }
    if (currentFont_ != cellHeight) {
        painter_.setFont(f->font);
        currentFont_ = cellHeight;
    }
    const QPointF at = map(x, top);
    if (stretch >= 1.0) {
        draw(*t, QPointF(at.x(), at.y() + f->ascent));
        return;
    }
    // Condensed across by the painter, so the PDF keeps the text as text.
    const QTransform saved = painter_.transform();
    painter_.translate(at.x(), at.y() + f->ascent);
    painter_.scale(stretch, 1.0);
    draw(*t, QPointF(0, 0));
    painter_.setTransform(saved);
}

}  // namespace mireva::ui
