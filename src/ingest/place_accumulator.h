// The values of the place being aggregated: filled file by file by the meter file
// reader, written out as one worksheet block. Every value stays the meter's text.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/channel_catalog.h"
#include "core/text.h"
#include "core/worksheet_layout.h"

namespace mireva {

struct PlaceAccumulator {
    std::string date;
    std::string time;
    std::string place;
    unsigned modeBits = 0;
    std::string offsetsText;

    // The text of one channel field of a block row (BlockRow order); empty when no value
    // was read.
    std::string_view value(BlockRow row, int channel) const {
        const Slot& slot = slots_[static_cast<int>(row)][static_cast<size_t>(channel)];
        return std::string_view(texts_.data() + slot.at, slot.size);
    }

    // Sets that text and marks the channel: a place holds values for a few dozen of the
    // 510 channels, and clearing and writing go by those alone. A value read again for
    // the same field replaces the earlier one. The texts of a place are kept one after
    // another in one buffer, so setting one is a copy of its few bytes; `text` must not
    // be one of this accumulator's own.
    void setValue(BlockRow row, int channel, std::string_view text) {
        const int r = static_cast<int>(row);
        set_[r][static_cast<size_t>(channel) / 64] |= uint64_t{1} << (channel % 64);
        if (text.size() > texts_.size() - textsUsed_) growTexts(text.size());
        copyShortText(texts_.data() + textsUsed_, text.data(), text.size());
        slots_[r][static_cast<size_t>(channel)] = Slot{textsUsed_, text.size()};
        textsUsed_ += text.size();
    }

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
    struct Slot {
        size_t at = 0, size = 0;  // in texts_
    };
    void growTexts(size_t more);

    static constexpr size_t kSetWords = (kChannelCount + 63) / 64;
    std::array<std::array<uint64_t, kSetWords>, kRowsPerPlace> set_{};  // one bit per channel set
    std::array<std::array<Slot, kChannelCount>, kRowsPerPlace> slots_{};
    std::string texts_;     // the value texts of the place, one after another
    size_t textsUsed_ = 0;  // bytes of texts_ in use
};

}  // namespace mireva
