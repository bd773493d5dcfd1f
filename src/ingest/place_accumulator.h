// The values of the place being aggregated: filled file by file by the meter file
// reader, written out as one worksheet block. Every value stays the meter's text.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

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
    // Texts are set through value(), which marks the channel: a place holds values for
    // a few dozen of the 510 channels, and clearing and writing go by those alone.
    std::array<std::array<std::string, kChannelCount>, kRowsPerPlace> values;

    std::string& value(BlockRow row, int channel) {
        set_[static_cast<int>(row)][static_cast<size_t>(channel) / 64] |= uint64_t{1} << (channel % 64);
        return values[static_cast<int>(row)][channel];
    }
    const std::string& value(BlockRow row, int channel) const { return values[static_cast<int>(row)][channel]; }

    // Calls f(channel) for every channel of a row whose text was set since clear(), in
    // channel order.
    template <typename F>
    void forEachSetChannel(BlockRow row, F&& f) const {
        const auto& words = set_[static_cast<int>(row)];
        for (size_t w = 0; w < words.size(); ++w)
            for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1)
                f(static_cast<int>(w * 64 + static_cast<size_t>(std::countr_zero(bits))));
    }

    // Start of a place: every text empty, no mode bits, the initial offsets text.
    void clear();

private:
    static constexpr size_t kSetWords = (kChannelCount + 63) / 64;
    std::array<std::array<uint64_t, kSetWords>, kRowsPerPlace> set_{};  // one bit per channel set
};

}  // namespace mireva
