/*
 * Builds the comparison of two worksheets and the texts that describe its rows. compareWorksheets
 * keeps both worksheets in the result and pairs places by name in order of occurrence. It then
 * walks each place's level line channel by channel, turning each channel that holds a level into a
 * ComparisonRow and counting it into its band tab. Rows are gathered per tab and joined in tab
 * order; bandStart_ records where each tab begins, so rowsOfBand can slice them, and the tab
 * counts are summed into the total. The CSV writer turns each row into text with changeText,
 * stateText and crossingText.
 */
#include "compare/survey_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "charts/level_chart_model.h"
#include "core/cp932.h"
#include "core/text.h"
#include "core/worksheet_document.h"
#include "standards/judgement.h"

namespace mireva {
namespace {

// The place text of a level line: field 3 without its ":レベル".
std::string_view placeTextOf(std::string_view levelLine) {
    // Field index 2 is the third field; a field that does not end in the suffix is returned whole.
    std::string_view field = fieldAt(levelLine, 2);
    const std::string& suffix = sj(":レベル").bytes;
    if (field.size() >= suffix.size() && field.substr(field.size() - suffix.size()) == suffix)
        field.remove_suffix(suffix.size());
    return field;
}

// What a level text holds: nothing ("－" or empty), a number, or something else
// ("<20.0", ">120.0", "---").
enum class Level { None, Number, Other };

Level levelOf(std::string_view text, double& value) {
    // holdsLevel runs first, so "－" and empty become None before the number reader sees them.
    // `value` is written only for Number; otherwise the caller's value stays as it was.
    if (!holdsLevel(text)) return Level::None;
    if (const std::optional<double> number = readWholeDecimal(text)) {
        value = *number;
        return Level::Number;
    }
    return Level::Other;
}

using ChannelTexts = std::array<std::string_view, kChannelCount>;

// The channel fields of a place's level line; empty for a place that is absent and
// for fields a short line lacks.
void levelTexts(const WorksheetLines& worksheet, int place, ChannelTexts& texts) {
    // The arrays are reused from place to place, so they must be cleared here; otherwise an absent
    // place or a short line would keep the previous place's texts.
    texts.fill({});
    if (place < 0) return;
    forEachChannelField(worksheet.line(place, BlockRow::Level),
                        [&](int channel, std::string_view text) { texts[static_cast<size_t>(channel)] = text; });
}

// The band tab (0-9) of every channel.
std::array<int, kChannelCount> channelTabs() {
    std::array<int, kChannelCount> tabs{};
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    // Catalog tabs count from 1, so subtracting one gives the 0-9 index used by `bands` and
    // `bandStart_`.
    for (int c = 0; c < kChannelCount; ++c) tabs[static_cast<size_t>(c)] = catalog.channel(c).tab - 1;
    return tabs;
}

void countCompared(ComparisonCounts& counts, const ComparisonRow& row) {
    // Rows for added or removed places, and rows where only one survey holds a number, carry
    // neither flag, so they add nothing here. The place counts are kept separately in
    // compareWorksheets.
    if (row.has(kNotCompared)) ++counts.notCompared;
    if (!row.has(kCompared)) return;
    ++counts.compared;
    counts.changeSum += row.change;
    counts.degraded += row.has(kDegraded) ? 1 : 0;
    counts.improved += row.has(kImproved) ? 1 : 0;
    counts.unchanged += row.has(kUnchanged) ? 1 : 0;
    counts.newlyBelow += row.has(kNewlyBelow) ? 1 : 0;
    counts.recovered += row.has(kRecovered) ? 1 : 0;
}

// after - before without the binary error of the difference: 61.1 - 64.1 is
// -2.999999999999993 in double, which would count as unchanged against a threshold
// of 3.0 while 61.4 - 64.4 (-3.000000000000007) counts as degraded. Level texts carry
// a few decimals, so the difference kept to nine decimals is the exact one.
double changeBetween(double before, double after) {
    const double change = after - before;
    // Rounding to nine decimals gives the exact result: -2.999999999999993 × 1e9 rounds to
    // -3000000000, and dividing by 1e9 gives -3.0. Differences of 1e9 or more are returned
    // unrounded.
    return std::fabs(change) < 1e9 ? std::round(change * 1e9) / 1e9 : change;
}

// Decimals written after the point of a number text ("46.25" has 2).
int decimalsOf(std::string_view text) {
    // Counts only the digits right after the first point: "46.25" gives 2, "46" gives 0, "46.5x"
    // gives 1.
    const size_t point = text.find('.');
    if (point == std::string_view::npos) return 0;
    int n = 0;
    for (size_t i = point + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++n;
    return n;
}

}  // namespace

std::optional<double> ComparisonCounts::meanChange() const {
    // For example, changes of -3.0 and +1.5 give a sum of -1.5 over 2, so the mean is -0.75.
    if (compared == 0) return std::nullopt;
    return changeSum / compared;
}

std::span<const ComparisonRow> SurveyComparison::rowsOfBand(int tab) const {
    if (tab < 0 || tab >= kBandTabCount || rows.empty()) return {};
    // The length is the next tab's start minus this tab's start; this relies on the end entry that
    // compareWorksheets writes after the last tab.
    return std::span<const ComparisonRow>(rows).subspan(
        bandStart_[static_cast<size_t>(tab)],
        bandStart_[static_cast<size_t>(tab) + 1] - bandStart_[static_cast<size_t>(tab)]);
}

int SurveyComparison::beforePlaceOf(int afterPlace) const {
    // An index outside the later worksheet gives -1, the same as a place with no partner.
    if (afterPlace < 0 || static_cast<size_t>(afterPlace) >= beforeOfAfter_.size()) return -1;
    return beforeOfAfter_[static_cast<size_t>(afterPlace)];
}

SurveyComparison compareWorksheets(WorksheetLines before, WorksheetLines after, const StandardValues& standards,
                                   double threshold) {
    SurveyComparison result;
    result.threshold = threshold;
    result.before_ = std::make_shared<const WorksheetLines>(std::move(before));
    result.after_ = std::make_shared<const WorksheetLines>(std::move(after));
    const WorksheetLines& earlier = *result.before_;
    const WorksheetLines& later = *result.after_;

    // The k-th place of a name in the later survey takes the k-th place of that name
    // in the earlier one.
    const int beforeCount = earlier.placeCount(), afterCount = later.placeCount();
    // The keys are views into `earlier`, which now lives in the result, so they stay valid for the
    // whole loop.
    std::unordered_map<std::string_view, std::vector<int>> beforeByName;
    for (int p = 0; p < beforeCount; ++p) beforeByName[placeTextOf(earlier.line(p, BlockRow::Level))].push_back(p);
    // taken[name] counts the earlier places of that name already used. For example, if "1F" is at
    // earlier 0 and 3 and at later 2, 5 and 7, then 2 pairs with 0, 5 pairs with 3, and 7 is
    // added.
    std::unordered_map<std::string_view, size_t> taken;
    std::vector<bool> beforeMatched(static_cast<size_t>(beforeCount), false);
    result.beforeOfAfter_.assign(static_cast<size_t>(afterCount), -1);
    for (int p = 0; p < afterCount; ++p) {
        const std::string_view name = placeTextOf(later.line(p, BlockRow::Level));
        int partner = -1;
        const auto it = beforeByName.find(name);
        size_t& k = taken[name];
        if (it != beforeByName.end() && k < it->second.size()) {
            partner = it->second[k++];
            beforeMatched[static_cast<size_t>(partner)] = true;
        }
        result.beforeOfAfter_[static_cast<size_t>(p)] = partner;
        result.places.push_back({std::string(name), partner, p});
    }
    // Earlier places left unpaired come after all the later places, as removed places, in the
    // earlier survey's order.
    for (int p = 0; p < beforeCount; ++p)
        if (!beforeMatched[static_cast<size_t>(p)])
            result.places.push_back({std::string(placeTextOf(earlier.line(p, BlockRow::Level))), p, -1});

    const std::array<int, kChannelCount> tabs = channelTabs();
    const StandardLimits limits(standards);  // below standard as the judgement has it
    std::array<std::vector<ComparisonRow>, kBandTabCount> byBand;
    ChannelTexts beforeTexts, afterTexts;
    for (size_t i = 0; i < result.places.size(); ++i) {
        const ComparedPlace& place = result.places[i];
        levelTexts(earlier, place.before, beforeTexts);
        levelTexts(later, place.after, afterTexts);
        // The holds flags record, per tab, whether this place has any level there in each survey;
        // the place counts below use them.
        const bool matched = place.before >= 0 && place.after >= 0;
        std::array<bool, kBandTabCount> beforeHolds{}, afterHolds{};
        for (size_t c = 0; c < static_cast<size_t>(kChannelCount); ++c) {
            double then = 0, now = 0;
            const Level levelThen = levelOf(beforeTexts[c], then);
            const Level levelNow = levelOf(afterTexts[c], now);
            // A channel that is empty in both surveys gets no row and marks no tab.
            if (levelThen == Level::None && levelNow == Level::None) continue;
            const int tab = tabs[c];
            beforeHolds[static_cast<size_t>(tab)] |= levelThen != Level::None;
            afterHolds[static_cast<size_t>(tab)] |= levelNow != Level::None;

            ComparisonRow row;
            row.place = static_cast<int>(i);
            row.channel = static_cast<int>(c);
            row.before = beforeTexts[c];
            row.after = afterTexts[c];
            if (!matched) {
                // A place that is in only one survey gets only its place flag; its change stays 0
                // and it is not counted as compared.
                row.flags = place.after >= 0 ? kAddedPlace : kRemovedPlace;
            } else if (levelThen == Level::Number && levelNow == Level::Number) {
                row.change = changeBetween(then, now);
                row.flags = kCompared;
                // With a threshold of 3.0, a change of -3.0 is degraded, -2.9 is unchanged, and
                // +3.0 is improved.
                if (row.change <= -threshold)
                    row.flags |= kDegraded;
                else if (row.change >= threshold)
                    row.flags |= kImproved;
                else
                    row.flags |= kUnchanged;
                // Only compared rows are tested against the standard; at most one of the two
                // crossing flags can be set.
                const bool belowThen = limits.isBelow(row.channel, row.before);
                const bool belowNow = limits.isBelow(row.channel, row.after);
                if (!belowThen && belowNow) row.flags |= kNewlyBelow;
                if (belowThen && !belowNow) row.flags |= kRecovered;
            } else if (levelThen == Level::Other || levelNow == Level::Other) {
                row.flags = kNotCompared;
            }
            countCompared(result.bands[static_cast<size_t>(tab)], row);
            byBand[static_cast<size_t>(tab)].push_back(row);
        }
        for (size_t tab = 0; tab < static_cast<size_t>(kBandTabCount); ++tab) {
            ComparisonCounts& band = result.bands[tab];
            // A matched place counts on a tab where either survey holds a level there; an added
            // place counts by its later levels, a removed place by its earlier ones.
            if (matched && (beforeHolds[tab] || afterHolds[tab])) ++band.matched;
            if (!matched && place.after >= 0 && afterHolds[tab]) ++band.added;
            if (!matched && place.before >= 0 && beforeHolds[tab]) ++band.removed;
        }
        ComparisonCounts& total = result.total;
        // The total counts each place once, whatever its tabs hold, so the sum of the tabs' place
        // counts may differ from it.
        if (matched)
            ++total.matched;
        else if (place.after >= 0)
            ++total.added;
        else
            ++total.removed;
    }

    size_t rowCount = 0;
    for (const auto& band : byBand) rowCount += band.size();
    result.rows.reserve(rowCount);
    // Inside a tab, rows stay in the order they were pushed: place order, then channel order. Only
    // the level counts are summed into the total here, because its place counts were already set
    // in the loop above.
    for (size_t tab = 0; tab < static_cast<size_t>(kBandTabCount); ++tab) {
        result.bandStart_[tab] = result.rows.size();
        result.rows.insert(result.rows.end(), byBand[tab].begin(), byBand[tab].end());
        const ComparisonCounts& band = result.bands[tab];
        ComparisonCounts& total = result.total;
        total.compared += band.compared;
        total.notCompared += band.notCompared;
        total.degraded += band.degraded;
        total.improved += band.improved;
        total.unchanged += band.unchanged;
        total.newlyBelow += band.newlyBelow;
        total.recovered += band.recovered;
        total.changeSum += band.changeSum;
    }
    // The extra end entry lets rowsOfBand take the length of the last tab in the same way as the
    // others.
    result.bandStart_[static_cast<size_t>(kBandTabCount)] = result.rows.size();
    return result;
}

bool rowShown(const ComparisonRow& row, const ComparisonFilter& filter) {
    // With no filter chosen, every row is shown, including added and removed places. Once any
    // filter is chosen, those rows never match, because they carry none of the tested flags.
    if (!filter.changed && !filter.newlyBelow && !filter.recovered) return true;
    return (filter.changed && (row.has(kDegraded) || row.has(kImproved))) ||
           (filter.newlyBelow && row.has(kNewlyBelow)) || (filter.recovered && row.has(kRecovered));
}

std::string changeText(const ComparisonRow& row) {
    if (!row.has(kCompared)) return {};
    // The decimals follow the more precise text, between 1 and 6. "64.1" and "61.15" with a change
    // of -2.95 give "-2.95"; "64" and "61" give 0 decimals, raised to 1, so "-3.0".
    int decimals = std::max(decimalsOf(row.before), decimalsOf(row.after));
    decimals = std::clamp(decimals, 1, 6);
    char text[64];
    std::snprintf(text, sizeof text, "%+.*f", decimals, row.change);
    std::string out = text;
    // A change that rounds to nothing has no sign.
    if (out.find_first_not_of("+-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

SjView stateText(const ComparisonRow& row) {
    // The place flags are checked first. Compared rows carry exactly one of degraded, improved or
    // unchanged.
    if (row.has(kAddedPlace)) return sj("追加");
    if (row.has(kRemovedPlace)) return sj("削除");
    if (row.has(kDegraded)) return sj("悪化");
    if (row.has(kImproved)) return sj("改善");
    if (row.has(kUnchanged)) return sj("変化なし");
    if (row.has(kNotCompared)) return sj("比較不可");
    return {};
}

SjView crossingText(const ComparisonRow& row) {
    if (row.has(kNewlyBelow)) return sj("基準値以下になった");
    if (row.has(kRecovered)) return sj("基準値以下から回復");
    return {};
}

std::string comparisonCsv(const SurveyComparison& comparison) {
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    std::string out = sj("測定場所,前回No,今回No,帯域,チャンネル,前回,今回,変化(dB),状態,基準値").bytes;
    out += "\r\n";
    // Positions are stored from 0 and written from 1; -1 (the place is absent) gives an empty
    // field.
    auto number = [](int position) { return position < 0 ? std::string() : std::to_string(position + 1); };
    for (const ComparisonRow& row : comparison.rows) {
        const ComparedPlace& place = comparison.places[static_cast<size_t>(row.place)];
        const SjView state = stateText(row), crossing = crossingText(row);
        // The tab is found the same way as in channelTabs: the catalog's 1-based tab minus one.
        const int tab = catalog.channel(row.channel).tab - 1;
        out += place.name;
        out += ',';
        out += number(place.before);
        out += ',';
        out += number(place.after);
        out += ',';
        out += catalog.bandTabLabels()[static_cast<size_t>(tab)];
        out += ',';
        out += catalog.channel(row.channel).name;
        out += ',';
        out += row.before;
        out += ',';
        out += row.after;
        out += ',';
        out += changeText(row);
        out += ',';
        out += state.bytes;
        out += ',';
        out += crossing.bytes;
        out += "\r\n";
    }
    return out;
}

}  // namespace mireva
