// bench-libs: mireva_channels_ui
// bench-ui
// Opening the channel settings dialog (1,000 and more controls on 13 pages, filled
// from the current set and the settings file), and saving and loading one preset slot.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "channels/preset_store.h"
#include "channels/ui/set_ch_dlg.h"
#include "core/app_session.h"
#include "support/widget_bench_main.h"

namespace {
namespace fs = std::filesystem;

// Built once on first call and shared by every benchmark here; the folder name carries the process
// id, and main removes the folder after the runs.
mireva::AppSession& session() {
    static mireva::AppSession s = [] {
        fs::path dir = fs::temp_directory_path() / ("mireva-bench-channels-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        mireva::AppSession out = mireva::AppSession::forFolder(dir);
        // Marks every other display position (0, 2, 4, ...) as holding a value, so the current set
        // is neither empty nor full.
        for (int p = 0; p < mireva::kDisplayPositionCount; p += 2) out.summary.current.columnHasValue[p] = 1;
        return out;
    }();
    return s;
}

// A preset with every box ticked, every name twelve characters and the three measure flags on.
mireva::ChannelSettingsState fullState() {
    mireva::ChannelSettingsState state;
    state.boxes.fill(true);
    for (auto& n : state.names) n = "ABCDEFGHIJKL";
    state.ber = state.mer = state.cn = true;
    return state;
}

void BM_OpenDialog(benchmark::State& state) {
    for (auto _ : state) {
        // Built and destroyed in each iteration, so the time covers construction and filling from
        // the session.
        mireva::ui::CSetChDlg dialog(session());
        benchmark::DoNotOptimize(dialog.dialogState());
    }
}
BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond);

void BM_SavePreset(benchmark::State& state) {
    mireva::PresetFiles files = mireva::PresetFiles::in(session().locations);
    mireva::ChannelSettingsState s = fullState();
    for (auto _ : state) benchmark::DoNotOptimize(mireva::savePreset(files, 2, s));
}
BENCHMARK(BM_SavePreset)->Unit(benchmark::kMicrosecond);

void BM_LoadPreset(benchmark::State& state) {
    mireva::PresetFiles files = mireva::PresetFiles::in(session().locations);
    // Slot 2 is written once beforehand, so each load reads the full state rather than an empty
    // slot.
    mireva::savePreset(files, 2, fullState());
    mireva::ChannelSettingsState s;
    for (auto _ : state) benchmark::DoNotOptimize(mireva::loadPreset(files, 2, s));
}
BENCHMARK(BM_LoadPreset)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const int result = mireva::bench::runWidgetBenchmarks(argc, argv);
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing, so the benchmarks' result is still
    // returned.
    fs::remove_all(session().locations.folder(), ec);
    return result;
}
