// Builds worksheets for tests, shaped as the aggregation writes them: the two header
// lines from the catalog, then eight lines per place with a text or "－" in every
// channel field. One builder (worksheetText) under the shapes the tests ask for.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/aggregation_summary.h"
#include "core/channel_catalog.h"
#include "core/cp932.h"
#include "core/text.h"
#include "core/worksheet_document.h"
#include "core/worksheet_layout.h"

namespace mireva::test {

// The first header line: the band group labels over their first channels (or blank,
// as a hand-made file may leave it), and the column name line.
inline std::string worksheetHeader1(bool labelled = true) {
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    std::string line = ",,,,,";
    for (int c = 0; c < kChannelCount; ++c) {
        const BandGroup& g = catalog.group(catalog.groupOf(c));
        if (labelled && g.first == c) line += g.label;
        line += ',';
    }
    return line;
}

inline std::string worksheetHeader2() {
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    std::string line = toCp932("日付,時刻,測定場所,測定モード,レベルオフセット(dB),").bytes;
    for (int c = 0; c < kChannelCount; ++c) line += catalog.channel(c).name + ",";
    return line;
}

inline std::string worksheetHeaders() { return worksheetHeader1() + "\r\n" + worksheetHeader2() + "\r\n"; }

// ":周波数" and so on, code page 932.
inline const std::string& rowSuffix(BlockRow row) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const char* n : {"周波数", "局発", "レベル", "BER A", "BER", "BER C", "MER", "C/N"})
            v.push_back(toCp932(std::string(":") + n).bytes);
        return v;
    }();
    return names[static_cast<int>(row)];
}

// What each field of each line of each place holds; texts are code page 932.
struct WorksheetRecipe {
    int places = 1;
    bool labelledHeader1 = true;
    std::function<std::string(int p)> placeName = [](int p) { return "P" + std::to_string(p + 1); };
    std::function<std::string(int p, BlockRow row)> date = [](int, BlockRow) { return std::string("2026/01/15"); };
    std::function<std::string(int p, BlockRow row)> time = [](int, BlockRow) { return std::string("10:00:00"); };
    std::function<std::string(int p, BlockRow row)> mode = [](int, BlockRow) { return std::string(); };
    std::function<std::string(int p, BlockRow row)> offsets = [](int, BlockRow) { return std::string(); };
    // A channel's text; empty gives the empty mark "－". Channels from valueChannels on
    // are "－" without asking.
    std::function<std::string(int p, BlockRow row, int c)> value = [](int, BlockRow, int) { return std::string(); };
    int valueChannels = kChannelCount;
};

inline std::string worksheetText(const WorksheetRecipe& recipe) {
    std::string out = worksheetHeader1(recipe.labelledHeader1) + "\r\n" + worksheetHeader2() + "\r\n";
    std::string tail;
    for (int c = recipe.valueChannels; c < kChannelCount; ++c) tail += std::string(",") + kEmptyMark;
    for (int p = 0; p < recipe.places; ++p)
        for (int k = 0; k < kRowsPerPlace; ++k) {
            const auto row = static_cast<BlockRow>(k);
            out += recipe.date(p, row) + "," + recipe.time(p, row) + "," + recipe.placeName(p) + rowSuffix(row) + "," +
                   recipe.mode(p, row) + "," + recipe.offsets(p, row);
            for (int c = 0; c < recipe.valueChannels; ++c) {
                const std::string v = recipe.value(p, row, c);
                out += ",";
                out += v.empty() ? std::string(kEmptyMark) : v;
            }
            out += tail + "\r\n";
        }
    return out;
}

inline WorksheetDocument worksheetDocument(const WorksheetRecipe& recipe) {
    WorksheetDocument doc;
    doc.parse(worksheetText(recipe));
    return doc;
}

// ---- the shapes the tests use ----

// level(place, channel) gives the level row's text of a channel ("" for "－"). Every
// frequency row holds "<channel>.0"; the level row carries the mode "mode<p+1>" and a
// short offset summary, the frequency row the mode "UHF BS ".
using LevelOf = std::function<std::string(int place, int channel)>;

