/*
 * Builds the name offered when saving a chart and runs the chart window, whose three buttons save,
 * print or close it. setModel hands the model to the view and enables saving and printing only
 * when the model has bars. saveImage and printChart read the model back from the view, and both
 * return at once on an empty one. Saving asks for a path, treats an unrecognised extension as PNG,
 * confirms any overwrite and then writes. Printing goes through the print dialog, or through the
 * static hook when one is set.
 */
#include "charts/ui/level_chart_window.h"

#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"
#include "charts/ui/level_chart_image.h"
#include "charts/ui/level_chart_view.h"
#include "reports/ui/report_printing.h"
#include "uikit/qt_path.h"
#include "uikit/qt_text.h"

namespace mireva::ui {
namespace {

// The limit is counted in UTF-8 bytes, and it covers the whole name: the place part, "_", the band
// label and the extension.
constexpr int kMaxFileNameBytes = 255;

QString fileNamePart(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Each refused character becomes one "_", so the result is exactly as long as the input;
        // characters outside ASCII pass through unchanged.
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"\\/:*?\"<>|").contains(c);
        out += refused ? QChar(u'_') : c;
    }
    return out;
}

}  // namespace

QString levelChartDefaultFileName(const LevelChartModel& model, const QString& extension) {
    QString place = fileNamePart(fromSj(SjView{model.placeName}).trimmed());
    // The field width is a minimum: place 3 gives "0003", and place 12345 keeps all five digits.
    if (place.isEmpty()) place = QStringLiteral("%1").arg(model.placeNumber, 4, 10, QLatin1Char('0'));
    const QString rest =
        QLatin1Char('_') + fileNamePart(fromSj(SjView{model.bandLabel})) + QLatin1Char('.') + extension;
    while (place.size() > 1 && (place + rest).toUtf8().size() > kMaxFileNameBytes) place.chop(1);
    return place + rest;
}

LevelChartWindow::LevelChartWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("levelChartWindow");
    setWindowTitle(QStringLiteral("レベルグラフ"));
    view_ = new LevelChartView;
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);

    save_ = new QPushButton(QStringLiteral("画像を保存"), this);
    print_ = new QPushButton(QStringLiteral("印刷"), this);
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {save_, print_, close_}) b->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &LevelChartWindow::saveImage);
    connect(print_, &QPushButton::clicked, this, &LevelChartWindow::printChart);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(print_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);
    resize(900, 480);
    // Starting from an empty model leaves both save and print disabled until a model with bars
    // arrives.
    setModel({});
}

void LevelChartWindow::setModel(LevelChartModel model) {
    // This is read before the move, because the model is no longer usable here once the view owns
    // it.
    const bool drawable = !model.empty();
    view_->setModel(std::move(model));
    save_->setEnabled(drawable);
    print_->setEnabled(drawable);
}

const LevelChartModel& LevelChartWindow::model() const { return view_->model(); }

void LevelChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit shown();
}

void LevelChartWindow::saveImage() {
    const LevelChartModel& m = model();
    // saveImage is public and can be called directly, so it does not rely on the button being
    // disabled.
    if (m.empty()) return;
    const QString initial = levelChartDefaultFileName(m, QStringLiteral("png"));
    QString path = FileDialogs::saveFile(this, QStringLiteral("画像を保存"), QStringLiteral("PNG (*.png);;SVG (*.svg)"),
                                         initial, QStringLiteral("png"), FileKind::Output);
    if (path.isEmpty()) return;
    std::optional<ChartImageFormat> format = chartImageFormatOf(path);
    // An extension that chartImageFormatOf does not recognise gets ".png" appended, so "chart" is
    // saved as "chart.png" in PNG.
    if (!format) {
        path += QStringLiteral(".png");
        format = ChartImageFormat::Png;
    }
    // The overwrite check runs after any ".png" is appended, so it asks about the file that will
    // actually be written.
    if (!FileDialogs::confirmOverwrite(this, path)) return;
    std::string error;
    if (!writeLevelChart(m, toPath(path), *format, &error)) {
        MessageBoxes::error(this, QStringLiteral("画像を保存できませんでした。\n") + QString::fromStdString(error));
    }
}

void LevelChartWindow::printChart() {
    const LevelChartModel& m = model();
    if (m.empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    // Page ranges are switched off because the chart always fills one page.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // When a hook is set, it decides whether printing goes on, and the dialog is never shown.
    const bool accepted = printDialogHook_ ? printDialogHook_(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted) return;
    if (!printLevelChart(m, printer)) MessageBoxes::error(this, printFailedText());
}

}  // namespace mireva::ui
