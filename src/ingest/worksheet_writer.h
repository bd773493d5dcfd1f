// Writes worksheet.csv for an aggregation run: the two header lines, then one block of
// eight rows per place, one field per wanted channel, "－" where a channel has no
// value. Keeps the run's used-channel summary while it writes.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/aggregation_summary.h"
#include "core/channel_catalog.h"
#include "ingest/place_accumulator.h"

namespace mireva {

using ChannelWanted = std::array<unsigned char, kChannelCount>;

// The band group line and the column name line, each ending in CR LF.
std::string worksheetHeaderLines(const ChannelWanted& wanted);

// Appends the place's eight rows to `out` and applies the summary rules for every
// channel field written.
void appendPlaceBlock(std::string& out, const PlaceAccumulator& acc, const ChannelWanted& wanted,
                      AggregationSummary& summary);

// What writing one place block does to the used-channel summary, noted where the block
// is built and applied later where it is written: a reading run builds blocks on
// several threads and takes them into its summary in the table's order. The summary
// rules only ever set a mark, so the notes keep the values written (row and channel)
// and the rows that wrote an empty mark, and applying them gives the same summary as
// applying the rules field by field.
class SummaryNotes {
public:
    void apply(BlockRow row, int channelIndex, bool valueWritten) {
        if (valueWritten)
            values_.emplace_back(row, static_cast<short>(channelIndex));
        else
            emptyMarkRows_ |= 1u << static_cast<unsigned>(row);
    }
    void applyTo(AggregationSummary& summary) const;
    void clear() {
        values_.clear();
        emptyMarkRows_ = 0;
    }

private:
    std::vector<std::pair<BlockRow, short>> values_;
    unsigned emptyMarkRows_ = 0;
};

// As above, noting the summary rules' work instead of applying it.
void appendPlaceBlock(std::string& out, const PlaceAccumulator& acc, const ChannelWanted& wanted, SummaryNotes& notes);

}  // namespace mireva