inline std::string makeWorksheet(int places, const LevelOf& level = {}) {
    WorksheetRecipe recipe;
    recipe.places = places;
    recipe.date = [](int p, BlockRow) { return "2024/01/0" + std::to_string(p % 9 + 1); };
    recipe.mode = [](int p, BlockRow row) {
        if (row == BlockRow::Frequency) return std::string("UHF BS ");
        return row == BlockRow::Level ? "mode" + std::to_string(p + 1) : std::string();
    };
    recipe.offsets = [](int, BlockRow row) {
        return row == BlockRow::Level ? toCp932("地ﾃﾞｼﾞ:0.0 BS/CS:0.0").bytes : std::string();
    };
    recipe.value = [level](int p, BlockRow row, int c) {
        if (row == BlockRow::Level) return level ? level(p, c) : std::string();
        return row == BlockRow::Frequency ? std::to_string(c) + ".0" : std::string();
    };
    return worksheetText(recipe);
}

// The text (code page 932) of channel `c` in row `row` of place `p`; "－" for none.
using ValueOf = std::function<std::string(int p, BlockRow row, int c)>;

// Every line with the mode "UHF " and the fresh offset summary, as the aggregation
// writes them; channels from `valueChannels` on hold "－".
inline WorksheetDocument makeWorksheet(int places, const ValueOf& value, int valueChannels = kChannelCount) {
    WorksheetRecipe recipe;
    recipe.places = places;
    recipe.time = [](int p, BlockRow) { return "10:" + std::to_string(10 + p % 50); };
    recipe.mode = [](int, BlockRow) { return ChannelCatalog::instance().modeFieldOf(1); };
    recipe.offsets = [](int, BlockRow) { return ChannelCatalog::instance().initialOffsetsText(); };
    recipe.value = [value](int p, BlockRow row, int c) {
        const std::string v = value(p, row, c);
        return v == kEmptyMark ? std::string() : v;
    };
    recipe.valueChannels = valueChannels;
    return worksheetDocument(recipe);
}

// The workbook's shape: the channels listed hold values, texts given in UTF-8.
struct WorksheetShape {
    int places = 1;
    std::vector<int> channels;  // channels holding values
    // Place name of place p (0-based), UTF-8.
    std::function<std::string(int)> placeName = [](int p) { return "P" + std::to_string(p + 1); };
    // Value text of place p, block row k, channel c (UTF-8); empty gives the empty mark.
    std::function<std::string(int, int, int)> value = [](int p, int k, int c) {
        return std::to_string(p + 1) + "." + std::to_string(k) + "." + std::to_string(c);
    };
};

inline WorksheetDocument makeWorksheet(const WorksheetShape& shape) {
    WorksheetRecipe recipe;
    recipe.places = shape.places;
    recipe.labelledHeader1 = false;
    recipe.date = [](int, BlockRow) { return std::string("2026/12/10"); };
    recipe.placeName = [&shape](int p) { return toCp932(shape.placeName(p)).bytes; };
    recipe.mode = [](int, BlockRow) { return std::string("UHF "); };
    recipe.offsets = [](int, BlockRow) { return ChannelCatalog::instance().initialOffsetsText(); };
    recipe.value = [&shape](int p, BlockRow row, int c) {
        const bool has = std::find(shape.channels.begin(), shape.channels.end(), c) != shape.channels.end();
        return has ? toCp932(shape.value(p, static_cast<int>(row), c)).bytes : std::string();
    };
    return worksheetDocument(recipe);
}

// Every field "－" except the ones `value` names.
inline std::string none() { return kEmptyMark; }

// Field `c` (channel index) of a block line.
inline std::string channelText(const std::string& line, int c) {
    size_t start = 0;
    for (int i = 0; i < channelField(c); ++i) start = line.find(',', start) + 1;
    return line.substr(start, line.find(',', start) - start);
}

// The offset summary (field レベルオフセット(dB)) of a block line.
inline std::string_view offsetsField(const std::string& line) { return fieldAt(line, kOffsetsField); }

}  // namespace mireva::test
