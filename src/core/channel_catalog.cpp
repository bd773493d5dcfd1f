/*
 * Builds the channel catalog once. The constructor numbers every channel of the 19 groups in
 * order, gives each a display position with a gap before every group, and places every channel in
 * an open-addressing table keyed by band and name. It also builds the mode keys, offset labels and
 * tab labels in code page 932. findChannel, modeBitsOf and modeFieldOf then answer lookups from
 * these tables.
 */
#include "core/channel_catalog.h"

#include <cstdint>
#include <vector>

#include "core/cp932.h"
#include "core/text.h"

namespace mireva {
namespace {

// `tab` counts from 1; the band text is part of the lookup key, and the label is the worksheet
// text.
struct GroupSource {
    const char* band;
    int tab;
    const char* label;
};

// The 19 band groups in catalog order (band, tab, worksheet label).
constexpr GroupSource kGroups[kBandGroupCount] = {
    {"地上デジタル", 1, "地上波デジタル"},
    {"BS", 2, "BS（右旋）"},
    {"110°CS", 2, "CS（右旋）"},
    {"BS", 2, "BS(左旋)"},
    {"110°CS", 2, "CS(左旋)"},
    {"CATV", 3, "CATV"},
    {"CATV上り", 4, "CATV上り"},
    {"JCSAT-3A", 5, "JCSAT-3A（水平）"},
    {"JCSAT-3A", 5, "JCSAT-3A（垂直）"},
    {"JCSAT-4B", 6, "JCSAT-4B（水平）"},
    {"JCSAT-4B", 6, "JCSAT-4B（垂直）"},
    {"SCC-B", 7, "SCC-B（水平）"},
    {"SCC-B", 7, "SCC-B（垂直）"},
    {"SCC-C", 7, "SCC-C（水平）"},
    {"SCC-C", 7, "SCC-C（垂直）"},
    {"LTE", 10, "LTE"},
    {"FM", 8, "FM"},
    {"スカパー！プレミアムサービス光", 9, "ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光"},
    {"PILOT", 10, "PILOT"},
};

// The range includes both ends. For example, "BS-" from 1 to 23 in steps of 2 gives BS-1, BS-3 …
// BS-23, twelve names.
void addRange(std::vector<std::string>& out, const std::string& prefix, int from, int to, int step = 1) {
    for (int n = from; n <= to; n += step) out.push_back(prefix + std::to_string(n));
}

std::string threeDigits(int n) {
    // Pads to three digits and prefixes "H": 7 gives "H007", 106 gives "H106".
    std::string s = std::to_string(n);
    while (s.size() < 3) s.insert(s.begin(), '0');
    return "H" + s;
}

void addPremium(std::vector<std::string>& out, int from, int to) {
    for (int n = from; n <= to; ++n) out.push_back(threeDigits(n));
}

// Channel names of every group in catalog order.
std::vector<std::vector<std::string>> groupNames() {
    // The order of the names within each group is the catalog order, so channel indexes follow it.
    std::vector<std::vector<std::string>> g(kBandGroupCount);
    addRange(g[0], "", 13, 52);
    addRange(g[1], "BS-", 1, 23, 2);
    addRange(g[2], "ND", 2, 26, 2);
    addRange(g[3], "BS-", 2, 24, 2);
    addRange(g[4], "ND", 1, 25, 2);
    addRange(g[5], "", 1, 3);
    addRange(g[5], "C", 13, 22);
    for (int n : {4, 5, 6, 8, 9, 10, 11, 12}) g[5].push_back(std::to_string(n));
    addRange(g[5], "C", 23, 63);
    addRange(g[5], "", 13, 62);
    addRange(g[5], "C", 64, 101);
    addRange(g[6], "UL ", 1, 12);
    addRange(g[7], "K-", 2, 28, 2);
    addRange(g[8], "K-", 1, 27, 2);
    addRange(g[9], "K-", 2, 32, 2);
    addRange(g[10], "K-", 1, 31, 2);
    addRange(g[11], "", 13, 23);
    addRange(g[12], "", 1, 12);
    addRange(g[13], "D", 1, 12);
    addRange(g[14], "D", 13, 24);
    g[15] = {"UL-L", "UL-M", "UL-H", "DL-L", "DL-M", "DL-H"};
    addRange(g[16], "FM ", 1, 12);
    addPremium(g[17], 1, 10);
    g[17].insert(g[17].end(), {"H011", "H-11", "H012", "H-12"});
    addPremium(g[17], 13, 26);
    g[17].insert(g[17].end(), {"H-26", "H027", "H-27", "H028", "H-28"});
    addPremium(g[17], 29, 61);
    g[17].insert(g[17].end(), {"H-61", "H062", "H063", "H-63"});
    addPremium(g[17], 64, 106);
    addRange(g[18], "PL ", 1, 20);
    return g;
}

}  // namespace

ChannelCatalog::ChannelCatalog() {
    auto names = groupNames();
    int index = 0;
    for (int g = 0; g < kBandGroupCount; ++g) {
        BandGroup& group = groups_[g];
        // `first` and `count` mark the group's slice of channels_, since indexes run on from group
        // to group.
        group.first = index;
        group.count = static_cast<int>(names[g].size());
        group.band = toCp932(kGroups[g].band).bytes;
        group.tab = kGroups[g].tab;
        group.label = toCp932(kGroups[g].label).bytes;
        for (const std::string& name : names[g]) {
            channels_[index] = ChannelEntry{name, group.band, group.tab, g};
            ++index;
        }
    }
    channelAtPosition_.fill(-1);
    // Adding the group index plus one leaves one free position before each group. Group 0 has 40
    // names (13 to 52), so its channels take positions 1 to 40; position 0 and position 41 stay
    // -1, and the next group's first channel, index 40, takes position 42.
    for (int c = 0; c < kChannelCount; ++c) channelAtPosition_[c + channels_[c].group + 1] = c;
    lookup_.fill(-1);
    // Collisions use linear probing, and a duplicate band and name keeps the first channel. The
    // probe ends only at a free slot, so the table needs more slots than channels.
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelEntry& entry = channels_[c];
        for (size_t slot = lookupHash(entry.band, entry.name);; slot = (slot + 1) % kLookupSlots) {
            const int held = lookup_[slot];
            if (held < 0) {
                lookup_[slot] = static_cast<short>(c);
                break;
            }
            if (channels_[held].band == entry.band && channels_[held].name == entry.name) break;  // the first stays
        }
    }

