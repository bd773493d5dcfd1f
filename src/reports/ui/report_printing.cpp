#include "reports/ui/report_printing.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QThread>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "uikit/desktop_open.h"
#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"
#include "uikit/qt_path.h"
#include "uikit/qt_text.h"
#include "uikit/work_progress_dialog.h"
#include "core/error_reason.h"
#include "core/file_io.h"
#include "settings/settings_file.h"
#include "reports/ui/painter_report_canvas.h"
#include "reports/ui/page_stream_compression.h"
#include "reports/ui/pdf_parts.h"
#include "reports/ui/report_face.h"
#include "reports/ui/report_preview_dialog.h"

namespace mireva::ui {

namespace {

constexpr int kPdfResolution = 1200;

// The job's name: the one asked for, else the report name of the report data, else
// the program's name. Print to file offers it as the file name.
QString jobName(const ReportPageRenderer& report, const QString& asked) {
    if (!asked.isEmpty()) return asked;
    const QString reportName = fromSj(SjView{report.data().report}).trimmed();
    return reportName.isEmpty() ? MessageBoxes::caption() : reportName;
}
constexpr double kPdfMarginMm = 5.0;  // like the unprintable edge of an office printer

}  // namespace

QString nothingToPrintText() { return QStringLiteral("印刷するデータがありません。"); }
QString noChannelSelectedText() { return QString::fromUtf8(kNoChannelSelectedText); }
QString printFailedText() { return QStringLiteral("印刷を開始できませんでした。"); }

ReportPageRenderer loadReport(const ReportSource& source) {
    WorksheetLines worksheet;
    worksheet.load(source.worksheet);  // an unreadable worksheet is an empty report
    return loadReport(std::move(worksheet), source.current, source.settings);
}

ReportPageRenderer loadReport(WorksheetLines worksheet, const AggregationSummary& current,
                              const std::filesystem::path& settingsFile) {
    ReportSettings settings = ReportSettings::defaults();
    if (!settingsFile.empty()) SettingsFile(settingsFile).readPrintData2(settings);
    return ReportPageRenderer(std::move(worksheet), current, settings.printData2);
}

CanvasPages canvasPagesOf(const ReportPageRenderer& report) {
    return {report.pageCount(), [&report](ReportCanvas& canvas, int page) { report.render(canvas, page); }};
}

namespace {

// The canvas of the sheet being drawn: made for the first sheet and again whenever the
// printable area changes (it can differ per sheet only through the layout); otherwise
// the same canvas, and the texts it laid out, serve the next sheet.
class SheetCanvas {
public:
    SheetCanvas(QPainter& painter, QPagedPaintDevice& device) : painter_(painter), device_(device) {}
    // Draws `page` on the sheet.
    void draw(const CanvasPages& pages, int page) { pages.render(forSheet(), page); }

private:
    PainterReportCanvas& forSheet() {
        const double dpi = device_.logicalDpiY();
        const QRect area = device_.pageLayout().paintRectPixels(static_cast<int>(dpi));
        if (!canvas_ || area != area_) {
            canvas_.emplace(painter_, QRectF(0, 0, area.width(), area.height()), dpi);
            area_ = area;
        } else {
            canvas_->startPage();
        }
        return *canvas_;
    }

    QPainter& painter_;
    QPagedPaintDevice& device_;
    std::optional<PainterReportCanvas> canvas_;
    QRect area_;
};

}  // namespace

bool paintCanvasPages(QPainter& painter, QPagedPaintDevice& device, const CanvasPages& pages, int from, int to,
                      const ProgressCallback& progress) {
    from = std::max(from, 1);
    to = std::min(to, pages.count);
    const int total = std::max(0, to - from + 1);
    SheetCanvas canvas(painter, device);
    for (int p = from; p <= to; ++p) {
        if (!reportProgress(progress, p - from, total)) return false;
        if (p > from) device.newPage();
        canvas.draw(pages, p);
    }
    return reportProgress(progress, total, total);
}

bool paintReportPages(QPainter& painter, QPagedPaintDevice& device, const ReportPageRenderer& report, int from, int to,
                      const ProgressCallback& progress) {
    return paintCanvasPages(painter, device, canvasPagesOf(report), from, to, progress);
}

namespace {

// What a PDF file's pages are drawn with: the resolution, the page layout and the
// document's information.
struct PdfSetup {
    int resolution = kPdfResolution;
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm), QPageLayout::Millimeter};
    QString title;
    QString creator = QStringLiteral("Mireva３");
    QPagedPaintDevice::PdfVersion version = QPagedPaintDevice::PdfVersion_1_4;
    int streamLevel = kFastPageStreamLevel;  // of the page streams Qt compresses
};

