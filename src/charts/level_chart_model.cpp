/*
 * Turns one comma-separated line of levels into the bar-chart model for a place and a band tab,
 * and maps band tabs to and from their short keys and chart file names. bandLevelsOfLine picks the
 * fields of one tab's channels out of a line. buildLevelChart turns those texts into bars coloured
 * against their standard group's value, adds a line per run of bars sharing a group, and fits the
 * axis. addEarlierLevels then attaches a previous measurement to each existing bar and refits the
 * axis so both sets fit.
 */
#include "charts/level_chart_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "core/cp932.h"
#include "core/text.h"
#include "core/worksheet_layout.h"

namespace mireva {
namespace {

// Space and the control characters from tab to carriage return, the same set isspace uses in the C
// locale.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The number a level text starts with, when it is one a chart can draw.
bool readNumber(std::string_view text, double& value) {
    const std::optional<double> read = readLeadingDecimal(text);
    if (!read) return false;
    value = *read;
    // A number beyond the range of a double reads as the largest one: no bar can show it.
    return std::fabs(value) < std::numeric_limits<double>::max();
}

// A step of 1, 2 or 5 times a power of ten giving at most about eight intervals.
double niceStep(double range) {
    // A range that is zero, negative or NaN falls back to 10. Example: range 37 gives raw 4.625
    // and magnitude 1; 1 and 2 are too small, so the step is 5.
    if (!(range > 0)) return 10;
    const double raw = range / 8;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * magnitude) return m * magnitude;
    return 10 * magnitude;
}

// A trimmed level text that holds a level: a number, or a bound ("<40", ">110") and its
// number. False for a text without a number (its value is then 0).
bool readLevel(std::string_view text, double& value, LevelBound& bound) {
    // The sign is removed before the number is read, so "<40" gives Under and 40. A sign with no
    // number after it keeps its bound but returns false.
    std::string_view number = text;
    bound = LevelBound::None;
    if (!number.empty() && (number.front() == '<' || number.front() == '>')) {
        bound = number.front() == '<' ? LevelBound::Under : LevelBound::Over;
        number.remove_prefix(1);
    }
    if (readNumber(number, value)) return true;
    value = 0;
    return false;
}

// The level axis over 0, every bar (the earlier levels' too) and every standard line,
// in steps of 1, 2 or 5 times a power of ten, with room above the highest for its text.
void fitAxis(LevelChartModel& m) {
    // Both ends start at 0, so the axis always includes zero.
    double low = 0, high = 0;
    const auto take = [&](double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    };
    for (const LevelBar& bar : m.bars) {
        if (bar.hasNumber) take(bar.value);
        if (bar.earlier && bar.earlier->hasNumber) take(bar.earlier->value);
    }
    for (const StandardLine& line : m.standards) take(line.value);
    // Because both ends include 0, the range is empty only when every value taken is 0 or nothing
    // was taken; it then becomes 0 to 10.
    if (high - low <= 0) high = low + 10;
    m.axisStep = niceStep(high - low);
    // Example: bars up to 39 give step 5, axisMin 0 and axisMax 40. 40 − 39 = 1 is under a quarter
    // step, so the axis grows to 45 to leave room for the text.
    m.axisMin = std::floor(low / m.axisStep) * m.axisStep;
    m.axisMax = std::ceil(high / m.axisStep) * m.axisStep;
    if (m.axisMax - high < m.axisStep * 0.25) m.axisMax += m.axisStep;
    if (m.axisMax <= m.axisMin) m.axisMax = m.axisMin + m.axisStep;
}

}  // namespace

// A text holds a level unless it is blank after trimming or is exactly the dash placeholder in the
// byte form sj gives.
bool holdsLevel(std::string_view text) {
    const std::string_view t = trimBlanks(text);
    return !t.empty() && t != sj("－").bytes;
}

