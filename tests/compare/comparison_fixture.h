// Worksheets for the comparison's tests: places named as written, each with the level
// texts of the channels that hold anything but "－", and standard values by key.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/channel_catalog.h"
#include "core/worksheet_layout.h"
#include "standards/standard_values.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva::test {

// A place of a test worksheet: its name and the level texts (UTF-8) of the channels
// that hold anything but "－".
struct Place {
    std::string name;
    std::map<int, std::string> levels;
};

inline std::string worksheetOf(const std::vector<Place>& places) {
    static const char* const items[kRowsPerPlace] = {"周波数", "局発", "レベル", "BER A", "BER", "BER C", "MER", "C/N"};
    std::string out = worksheetHeaders();
    for (const Place& place : places) {
        for (int row = 0; row < kRowsPerPlace; ++row) {
            std::string line =
                "2024/05/01,10:00:00," + cp(place.name) + ":" + cp(items[row]) + ",UHF ," + cp("地ﾃﾞｼﾞ:0.0 BS/CS:0.0");
            for (int c = 0; c < kChannelCount; ++c) {
                const auto level = place.levels.find(c);
                line += ",";
                line += row == static_cast<int>(BlockRow::Level) && level != place.levels.end() ? cp(level->second)
                                                                                                : cp("－");
            }
            out += line + "\r\n";
        }
    }
    return out;
}

inline StandardValues standards(std::map<int, std::string> values = {}) {
    StandardValues s;
    s.fill("0.0");
    for (const auto& [key, text] : values) s[static_cast<size_t>(key)] = text;
    return s;
}

}  // namespace mireva::test
