// The print preview: one page at a time, drawn when it comes into view at the screen's
// resolution through the painter canvas, with the last few pages kept as images. It
// never draws the whole document in advance and holds no printer, so it opens at once
// and its memory goes with it when it closes.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPageLayout>

#include <list>

#include "reports/ui/report_printing.h"

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace mireva::ui {

class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // How the zoom follows the window: the page's width filling it, the whole page in
    // it, or a zoom the user chose.
    enum class Fit { Width, Page, None };
    // How many page images the preview keeps at most, and in how many bytes: zoomed
    // far in, only the page shown may be kept.
    static constexpr int kKeptImages = 3;
    static constexpr qsizetype kKeptBytes = 64 * 1024 * 1024;

    // `layout` is the paper and printable area the pages are drawn on.
    ReportPreviewDialog(CanvasPages pages, const QPageLayout& layout, QWidget* parent);
    ~ReportPreviewDialog() override;

    int pageCount() const { return pages_.count; }
    int currentPage() const { return current_; }
    // Shows `page`, within 1 … page count.
    void setCurrentPage(int page);
    void firstPage() { setCurrentPage(1); }
    void previousPage() { setCurrentPage(current_ - 1); }
    void nextPage() { setCurrentPage(current_ + 1); }
    void lastPage() { setCurrentPage(pages_.count); }

    // The zoom: 1 shows the paper at its own size on the screen.
    double zoom() const { return zoom_; }
    Fit fit() const { return fit_; }
    void setZoom(double zoom);  // within kMinZoom … kMaxZoom; the zoom then stays
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitPage();
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 4.0;

    // The image of `page` at the present zoom, drawn unless it is kept.
    const QImage& pageImage(int page);
    int keptImages() const { return static_cast<int>(kept_.size()); }
    qsizetype keptBytes() const;

    QAction* printAction() const { return print_; }
    QSpinBox* pageField() const { return pageField_; }
    QScrollArea* view() const { return view_; }

signals:
    // 印刷: the owner asks with the print dialog and prints every chosen page.
    void printRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The paper's size on the screen at zoom 1, in device-independent pixels.
    QSizeF paperAtZoom1() const;
    void applyFit();
    void relayout();
    void updateControls();

    CanvasPages pages_;
    QPageLayout layout_;
    int current_ = 1;
    double zoom_ = 1;
    Fit fit_ = Fit::Width;
    struct Kept {
        int page;
        QImage image;
    };
    std::list<Kept> kept_;  // most recently shown first
    QScrollArea* view_ = nullptr;
    QWidget* sheet_ = nullptr;
    QSpinBox* pageField_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* fitWidth_ = nullptr;
    QAction* fitPage_ = nullptr;
    QAction* print_ = nullptr;
};

// Sizes a preview window: at least 80 % of the screen's height and as wide as it is
// high (within 90 % of the screen's width), centred.
void sizePreview(QWidget& dialog);

}  // namespace mireva::ui
