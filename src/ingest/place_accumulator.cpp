#include "ingest/place_accumulator.h"

#include <algorithm>

namespace mireva {

void PlaceAccumulator::clear() {
    date.clear();
    time.clear();
    place.clear();
    modeBits = 0;
    offsetsText = ChannelCatalog::instance().initialOffsetsText();
    for (int r = 0; r < kRowsPerPlace; ++r) {
        const BlockRow row = static_cast<BlockRow>(r);
        forEachSetChannel(row, [&](int channel) { slots_[r][static_cast<size_t>(channel)] = Slot{}; });
        set_[r].fill(0);
    }
    textsUsed_ = 0;
}

void PlaceAccumulator::growTexts(size_t more) {
    // Only the bytes in use are kept; the size at least doubles, so a place's texts are
    // copied a few times at most.
    texts_.resize(std::max({texts_.size() * 2, textsUsed_ + more, size_t{1} << 14}));
}

}  // namespace mireva
