// The fixed catalog of the 510 channels the meter can measure, in worksheet column
// order, grouped into 19 band groups; plus the measurement-mode keys and the
// level-offset groups that hang on it. All texts are code page 932 bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mireva {

inline constexpr int kChannelCount = 510;
inline constexpr int kBandGroupCount = 19;
inline constexpr int kDisplayPositionCount = 529;  // channel index + band group + 1
inline constexpr int kBandTabCount = 10;
inline constexpr int kModeKeyCount = 13;
inline constexpr int kOffsetGroupCount = 10;

struct ChannelEntry {
    std::string name;  // as the meter writes it and the worksheet heads its column
    std::string band;  // the meter's BAND text
    int tab = 0;       // main panel band tab, 1..10
    int group = 0;     // band group, 0..18
};

struct BandGroup {
    int first = 0;  // first channel index
    int count = 0;
    std::string band;  // the meter's BAND text
    int tab = 0;
    std::string label;  // heading of the group in the worksheet's first line
};

struct ModeKey {
    unsigned bit = 0;
    std::string search;        // text looked for in the meter's mode value
    std::string worksheetKey;  // text written into the worksheet's mode field
};

class ChannelCatalog {
public:
    // Inline: a reading run asks for it at every value it writes.
    static const ChannelCatalog& instance() {
        static const ChannelCatalog catalog;
        return catalog;
    }

    const ChannelEntry& channel(int index) const { return channels_[index]; }
    const BandGroup& group(int g) const { return groups_[g]; }
    int groupOf(int index) const { return channels_[index].group; }
    static int displayPosition(int index) { return index + instance().channels_[index].group + 1; }  // 0..528
    // Channel index at a display position, or -1 for a group's own select-all slot.
    int channelAtDisplayPosition(int position) const;

    // The first channel whose band and name equal the given texts byte for byte,
    // after normalising the band: from "(換算)" on everything is cut, and a band that
    // then contains "地デジ" becomes "地上デジタル". -1 when none matches.
    int findChannel(std::string_view name, std::string_view band) const;
    // The same as findChannel(name, band), trying the channels `near` and `near + 1`
    // first: a meter file lists its channels in the catalog's order, a terrestrial
    // channel once per layer, so the channel of the line before is a good guess. No band
    // of the catalog holds "(換算)" and no band and name are listed twice, so a band and
    // name equal to a channel's own are that channel and nothing else.
    int findChannel(std::string_view name, std::string_view band, int near) const {
        // Names and bands are a few bytes: compared in place rather than by a call.
        auto same = [](std::string_view a, std::string_view b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i]) return false;
            return true;
        };
        for (int c = near; c <= near + 1; ++c)
            if (c >= 0 && c < kChannelCount && same(channels_[c].name, name) && same(channels_[c].band, band)) return c;
        return findChannel(name, band);
    }

    const std::array<ModeKey, kModeKeyCount>& modeKeys() const { return modeKeys_; }
    // Mode bits whose search text the mode value contains.
    unsigned modeBitsOf(std::string_view modeText) const;
    // Worksheet mode field for the given bits: each key followed by one blank.
    std::string modeFieldOf(unsigned bits) const;

    // Labels of the ten level-offset groups, in worksheet order.
    const std::array<std::string, kOffsetGroupCount>& offsetGroupLabels() const { return offsetLabels_; }
    // Offsets text of a freshly aggregated place ("地ﾃﾞｼﾞ:0.0 BS/CS:0.0 … PILOT:0.0").
    const std::string& initialOffsetsText() const { return initialOffsets_; }

    // Band tab labels of the main panel, tab 0..9.
    const std::array<std::string, kBandTabCount>& bandTabLabels() const { return tabLabels_; }

private:
    ChannelCatalog();
    std::array<ChannelEntry, kChannelCount> channels_;
    std::array<BandGroup, kBandGroupCount> groups_;
    std::array<ModeKey, kModeKeyCount> modeKeys_;
    std::array<std::string, kOffsetGroupCount> offsetLabels_;
    std::array<std::string, kBandTabCount> tabLabels_;
    std::string initialOffsets_;
    std::string conversionMark_;    // "(換算)"
    std::string terrestrialShort_;  // "地デジ"
    std::array<int, kDisplayPositionCount> channelAtPosition_{};
    // The first channel of each band and name, found by a hash of the two texts and
    // compared in place: a reading run looks up a channel for every line of a meter
    // file, so no key is built. Open addressing, -1 = free; far more slots than
    // channels, so a probe ends after a slot or two.
    static constexpr size_t kLookupSlots = 2048;
    static size_t lookupHash(std::string_view band, std::string_view name);
    std::array<short, kLookupSlots> lookup_;
};

}  // namespace mireva
