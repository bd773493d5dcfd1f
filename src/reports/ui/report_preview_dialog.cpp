/*
 * Shows the report one page at a time in a scroll area. PageSheet paints the current page's image,
 * which pageImage draws through PainterReportCanvas onto a QImage sized from the paper and the
 * zoom, then keeps in a short most-recent-first list. The zoom either follows the viewport (page
 * width or whole page, recomputed by applyFit when the dialog is shown and on each viewport
 * resize) or stays as set. relayout then resizes the sheet and drops kept images of another size.
 * An event filter on the viewport turns the wheel into page turns at the page's ends, and
 * Ctrl+wheel into zoom.
 */
#include "reports/ui/report_preview_dialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "reports/ui/painter_report_canvas.h"

namespace mireva::ui {

namespace {

// Used above the page and on both sides of it in the sheet's size, so the page never touches the
// viewport's edge.
constexpr int kSheetMargin = 12;  // grey around the page, device-independent pixels
// Each zoom step multiplies or divides by 1.25: from 100 % in to 125 % then 156 %, or out to 80 %.
constexpr double kZoomStep = 1.25;

// The sheet in the scroll area: the current page's image on grey, centred.
class PageSheet : public QWidget {
public:
    // Created without a parent, because the scroll area takes it over in setWidget. paintEvent
    // fills the whole rect, hence the opaque attribute.
    explicit PageSheet(ReportPreviewDialog& preview) : QWidget(nullptr), preview_(preview) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (preview_.pageCount() == 0) return;
        // May draw the page here and now if it is not kept. A document with no pages shows only
        // grey.
        const QImage& image = preview_.pageImage(preview_.currentPage());
        // The device-independent size divides the pixels by the device pixel ratio: 1191 pixels at
        // ratio 1.5 take 794 units, so layout ignores the ratio.
        const QSizeF size = image.deviceIndependentSize();
        const QPointF at((width() - size.width()) / 2, kSheetMargin);
        // The shadow is painted before the image and offset by 3, so only a strip to the right and
        // below the page remains visible.
        painter.fillRect(QRectF(at + QPointF(3, 3), size), QColor(0, 0, 0, 80));  // a shadow
        painter.drawImage(at, image);
    }

private:
    ReportPreviewDialog& preview_;
};

}  // namespace

ReportPreviewDialog::ReportPreviewDialog(CanvasPages pages, const QPageLayout& layout, QWidget* parent)
    : QDialog(parent), pages_(std::move(pages)), layout_(layout) {
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    first_ = tools->addAction(QStringLiteral("最初"), this, &ReportPreviewDialog::firstPage);
    previous_ = tools->addAction(QStringLiteral("前へ"), this, &ReportPreviewDialog::previousPage);
    pageField_ = new QSpinBox(tools);
    // The page field's range: 1 … page count when there are pages, and 0 … 1 when there are none.
    pageField_->setRange(std::min(1, pages_.count), std::max(1, pages_.count));
    // The field's value only changes when editing ends, so typing 12 does not first jump to page
    // 1.
    pageField_->setKeyboardTracking(false);
    pageField_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    pageField_->setAlignment(Qt::AlignRight);
    pageField_->setToolTip(QStringLiteral("ページ番号"));
    tools->addWidget(pageField_);
    pageTotal_ = new QLabel(QStringLiteral(" / %1 ページ ").arg(QLocale::system().toString(pages_.count)), tools);
    tools->addWidget(pageTotal_);
    next_ = tools->addAction(QStringLiteral("次へ"), this, &ReportPreviewDialog::nextPage);
    last_ = tools->addAction(QStringLiteral("最後"), this, &ReportPreviewDialog::lastPage);
    tools->addSeparator();
    zoomOut_ = tools->addAction(QStringLiteral("縮小"), this, &ReportPreviewDialog::zoomOut);
    zoomLabel_ = new QLabel(tools);
    zoomLabel_->setAlignment(Qt::AlignCenter);
    // Wide enough for four digits, so the label keeps its width between 10 % and 400 %.
    zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")));
    tools->addWidget(zoomLabel_);
    zoomIn_ = tools->addAction(QStringLiteral("拡大"), this, &ReportPreviewDialog::zoomIn);
    fitWidth_ = tools->addAction(QStringLiteral("幅に合わせる"), this, &ReportPreviewDialog::fitToWidth);
    fitPage_ = tools->addAction(QStringLiteral("ページ全体"), this, &ReportPreviewDialog::fitPage);
    // These two actions are checkable. Their check marks are set only by updateControls from fit_,
    // not by clicking.
    fitWidth_->setCheckable(true);
    fitPage_->setCheckable(true);
    tools->addSeparator();
    print_ = tools->addAction(QStringLiteral("印刷..."), this, &ReportPreviewDialog::printRequested);
    QAction* close = tools->addAction(QStringLiteral("閉じる"), this, &QDialog::reject);

    first_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    previous_->setShortcut(QKeySequence(Qt::Key_PageUp));
    next_->setShortcut(QKeySequence(Qt::Key_PageDown));
    last_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    zoomIn_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Semicolon)});
    zoomOut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Each tooltip shows the action's shortcut as the platform writes it.
    for (QAction* a : {first_, previous_, next_, last_, zoomIn_, zoomOut_, print_})
        a->setToolTip(QStringLiteral("%1 (%2)").arg(a->text(), a->shortcut().toString(QKeySequence::NativeText)));
    close->setToolTip(QStringLiteral("閉じる (Esc)"));

    // updateControls blocks this signal while it sets the value, so the two never call each other
    // in a loop.
    connect(pageField_, &QSpinBox::valueChanged, this, &ReportPreviewDialog::setCurrentPage);

    sheet_ = new PageSheet(*this);
    view_ = new QScrollArea(this);
    view_->setWidget(sheet_);
    // The sheet's size is set by relayout itself, not by the scroll area.
    view_->setWidgetResizable(false);
    view_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_->setBackgroundRole(QPalette::Dark);
    // Always there, so fitting the width never makes it come and go.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport's resize and wheel events go through eventFilter first.
    view_->viewport()->installEventFilter(this);
    // The keys scroll the page from the start; Page Up and Page Down turn pages.
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setFocus();

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(tools);
    layoutBox->addWidget(view_, 1);

    // The viewport's size is not final yet at this point; showEvent fits the page again once the
    // window has its size.
    applyFit();
    updateControls();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

