// bench-libs: mireva_surveys mireva_compare mireva_panel PkgConfig::SQLITE3
// bench-surveys
// The survey library on generated sites:
// - the list of 10,000 surveys read from the library and filtered as the user types;
// - reopening a 2,000-place survey (the survey read and unpacked, worksheet.csv,
//   worksheet_reset.csv and the settings written) beside reading that site from its
//   card as a reading run does;
// - an offset over all 2,000 places with the undo bookkeeping, as the main panel does it,
//   alone and with the survey kept current by the background saver after every edit,
//   and the saver's own work for one such save;
// - comparing two 2,000-place surveys of the library;
// - the library's size for 1,000 surveys of 200 places against their raw worksheets.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compare/survey_comparison.h"
#include "core/cp932.h"
#include "core/data_locations.h"
#include "core/file_io.h"
#include "ingest/aggregation_run.h"
#include "panel/worksheet_edits.h"
#include "panel/worksheet_history.h"
#include "settings/settings_file.h"
#include "standards/standard_values.h"
#include "support/site_generator.h"
#include "support/survey_list_library.h"
#include "surveys/survey_library.h"
#include "surveys/survey_saver.h"
#include "surveys/survey_site.h"

namespace {
namespace fs = std::filesystem;
using namespace mireva;

constexpr int kPlaces = 2000;

const fs::path& folder() { return bench::benchFolder("surveys"); }

// The generated 2,000-place site with its settings, read once into a survey.
struct BigSite {
    fs::path site, settings;
    Survey survey;
};

const BigSite& bigSite() {
    static const BigSite big = [] {
        BigSite b;
        b.site = folder() / "site";
        bench::generateSite(b.site, kPlaces, 42);
        b.settings = folder() / "Mireva.ini";
        ReportSettings s = ReportSettings::defaults();
        s.printData2.properName = toCp932("ベンチマーク集合住宅").bytes;
        s.standardValues.fill("60.0");
        SettingsFile(b.settings).writeSite(s);
        SiteReading r = readSite(b.site / "list.csv", b.site / "data", folder(), b.settings, {});
        if (r.survey) b.survey = std::move(*r.survey);
        return b;
    }();
    return big;
}

// A library holding the 2,000-place survey as read and again after an offset over
// every place: the two surveys to reopen and compare.
struct BigLibrary {
    fs::path file;
    SurveyId asRead = 0, edited = 0;
};

const BigLibrary& bigLibrary() {
    static const BigLibrary lib = [] {
        BigLibrary l;
        l.file = folder() / "big.sqlite";
        SurveyLibrary library;
        library.open(l.file);
        Survey s = bigSite().survey;
        l.asRead = *library.add(s);
        WorksheetDocument doc;
        doc.parse(s.worksheet);
        applyOffset(doc, {"2.5", OffsetSign::Minus, kOffsetGroupAll, 0, kPlaces * kGridRowsPerPlace - 1});
        s.worksheet = doc.serialize();
        s.readAt += 365 * 86400;
        l.edited = *library.add(s);
        return l;
    }();
    return lib;
}

const fs::path& listLibrary() {
    static const fs::path file = bench::makeListLibrary(folder() / "list.sqlite");
    return file;
}

void BM_OpenLibraryOf10000Surveys(benchmark::State& state) {
    const fs::path& file = listLibrary();
    const bool checkPages = state.range(0) != 0;
    for (auto _ : state) {
        SurveyLibrary library;
        if (!library.open(file, checkPages)) state.SkipWithError("cannot open");
    }
    state.counters["library_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

// What the list window does when it opens: every listing, newest first, then the
// filter with the text already typed.
void BM_ListAndFilter10000Surveys(benchmark::State& state) {
    SurveyLibrary library;
    library.open(listLibrary(), false);
    std::vector<SurveyListing> listings;
    const Sj search = toCp932("property 42");
    size_t shown = 0;
    for (auto _ : state) {
        if (!library.list(listings)) state.SkipWithError("cannot list");
        shown = filterListings(listings, search).size();
    }
    state.counters["surveys"] = static_cast<double>(listings.size());
    state.counters["shown"] = static_cast<double>(shown);
}

// One keystroke in the search field: the listings held, filtered again (by a place
// name, which looks through every survey's places).
void BM_FilterOneKeystroke(benchmark::State& state) {
    SurveyLibrary library;
    library.open(listLibrary(), false);
    std::vector<SurveyListing> listings;
    library.list(listings);
    const Sj search = toCp932("1F1");
    for (auto _ : state) benchmark::DoNotOptimize(filterListings(listings, search));
}

// A reading run of the 2,000-place site from its card as the program does it: the run,
// then worksheet.csv copied to worksheet_reset.csv.
void BM_ReadSiteFromCard(benchmark::State& state) {
    const BigSite& big = bigSite();
    const DataLocations data(folder() / "data-read");
    fs::create_directories(data.folder());
    for (auto _ : state) {
        RunRecord record;
        record.channelWanted.fill(1);
        record.locationTablePath = big.site / "list.csv";
        record.dataFolder = big.site / "data";
        record.worksheetPath = data.worksheet();
        record.errorLogPath = data.errorLog();
        if (aggregationRun(record, {}) != 0) state.SkipWithError("the run was aborted");
        copyFileReplacing(data.worksheet(), data.worksheetReset());
    }
    state.counters["worksheet_MB"] = static_cast<double>(fs::file_size(data.worksheet())) / 1e6;
}

// 開く on the same site kept as a survey (the one edited after reading, so both of its
// worksheets are unpacked): worksheet_reset.csv, worksheet.csv and the settings' site
// sections written from the library.
void BM_ReopenSurvey(benchmark::State& state) {
    const BigLibrary& big = bigLibrary();
    const DataLocations data(folder() / "data-reopen");
    fs::create_directories(data.folder());
    SurveyLibrary library;
    library.open(big.file, false);
    for (auto _ : state) {
        SummarySets selection;
        Sj error;
        if (!openSurvey(library, big.edited, data, data.settingsFile(), {}, selection, error))
            state.SkipWithError("cannot reopen");
    }
    state.counters["library_MB"] = static_cast<double>(fs::file_size(big.file)) / 1e6;
}

// The offset over every place and band with the undo bookkeeping around it, as the main
// panel does it; with range(0) the survey is handed to the background saver after every
// edit, which packs and commits it on the second core while the next edit runs.
void BM_OffsetAllPlaces(benchmark::State& state) {
    const bool keepCurrent = state.range(0) != 0;
    const DataLocations data(folder() / (keepCurrent ? "data-kept" : "data-alone"));
    fs::create_directories(data.folder());
    const WorksheetFiles files = WorksheetFiles::of(data);
    replaceFileContent(files.worksheet, bigSite().survey.worksheet);
    copyFileReplacing(bigSite().settings, data.settingsFile());
    const fs::path libraryFile = data.surveyLibrary();
    SurveyId id = 0;
    {
        SurveyLibrary library;
        library.open(libraryFile);
        id = *library.add(bigSite().survey);
    }
    WorksheetHistory history(data.folder() / "worksheet_history");
    SurveySaver saver(libraryFile);
    const OffsetRequest request{"0.1", OffsetSign::Plus, kOffsetGroupAll, 0, kPlaces * kGridRowsPerPlace - 1};
    const SummarySets selection = bigSite().survey.selection;
    for (auto _ : state) {
        history.prepare(files.worksheet);
        if (!offsetWorksheetFile(files, request).changed) state.SkipWithError("the offset did not rewrite");
        history.record(EditKind::Offset, files.worksheet, {}, {});
        if (keepCurrent) saver.keepCurrent({id, files.worksheet, data.settingsFile(), selection, 0});
    }
    // Not timed: what the saver still has to do once the edits stop.
    if (!saver.flush().empty()) state.SkipWithError("a save failed");
}

// The saver's own work for one save of the 2,000-place survey, on its thread: the
// worksheet and settings read, the worksheet packed, the change committed.
void BM_SaveSurveyState(benchmark::State& state) {
    const DataLocations data(folder() / "data-save");
    fs::create_directories(data.folder());
    WorksheetDocument doc;
    doc.parse(bigSite().survey.worksheet);
    applyOffset(doc, {"1.0", OffsetSign::Plus, kOffsetGroupAll, 0, kPlaces * kGridRowsPerPlace - 1});
    replaceFileContent(data.worksheet(), doc.serialize());
    copyFileReplacing(bigSite().settings, data.settingsFile());
    SurveyLibrary library;
    library.open(data.surveyLibrary());
    const SurveyId id = *library.add(bigSite().survey);
    for (auto _ : state) {
        SurveyState s;
        if (!workingState(data.worksheet(), data.settingsFile(), bigSite().survey.selection, s) ||
            !library.update(id, s))
            state.SkipWithError("cannot save");
    }
}

// Two 2,000-place surveys of the library compared: both read and unpacked, matched,
// every level compared; and the CSV of the comparison.
void BM_CompareTwoSurveys(benchmark::State& state) {
    const BigLibrary& big = bigLibrary();
    SurveyLibrary library;
    library.open(big.file, false);
    const StandardValues standards = readStandardValues(bigSite().settings);
    size_t rows = 0;
    for (auto _ : state) {
        std::optional<Survey> before = library.load(big.asRead), after = library.load(big.edited);
        if (!before || !after) state.SkipWithError("cannot load");
        const SurveyComparison c = compareWorksheets(WorksheetLines(std::move(before->worksheet)),
                                                     WorksheetLines(std::move(after->worksheet)), standards);
        rows = c.rows.size();
        if (state.range(0)) benchmark::DoNotOptimize(comparisonCsv(c));
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// 1,000 surveys of 200 places, each worksheet edited (so both the worksheet as read and
// as it stands are kept), against the raw worksheets they hold (two files each).
void BM_LibrarySizeOf1000Surveys(benchmark::State& state) {
    std::vector<std::string> worksheets;
    for (unsigned seed = 0; seed < 10; ++seed) {
        const fs::path w = folder() / ("size-" + std::to_string(seed) + ".csv");
        bench::generateWorksheet(w, 200, 500 + seed);
        std::string bytes;
        readWholeFile(w, bytes);
        worksheets.push_back(std::move(bytes));
    }
    double libraryBytes = 0, rawBytes = 0;
    for (auto _ : state) {
        const fs::path file = folder() / "size.sqlite";
        fs::remove(file);
        SurveyLibrary library;
        library.open(file);
        rawBytes = 0;
        for (int i = 0; i < 1000; ++i) {
            Survey s;
            s.worksheetAsRead = worksheets[static_cast<size_t>(i) % worksheets.size()];
            WorksheetDocument doc;
            doc.parse(s.worksheetAsRead);
            applyOffset(doc, {std::to_string(i % 7 + 1) + ".0", OffsetSign::Plus, kOffsetGroupAll, 0,
                              200 * kGridRowsPerPlace - 1});
            s.worksheet = doc.serialize();
            s.siteSettings = siteSettingsText(ReportSettings::defaults());
            s.readAt = s.changedAt = 1700000000 + i;
            if (!library.add(s)) state.SkipWithError("cannot add");
            rawBytes += static_cast<double>(s.worksheet.size() + s.worksheetAsRead.size());
        }
        library.close();
        libraryBytes = static_cast<double>(fs::file_size(file));
    }
    state.counters["library_MB"] = libraryBytes / 1e6;
    state.counters["raw_worksheets_MB"] = rawBytes / 1e6;
    state.counters["library_per_raw"] = libraryBytes / rawBytes;
}

BENCHMARK(BM_OpenLibraryOf10000Surveys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListAndFilter10000Surveys)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterOneKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSiteFromCard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReopenSurvey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OffsetAllPlaces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_SaveSurveyState)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompareTwoSurveys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibrarySizeOf1000Surveys)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
