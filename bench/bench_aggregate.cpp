// bench-libs: mireva_ingest
// The reading run of a generated 2,000-place site (about 6,000 meter files, a 32 MB
// worksheet) against its floor: one thread reading every meter file the table lists
// and writing and syncing a file of the worksheet's size the way the run does (scratch
// file, synced, renamed over the target). BM_RunAgainstFloor times both in turn in every
// iteration and reports their ratio; the second argument says whether the page cache
// is dropped before each of them (1, cold: needs the right to write
// /proc/sys/vm/drop_caches) or left warm with the site's files (0). Also the time to
// merely read the files' bytes, and the peak heap of a run for sites of different
// sizes (it must not grow with the number of places).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "core/file_io.h"
#include "ingest/aggregation_run.h"
#include "ingest/location_table.h"
#include "ingest/location_table_writer.h"
#include "support/site_generator.h"

namespace {
namespace fs = std::filesystem;

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void noteAllocation(long long n) {
    long long now = liveBytes.fetch_add(n) + n;
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
}

}  // namespace

// Heap accounting for the peak-memory figure: every block carries its size in front.
void* operator new(std::size_t n) {
    void* p = std::malloc(n + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    noteAllocation(static_cast<long long>(n));
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    char* block = static_cast<char*>(p) - 16;
    liveBytes.fetch_sub(static_cast<long long>(*reinterpret_cast<std::size_t*>(block)));
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// One generated site per size for the whole process, removed at exit.
struct Site {
    fs::path folder;
    std::vector<fs::path> files;  // every meter file the table lists that exists
};

const Site& site(int places) {
    static std::map<int, Site> sites;
    auto it = sites.find(places);
    if (it != sites.end()) return it->second;
    Site s;
    s.folder = fs::temp_directory_path() /
               ("mireva-bench-aggregate-" + std::to_string(::getpid()) + "-" + std::to_string(places));
    fs::remove_all(s.folder);
    mireva::bench::generateSite(s.folder, places, 42);
    for (const mireva::LocationTableRow& row : mireva::loadLocationTableRows(s.folder / "list.csv").rows) {
        fs::path p = s.folder / "data" / row[mireva::kColDataType] / row[mireva::kColDate] / row[mireva::kColFileType] /
                     row[mireva::kColFileName];
        if (fs::exists(p)) s.files.push_back(p);
    }
    static struct Cleanup {
        ~Cleanup() {
            for (auto& [n, s] : sites) fs::remove_all(s.folder);
        }
    } cleanup;
    return sites.emplace(places, std::move(s)).first->second;
}

mireva::RunRecord recordFor(const Site& s) {
    mireva::RunRecord record;
    record.channelWanted.fill(1);
    record.dataFolder = s.folder / "data";
    record.locationTablePath = s.folder / "list.csv";
    record.errorLogPath = s.folder / "errorlog.csv";
    record.worksheetPath = s.folder / "worksheet.csv";
    return record;
}

// Reads the location table and every meter file of the site; returns the bytes read.
size_t readSiteBytes(const Site& s, std::string& content) {
    mireva::readWholeFile(s.folder / "list.csv", content);
    size_t bytes = content.size();
    for (const fs::path& p : s.files) {
        mireva::readWholeFile(p, content);
        bytes += content.size();
    }
    return bytes;
}

void BM_ReadBytes(benchmark::State& state) {
    const Site& s = site(static_cast<int>(state.range(0)));
    std::string content;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = readSiteBytes(s, content);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = static_cast<double>(s.files.size());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// The bytes of the site plus the worksheet the run writes from them, written the way
// the run writes it: scratch file beside the target, synced, renamed over it.
void BM_ReadBytesAndWriteWorksheet(benchmark::State& state) {
    const Site& s = site(static_cast<int>(state.range(0)));
    mireva::RunRecord record = recordFor(s);
    if (mireva::aggregationRun(record, [](const mireva::Sj&) {}) != 0) {
        state.SkipWithError("the run was aborted");
        return;
    }
    std::string worksheet;
    mireva::readWholeFile(record.worksheetPath, worksheet);
    const fs::path copy = s.folder / "worksheet-copy.csv";
    std::string content;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readSiteBytes(s, content));
        if (!mireva::replaceFileContent(copy, worksheet)) state.SkipWithError("cannot write the worksheet copy");
    }
    state.counters["worksheet_MB"] = static_cast<double>(worksheet.size()) / 1e6;
}

// Empties the page cache (after writing back what is dirty); false without the right.
bool dropPageCache() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return static_cast<bool>(drop);
}

// The processor time of this process so far, every thread's, user and system.
double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The wall time of `work`; its processor time is added to `processor`. Processor time
// varies less than wall time on a shared machine: it shows the work done.
double secondsOf(const std::function<void()>& work, double& processor) {
    const double processorBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    processor += processorSeconds() - processorBefore;
    return wall;
}

// The run and its floor, one after the other in every iteration; the iteration's time
// is the run's.
void BM_RunAgainstFloor(benchmark::State& state) {
    const Site& s = site(static_cast<int>(state.range(0)));
    const bool cold = state.range(1) != 0;
    mireva::RunRecord first = recordFor(s);
    if (mireva::aggregationRun(first, [](const mireva::Sj&) {}) != 0) {
        state.SkipWithError("the run was aborted");
        return;
    }
    std::string worksheet;
    mireva::readWholeFile(first.worksheetPath, worksheet);
    const fs::path copy = s.folder / "worksheet-floor.csv";
    std::string content;
    double runSeconds = 0, floorSeconds = 0, runProcessor = 0, floorProcessor = 0;
    for (auto _ : state) {
        if (cold && !dropPageCache()) {
            state.SkipWithError("cannot drop the page cache (needs root)");
            return;
        }
        floorSeconds += secondsOf(
            [&] {
                benchmark::DoNotOptimize(readSiteBytes(s, content));
                if (!mireva::replaceFileContent(copy, worksheet)) state.SkipWithError("cannot write the floor's file");
            },
            floorProcessor);
        if (cold) dropPageCache();
        mireva::RunRecord record = recordFor(s);
        const double run = secondsOf(
            [&] {
                if (mireva::aggregationRun(record, [](const mireva::Sj&) {}) != 0)
                    state.SkipWithError("the run failed");
            },
            runProcessor);
        runSeconds += run;
        state.SetIterationTime(run);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["run_ms"] = runSeconds / n * 1e3;
    state.counters["run_per_floor"] = runSeconds / floorSeconds;
    state.counters["floor_cpu_ms"] = floorProcessor / n * 1e3;
    state.counters["run_cpu_ms"] = runProcessor / n * 1e3;
    state.counters["worksheet_MB"] = static_cast<double>(worksheet.size()) / 1e6;
}

void BM_Aggregate(benchmark::State& state) {
    const Site& s = site(static_cast<int>(state.range(0)));
    long long peak = 0;
    int places = 0;
    for (auto _ : state) {
        mireva::RunRecord record = recordFor(s);
        long long before = liveBytes.load();
        peakBytes.store(before);
        int result = mireva::aggregationRun(record, [](const mireva::Sj&) {});
        peak = peakBytes.load() - before;
        places = record.placesWritten;
        if (result != 0) state.SkipWithError("the run was aborted");
    }
    state.counters["places"] = places;
    state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
}

}  // namespace

BENCHMARK(BM_RunAgainstFloor)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->ArgNames({"places", "cold"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_ReadBytes)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBytesAndWriteWorksheet)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Aggregate)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Aggregate)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
