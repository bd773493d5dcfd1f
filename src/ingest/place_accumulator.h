// The values of the place being aggregated: filled file by file by the meter file
// reader, written out as one worksheet block. Every value stays the meter's text.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/channel_catalog.h"
#include "core/worksheet_layout.h"

namespace mireva {

struct PlaceAccumulator {
    std::string date;
    std::string time;
    std::string place;
    unsigned modeBits = 0;
    std::string offsetsText;
    // One text per block row (BlockRow order) and channel index; empty = no value read.
    // Texts are set through value(), which notes the channel: a place holds values for
    // a few dozen of the 510 channels, and clearing and writing go by those alone.
    std::array<std::array<std::string, kChannelCount>, kRowsPerPlace> values;

    std::string& value(BlockRow row, int channel) {
        const int r = static_cast<int>(row);
        if (!noted_[r][channel]) {
            noted_[r][channel] = 1;
            notedList_[r].push_back(static_cast<short>(channel));
        }
        return values[r][channel];
    }
    const std::string& value(BlockRow row, int channel) const { return values[static_cast<int>(row)][channel]; }

    // The channels of a row whose text was set since clear(), in the order first set.
    const std::vector<short>& setChannels(BlockRow row) const { return notedList_[static_cast<int>(row)]; }

    // Start of a place: every text empty, no mode bits, the initial offsets text.
    void clear();

private:
    std::array<std::array<unsigned char, kChannelCount>, kRowsPerPlace> noted_{};
    std::array<std::vector<short>, kRowsPerPlace> notedList_;
};

}  // namespace mireva
