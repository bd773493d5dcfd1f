#include "ingest/place_accumulator.h"

namespace mireva {

void PlaceAccumulator::clear() {
    date.clear();
    time.clear();
    place.clear();
    modeBits = 0;
    offsetsText = ChannelCatalog::instance().initialOffsetsText();
    for (int r = 0; r < kRowsPerPlace; ++r) {
        const BlockRow row = static_cast<BlockRow>(r);
        forEachSetChannel(row, [&](int channel) { values[r][channel].clear(); });
        set_[r].fill(0);
    }
}

}  // namespace mireva
