// bench-libs: mireva_panel_ui mireva_charts_ui ZLIB::ZLIB
// bench-ui
// Level charts on a generated 2,000-place worksheet: the chart window following the
// grid's current row to a new place (model from the grid and the chart painted), one
// chart as a PNG file the way mireva-cli chart writes it, the same files written by 1,
// 2 and 4 threads side by side, each file on its own or in batches, against zlib's own
// floor for those files, and the whole mireva-cli chart run over every place and band
// (when the benchmark build holds the command).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "charts/level_chart_model.h"
#include "charts/ui/level_chart_image.h"
#include "charts/ui/level_chart_view.h"
#include "charts/ui/level_chart_window.h"
#include "core/app_session.h"
#include "core/cp932.h"
#include "core/file_io.h"
#include "core/worksheet_document.h"
#include "panel/ui/level_chart_feed.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "settings/settings_file.h"
#include "support/site_generator.h"

namespace {
namespace fs = std::filesystem;
using namespace mireva;

fs::path g_cli;

const fs::path& dataFolder() {
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("mireva-bench-charts-" + std::to_string(::getpid()));
        fs::create_directories(dir / "ORVANE");
        bench::generateWorksheet(dir / "ORVANE" / "worksheet.csv", 2000, 11);
        ReportSettings settings = ReportSettings::defaults();
        settings.standardValues.fill("50");
        for (int c = 0; c < kChannelCount; c += 3) settings.broadcasterNames[c] = toCp932("放送局").bytes;
        SettingsFile(dir / "ORVANE" / "Mireva.ini").writeStandardValues(settings);
        SettingsFile(dir / "ORVANE" / "Mireva.ini").writeBroadcasterNames(settings);
        return dir / "ORVANE";
    }();
    return folder;
}