// The first kLeadingFields fields are not channels; field kLeadingFields + c holds channel c.
// Catalog tabs count from 1 and bandTab from 0, hence bandTab + 1. The returned texts are views
// into line and are only valid as long as line is.
std::vector<ChannelLevel> bandLevelsOfLine(std::string_view line, int bandTab) {
    std::vector<ChannelLevel> levels;
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    size_t start = 0;
    // start <= size still visits the empty field after a trailing comma.
    for (int field = 0; start <= line.size(); ++field) {
        const size_t comma = line.find(',', start);
        const size_t end = comma == std::string_view::npos ? line.size() : comma;
        const int channel = field - kLeadingFields;
        if (channel >= kChannelCount) break;
        if (channel >= 0 && catalog.channel(channel).tab == bandTab + 1)
            levels.push_back({channel, line.substr(start, end - start)});
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return levels;
}

LevelChartModel buildLevelChart(int placeNumber, std::string_view placeName, int bandTab,
                                const std::vector<ChannelLevel>& levels, const StandardValues& standards,
                                const BroadcasterNameList& names) {
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    LevelChartModel m;
    m.placeNumber = placeNumber;
    m.placeName = std::string(placeName);
    m.bandTab = bandTab;
    if (bandTab >= 0 && bandTab < kBandTabCount) m.bandLabel = catalog.bandTabLabels()[static_cast<size_t>(bandTab)];
    m.title = "No." + std::to_string(placeNumber) + sj("　").bytes + m.placeName + sj("　").bytes + m.bandLabel;

    // limit feeds the colour test for every bar. limitDrawn says whether the standard text is a
    // drawable number, and only then does its group get a line.
    double limit[kStandardValueCount];
    bool limitDrawn[kStandardValueCount];
    for (int k = 0; k < kStandardValueCount; ++k) {
        limit[k] = leadingDecimal(standards[static_cast<size_t>(k)]);
        double v = 0;
        limitDrawn[k] = readNumber(standards[static_cast<size_t>(k)], v);
    }

    for (const ChannelLevel& level : levels) {
        // Invalid channels, channels of other tabs and blank or placeholder texts make no bar, so
        // the bars keep the order of levels.
        if (level.channel < 0 || level.channel >= kChannelCount) continue;
        if (catalog.channel(level.channel).tab != bandTab + 1 || !holdsLevel(level.text)) continue;
        LevelBar bar;
        bar.channel = level.channel;
        bar.channelText = catalog.channel(level.channel).name;
        bar.broadcaster = names[static_cast<size_t>(level.channel)];
        bar.valueText = std::string(trimBlanks(level.text));
        bar.standardKey = standardKeyOfChannel(level.channel);
        bar.hasNumber = readLevel(bar.valueText, bar.value, bar.bound);
        // The judgement reads the whole text, so "<40" counts as 0 there: the colour
        // keeps to that verdict while the bar stands at the stated bound.
        bar.belowStandard = leadingDecimal(level.text) <= limit[bar.standardKey];
        bar.colour = bar.belowStandard ? kBelowStandardBarColour : kLevelBarColour;
        m.bars.push_back(std::move(bar));
    }

    // One line per run of bars of the same standard group.
    for (size_t i = 0; i < m.bars.size();) {
        size_t j = i;
        const int key = m.bars[i].standardKey;
        while (j + 1 < m.bars.size() && m.bars[j + 1].standardKey == key) ++j;
        if (limitDrawn[key]) {
            StandardLine line;
            line.key = key;
            line.label = standardValueLabel(key).bytes;
            line.valueText = standards[static_cast<size_t>(key)];
            line.value = limit[key];
            line.firstBar = static_cast<int>(i);
            line.lastBar = static_cast<int>(j);
            m.standards.push_back(std::move(line));
        }
        i = j + 1;
    }

    fitAxis(m);
    return m;
}

void addEarlierLevels(LevelChartModel& chart, const std::vector<ChannelLevel>& earlier, std::string_view label) {
    chart.earlierLabel = std::string(label);
    for (LevelBar& bar : chart.bars) {
        // Clearing first means a bar with no usable earlier text loses any value from a previous
        // call, so each call replaces the earlier set instead of merging with it. A channel found
        // only in earlier adds no bar.
        bar.earlier.reset();
        const auto level = std::find_if(earlier.begin(), earlier.end(),
                                        [&bar](const ChannelLevel& l) { return l.channel == bar.channel; });
        if (level == earlier.end() || !holdsLevel(level->text)) continue;
        EarlierLevel e;
        e.valueText = std::string(trimBlanks(level->text));
        e.hasNumber = readLevel(e.valueText, e.value, e.bound);
        bar.earlier = std::move(e);
    }
    // fitAxis also reads bar.earlier, so the axis stretches to fit the earlier values too.
    fitAxis(chart);
}

namespace {
constexpr const char* kTabKeys[kBandTabCount] = {"UHF",     "BSCS", "CATV", "CATVUP", "JCSAT3A",
                                                 "JCSAT4B", "SCC",  "FM",   "SKYP",   "LTEPILOT"};
}

const char* bandTabKey(int tab) { return tab >= 0 && tab < kBandTabCount ? kTabKeys[tab] : ""; }

// A name matches a key with its own lowercase letters raised to upper case, so "cAtV" matches
// CATV. It can also match a catalog tab label exactly, or be a digit string of one or two
// characters that counts tabs from 1. Anything else gives -1.
int bandTabOfName(std::string_view name) {
    for (int t = 0; t < kBandTabCount; ++t) {
        const std::string_view key = kTabKeys[t];
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return a == (b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b);
            }))
            return t;
        if (name == ChannelCatalog::instance().bandTabLabels()[static_cast<size_t>(t)]) return t;
    }
    if (!name.empty() && name.size() <= 2 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int n = static_cast<int>(leadingInteger(name));
        if (n >= 1 && n <= kBandTabCount) return n - 1;
    }
    return -1;
}

// The place number is padded to four digits: place 7, tab 2 and extension "png" give
// "0007_CATV.png". Longer numbers keep all their digits.
std::string levelChartFileName(int placeNumber, int bandTab, std::string_view extension) {
    std::string number = std::to_string(placeNumber);
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    std::string name = number + "_" + bandTabKey(bandTab) + ".";
    name += extension;
    return name;
}

}  // namespace mireva