// The paper's full size in millimetres, turned into inches and then logical pixels. For example,
// A4 is 210 mm, which at 96 dpi gives about 794 pixels. Without any screen, 96 dpi is used.
QSizeF ReportPreviewDialog::paperAtZoom1() const {
    const QSizeF mm = layout_.fullRect(QPageLayout::Millimeter).size();
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpi = shown ? shown->logicalDotsPerInch() : 96.0;
    return mm / 25.4 * dpi;
}

void ReportPreviewDialog::setCurrentPage(int page) {
    // Out-of-range requests are clamped. For example, previousPage on page 1 asks for 0 and stays
    // on 1; the controls are still refreshed.
    page = std::clamp(page, 1, std::max(1, pages_.count));
    if (page == current_) {
        updateControls();
        return;
    }
    current_ = page;
    // A page newly turned to is shown from its top.
    view_->verticalScrollBar()->setValue(0);
    updateControls();
    sheet_->update();
}

void ReportPreviewDialog::setZoom(double zoom) {
    // Choosing a zoom ends fitting, so later resizes leave it alone.
    fit_ = Fit::None;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    relayout();
}

void ReportPreviewDialog::zoomIn() { setZoom(zoom_ * kZoomStep); }
void ReportPreviewDialog::zoomOut() { setZoom(zoom_ / kZoomStep); }

void ReportPreviewDialog::fitToWidth() {
    fit_ = Fit::Width;
    applyFit();
}

void ReportPreviewDialog::fitPage() {
    fit_ = Fit::Page;
    applyFit();
}

void ReportPreviewDialog::applyFit() {
    if (fit_ != Fit::None) {
        const QSizeF paper = paperAtZoom1();
        // The space the page may take: the viewport without any scroll bar, less the vertical bar
        // that is always on, less the margins on both sides. For example, a room 820 wide against
        // A4's 794 gives a zoom of about 1.03 for page width.
        const QSize room = view_->maximumViewportSize() - QSize(view_->verticalScrollBar()->sizeHint().width(), 0) -
                           QSize(2 * kSheetMargin, 2 * kSheetMargin);
        const double byWidth = room.width() / paper.width();
        const double byHeight = room.height() / paper.height();
        // Page fitting takes the smaller of the two ratios, so the whole page fits both ways.
        zoom_ = std::clamp(fit_ == Fit::Width ? byWidth : std::min(byWidth, byHeight), kMinZoom, kMaxZoom);
    }
    relayout();
}

void ReportPreviewDialog::relayout() {
    const QSizeF paper = paperAtZoom1() * zoom_;
    // The sheet is the page rounded up, plus a margin on each side.
    const int width = static_cast<int>(std::ceil(paper.width())) + 2 * kSheetMargin;
    const int height = static_cast<int>(std::ceil(paper.height())) + 2 * kSheetMargin;
    // Images of another zoom are of no more use.
    kept_.remove_if([&](const Kept& k) {
        // A kept image is kept only if its width matches the page at the new zoom to within half a
        // pixel. For example, 794 at 100 % drops against 992 at 125 %.
        return std::abs(k.image.deviceIndependentSize().width() - std::round(paper.width())) > 0.5;
    });
    // The sheet is at least as wide as the viewport, so the grey fills the view and paintEvent can
    // centre the page.
    sheet_->resize(std::max(width, view_->viewport()->width()), height);
    sheet_->update();
    updateControls();
}

