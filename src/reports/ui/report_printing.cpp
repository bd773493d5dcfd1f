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

bool paintCanvasPages(QPainter& painter, QPagedPaintDevice& device, const CanvasPages& pages, int from, int to,
                      const ProgressCallback& progress) {
    from = std::max(from, 1);
    to = std::min(to, pages.count);
    const double dpi = device.logicalDpiY();
    const int total = std::max(0, to - from + 1);
    std::optional<PainterReportCanvas> canvas;
    QRect canvasArea;
    for (int p = from; p <= to; ++p) {
        if (!reportProgress(progress, p - from, total)) return false;
        if (p > from) device.newPage();
        // The printable area can differ per sheet only through the layout; take it anew.
        // The canvas, and the texts it laid out, serve every sheet of the same area.
        const QRect area = device.pageLayout().paintRectPixels(static_cast<int>(dpi));
        if (!canvas || area != canvasArea) {
            canvas.emplace(painter, QRectF(0, 0, area.width(), area.height()), dpi);
            canvasArea = area;
        } else {
            canvas->startPage();
        }
        pages.render(*canvas, p);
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
};

// One part of a PDF: pages `from` … `to` in a document of their own, in memory.
// `progress` as for paintReportPages(). Empty when the part was stopped or could not
// be written.
QByteArray pdfPart(const CanvasPages& pages, int from, int to, const PdfSetup& setup,
                   const ProgressCallback& progress) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(setup.resolution);
        writer.setPageLayout(setup.layout);
        writer.setPdfVersion(setup.version);
        writer.setTitle(setup.title);
        writer.setCreator(setup.creator);
        QPainter painter;
        if (!painter.begin(&writer)) return {};
        const bool painted = paintCanvasPages(painter, writer, pages, from, to, progress);
        if (!painter.end() || !painted) return {};
    }
    buffer.close();
    return buffer.data();
}

// How many parts the pages are drawn in: as asked, else one per core with at least a
// few pages each; never more than there are pages.
int partsFor(int pages, int asked) {
    constexpr int kMinPagesPerPart = 4;
    const int parts = asked > 0 ? asked : std::min(QThread::idealThreadCount(), pages / kMinPagesPerPart);
    return std::clamp(parts, 1, std::max(1, pages));
}

enum class PdfOutcome { Done, Cancelled, Failed };

// Pages `from` … `to` as one PDF document in `bytes`. The pages are drawn in `parts`
// runs side by side, each on a thread of its own, and joined in page order; this
// thread tells `progress` the pages done, one by one, and stops the others when it
// says so.
PdfOutcome pdfDocument(const CanvasPages& document, int from, int to, const PdfSetup& setup, int parts,
                       const ProgressCallback& progress, QByteArray* bytes, std::string* error) {
    from = std::max(from, 1);
    to = std::min(to, document.count);
    const int pages = std::max(0, to - from + 1);
    parts = partsFor(pages, parts);
    // The face is registered once, here, before any thread draws with it.
    reportBaseFont();

    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    int running = parts;
    std::atomic<bool> stop{false};
    std::vector<QByteArray> written(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(parts));
    for (int i = 0; i < parts; ++i) {
        const int first = from + static_cast<int>(static_cast<long long>(pages) * i / parts);
        const int last = from - 1 + static_cast<int>(static_cast<long long>(pages) * (i + 1) / parts);
        threads.emplace_back([&, i, first, last] {
            int mine = 0;
            written[static_cast<size_t>(i)] = pdfPart(document, first, last, setup, [&](int pagesDone, int) {
                if (pagesDone > mine) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    done += pagesDone - mine;
                    mine = pagesDone;
                    changed.notify_one();
                }
                return !stop.load();
            });
            const std::lock_guard<std::mutex> lock(mutex);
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
    for (std::thread& thread : threads) thread.join();
    if (!heard) return PdfOutcome::Cancelled;
    for (const QByteArray& part : written) {
        if (part.isEmpty()) {
            if (error) *error = "cannot draw the pages";
            return PdfOutcome::Failed;
        }
    }
    return joinPdfParts(written, bytes, error) ? PdfOutcome::Done : PdfOutcome::Failed;
}

}  // namespace

bool writeCanvasPdf(const CanvasPages& pages, const std::filesystem::path& path, std::string* error,
                    const ProgressCallback& progress, bool* cancelled, int parts) {
    if (cancelled) *cancelled = false;
    QByteArray bytes;
    std::string reason;
    switch (pdfDocument(pages, 1, pages.count, PdfSetup(), parts, progress, &bytes, &reason)) {
        case PdfOutcome::Cancelled:
            if (cancelled) *cancelled = true;
            return false;  // nothing was written: the document lives in memory until here
        case PdfOutcome::Failed:
            if (error) *error = "cannot write " + path.string() + ": " + reason;
            return false;
        case PdfOutcome::Done:
            break;
    }
    // The document replaces the file in one step, so an earlier file of the same name is
    // never left half overwritten.
    return replaceFileContent(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

bool writeReportPdf(const ReportPageRenderer& report, const std::filesystem::path& path, std::string* error,
                    const ProgressCallback& progress, bool* cancelled, int parts) {
    return writeCanvasPdf(canvasPagesOf(report), path, error, progress, cancelled, parts);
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
    QByteArray bytes;
    std::string reason;
    PdfOutcome outcome = PdfOutcome::Failed;
    {
        WorkProgressDialog progress(owner, printProgressTitle(), WorkProgressDialog::Unit::Pages);
        outcome = pdfDocument(pages, from, to, setup, 0, progress.callback(), &bytes, &reason);
    }
    if (outcome == PdfOutcome::Cancelled) {
        file.abandon();  // no file
        return;
    }
    if (outcome == PdfOutcome::Failed) {
        file.abandon();
        MessageBoxes::error(owner, pdfFailedText(target, reason));
        return;
    }
    if (!file.write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) || !file.commit()) {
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
