/*
 * Builds what the survey list shows from a survey's current worksheet and site settings, and
 * answers searches against those listings. listingOf counts whole place blocks after the header
 * lines and gathers their names, one per line, which listingMatches later walks. Matching runs
 * over code page 932 bytes character by character, so a search never starts inside a double-byte
 * character. selectionText and readSelectionText turn the channel selection into five
 * blank-separated digit fields and back; any nonzero entry is written as 1.
 */
#include "surveys/survey.h"

#include <ctime>

#include "core/cp932.h"
#include "core/text.h"
#include "core/worksheet_document.h"
#include "core/worksheet_layout.h"
#include "settings/settings_file.h"

namespace mireva {
namespace {

// Only a to z are folded; every other byte, including those above 0x7F, passes unchanged.
char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `text` holds `part` starting at a character boundary, ASCII letters in
// either case; the second byte of a double-byte character is compared as it is.
bool containsCharacters(std::string_view text, std::string_view part) {
    // An empty part is found in any text, including an empty one.
    if (part.empty()) return true;
    // A match may start only where part still fits in what is left of text, which also keeps the
    // two-byte compare below within text.
    for (size_t start = 0; start + part.size() <= text.size();) {
        size_t i = start, j = 0;
        while (j < part.size()) {
            // A lead byte of part is compared with its trail byte exactly, so a trail byte in the
            // ASCII letter range is never folded. A lead byte at the very end of part has no trail
            // byte and is compared alone.
            if (isCp932LeadByte(static_cast<unsigned char>(part[j])) && j + 1 < part.size()) {
                if (text[i] != part[j] || text[i + 1] != part[j + 1]) break;
                i += 2;
                j += 2;
            } else {
                if (foldAscii(text[i]) != foldAscii(part[j])) break;
                ++i;
                ++j;
            }
        }
        if (j == part.size()) return true;
        // Starts advance by whole characters of text. For the bytes 0x82 0x61 0x41, a search for
        // "a" skips position 1, where 0x61 is a trail byte, and matches at position 2, because
        // 0x41 ("A") folds equal to "a".
        start += isCp932LeadByte(static_cast<unsigned char>(text[start])) ? 2 : 1;
    }
    return false;
}

void appendDigits(std::string& out, const int* values, size_t count) {
    // Any nonzero value becomes '1'.
    for (size_t i = 0; i < count; ++i) out += values[i] != 0 ? '1' : '0';
}

bool readDigits(std::string_view field, int* values, size_t count) {
    // The field needs exactly one digit per entry. Other lengths or characters fail, possibly
    // after some values were already written.
    if (field.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (field[i] != '0' && field[i] != '1') return false;
        values[i] = field[i] - '0';
    }
    return true;
}

}  // namespace

// Fills the listing fields from the settings text and the worksheet; id, readAt and changedAt stay
// 0 for the caller to set.
SurveyListing listingOf(std::string_view worksheet, std::string_view siteSettings) {
    SurveyListing listing;
    // Default-constructed, not ReportSettings::defaults(), so a field missing from the settings
    // text stays empty in the listing.
    ReportSettings settings;
    readSiteSettings(siteSettings, settings);
    listing.property = settings.printData2.properName;
    listing.testDate = settings.printData2.measureDate;
    listing.tester = settings.printData2.measureName;

    LineCursor lines(worksheet);
    std::string_view line;
    size_t index = 0, placeLines = 0;
    std::vector<std::string_view> names;
    while (lines.next(line)) {
        // The first kHeaderLines lines belong to no place.
        if (index++ < static_cast<size_t>(kHeaderLines)) continue;
        // Places are blocks of kRowsPerPlace lines; the name is taken from the line at offset
        // BlockRow::Level within each block.
        if (placeLines % kRowsPerPlace == static_cast<size_t>(BlockRow::Level)) names.push_back(placeNameOf(line));
        ++placeLines;
    }
    // Integer division counts only complete blocks.
    listing.places = static_cast<int>(placeLines / kRowsPerPlace);
    // A block that is cut short may still have pushed a name when it reached its level row; resize
    // drops that name so that names and places agree.
    names.resize(static_cast<size_t>(listing.places));  // a trailing part of a block is no place
    for (std::string_view name : names) {
        listing.placeNames += name;
        // Each name is followed by '\n', so listingMatches reads the names back line by line and a
        // match never spans two names.
        listing.placeNames += '\n';
    }
    return listing;
}

bool listingMatches(const SurveyListing& listing, SjView searchText) {
    // Blanks around the search text are ignored; a text of blanks only matches every listing.
    const std::string_view text = trimSpaces(searchText.bytes);
    if (text.empty()) return true;
    // The property and the tester are searched as whole texts.
    if (containsCharacters(listing.property, text) || containsCharacters(listing.tester, text)) return true;
    LineCursor names(listing.placeNames);
    std::string_view name;
    // Each place name is searched on its own line.
    while (names.next(name))
        if (containsCharacters(name, text)) return true;
    return false;
}

// Positions come out in ascending order, as the listings are ordered.
std::vector<size_t> filterListings(const std::vector<SurveyListing>& listings, SjView searchText) {
    std::vector<size_t> shown;
    shown.reserve(listings.size());
    for (size_t i = 0; i < listings.size(); ++i)
        if (listingMatches(listings[i], searchText)) shown.push_back(i);
    return shown;
}

// The survey `current` is left out. Same-property listings come first and all others after, each
// group keeping list order.
std::vector<size_t> comparisonCandidates(const std::vector<SurveyListing>& listings, SurveyId current,
                                         std::string_view property) {
    // Two lists joined at the end make a stable partition: no listing changes places within its
    // group.
    std::vector<size_t> same, other;
    for (size_t i = 0; i < listings.size(); ++i) {
        // Listings are compared by id alone, so a listing with the same property but the id
        // `current` is left out.
        if (listings[i].id == current) continue;
        (listings[i].property == property ? same : other).push_back(i);
    }
    same.insert(same.end(), other.begin(), other.end());
    return same;
}

// Uses localtime_r, so the text follows the process's time zone.
std::string surveyTimeText(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[32];
    // The format gives 16 characters, well within 32. strftime returns 0 when the text does not
    // fit, which would make the result empty.
    const size_t n = std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M", &local);
    return std::string(buffer, n);
}

std::int64_t surveyNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string selectionText(const SummarySets& s) {
    std::string out;
    // Room for one digit per array entry of both sets, three presence digits and the blanks
    // between fields.
    out.reserve(2 * (kDisplayPositionCount + kChannelCount) + 8);
    appendDigits(out, s.current.columnHasValue.data(), s.current.columnHasValue.size());
    out += ' ';
    appendDigits(out, s.current.channelHasValue.data(), s.current.channelHasValue.size());
    out += ' ';
    // The three presence flags are written as a single three-digit field.
    const int presence[3] = {s.current.berPresent, s.current.merPresent, s.current.cnPresent};
    appendDigits(out, presence, 3);
    out += ' ';
    appendDigits(out, s.savedColumnHasValue.data(), s.savedColumnHasValue.size());
    out += ' ';
    appendDigits(out, s.savedChannelHasValue.data(), s.savedChannelHasValue.size());
    return out;
}

bool readSelectionText(std::string_view text, SummarySets& selection) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Splits at every single blank. Two blanks in a row make an empty field, which then fails its
    // length check.
    for (size_t blank; (blank = text.find(' ', start)) != std::string_view::npos; start = blank + 1)
        fields.push_back(text.substr(start, blank - start));
    fields.push_back(text.substr(start));
    // Exactly five fields are needed; a sixth, or a trailing blank, refuses the text.
    if (fields.size() != 5) return false;
    // Parsed into a local copy, so `selection` is left as it was on any failure.
    SummarySets s;
    int presence[3] = {};
    if (!readDigits(fields[0], s.current.columnHasValue.data(), s.current.columnHasValue.size()) ||
        !readDigits(fields[1], s.current.channelHasValue.data(), s.current.channelHasValue.size()) ||
        !readDigits(fields[2], presence, 3) ||
        !readDigits(fields[3], s.savedColumnHasValue.data(), s.savedColumnHasValue.size()) ||
        !readDigits(fields[4], s.savedChannelHasValue.data(), s.savedChannelHasValue.size()))
        return false;
    s.current.berPresent = presence[0];
    s.current.merPresent = presence[1];
    s.current.cnPresent = presence[2];
    // Assigned only after every field has been read.
    selection = s;
    return true;
}

}  // namespace mireva