// A run of pages two threads draw together: one takes pages from the first onward,
// the other from the last backward, until they meet. However much each page costs,
// both finish at about the same time.
class PageRun {
public:
    PageRun(int first, int last) : next_(first), last_(last) {}
    // The next page from the front, or from the back; 0 once every page is taken.
    int take(bool fromBack) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (next_ > last_) return 0;
        return fromBack ? last_-- : next_++;
    }

private:
    std::mutex mutex_;
    int next_;
    int last_;
};

// One part of a PDF: the pages this thread takes from `run`, in the order taken, in a
// document of its own in memory; none when the other thread took them all.
// `pageDone` hears each page drawn and says whether to go on. False when it said to
// stop or the part could not be drawn.
bool pdfPart(const CanvasPages& pages, PageRun& run, bool fromBack, const PdfSetup& setup,
             const std::function<bool()>& pageDone, PdfPart* part) {
    // Qt compresses each page's content as the page is done, at the level set here.
    const ScopedDeflateLevel streams(setup.streamLevel);
    part->reversed = fromBack;
    int page = run.take(fromBack);
    if (page == 0) return true;
    QBuffer buffer(&part->bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(setup.resolution);
    writer.setPageLayout(setup.layout);
    writer.setPdfVersion(setup.version);
    writer.setTitle(setup.title);
    writer.setCreator(setup.creator);
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    SheetCanvas canvas(painter, writer);
    bool going = true;
    for (bool first = true; page != 0; page = run.take(fromBack), first = false) {
        if (!first) writer.newPage();
        canvas.draw(pages, page);
        if (!pageDone()) {
            going = false;
            break;
        }
    }
    return painter.end() && going;
}

// How many threads draw the pages: as asked, else one per core with at least a few
// pages each; never more than there are pages.
int partsFor(int pages, int asked) {
    constexpr int kMinPagesPerPart = 4;
    const int parts = asked > 0 ? asked : std::min(QThread::idealThreadCount(), pages / kMinPagesPerPart);
    return std::clamp(parts, 1, std::max(1, pages));
}

enum class PdfOutcome { Done, Cancelled, Failed };

// Pages `from` … `to` as one PDF document, handed to `write` piece by piece. The pages
// are drawn on `threads` threads side by side, two on each run of pages (one from
// each end), each into a part of its own; the parts are joined in page order. This
// thread tells `progress` the pages done, one by one, and stops the others when it
// says so. Failed with `error` empty when `write` refused a piece.
PdfOutcome pdfDocument(const CanvasPages& document, int from, int to, const PdfSetup& setup, int threads,
                       const ProgressCallback& progress, const std::function<bool(std::string_view)>& write,
                       std::string* error) {
    from = std::max(from, 1);
    to = std::min(to, document.count);
    const int pages = std::max(0, to - from + 1);
    threads = partsFor(pages, threads);
    // The face is registered once, here, before any thread draws with it.
    reportBaseFont();

    // Threads 2k and 2k + 1 share run k; a run's share of the pages is its share of
    // the threads.
    std::vector<std::unique_ptr<PageRun>> runs;
    for (int t = 0; t < threads; t += 2) {
        const int end = std::min(t + 2, threads);
        const int first = from + static_cast<int>(static_cast<long long>(pages) * t / threads);
        const int last = from - 1 + static_cast<int>(static_cast<long long>(pages) * end / threads);
        runs.push_back(std::make_unique<PageRun>(first, last));
    }

    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    int running = threads;
    std::atomic<bool> stop{false};
    std::vector<PdfPart> parts(static_cast<size_t>(threads));
    std::vector<char> drawn(static_cast<size_t>(threads), 0);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const bool ok = pdfPart(
                document, *runs[static_cast<size_t>(t / 2)], t % 2 == 1, setup,
                [&] {
                    const std::lock_guard<std::mutex> lock(mutex);
                    ++done;
                    changed.notify_one();
                    return !stop.load();
                },
                &parts[static_cast<size_t>(t)]);
            const std::lock_guard<std::mutex> lock(mutex);
            drawn[static_cast<size_t>(t)] = ok ? 1 : 0;
            --running;
            changed.notify_one();
        });
    }
    int told = 0;
    bool heard = reportProgress(progress, 0, pages);
    if (!heard) stop = true;
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0 || told < done) {
            changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0 || told < done; });
            while (heard && told < done) {
                const int next = ++told;
                lock.unlock();
                heard = reportProgress(progress, next, pages);
                lock.lock();
                if (!heard) stop = true;
            }
            if (!heard) told = done;
        }
    }
    for (std::thread& worker : workers) worker.join();
    if (!heard) return PdfOutcome::Cancelled;
    std::vector<PdfPart> inOrder;
    for (size_t t = 0; t < parts.size(); ++t) {
        if (!drawn[t]) {
            if (error) *error = "cannot draw the pages";
            return PdfOutcome::Failed;
        }
        if (!parts[t].bytes.isEmpty()) inOrder.push_back(std::move(parts[t]));
    }
    return joinPdfParts(inOrder, write, error) ? PdfOutcome::Done : PdfOutcome::Failed;
}

}  // namespace

