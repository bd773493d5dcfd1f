/*
 * Generates synthetic meter sites and the worksheets aggregated from them, for benchmarks.
 * MeterFileMaker turns one seeded Mersenne Twister into CRLF-separated meter files of four
 * layouts. generateSite asks it for each place's files in a fixed order, writes them under
 * data/TYPE/DAY/FILETYPE and adds one location-table row per file. generateWorksheet builds such a
 * site in a temporary folder, aggregates it into a worksheet and deletes the site. benchFolder
 * hands out per-name temporary folders that are deleted when the program exits.
 */
#include "support/site_generator.h"

#include <system_error>

#include <map>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/channel_catalog.h"
#include "core/cp932.h"
#include "ingest/aggregation_run.h"

namespace mireva::bench {
namespace fs = std::filesystem;
namespace {

// Creates the parent folders first, so deep paths such as data/MULTI/20260410/CSV/M00002.csv can
// be written without preparing the tree.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path.string());
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The 64-byte buffer is ample for the short numbers formatted here, such as "%.1f" levels and
// "%.6f" frequencies.
std::string format(const char* fmt, double a) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, a);
    return buffer;
}

// All draws come from one generator, so the output depends on the seed and on the exact order of
// calls. The same seed and the same sequence of calls give identical bytes.
class MeterFileMaker {
public:
    explicit MeterFileMaker(unsigned seed) : random_(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    std::string head(const std::string& name, const std::string& date, int second, const std::string& mode,
                     const std::string& item) {
        char time[16];
        // The hour stays within 09 to 17. For example, second 9700 gives 9 + 2, 161 % 60 and 40,
        // which is "11:41:40".
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", 9 + second / 3600 % 9, second / 60 % 60, second % 60);
        return "測定データ名," + name + "\r\n日付," + date + "\r\n時刻," + time + "\r\n測定モード," + mode +
               "\r\n測定項目," + item + "\r\nレベルオフセット(dB),0.0\r\n";
    }

    std::string level(double lo, double hi) {
        // One draw in a hundred gives the below-range text "<20.0" instead of a number. The chance
        // draw consumes randomness either way.
        if (chance(0.01)) return "<20.0";
        return format("%.1f", uniform(lo, hi));
    }
    // About 5% of values are "---". Of the rest, 70% are "0.0E+00", and the others have a mantissa
    // between 1.0 and 9.9 with exponent E-06.
    std::string ber() {
        if (chance(0.05)) return "---";
        if (chance(0.7)) return "0.0E+00";
        return format("%.1fE-06", uniform(1.0, 9.9));
    }

    // One terrestrial channel measured layer by layer.
    std::string single(const std::string& name, const std::string& date, int second, int channel) {
        const ChannelCatalog& cat = ChannelCatalog::instance();
        std::string s = head(name, date, second, "UHF", "レベル/CN/BER");
        s += "チャンネル名称,BAND,周波数(MHz),レベル(dBuV),CN(dB),BER,測定階層\r\n";
        std::string freq = format("%.6f", 473.142857 + 6.0 * channel);
        // Level and C/N are drawn once and shared by the three layers, while BER is drawn again
        // for each layer.
        std::string lv = level(48, 72), cn = format("%.1f", uniform(24, 34));
        for (const char* layer : {"A階層", "B階層", "C階層"})
            s += fromCp932(SjView{cat.channel(channel).name}) + ",地上デジタル," + freq + "," + lv + "," + cn + "," +
                 ber() + "," + layer + "\r\n";
        return s;
    }

    // Terrestrial scan plus BS and CS right-hand channels with the local oscillator.
    std::string terrestrialSatellite(const std::string& name, const std::string& date, int second) {
        const ChannelCatalog& cat = ChannelCatalog::instance();
        std::string s = head(name, date, second, "UHF BS/CS", "レベル/CN/BER");
        s += "チャンネル名称,BAND,周波数(MHz),局発周波数(MHz),レベル(dBuV),CN(dB),BER\r\n";
        // This takes every fourth channel from 0 to 36, giving ten terrestrial rows with an empty
        // local-oscillator column.
        for (int c = 0; c < 40; c += 4)
            s += fromCp932(SjView{cat.channel(c).name}) + ",地上デジタル," + format("%.6f", 473.142857 + 6.0 * c) +
                 ",," + level(48, 72) + "," + format("%.1f", uniform(24, 34)) + "," + ber() + "\r\n";
        // This gives 25 satellite rows, stepping 19.18 MHz from 1049.48, with a fixed oscillator
        // of 10678.00.
        for (int c = 40; c < 65; ++c)
            s += fromCp932(SjView{cat.channel(c).name}) + "," + fromCp932(SjView{cat.channel(c).band}) + "," +
                 format("%.2f", 1049.48 + 19.18 * (c - 40)) + ",10678.00," + level(55, 75) + "," +
                 format("%.1f", uniform(10, 20)) + "," + ber() + "\r\n";
        return s;
    }

    // The whole CATV list.
    std::string catv(const std::string& name, const std::string& date, int second) {
        const ChannelCatalog& cat = ChannelCatalog::instance();
        std::string s = head(name, date, second, "CATV", "レベル/CN/BER");
        s += "チャンネル名称,BAND,周波数(MHz),レベル(dBuV),CN(dB),BER\r\n";
        // This writes 150 rows, channels 90 to 239; channel 239 gets 90 + 6 × 149 = 984.00.
        for (int c = 90; c < 240; ++c)
            s += fromCp932(SjView{cat.channel(c).name}) + ",CATV," + format("%.2f", 90.0 + 6.0 * (c - 90)) + "," +
                 level(60, 82) + "," + format("%.1f", uniform(35, 48)) + "," + ber() + "\r\n";
        return s;
    }

    // JCSAT-3A, LTE, FM and PILOT channels with C/N only.
    std::string mixed(const std::string& name, const std::string& date, int second) {
        const ChannelCatalog& cat = ChannelCatalog::instance();
        std::string s = head(name, date, second, "JCSAT-3A LTE FM PILOT", "レベル/CN");
        s += "チャンネル名称,BAND,周波数(MHz),レベル(dBuV),CN(dB)\r\n";
        auto add = [&](int first, int count) {
            for (int c = first; c < first + count; ++c)
                s += fromCp932(SjView{cat.channel(c).name}) + "," + fromCp932(SjView{cat.channel(c).band}) + "," +
                     format("%.2f", 70.0 + 3.0 * c) + "," + level(40, 70) + "," + format("%.1f", uniform(12, 40)) +
                     "\r\n";
        };
        // The four ranges give 14 + 6 + 12 + 20 = 52 rows. Frequencies come from the catalog
        // index, so channel 252 gets 826.00.
        add(252, 14);
        add(359, 6);
        add(365, 12);
        add(490, 20);
        return s;
    }

private:
    std::mt19937 random_;
};

}  // namespace

