// bench-libs: mireva_reports mireva_reports_ui
// bench-ui
// The report of a generated 2,000-place worksheet with 150 selected channels (about
// 2,400 pages): the page plan, the pages drawn onto a recording canvas, and the whole
// job written as a PDF file on one thread and on one per core.
#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QScrollArea>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <string>
#include <unistd.h>

#include "core/worksheet_document.h"
#include "reports/page_plan.h"
#include "reports/report_page_renderer.h"
#include "reports/ui/report_preview_dialog.h"
#include "reports/ui/report_printing.h"
#include "uikit/desktop_open.h"
#include "support/site_generator.h"

namespace {
namespace fs = std::filesystem;
using namespace mireva;

const fs::path& benchFolder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("mireva-bench-report-" + std::to_string(::getpid()));
        fs::create_directories(d);
        bench::generateWorksheet(d / "worksheet.csv", 2000, 11);
        return d;
    }();
    return dir;
}

const WorksheetDocument& worksheet() {
    static const WorksheetDocument doc = [] {
        WorksheetDocument d;
        d.load(benchFolder() / "worksheet.csv");
        return d;
    }();
    return doc;
}

// The first 150 channels holding values, with every row shown.
AggregationSummary selection() {
    AggregationSummary s = summaryFromWorksheet(worksheet());
    int kept = 0;
    for (int& used : s.channelHasValue)
        if (used && ++kept > 150) used = 0;
    s.berPresent = s.merPresent = s.cnPresent = 1;
    return s;
}

void BM_PagePlan(benchmark::State& state) {
    const AggregationSummary s = selection();
    const int places = worksheet().placeCount();
    int pages = 0;
    for (auto _ : state) {
        PagePlan plan(s, places);
        pages = plan.pageCount();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PagePlan)->Unit(benchmark::kMillisecond);

// What a print request does before its dialog: load the worksheet once and plan.
void BM_LoadAndPlan(benchmark::State& state) {
    const AggregationSummary s = selection();
    int pages = 0;
    for (auto _ : state) {
        ui::ReportSource source{benchFolder() / "worksheet.csv", s, {}};
        ReportPageRenderer report = ui::loadReport(source);
        pages = report.pageCount();
        benchmark::DoNotOptimize(report);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LoadAndPlan)->Unit(benchmark::kMillisecond);

void BM_RenderPagesRecorded(benchmark::State& state) {
    const ReportPageRenderer report(worksheet(), selection(), PrintData2());
    int page = 0;
    for (auto _ : state) {
        RecordingCanvas canvas;
        report.render(canvas, page % report.pageCount() + 1);
        ++page;
        benchmark::DoNotOptimize(canvas.calls.data());
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(page), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderPagesRecorded)->Unit(benchmark::kMicrosecond);

// The whole job written as a PDF file, side by side: on one thread with Qt's own
// compression of the page streams (zlib's default level: threads 1, level -1); on one
// thread per core with Qt's compression (threads 0, level -1); and on one thread per
// core with the page streams compressed at the faster level (threads 0, level 1: the
// way the program writes it).
void BM_WholeReportAsPdf(benchmark::State& state) {
    const ReportPageRenderer report(worksheet(), selection(), PrintData2());
    const fs::path out = benchFolder() / "report.pdf";
    const int threads = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    double pages = 0;
    for (auto _ : state) {
        std::string error;
        if (!ui::writeReportPdf(report, out, &error, {}, nullptr, threads, level)) state.SkipWithError(error.c_str());
        pages += report.pageCount();
    }
    state.counters["pages"] = report.pageCount();
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_WholeReportAsPdf)
    ->ArgNames({"threads", "level"})
    ->Args({1, ui::kQtPageStreamLevel})
    ->Args({0, ui::kQtPageStreamLevel})
    ->Args({0, ui::kFastPageStreamLevel})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The program's ファイル → 印刷 into a PDF file, every page: the printer drawing the
// pages itself in one job (Arg 0, as it did before) and the print request drawing them
// in one part per core (Arg 1), side by side.
void BM_PrintToPdfFile(benchmark::State& state) {
    const ReportPageRenderer report(worksheet(), selection(), PrintData2());
    const fs::path out = benchFolder() / "printed.pdf";
    const bool request = state.range(0) == 1;
    ui::ReportPrinting::setDialogHooks({[&](QPrintDialog& dialog) {
                                            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
                                            dialog.printer()->setOutputFileName(QString::fromStdString(out.string()));
                                            return true;
                                        },
                                        {},
                                        {}});
    ui::DesktopOpen::setHandler([](const QString&) { return true; });
    const ui::ReportSource source{benchFolder() / "worksheet.csv", selection(), {}};
    double pages = 0;
    for (auto _ : state) {
        if (request) {
            ui::ReportPrinting printing(nullptr);
            printing.print(source, QStringLiteral("bench"));
        } else {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(out.string()));
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Portrait);
            QPainter painter(&printer);
            ui::paintReportPages(painter, printer, report, 1, report.pageCount());
        }
        pages += report.pageCount();
    }
    ui::ReportPrinting::setDialogHooks({});
    ui::DesktopOpen::setHandler({});
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_PrintToPdfFile)
    ->ArgName("request")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

double residentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// ファイル → 印刷プレビュー of the whole report: the time until the preview shows page 1,
// and the program's memory before, with the preview open and after it closed.
// preview 1: the program's preview, which draws a page when it is shown.
// preview 0: for comparison, Qt's stock preview dialog on a printer, which draws every
// page before it shows one (what the program used before).
void BM_PreviewOpenAndClose(benchmark::State& state) {
    const ui::ReportSource source{benchFolder() / "worksheet.csv", selection(), {}};
    const bool own = state.range(0) == 1;
    const double before = residentMB();
    double toFirstPage = 0, open = 0, closed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (own) {
            ui::ReportPrinting::setDialogHooks({{},
                                                [&](ui::ReportPreviewDialog& dialog) {
                                                    dialog.show();
                                                    QCoreApplication::processEvents();
                                                    dialog.view()->widget()->repaint();  // page 1 drawn
                                                    toFirstPage = static_cast<double>(timer.elapsed()) / 1000.0;
                                                    open = residentMB();
                                                    dialog.hide();
                                                    return true;
                                                },
                                                {}});
            ui::ReportPrinting printing(nullptr);
            printing.preview(source, QStringLiteral("bench"));
        } else {
            const ReportPageRenderer report = ui::loadReport(source);
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setPageSize(QPageSize(QPageSize::A4));
            {
                QPrintPreviewDialog dialog(printer.get());
                QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) {
                    QPainter painter(p);
                    ui::paintReportPages(painter, *p, report, 1, report.pageCount());
                });
                dialog.show();  // draws every page when shown
                QCoreApplication::processEvents();
                toFirstPage = static_cast<double>(timer.elapsed()) / 1000.0;
                open = residentMB();
                dialog.hide();
            }
            printer.reset();  // the pages live in the printer's preview engine until here
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        }
        QCoreApplication::processEvents();
        closed = residentMB();
    }
    ui::ReportPrinting::setDialogHooks({});
    state.counters["s to page 1"] = toFirstPage;
    state.counters["MB before"] = before;
    state.counters["MB open"] = open;
    state.counters["MB closed"] = closed;
}
BENCHMARK(BM_PreviewOpenAndClose)
    ->ArgName("preview")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Print requests remember the output folder: in the benchmark's own data folder.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(benchFolder().string()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchFolder(), ec);
    return 0;
}