bool writeCanvasPdf(const CanvasPages& pages, const std::filesystem::path& path, std::string* error,
                    const ProgressCallback& progress, bool* cancelled, int parts, int streamLevel) {
    if (cancelled) *cancelled = false;
    // The document goes into a scratch file beside the file as it is joined, and
    // replaces the file in one step when it is whole: a stopped or failed output
    // removes the scratch file and leaves an earlier file as it was.
    AtomicFileWriter file(path);
    if (!file.open()) {
        if (error) *error = file.error();
        return false;
    }
    std::string reason;
    PdfSetup setup;
    setup.streamLevel = streamLevel;
    switch (pdfDocument(
        pages, 1, pages.count, setup, parts, progress, [&](std::string_view piece) { return file.write(piece); },
        &reason)) {
        case PdfOutcome::Cancelled:
            file.abandon();
            if (cancelled) *cancelled = true;
            return false;
        case PdfOutcome::Failed:
            file.abandon();
            if (error) *error = reason.empty() ? file.error() : "cannot write " + path.string() + ": " + reason;
            return false;
        case PdfOutcome::Done:
            break;
    }
    if (file.commit()) return true;
    if (error) *error = file.error();
    return false;
}

bool writeReportPdf(const ReportPageRenderer& report, const std::filesystem::path& path, std::string* error,
                    const ProgressCallback& progress, bool* cancelled, int parts, int streamLevel) {
    return writeCanvasPdf(canvasPagesOf(report), path, error, progress, cancelled, parts, streamLevel);
}

ReportPrinting::ReportPrinting(QWidget* parent)
    : parent_(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageOrientation(QPageLayout::Portrait);
}

ReportPrinting::~ReportPrinting() = default;

namespace {

// The pages the print dialog chose: its page range, or every page.
std::pair<int, int> chosenPages(const QPrinter& printer, int pages) {
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0) return {1, pages};
    return {printer.fromPage(), printer.toPage() > 0 ? printer.toPage() : pages};
}

}  // namespace