    const char* modes[kModeKeyCount][2] = {
        {"UHF", "UHF"},
        {"BS", "BS"},
        {"CS", "CS"},
        {"CATV", "CATV"},
        {"CATV上り", "CATV上り"},
        {"JCSAT-3A", "JCSAT3A"},
        {"JCSAT-4B", "JCSAT4B"},
        {"SCCB", "SCCB"},
        {"SCCC", "SCCC"},
        {"LTE", "LTE"},
        {"FM", "FM"},
        {"ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光", "ｽｶﾊﾟｰ!"},
        {"PILOT", "PILOT"},
    };
    for (int i = 0; i < kModeKeyCount; ++i) {
        // Mode i owns bit i; `search` is matched inside mode texts, and `worksheetKey` is what
        // gets written back.
        modeKeys_[i] = ModeKey{1u << i, toCp932(modes[i][0]).bytes, toCp932(modes[i][1]).bytes};
    }

    const char* offsets[kOffsetGroupCount] = {"地ﾃﾞｼﾞ",  "BS/CS", "CATV",   "CATV上り", "JCSAT-3A/4B",
                                              "SCC-B/C", "FM",    "ｽｶﾊﾟｰ!", "LTE",      "PILOT"};
    for (int i = 0; i < kOffsetGroupCount; ++i) {
        offsetLabels_[i] = toCp932(offsets[i]).bytes;
        // Builds the offset labels as "label:0.0" entries separated by single spaces.
        if (i > 0) initialOffsets_ += ' ';
        initialOffsets_ += offsetLabels_[i] + ":0.0";
    }

    const char* tabs[kBandTabCount] = {"地デジ",   "BS・CS",       "CATV", "CATV上り",       "JCSAT-3A",
                                       "JCSAT-4B", "SCC-B・SCC-C", "FM",   "ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光", "LTE・PILOT"};
    for (int i = 0; i < kBandTabCount; ++i) tabLabels_[i] = toCp932(tabs[i]).bytes;

    conversionMark_ = toCp932("(換算)").bytes;
    terrestrialShort_ = toCp932("地デジ").bytes;
}

int ChannelCatalog::channelAtDisplayPosition(int position) const {
    if (position < 0 || position >= kDisplayPositionCount) return -1;
    return channelAtPosition_[position];
}

int ChannelCatalog::findChannel(std::string_view name, std::string_view band) const {
    // A band text that contains the conversion mark is cut at the mark; if what remains contains
    // the short terrestrial name, group 0's band is used instead.
    std::string_view normalised = band;
    size_t mark = band.find(conversionMark_);
    if (mark != std::string_view::npos) {
        normalised = band.substr(0, mark);
        if (contains(normalised, terrestrialShort_)) normalised = groups_[0].band;
    }
    // Follows the same probe sequence as the constructor, so reaching a free slot means the
    // channel is not present.
    for (size_t slot = lookupHash(normalised, name);; slot = (slot + 1) % kLookupSlots) {
        const int held = lookup_[slot];
        if (held < 0) return -1;
        if (channels_[held].name == name && channels_[held].band == normalised) return held;
    }
}

size_t ChannelCatalog::lookupHash(std::string_view band, std::string_view name) {
    // FNV-1a over the band, a separator and the name; the separator keeps "AB"+"C"
    // apart from "A"+"BC".
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char byte) { h = (h ^ byte) * 1099511628211ull; };
    for (char c : band) mix(static_cast<unsigned char>(c));
    mix(0x01);
    for (char c : name) mix(static_cast<unsigned char>(c));
    // The final shift folds the high bits into the low ones before the modulo.
    return static_cast<size_t>(h ^ (h >> 29)) % kLookupSlots;
}

unsigned ChannelCatalog::modeBitsOf(std::string_view modeText) const {
    unsigned bits = 0;
    // Every key found as a substring adds its bit, so one text can set several modes.
    for (const ModeKey& key : modeKeys_)
        if (contains(modeText, key.search)) bits |= key.bit;
    return bits;
}

std::string ChannelCatalog::modeFieldOf(unsigned bits) const {
    std::string out;
    // Keys are written in catalog order, each followed by a space; no bits give an empty string.
    for (const ModeKey& key : modeKeys_) {
        if (bits & key.bit) {
            out += key.worksheetKey;
            out += ' ';
        }
    }
    return out;
}

}  // namespace mireva
