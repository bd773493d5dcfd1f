// The comparison of two surveys of one building, the earlier ("before") and the later
// ("after"): places matched by their name, every level of a matched place then and
// now with its change in dB, and the levels that crossed their standard value.
//
// The rules, so that other tools can check the figures:
// - A place is named by the place text of its level line: field 3 without ":レベル".
//   The k-th place of a name in one worksheet matches the k-th place of that name in
//   the other; a place left over is added (only after) or removed (only before).
// - A level is compared when both texts read whole as a number by the one decimal
//   reader (readWholeDecimal, blanks around allowed). A matched pair of texts is not
//   compared when at least one of them is neither "－", empty nor such a number
//   ("<20.0", ">120.0", "---"). Blanks around "－" and empty texts are ignored too.
// - The change is after − before in double precision, not rounded to the texts'
//   decimals but kept to nine decimals, which removes the binary error of the
//   difference (61.1 − 64.1 is exactly −3.0, not −2.999999999999993): degraded when it
//   is at most −threshold, improved when at least +threshold, otherwise unchanged.
// - Of the compared levels, newly below: above its standard value before and at or
//   below it after; recovered: the reverse. The standard values are read as the
//   judgement reads them, the same values for both surveys.
// - Per band tab (the ten tabs of the main panel), a place counts as matched, added or
//   removed when it holds a level on that tab (in either survey, for a matched pair);
//   the total counts every place.
// Texts are code page 932 bytes, as the worksheets hold them.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_catalog.h"
#include "core/sj.h"
#include "core/worksheet_lines.h"
#include "standards/standard_values.h"

namespace mireva {

inline constexpr double kDefaultChangeThreshold = 3.0;

// What a row of the comparison is; a row carries several.
enum ComparisonFlag : unsigned {
    kCompared = 1u << 0,      // both texts are numbers: the change is known
    kNotCompared = 1u << 1,   // a text is neither "－", empty nor a number
    kDegraded = 1u << 2,      // change <= -threshold
    kImproved = 1u << 3,      // change >= +threshold
    kUnchanged = 1u << 4,     // compared, neither degraded nor improved
    kNewlyBelow = 1u << 5,    // above the standard value before, at or below it now
    kRecovered = 1u << 6,     // at or below the standard value before, above it now
    kAddedPlace = 1u << 7,    // the place is only in the later survey
    kRemovedPlace = 1u << 8,  // the place is only in the earlier survey
};

// One level of one place: a channel where the earlier or the later survey holds a
// level (a text other than "－" or empty).
struct ComparisonRow {
    int place = 0;                   // index into SurveyComparison::places
    int channel = 0;                 // channel index
    std::string_view before, after;  // the level texts as the worksheets hold them; empty where the place is absent
    double change = 0;               // after - before, when kCompared
    unsigned flags = 0;

    bool has(ComparisonFlag flag) const { return (flags & flag) != 0; }
};

// A place of either survey and its partner in the other.
struct ComparedPlace {
    std::string name;  // the place text of its level line without ":レベル"
    int before = -1;   // position in the earlier worksheet, from 0; -1 when only in the later
    int after = -1;    // position in the later worksheet; -1 when only in the earlier
};

struct ComparisonCounts {
    int matched = 0, added = 0, removed = 0;
    int compared = 0, notCompared = 0;
    int degraded = 0, improved = 0, unchanged = 0;
    int newlyBelow = 0, recovered = 0;
    double changeSum = 0;  // of the compared levels

    // The mean change of the compared levels; nothing when none was compared.
    std::optional<double> meanChange() const;
};

class SurveyComparison {
public:
    double threshold = kDefaultChangeThreshold;
    // Matched and added places in the later survey's order, then the removed places
    // in the earlier survey's order.
    std::vector<ComparedPlace> places;
    // By band tab (0-9), then place (in the order of `places`), then channel.
    std::vector<ComparisonRow> rows;
    std::array<ComparisonCounts, kBandTabCount> bands;
    ComparisonCounts total;

    // The rows of band tab `tab` (0-9).
    std::span<const ComparisonRow> rowsOfBand(int tab) const;
    // The earlier survey's position of the place at `afterPlace` of the later survey
    // (the chart shows its levels beside the current ones); -1 when it has none.
    int beforePlaceOf(int afterPlace) const;

private:
    friend SurveyComparison compareWorksheets(WorksheetLines, WorksheetLines, const StandardValues&, double);
    // The worksheets the rows' texts point into, shared by copies of the comparison.
    std::shared_ptr<const WorksheetLines> before_, after_;
    std::array<size_t, kBandTabCount + 1> bandStart_{};
    std::vector<int> beforeOfAfter_;
};

// Compares the earlier worksheet `before` with the later `after` (both kept in the
// result, whose rows point into them). `threshold` is positive, in dB.
SurveyComparison compareWorksheets(WorksheetLines before, WorksheetLines after, const StandardValues& standards,
                                   double threshold = kDefaultChangeThreshold);

// The filters of the comparison list: a row is shown when it meets one of the chosen
// conditions, every row when none is chosen.
struct ComparisonFilter {
    bool changed = false;     // |change| >= threshold (degraded or improved)
    bool newlyBelow = false;  // newly at or below its standard value
    bool recovered = false;   // above its standard value again
};
bool rowShown(const ComparisonRow& row, const ComparisonFilter& filter);

// The change as the list and the CSV show it: a sign, then as many decimals as the
// more precise of the two texts has (at least one): "+3.0", "-0.25", "0.0". Empty when
// the row was not compared.
std::string changeText(const ComparisonRow& row);

// The state of a row as the CSV, the window and the printout name it: 追加 / 削除 for a
// place in one survey only, 悪化 / 改善 / 変化なし for a compared level, 比較不可 for a level
// that cannot be compared, empty otherwise. Code page 932.
SjView stateText(const ComparisonRow& row);
// The crossing of the standard value: 基準値以下になった / 基準値以下から回復, or empty.
SjView crossingText(const ComparisonRow& row);

// The comparison as CSV, code page 932, lines ending in CR LF, fields without quoting:
// the header "測定場所,前回No,今回No,帯域,チャンネル,前回,今回,変化(dB),状態,基準値", then one
// line per row in row order: the place name, its 1-based positions (empty where
// absent), the band tab's label, the channel's name, both level texts, the change, the
// state (追加 / 削除 for a place in one survey only, 悪化 / 改善 / 変化なし for a compared
// level, 比較不可 for a level that cannot be compared, empty otherwise) and the
// standard value crossing (基準値以下になった / 基準値以下から回復, or empty).
std::string comparisonCsv(const SurveyComparison& comparison);

}  // namespace mireva