// The current row moves to the next place; the window's chart is built and painted.
void BM_ChartForNewRow(benchmark::State& state) {
    const int tab = static_cast<int>(state.range(0));
    AppSession session = AppSession::forFolder(dataFolder());
    ui::MainPanel panel(session);
    panel.resize(1280, 760);
    panel.show();
    panel.selectBandTab(tab);
    panel.refreshGrid();
    panel.showLevelChart();
    ui::LevelChartWindow* window = panel.levelChart()->window();
    window->resize(1200, 500);
    QCoreApplication::processEvents();
    const int rows = panel.gridModel()->rowCount();
    int row = 2;
    size_t bars = 0;
    for (auto _ : state) {
        row = (row + 6) % rows;
        panel.grid()->selectionModel()->setCurrentIndex(
            panel.gridModel()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        window->view()->repaint();
        bars = window->model().bars.size();
    }
    state.counters["bars"] = static_cast<double>(bars);
}
BENCHMARK(BM_ChartForNewRow)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The generated worksheet and its settings, and the chart model of a place (0-based)
// on a band tab as the chart command builds it.
struct ChartSite {
    WorksheetDocument ws;
    ReportSettings settings;

    ChartSite() {
        ws.load(dataFolder() / "worksheet.csv");
        SettingsFile(dataFolder() / "Mireva.ini").readAll(settings);
    }
    LevelChartModel chart(int place, int tab) const {
        const std::string& line = ws.line(place, BlockRow::Level);
        return buildLevelChart(place + 1, placeNameOf(line), tab, bandLevelsOfLine(line, tab), settings.standardValues,
                               settings.broadcasterNames);
    }
};

// One chart file as the batch command makes it: model, drawing, PNG, file.
void BM_ChartPngFile(benchmark::State& state) {
    const int tab = static_cast<int>(state.range(0));
    const ChartSite site;
    const fs::path out = dataFolder() / "chart.png";
    int p = 0;
    for (auto _ : state) {
        ui::writeLevelChart(site.chart(p, tab), out, ui::ChartImageFormat::Png);
        p = (p + 1) % site.ws.placeCount();
    }
    state.counters["charts/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChartPngFile)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The drawing alone, and the PNG encoding alone, of the same charts.
void BM_ChartDrawingAndEncoding(benchmark::State& state) {
    const int tab = static_cast<int>(state.range(0));
    const bool encode = state.range(1) != 0;
    const ChartSite site;
    const LevelChartModel chart = site.chart(0, tab);
    const QImage image = ui::levelChartImage(chart);
    size_t bytes = 0;
    for (auto _ : state) {
        if (encode) {
            bytes = static_cast<size_t>(ui::encodeLevelChart(chart, ui::ChartImageFormat::Png).size());
        } else {
            benchmark::DoNotOptimize(ui::levelChartImage(chart));
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ChartDrawingAndEncoding)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// The first 200 places' charts on every band tab holding levels.
struct ChartJob {
    int place, tab;
};
std::vector<ChartJob> firstPlacesCharts(const WorksheetDocument& ws) {
    std::vector<ChartJob> jobs;
    for (int p = 0; p < std::min(200, ws.placeCount()); ++p)
        for (int tab = 0; tab < kBandTabCount; ++tab)
            for (const ChannelLevel& level : bandLevelsOfLine(ws.line(p, BlockRow::Level), tab))
                if (holdsLevel(level.text)) {
                    jobs.push_back({p, tab});
                    break;
                }
    return jobs;
}

// Those charts drawn, encoded and written by 1, 2 or 4 threads taking the next chart in
// turn: one thread against the command's share-out on this machine's cores. Each file
// replaced on its own (two waits for the disk per file), or each thread's files put in
// place 64 at a time with one wait for the disk, as mireva-cli chart does.
void BM_ChartFilesOnThreads(benchmark::State& state) {
    const unsigned threadCount = static_cast<unsigned>(state.range(0));
    const bool batched = state.range(1) != 0;
    const ChartSite site;
    const std::vector<ChartJob> jobs = firstPlacesCharts(site.ws);
    const fs::path out = dataFolder() / "threads";
    fs::create_directories(out);
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        const auto work = [&] {
            AtomicFileBatch batch;
            for (size_t i = next++; i < jobs.size(); i = next++) {
                const LevelChartModel chart = site.chart(jobs[i].place, jobs[i].tab);
                const fs::path target = out / levelChartFileName(jobs[i].place + 1, jobs[i].tab, "png");
                if (!batched) {
                    ui::writeLevelChart(chart, target, ui::ChartImageFormat::Png);
                    continue;
                }
                ui::writeLevelChart(chart, target, ui::ChartImageFormat::Png, batch);
                if (batch.pending() >= 64) batch.commit();
            }
            batch.commit();
        };
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < threadCount; ++t) threads.emplace_back(work);
        work();
        for (std::thread& t : threads) t.join();
    }
    state.counters["charts"] = static_cast<double>(jobs.size());
    state.counters["charts/s"] =
        benchmark::Counter(static_cast<double>(jobs.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChartFilesOnThreads)
    ->ArgNames({"threads", "batched"})
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The floor of the PNG files: zlib alone deflating the same charts' image data (their
// palette indexes, as the files hold them) as the files' encoder has it deflated, a row
// at a time into a raw stream at the files' level, by 1 or 2 threads. The encoder pays
// this and its own work (the drawing, the palette, the checksum and the files).
void BM_ChartZlibFloor(benchmark::State& state) {
    const unsigned threadCount = static_cast<unsigned>(state.range(0));
    const ChartSite site;
    const std::vector<ChartJob> jobs = firstPlacesCharts(site.ws);
    // The image data of each chart's file, taken out of its IDAT chunks and inflated.
    struct ImageData {
        std::string data;
        size_t row;
    };
    std::vector<ImageData> raw;
    for (const ChartJob& job : jobs) {
        const LevelChartModel chart = site.chart(job.place, job.tab);
        const QByteArray png = ui::encodeLevelChart(chart, ui::ChartImageFormat::Png);
        std::string deflated;
        for (qsizetype at = 8; at + 12 <= png.size();) {
            const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
            const qsizetype length = qsizetype{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
            if (std::memcmp(p + 4, "IDAT", 4) == 0) deflated.append(png.constData() + at + 8, length);
            at += length + 12;
        }
        const QImage image = ui::levelChartImage(chart);
        std::string inflated(static_cast<size_t>(image.height()) * (image.width() + 1), '\0');
        uLongf size = static_cast<uLongf>(inflated.size());
        uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size, reinterpret_cast<const Bytef*>(deflated.data()),
                   static_cast<uLong>(deflated.size()));
        raw.push_back({std::move(inflated), static_cast<size_t>(image.width()) + 1});
    }
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        const auto work = [&] {
            z_stream z{};
            deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            std::string out;
            for (size_t i = next++; i < raw.size(); i = next++) {
                deflateReset(&z);
                out.resize(deflateBound(&z, static_cast<uLong>(raw[i].data.size())));
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                for (size_t at = 0; at < raw[i].data.size(); at += raw[i].row) {
                    z.next_in = reinterpret_cast<Bytef*>(raw[i].data.data() + at);
                    z.avail_in = static_cast<uInt>(raw[i].row);
                    deflate(&z, Z_NO_FLUSH);
                }
                deflate(&z, Z_FINISH);
                benchmark::DoNotOptimize(z.total_out);
            }
            deflateEnd(&z);
        };
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < threadCount; ++t) threads.emplace_back(work);
        work();
        for (std::thread& t : threads) t.join();
    }
    state.counters["charts/s"] =
        benchmark::Counter(static_cast<double>(jobs.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChartZlibFloor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// mireva-cli chart over the whole worksheet, every place and band, as a user runs it.
void BM_CliChartAllPlaces(benchmark::State& state) {
    if (!fs::exists(g_cli)) {
        state.SkipWithError("mireva-cli is not in this build");
        return;
    }
    const fs::path out = dataFolder() / "charts";
    const std::string command = "'" + g_cli.string() + "' chart --worksheet '" +
                                (dataFolder() / "worksheet.csv").string() + "' --settings '" +
                                (dataFolder() / "Mireva.ini").string() + "' --out '" + out.string() + "' >/dev/null";
    size_t files = 0;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("mireva-cli chart failed");
            return;
        }
        state.PauseTiming();
        files = static_cast<size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator()));
        state.ResumeTiming();
    }
    state.counters["charts"] = static_cast<double>(files);
    state.counters["charts/s"] =
        benchmark::Counter(static_cast<double>(files * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CliChartAllPlaces)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataFolder().parent_path().string()));
    // The benchmark build puts the command beside the benchmarks' folder.
    g_cli = fs::absolute(fs::path(argv[0])).parent_path().parent_path() / "src" / "cli" / "mireva-cli";
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(dataFolder().parent_path(), ec);
    return 0;
}
