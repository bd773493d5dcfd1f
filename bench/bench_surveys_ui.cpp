// bench-libs: mireva_app PkgConfig::SQLITE3
// bench-ui
// bench-surveys
// The survey library's windows as the user meets them:
// - 測定記録を開く on a library of 10,000 surveys: the list read, filtered and painted;
//   one keystroke in its search field, filtered and painted again;
// - 測定記録と比較 of two 2,000-place surveys: the comparison made, its table and
//   summary filled and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <filesystem>
#include <string>

#include "core/app_session.h"
#include "core/file_io.h"
#include "panel/ui/main_panel.h"
#include "reports/ui/report_printing.h"
#include "settings/ui/settings_cache.h"
#include "support/site_generator.h"
#include "support/survey_list_library.h"
#include "support/widget_bench_main.h"
#include "surveys/survey_library.h"
#include "surveys/ui/comparison_window.h"
#include "surveys/ui/current_survey.h"
#include "surveys/ui/survey_list_dialog.h"

namespace {
namespace fs = std::filesystem;
using namespace mireva;

// The data folder: the 10,000-survey library and a 2,000-place worksheet.
const fs::path& dataFolder() {
    static const fs::path folder = [] {
        const fs::path f = bench::benchFolder("surveys-ui") / "ORVANE";
        fs::create_directories(f);
        bench::makeListLibrary(f / "surveys.sqlite");
        bench::generateWorksheet(f / "worksheet.csv", 2000, 7);
        return f;
    }();
    return folder;
}

void BM_SurveyListOpensOn10000Surveys(benchmark::State& state) {
    AppSession session = AppSession::forFolder(dataFolder());
    ui::SettingsCache settings(session.settingsPath);
    ui::CurrentSurvey surveys(session, &settings, nullptr);
    if (!surveys.waitUntilOpen()) state.SkipWithError("cannot open the library");
    int rows = 0;
    for (auto _ : state) {
        ui::SurveyListDialog list(surveys, ui::SurveyListDialog::Purpose::Open);
        list.show();
        list.list()->viewport()->repaint();
        rows = list.rowCount();
    }
    state.counters["surveys"] = rows;
}
BENCHMARK(BM_SurveyListOpensOn10000Surveys)->Unit(benchmark::kMillisecond)->UseRealTime();

// "property 42" typed after "property 4": the surveys of the properties named so, painted.
void BM_SurveyListOneKeystroke(benchmark::State& state) {
    AppSession session = AppSession::forFolder(dataFolder());
    ui::SettingsCache settings(session.settingsPath);
    ui::CurrentSurvey surveys(session, &settings, nullptr);
    if (!surveys.waitUntilOpen()) state.SkipWithError("cannot open the library");
    ui::SurveyListDialog list(surveys, ui::SurveyListDialog::Purpose::Open);
    list.show();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.searchField()->setText(QStringLiteral("property 4"));
        list.list()->viewport()->repaint();
        state.ResumeTiming();
        list.searchField()->insert(QStringLiteral("2"));
        list.list()->viewport()->repaint();
        rows = list.rowCount();
    }
    state.counters["shown"] = rows;
}
BENCHMARK(BM_SurveyListOneKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The comparison window of the worksheet shown with an earlier survey of the same
// 2,000 places (other levels), up to its first paint.
void BM_ComparisonWindowOf2000Places(benchmark::State& state) {
    AppSession session = AppSession::forFolder(dataFolder());
    ui::SettingsCache settings(session.settingsPath);
    ui::MainPanel panel(session, nullptr, &settings);
    panel.resize(1280, 760);
    panel.show();
    panel.refreshGrid();
    const fs::path earlierFile = dataFolder().parent_path() / "earlier.csv";
    bench::generateWorksheet(earlierFile, 2000, 8);
    std::string earlier;
    readWholeFile(earlierFile, earlier);
    ui::ReportPrinting printing(&panel);
    int levels = 0;
    for (auto _ : state) {
        ui::ComparisonWindow window(&panel, SurveyListing{}, earlier, &printing);
        window.show();
        window.table()->viewport()->repaint();
        levels = static_cast<int>(window.comparison().rows.size());
    }
    state.counters["levels"] = levels;
}
BENCHMARK(BM_ComparisonWindowOf2000Places)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return mireva::bench::runWidgetBenchmarks(argc, argv); }
