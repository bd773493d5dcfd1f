/*
 * Judges worksheet levels against the standard values. StandardLimits turns the 17 texts into
 * numbers once and maps each channel to its standard key through a table built on first use. judge
 * walks the level line of every place and records one grid row and one detail entry for each place
 * with a below-standard level. judgementRows flattens the details into list rows, which
 * judgementCsv joins into CSV text.
 */
#include "standards/judgement.h"

#include <algorithm>

#include "core/channel_catalog.h"
#include "core/cp932.h"
#include "core/text.h"

namespace mireva {

bool JudgementResult::isBelowStandardRow(int gridRow) const {
    // binary_search needs belowStandardRows ascending, which judge keeps by pushing rows in place
    // order.
    return std::binary_search(belowStandardRows.begin(), belowStandardRows.end(), gridRow);
}

namespace {

const std::array<int, kChannelCount>& keyOfChannel() {
    // Built once on first call; maps each channel index to its StandardKey.
    static const std::array<int, kChannelCount> keys = [] {
        std::array<int, kChannelCount> k{};
        for (int c = 0; c < kChannelCount; ++c) k[c] = standardKeyOfChannel(c);
        return k;
    }();
    return keys;
}

}  // namespace

StandardLimits::StandardLimits() {
    texts_.fill("0.0");
    limits_.fill(0.0);
}

StandardLimits::StandardLimits(const StandardValues& standards) : texts_(standards) {
    for (int k = 0; k < kStandardValueCount; ++k) limits_[k] = leadingDecimal(standards[k]);
}

bool StandardLimits::isBelow(int channel, std::string_view level) const {
    // Asked for every level of every place at each judgement and for every painted cell
    // of the grid: the "－" of a missing level is looked up once, not on every call.
    static const Sj& missing = sj("－");
    // With a limit of 60.0, "60.0" and "59.9" are below and "60.1" is not; "abc" reads as 0, below
    // any limit of 0 or more.
    return level != missing.bytes && leadingDecimal(level) <= limits_[keyOfChannel()[channel]];
}

const std::string& StandardLimits::text(int channel) const { return texts_[keyOfChannel()[channel]]; }

void judge(const WorksheetDocument& worksheet, const StandardValues& standards, JudgementResult& result) {
    result.belowStandardRows.clear();
    result.belowStandardDetails.clear();

    const StandardLimits limits(standards);

    const int places = worksheet.placeCount();
    for (int p = 0; p < places; ++p) {
        std::string_view line = worksheet.line(p, BlockRow::Level);
        // Points at the back of belowStandardDetails; it stays valid because nothing else is
        // appended while one place is walked, and it is reset for the next place.
        BelowStandardPlace* entry = nullptr;
        forEachChannelField(line, [&](int channel, std::string_view text) {
            if (!limits.isBelow(channel, text)) return;
            if (!entry) {
                BelowStandardPlace place;
                place.place = p;
                place.placeText = std::string(fieldAt(line, kPlaceField));
                result.belowStandardDetails.push_back(std::move(place));
                entry = &result.belowStandardDetails.back();
                result.belowStandardRows.push_back(p * kGridRowsPerPlace + kGridLevelRow);
            }
            entry->levels.push_back({channel, std::string(text)});
            // Never cleared here, so an earlier flag survives a judgement that finds nothing.
            result.belowStandardFlag = true;
        });
    }
}

bool judgeFile(const std::filesystem::path& path, const StandardValues& standards, JudgementResult& result) {
    WorksheetDocument worksheet;
    if (!worksheet.load(path)) {
        result.belowStandardRows.clear();
        result.belowStandardDetails.clear();
        return false;
    }
    judge(worksheet, standards, result);
    return true;
}

std::vector<JudgementRow> judgementRows(const std::vector<BelowStandardPlace>& details) {
    std::vector<JudgementRow> rows;
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    for (const BelowStandardPlace& place : details)
        for (const BelowStandardLevel& level : place.levels)
            rows.push_back(
                {place.placeText, judgementBandLabel(level.channel), catalog.channel(level.channel).name, level.level});
    return rows;
}

std::string judgementCsv(const std::vector<JudgementRow>& rows) {
    std::string out = sj("測定場所,帯域,チャンネル,レベル").bytes;
    out += "\r\n";
    for (const JudgementRow& row : rows) {
        out += row.place;
        out += ',';
        out += row.band;
        out += ',';
        out += row.channel;
        out += ',';
        out += row.level;
        out += "\r\n";
    }
    return out;
}

}  // namespace mireva
