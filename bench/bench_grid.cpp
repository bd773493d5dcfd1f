// bench-libs: mireva_app
// bench-ui
// The main panel's grid on a generated 2,000-place worksheet (12,000 grid rows):
// switching to each band tab as a click on the tab does, up to the grid and its frozen
// columns painted with the judgement's highlight; the grid refilled from the file as
// after an edit; and building the main window up to its first paint (the program's
// start without the process start).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTabBar>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/main_window.h"
#include "core/app_session.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "settings/settings_file.h"
#include "support/site_generator.h"

namespace {
namespace fs = std::filesystem;

const fs::path& dataFolder() {
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("mireva-bench-grid-" + std::to_string(::getpid()));
        fs::create_directories(dir / "ORVANE");
        mireva::bench::generateWorksheet(dir / "ORVANE" / "worksheet.csv", 2000, 11);
        // Standard values that many generated levels fall below, so the judgement lists places.
        mireva::ReportSettings settings = mireva::ReportSettings::defaults();
        settings.standardValues.fill("50");
        mireva::SettingsFile(dir / "ORVANE" / "Mireva.ini").writeStandardValues(settings);
        return dir / "ORVANE";
    }();
    return folder;
}

// Sets a flag when a widget is about to be painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override {
        if (widget_) widget_->removeEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

// Selects `tab` as a user's click does and processes events until the grid and its
// frozen columns have been painted with the new rows (the paint of both views is one
// pass of the window's backing store, so it is over when the event loop returns).
bool switchAndPaint(mireva::ui::MainPanel& panel, int tab) {
    if (panel.currentBandTab() == tab) return true;
    PaintWatch grid(panel.grid()->viewport());
    PaintWatch frozen(panel.grid()->frozenView()->viewport());
    panel.bandTabs()->setCurrentIndex(tab);
    QElapsedTimer limit;
    limit.start();
    while (!(grid.painted && frozen.painted)) {
        if (limit.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Time of one switch into band tab `state.range(0)`, from the terrestrial tab (from BS・CS
// for the terrestrial tab itself), with the judgement's highlight on many places.
void BM_SwitchBandTab(benchmark::State& state) {
    const int tab = static_cast<int>(state.range(0));
    const int from = tab == 0 ? 1 : 0;
    mireva::AppSession session = mireva::AppSession::forFolder(dataFolder());
    mireva::ui::MainPanel panel(session);
    panel.resize(1280, 760);
    panel.show();
    panel.refreshGrid();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        const bool back = switchAndPaint(panel, from);
        state.ResumeTiming();
        if (!back || !switchAndPaint(panel, tab)) {
            state.SkipWithError("the grid was not painted");
            break;
        }
    }
    state.SetLabel(QString::fromUtf8("%1").arg(panel.bandTabs()->tabText(tab)).toStdString());
    state.counters["rows"] = panel.gridModel()->rowCount();
    state.counters["columns"] = panel.gridModel()->columnCount();
    state.counters["belowStandardPlaces"] = static_cast<double>(panel.belowStandardRows().size());
}
BENCHMARK(BM_SwitchBandTab)->DenseRange(0, mireva::kBandTabCount - 1)->Unit(benchmark::kMillisecond);

// The grid refilled from the file as after an edit (the worksheet read and indexed
// again, judged, and the grid and its frozen columns painted), on the CATV tab.
void BM_RefreshGridFromTheFile(benchmark::State& state) {
    mireva::AppSession session = mireva::AppSession::forFolder(dataFolder());
    mireva::ui::MainPanel panel(session);
    panel.resize(1280, 760);
    panel.show();
    panel.refreshGrid();
    switchAndPaint(panel, 2);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        PaintWatch grid(panel.grid()->viewport());
        PaintWatch frozen(panel.grid()->frozenView()->viewport());
        panel.refreshGrid();
        QElapsedTimer limit;
        limit.start();
        while (!(grid.painted && frozen.painted) && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!(grid.painted && frozen.painted)) {
            state.SkipWithError("the grid was not painted");
            break;
        }
    }
    state.counters["rows"] = panel.gridModel()->rowCount();
}
BENCHMARK(BM_RefreshGridFromTheFile)->Unit(benchmark::kMillisecond);

// The main window from construction to its first paint.
void BM_MainWindowToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        mireva::ui::MainWindow window;
        window.show();
        window.repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_MainWindowToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The main window finds its data folder (with the generated worksheet) here.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataFolder().parent_path().string()));
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    const qint64 applicationStart = timer.elapsed();
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("QApplication construction (ms)", std::to_string(applicationStart));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(dataFolder().parent_path(), ec);
    return 0;
}