bool ReportPrinting::startJob(const ReportPageRenderer& report, const QString& documentTitle) {
    if (report.pageCount() == 0) {
        MessageBoxes::warn(parent_, nothingToPrintText());
        return false;
    }
    if (!report.plan().hasSelectedChannel()) {
        MessageBoxes::warn(parent_, noChannelSelectedText());
        return false;
    }
    printer_->setDocName(jobName(report, documentTitle));
    printer_->setPrintRange(QPrinter::AllPages);
    return true;
}

void ReportPrinting::print(const ReportSource& source, const QString& documentTitle) {
    const ReportPageRenderer report = loadReport(source);
    if (!startJob(report, documentTitle)) return;
    printWithDialog(report, parent_);
}

QString ReportPrinting::reportPdfName(const ReportPageRenderer& report) {
    const PrintData2& data = report.data();
    return FileDialogs::outputName(fromSj(SjView{data.properName}), fromSj(SjView{data.report}),
                                   QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("pdf"));
}

bool ReportPrinting::printWithDialog(const ReportPageRenderer& report, QWidget* dialogParent) {
    return printWithDialog(canvasPagesOf(report), reportPdfName(report), dialogParent);
}

bool ReportPrinting::printPages(const CanvasPages& pages, const QString& documentTitle, const QString& pdfName,
                                QWidget* dialogParent) {
    if (pages.count == 0) {
        MessageBoxes::warn(dialogParent, nothingToPrintText());
        return false;
    }
    printer_->setDocName(documentTitle);
    printer_->setPrintRange(QPrinter::AllPages);
    // A PDF file chosen for the report stays the report's: this job proposes its own.
    const QString reportFile = printer_->outputFileName();
    printer_->setOutputFileName({});
    const bool printed = printWithDialog(pages, pdfName, dialogParent);
    printer_->setOutputFileName(reportFile);
    printer_->setPrintRange(QPrinter::AllPages);
    return printed;
}

bool ReportPrinting::printWithDialog(const CanvasPages& pages, const QString& pdfName, QWidget* dialogParent) {
    // Without a printer the dialog can only write a PDF file: it proposes one named after
    // the property and the day, in the folder of the last output.
    if (printer_->outputFileName().isEmpty() && QPrinterInfo::availablePrinters().isEmpty()) {
        QString folder = UserPreferences::folderFor(FileKind::Output);
        if (folder.isEmpty()) folder = QDir::homePath();
        printer_->setOutputFileName(QDir(folder).filePath(pdfName));
    }
    QPrintDialog dialog(printer_.get(), dialogParent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setMinMax(1, pages.count);
    dialog.setFromTo(1, pages.count);
    const bool accepted = hooks_.print ? hooks_.print(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted) return false;
    printChosen(pages, dialogParent);
    return true;
}

void ReportPrinting::printChosen(const CanvasPages& pages, QWidget* owner) {
    const auto [from, to] = chosenPages(*printer_, pages.count);
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
        printToPdfFile(pages, from, to, owner);
        return;
    }
    QPainter painter;
    if (!painter.begin(printer_.get())) {
        MessageBoxes::error(owner, printFailedText());
        return;
    }
    bool painted = false;
    {
        WorkProgressDialog progress(owner, printProgressTitle(), WorkProgressDialog::Unit::Pages);
        painted = paintCanvasPages(painter, *printer_, pages, from, to, progress.callback());
    }
    if (!painted) printer_->abort();  // the job goes nowhere: no sheet
    painter.end();
}