void generateSite(const fs::path& folder, int places, unsigned seed) {
    MeterFileMaker maker(seed);
    std::string table = "NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n";
    int no = 0;
    const int perFloor = 20;
    for (int p = 0; p < places; ++p) {
        // Places are grouped 20 per floor: place 45 is on floor 3, with placement1 "3F" and
        // placement2 "306".
        const int floor = p / perFloor + 1;
        const std::string placement1 = std::to_string(floor) + "F";
        const std::string placement2 = std::to_string(floor * 100 + p % perFloor + 1);
        char day[16], date[16];
        // The day advances every 500 places and wraps after 18 days, so place 1200 falls on day
        // 12.
        std::snprintf(day, sizeof day, "202604%02d", 10 + p / 500 % 18);
        std::snprintf(date, sizeof date, "2026/04/%02d", 10 + p / 500 % 18);
        auto add = [&](const std::string& type, const std::string& fileType, const std::string& ext,
                       const std::string* content) {
            ++no;
            char name[32];
            // The name is the type's first letter and the running number, so row 2 of type MULTI
            // is "M00002.csv". The number counts every row, including rows whose file is not
            // written.
            std::snprintf(name, sizeof name, "%c%05d.%s", type[0], no, ext.c_str());
            table += std::to_string(no) + "," + type + "," + day + "," + fileType + "," + name + "," + placement1 +
                     "," + placement2 + "\r\n";
            if (content) writeBytes(folder / "data" / type / day / fileType / name, *content);
        };
        const int second = p * 97;
        std::string a = maker.single("S", date, second, p % 40);
        add("SINGLE", "CSV", "csv", &a);
        std::string b = maker.terrestrialSatellite("M", date, second + 30);
        add("MULTI", "CSV", "csv", &b);
        std::string c = maker.catv("M", date, second + 60);
        // Every fiftieth place lists its CATV file without writing it. The file was still
        // generated, so later draws stay the same as when it is written.
        add("MULTI", "CSV", "csv", p % 50 == 49 ? nullptr : &c);  // now and then a file the card lost
        // Every fourth place also gets the mixed-band file, and every tenth place gets a PNG entry
        // whose content is only a short header.
        if (p % 4 == 0) {
            std::string d = maker.mixed("M", date, second + 80);
            add("MULTI", "CSV", "csv", &d);
        }
        if (p % 10 == 0) {
            std::string png = "\x89PNG\r\n";
            add("PNG", "PNG", "png", &png);
        }
    }
    writeBytes(folder / "list.csv", toCp932(table).bytes);
}

void generateWorksheet(const fs::path& worksheet, int places, unsigned seed) {
    // The pid, seed and place count in the name keep concurrent or differing runs apart. Any
    // leftover folder of the same name is cleared first.
    fs::path site = fs::temp_directory_path() / ("mireva-site-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(seed) + "-" + std::to_string(places));
    fs::remove_all(site);
    generateSite(site, places, seed);
    RunRecord record;
    record.channelWanted.fill(1);
    record.dataFolder = site / "data";
    record.locationTablePath = site / "list.csv";
    record.errorLogPath = site / "errorlog.csv";
    record.worksheetPath = worksheet;
    // The site is deleted before the result is checked, so a failed run also leaves no temporary
    // files behind.
    int result = aggregationRun(record, nullptr);
    fs::remove_all(site);
    if (result != 0) throw std::runtime_error("cannot aggregate a generated site into " + worksheet.string());
}

namespace {

// Uses the error_code overload so a failed removal during static destruction at exit does not
// throw.
struct BenchFolder {
    std::filesystem::path path;
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::filesystem::path& benchFolder(const std::string& name) {
    // Destroying this static map at program exit removes every folder made. References stay valid
    // because map elements never move.
    static std::map<std::string, BenchFolder> folders;
    BenchFolder& f = folders[name];
    if (f.path.empty()) {
        f.path = std::filesystem::temp_directory_path() / ("mireva-bench-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f.path);
    }
    return f.path;
}

}  // namespace mireva::bench