const QImage& ReportPreviewDialog::pageImage(int page) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->page == page) {
            // A kept page moves to the front without being copied, marking it as the most recently
            // shown.
            kept_.splice(kept_.begin(), kept_, it);
            return kept_.front().image;
        }
    }
    const double ratio = devicePixelRatioF();
    const QSizeF paper = paperAtZoom1() * zoom_;
    // The rounded device-independent size times the pixel ratio. For example, 794 at ratio 1.5
    // gives 1191 pixels.
    const QSize pixels(static_cast<int>(std::round(paper.width())) * ratio,
                       static_cast<int>(std::round(paper.height())) * ratio);
    // At least one pixel each way, so the painter always has a non-empty image to draw on.
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The printable area on the image as on the printer's sheet, at the image's
        // resolution; the canvas maps the report's 0.01 mm onto it.
        const double dpi = pixels.width() / (layout_.fullRect(QPageLayout::Inch).width());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The printable area, first in inches, then multiplied by the image's own dpi. The painter
        // ends with this block, before the image is moved away.
        const QRectF area(layout_.paintRect(QPageLayout::Inch).topLeft() * dpi,
                          layout_.paintRect(QPageLayout::Inch).size() * dpi);
        PainterReportCanvas canvas(painter, area, dpi);
        // A page number outside the document leaves the image blank white.
        if (page >= 1 && page <= pages_.count) pages_.render(canvas, page);
    }
    // The ratio is set only after drawing, so the canvas worked in device pixels.
    image.setDevicePixelRatio(ratio);
    kept_.push_front({page, std::move(image)});
    // Oldest images go first, but the newest is never removed. At 400 % an A4 image is about 3175
    // × 4490 pixels, about 57 MB, so a second such image goes over 64 MiB and only the page shown
    // stays.
    while (kept_.size() > 1 && (static_cast<int>(kept_.size()) > kKeptImages || keptBytes() > kKeptBytes))
        kept_.pop_back();
    return kept_.front().image;
}

qsizetype ReportPreviewDialog::keptBytes() const {
    qsizetype bytes = 0;
    for (const Kept& k : kept_) bytes += k.image.sizeInBytes();
    return bytes;
}

void ReportPreviewDialog::updateControls() {
    // Without this, setting the field would emit valueChanged and call setCurrentPage again.
    const QSignalBlocker quiet(pageField_);
    pageField_->setValue(current_);
    first_->setEnabled(current_ > 1);
    previous_->setEnabled(current_ > 1);
    next_->setEnabled(current_ < pages_.count);
    last_->setEnabled(current_ < pages_.count);
    zoomIn_->setEnabled(zoom_ < kMaxZoom);
    zoomOut_->setEnabled(zoom_ > kMinZoom);
    fitWidth_->setChecked(fit_ == Fit::Width);
    fitPage_->setChecked(fit_ == Fit::Page);
    print_->setEnabled(pages_.count > 0);
    // Shown as a rounded percentage, such as 156 % for 1.5625.
    zoomLabel_->setText(QStringLiteral("%1 %").arg(std::lround(zoom_ * 100)));
}

void ReportPreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fits the page again now that the viewport has its real size.
    applyFit();
}

bool ReportPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::Resize) {
            // Also applies under a chosen zoom, because relayout then widens the sheet with the
            // viewport.
            applyFit();
        } else if (event->type() == QEvent::Wheel) {
            // The wheel scrolls the page; past its end it turns to the next page, above its
            // top to the previous one. With Ctrl it zooms.
            auto* wheel = static_cast<QWheelEvent*>(event);
            const int delta = wheel->angleDelta().y();
            if (wheel->modifiers() & Qt::ControlModifier) {
                if (delta > 0) zoomIn();
                if (delta < 0) zoomOut();
                return true;
            }
            QScrollBar* bar = view_->verticalScrollBar();
            // A negative delta scrolls down. At the bottom it turns to the next page, which
            // setCurrentPage shows from its top.
            if (delta < 0 && bar->value() >= bar->maximum() && current_ < pages_.count) {
                nextPage();
                return true;
            }
            if (delta > 0 && bar->value() <= bar->minimum() && current_ > 1) {
                setCurrentPage(current_ - 1);
                // Set after setCurrentPage reset the bar to 0, so the previous page appears from
                // its bottom and scrolling up continues through it.
                bar->setValue(bar->maximum());
                return true;
            }
        }
    }
    // Other wheel motion and events go on to the scroll area as usual.
    return QDialog::eventFilter(watched, event);
}

// For example, on an available area of 1920 × 1040, the height is 832 and the width is min(832,
// 1728) = 832, giving 832 × 832, centred. The dialog's size hint can only enlarge both, and the
// screen caps them. Without any screen, the size is left as it is.
void sizePreview(QWidget& dialog) {
    QScreen* screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const int height = std::max(dialog.sizeHint().height(), static_cast<int>(available.height() * 0.8));
    const int width = std::max(dialog.sizeHint().width(), std::min(height, static_cast<int>(available.width() * 0.9)));
    QRect frame(0, 0, std::min(width, available.width()), std::min(height, available.height()));
    frame.moveCenter(available.center());
    dialog.setGeometry(frame);
}

}  // namespace mireva::ui
