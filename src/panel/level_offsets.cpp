/*
 * Adds or subtracts a dB offset to the level lines of the places in a grid-row range, and keeps a
 * running total per offset group in each place's offset summary field. applyOffset picks the
 * places and passes each level line to rewriteLevelLine. That function shifts the channel fields
 * in the chosen item's range and rebuilds the summary through splitOffsetSummary and
 * joinOffsetSummary. validateOffsetText and rangeHoldsLevelRow check a request beforehand; this
 * file never calls them.
 */
#include "panel/level_offsets.h"

#include <algorithm>

#include "core/aggregation_summary.h"
#include "core/channel_catalog.h"
#include "core/worksheet_layout.h"
#include "panel/level_numbers.h"

namespace mireva {

// Built once on first use. The channel ranges do not run in list order (LTE lies between SCC-B/C
// and FM), and "ALL" overlaps every other item.
const std::array<OffsetGroupItem, kOffsetGroupItems>& offsetGroupItems() {
    static const std::array<OffsetGroupItem, kOffsetGroupItems> items = {{
        {"地デジ", 0, 39},
        {"BS/CS", 40, 89},
        {"CATV", 90, 239},
        {"CATV上り", 240, 251},
        {"JCSAT-3A/4B", 252, 311},
        {"SCC-B/C", 312, 358},
        {"FM", 365, 376},
        {"ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光", 377, 489},
        {"LTE", 359, 364},
        {"PILOT", 490, 509},
        {"ALL", 0, 509},
    }};
    return items;
}

int offsetGroupOfBandTab(int tab) {
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    for (int c = 0; c < kChannelCount; ++c) {
        // Only the tab's first channel in catalog order decides; the first list item whose range
        // holds it wins. A tab with no channel gives item 0.
        if (catalog.channel(c).tab != tab + 1) continue;
        for (int item = 0; item < kOffsetGroupCount; ++item)  // "ALL" is never the default
            if (offsetGroupItems()[item].firstChannel <= c && c <= offsetGroupItems()[item].lastChannel) return item;
    }
    return 0;
}

bool rangeHoldsLevelRow(int first, int last) {
    // The place index rounds up, (first - level row) divided by rows per place, so a range
    // starting just past one place's level row is tested against the next place's level row.
    if (last < first || last < kGridLevelRow) return false;
    // The first level row at or after `first`.
    const int place = first <= kGridLevelRow ? 0 : (first - kGridLevelRow + kGridRowsPerPlace - 1) / kGridRowsPerPlace;
    return place * kGridRowsPerPlace + kGridLevelRow <= last;
}

PanelMessages validateOffsetText(std::string_view typed) {
    // An offset must be typed: without one the levels would be written again unchanged.
    if (typed.empty()) return {{panel_text::kOffsetMissing}};
    PanelMessages messages;
    for (char ch : typed) {
        const bool allowed = (ch >= '0' && ch <= '9') || ch == '.';
        if (!allowed) return {{panel_text::kOffsetBadCharacter}};
        // Checked inside the loop, so a leading period is reported before any bad character after
        // it.
        if (typed.front() == '.') return {{panel_text::kOffsetNoIntegerPart}};
    }
    // "1." gets only this message; "1.2." also gets the next one.
    if (typed.back() == '.') messages.push_back({panel_text::kOffsetNoFraction});
    // The last period that stands before the last character: two or more characters
    // after it mean a second decimal place.
    const size_t lastPeriod = typed.substr(0, typed.size() - 1).rfind('.');
    // The trailing character is left out of the search. For "1.25" the period is at 1 and 4-1-1 =
    // 2, too many; for "1.5" it gives 1, accepted.
    if (lastPeriod != std::string_view::npos && typed.size() - 1 - lastPeriod >= 2)
        messages.push_back({panel_text::kOffsetTooManyDecimals});
    // A second period ("1..2", "1.2.3") would be read as the number before it: the
    // offset would be another than the one typed.
    if (messages.empty() && std::count(typed.begin(), typed.end(), '.') > 1)
        messages.push_back({panel_text::kOffsetNotANumber});
    // Empty means accepted. A bad character, a leading period or a missing value always returns
    // exactly one message.
    return messages;
}

namespace {

// Where each label's value text starts and ends inside a summary.
struct SummaryParts {
    std::array<size_t, 10> begin{};
    std::array<size_t, 10> labelAt{};
    std::array<bool, 10> found{};
};

SummaryParts locate(std::string_view summary) {
    const auto& labels = ChannelCatalog::instance().offsetGroupLabels();
    SummaryParts parts;
    size_t from = 0;
    // A missing label does not move `from`, so the next label is still searched from the last one
    // found.
    for (int g = 0; g < 10; ++g) {
        std::string key = labels[g] + ":";
        size_t at = summary.find(key, from);
        if (at == std::string_view::npos) continue;
        parts.found[g] = true;
        parts.labelAt[g] = at;
        parts.begin[g] = at + key.size();
        from = parts.begin[g];
    }
    return parts;
}

}  // namespace

std::array<std::string, 10> splitOffsetSummary(std::string_view summary) {
    SummaryParts parts = locate(summary);
    std::array<std::string, 10> values;
    for (int g = 0; g < 10; ++g) {
        if (!parts.found[g]) continue;
        // A value runs up to the next label that was found, or to the end of the summary.
        size_t end = summary.size();
        for (int h = g + 1; h < 10; ++h) {
            if (parts.found[h]) {
                end = parts.labelAt[h];
                break;
            }
        }
        values[g] = std::string(summary.substr(parts.begin[g], end - parts.begin[g]));
    }
    return values;
}

// Writes all ten labels, so a label absent from the summary comes back with an empty value.
std::string joinOffsetSummary(const std::array<std::string, 10>& values) {
    const auto& labels = ChannelCatalog::instance().offsetGroupLabels();
    std::string out;
    for (int g = 0; g < 10; ++g) {
        out += labels[g];
        out += ':';
        out += values[g];
    }
    return out;
}

namespace {

// The old field's leading number is the base; the sum is taken in double.
double shifted(std::string_view oldText, float v, OffsetSign sign) {
    const double old = leadingDecimalAsFloat(oldText);
    return sign == OffsetSign::Plus ? old + static_cast<double>(v) : old - static_cast<double>(v);
}

std::string updatedSummary(std::string_view summary, int group, float v, OffsetSign sign) {
    std::array<std::string, 10> values = splitOffsetSummary(summary);
    for (int g = 0; g < 10; ++g) {
        // With "ALL" every one of the ten values is shifted, otherwise only the one at `group`.
        if (group != kOffsetGroupAll && g != group) continue;
        std::string text;
        appendFixed1(text, shifted(values[g], v, sign));
        text += ' ';
        values[g] = std::move(text);
    }
    return joinOffsetSummary(values);
}

void rewriteLevelLine(std::string& line, const OffsetRequest& request, float v) {
    static const std::string terrestrialLabel = ChannelCatalog::instance().offsetGroupLabels()[0];
    const OffsetGroupItem& item = offsetGroupItems()[request.group];
    rewriteFields(line, [&](int field, std::string_view text, std::string& out) {
        const int channel = field - kLeadingFields;
        // The summary field is only recognised when it contains the first group's label; otherwise
        // it is copied as it stands.
        if (field == kLeadingFields - 1 && text.find(terrestrialLabel) != std::string_view::npos) {
            out += updatedSummary(text, request.group, v, request.sign);
        } else if (channel >= item.firstChannel && channel <= item.lastChannel && text != kEmptyMark) {
            appendFixed1(out, shifted(text, v, request.sign));
        } else {
            out += text;
        }
    });
}

}  // namespace

int applyOffset(WorksheetDocument& worksheet, const OffsetRequest& request) {
    // An out-of-range group rewrites nothing and reports 0.
    if (request.group < 0 || request.group >= kOffsetGroupItems) return 0;
    const float v = leadingDecimalAsFloat(request.valueText);
    int rewritten = 0;
    // The places are the whole blocks; the lines of a trailing partial block stay as they are.
    for (int p = 0; p < worksheet.placeCount(); ++p) {
        // The grid row of this place's level line.
        const long long u = static_cast<long long>(p) * kGridRowsPerPlace + static_cast<int>(BlockRow::Level);
        // The level row is computed in long long so that a large place count cannot overflow; both
        // range ends are included.
        if (u < request.firstRow || u > request.lastRow) continue;
        rewriteLevelLine(worksheet.line(p, BlockRow::Level), request, v);
        ++rewritten;
    }
    return rewritten;
}

}  // namespace mireva
