#include "ingest/place_accumulator.h"

namespace mireva {

void PlaceAccumulator::clear() {
    date.clear();
    time.clear();
    place.clear();
    modeBits = 0;
    offsetsText = ChannelCatalog::instance().initialOffsetsText();
    for (int r = 0; r < kRowsPerPlace; ++r) {
        for (short channel : notedList_[r]) {
            values[r][channel].clear();
            noted_[r][channel] = 0;
        }
        notedList_[r].clear();
    }
}

}  // namespace mireva
