/*
 * Supplies the default report settings and the key names for standard values and broadcasters. The
 * broadcaster keys and their order are built from the channel catalog on the first call and kept
 * in function-local statics, so later calls return references to the same arrays.
 */
#include "settings/report_settings.h"

#include <utility>

#include "core/cp932.h"

namespace mireva {

namespace {

// Indexed by standard value number: standardValueKey(k) returns entry k, so k runs 0 …
// kStandardValueCount - 1.
constexpr const char* kStandardKeys[kStandardValueCount] = {
    "CATV",     "CATVUP", "UHF",   "BSCS",  "BSLCSL", "LTE", "JCSAT3A", "JCSAT3AH", "JCSAT4B",
    "JCSAT4BH", "SCCB",   "SCCBH", "SCCCH", "SCCC",   "FM",  "SKYP",    "PILOT",
};

}  // namespace

ReportSettings ReportSettings::defaults() {
    ReportSettings s;
    s.printData2.report = sj("報告書").bytes;
    s.printData2.footer = sj("ＯＲＶＡＮＥ株式会社").bytes;
    s.format1 = sj("フォーマット１").bytes;
    s.format2 = sj("フォーマット２").bytes;
    // Every standard value starts as the text "0.0".
    s.standardValues.fill("0.0");
    return s;
}

const char* standardValueKey(int k) { return kStandardKeys[k]; }

const std::string& broadcasterKey(int channelIndex) {
    static const std::array<std::string, kChannelCount> keys = [] {
        std::array<std::string, kChannelCount> k;
        // The bands whose channel names repeat in other bands carry a prefix in the key,
        // chosen by the meter's BAND text of the channel.
        const std::pair<std::string, const char*> prefixes[] = {
            {sj("地上デジタル").bytes, "UHF"}, {"JCSAT-3A", "3A "}, {"JCSAT-4B", "4B "}, {"SCC-B", "SCC-B "}};
        const ChannelCatalog& catalog = ChannelCatalog::instance();
        for (int c = 0; c < kChannelCount; ++c) {
            const ChannelEntry& channel = catalog.channel(c);
            std::string prefix;
            // A channel whose band matches no entry keeps an empty prefix, so its key is its name
            // alone; a channel of band "JCSAT-4B" named X gets "4B X".
            for (const auto& [band, text] : prefixes)
                if (channel.band == band) prefix = text;
            k[c] = prefix + channel.name;
        }
        return k;
    }();
    return keys[channelIndex];
}

const std::array<int, kChannelCount>& broadcasterKeyOrder() {
    static const std::array<int, kChannelCount> order = [] {
        std::array<int, kChannelCount> o{};
        const ChannelCatalog& catalog = ChannelCatalog::instance();
        int n = 0;
        auto addGroup = [&](int g) {
            const BandGroup& group = catalog.group(g);
            // n runs on across calls, so groups land in the order 0, 1, 3, 2, 4, then 5 upward,
            // each group's channels in index order.
            for (int i = 0; i < group.count; ++i) o[n++] = group.first + i;
        };
        addGroup(0);
        addGroup(1);  // BS right-hand
        addGroup(3);  // BS left-hand
        addGroup(2);  // CS right-hand
        addGroup(4);  // CS left-hand
        for (int g = 5; g < kBandGroupCount; ++g) addGroup(g);
        return o;
    }();
    return order;
}

}  // namespace mireva