void ReportPrinting::printToPdfFile(const CanvasPages& pages, int from, int to, QWidget* owner) {
    // The file is drawn as the printer would draw it (its resolution, paper, margins
    // and document name), the pages in parts on every core, and goes through the
    // one-step replacement: the bytes go into a scratch file beside it, which replaces
    // the file when every page is done, so a cancelled or failed output leaves an
    // earlier file as it was.
    const QString target = printer_->outputFileName();
    AtomicFileWriter file(toPath(target));
    if (!file.open()) {
        MessageBoxes::error(owner, pdfFailedText(target, errorReason(file.errorNumber())));
        return;
    }
    PdfSetup setup;
    setup.resolution = printer_->resolution();
    setup.layout = printer_->pageLayout();
    setup.title = printer_->docName();
    setup.creator = printer_->creator();
    setup.version = printer_->pdfVersion();
    std::string reason;
    PdfOutcome outcome = PdfOutcome::Failed;
    {
        WorkProgressDialog progress(owner, printProgressTitle(), WorkProgressDialog::Unit::Pages);
        outcome = pdfDocument(
            pages, from, to, setup, 0, progress.callback(), [&](std::string_view piece) { return file.write(piece); },
            &reason);
    }
    if (outcome == PdfOutcome::Cancelled) {
        file.abandon();  // no file
        return;
    }
    if (outcome == PdfOutcome::Failed) {
        file.abandon();
        MessageBoxes::error(owner, pdfFailedText(target, reason.empty() ? errorReason(file.errorNumber()) : reason));
        return;
    }
    if (!file.commit()) {
        MessageBoxes::error(owner, pdfFailedText(target, errorReason(file.errorNumber())));
        return;
    }
    UserPreferences::rememberFolder(FileKind::Output, QFileInfo(target).absolutePath());
    DesktopOpen::openWritten(owner, pdfWrittenText(), target);
}

QString pdfWrittenText() { return QStringLiteral("PDFファイルを保存しました。"); }

QString printProgressTitle() { return QStringLiteral("印刷しています。"); }

QString pdfFailedText(const QString& file, const std::string& reason) {
    return QStringLiteral("PDFファイルを保存できませんでした。\n%1\n%2")
        .arg(QDir::toNativeSeparators(file), QString::fromStdString(reason));
}

namespace {
// Hands the memory freed so far back to the system: glibc would otherwise keep the
// preview's page images for the rest of the session.
struct ReturnFreedMemory {
    ~ReturnFreedMemory() {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
};
}  // namespace

void ReportPrinting::preview(const ReportSource& source, const QString& documentTitle) {
    // Declared first, so it runs when the report is gone too.
    const ReturnFreedMemory returnFreedMemory;
    const ReportPageRenderer report = loadReport(source);
    if (!startJob(report, documentTitle)) return;
    previewPages(canvasPagesOf(report), printer_->docName(), reportPdfName(report));
}

void ReportPrinting::previewPages(const CanvasPages& pages, const QString& documentTitle, const QString& pdfName) {
    // Declared first, so it runs when the preview and its page images are gone.
    const ReturnFreedMemory returnFreedMemory;
    if (pages.count == 0) {
        MessageBoxes::warn(parent_, nothingToPrintText());
        return;
    }
    printer_->setDocName(documentTitle);
    // The pages are drawn on the printer's paper and printable area, as they will print.
    ReportPreviewDialog dialog(pages, printer_->pageLayout(), parent_);
    dialog.setWindowTitle(QStringLiteral("%1 - %2").arg(MessageBoxes::caption(), documentTitle));
    sizePreview(dialog);
    // 印刷 asks with the page range 1 … page count, as ファイル → 印刷 does, and prints
    // through the same code; the preview then closes.
    QObject::connect(&dialog, &ReportPreviewDialog::printRequested, &dialog, [&] {
        printer_->setPrintRange(QPrinter::AllPages);
        if (printWithDialog(pages, pdfName, &dialog)) dialog.accept();
    });
    if (hooks_.preview)
        hooks_.preview(dialog);
    else
        dialog.exec();
    printer_->setPrintRange(QPrinter::AllPages);
}

QString noPrinterText() {
    return QStringLiteral("使用できるプリンターがありません。\n印刷ダイアログでPDFファイルへの出力を選べます。");
}

void ReportPrinting::printerSetup() {
    // Page setup works on a real printer only; without one, say so instead of nothing.
    if (!hooks_.setup && printer_->outputFormat() != QPrinter::NativeFormat) {
        MessageBoxes::warn(parent_, noPrinterText());
        return;
    }
    QPageSetupDialog dialog(printer_.get(), parent_);
    if (hooks_.setup)
        hooks_.setup(dialog);
    else
        dialog.exec();
}

}  // namespace mireva::ui
