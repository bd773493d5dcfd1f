/*
 * Reads and rewrites Mireva.ini as a list of lines. splitProfile cuts the text into lines that
 * keep their own line ends, classify tells section, key and other lines apart, and writeSection
 * edits that list for one section before rewriteSections joins it back and replaces the file.
 * Reading goes through sectionValues, which gathers one section's keys into a map that the fill
 * functions look up with per-key defaults and capacities. The KeyValue lists built from a
 * ReportSettings fix the key order of every write, and the same lists feed both the file rewrite
 * and siteSettingsText.
 */
#include "settings/settings_file.h"
#include "core/cp932.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/data_locations.h"
#include "core/error_reason.h"
#include "core/file_io.h"
#include "core/text.h"

namespace mireva {
namespace fs = std::filesystem;

namespace {

// Also drops a CR at the end, so a CR LF line cut at "\n" compares like an LF line; blank-only
// input gives an empty view.
std::string_view trimBlanks(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
    size_t e = s.size();
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// One line of the file with its own line end ("\r\n", "\n" or none for a last line
// without one), so untouched lines are written back exactly.
struct ProfileLine {
    std::string text;
    std::string eol;
};

enum class LineKind { Other, Section, Key };

struct LineInfo {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

// Blanks are trimmed before the first character is tested, so "  ;x" is a note and "  [A] tail"
// names section "A". A key splits at the first "=", so "K=a=b" has value "a=b" and "=x" is a key
// with an empty name. The returned views point into `text`, which must outlive them.
LineInfo classify(std::string_view text) {
    LineInfo info;
    std::string_view t = trimBlanks(text);
    if (t.empty() || t.front() == ';') return info;
    // A section line holds its name in square brackets; a "[" without its "]" (a note
    // such as "[checked") starts no section and is read like any other line.
    const size_t close = t.front() == '[' ? t.find(']') : std::string_view::npos;
    if (close != std::string_view::npos) {
        info.kind = LineKind::Section;
        info.name = trimBlanks(t.substr(1, close - 1));
        return info;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return info;
    info.kind = LineKind::Key;
    info.name = trimBlanks(t.substr(0, eq));
    info.value = trimBlanks(t.substr(eq + 1));
    return info;
}

// Empty content gives no lines, and a final "\n" adds no empty last line: "a\r\nb" gives
// {"a","\r\n"} and {"b",""}, while "a\n" gives only {"a","\n"}.
std::vector<ProfileLine> splitProfile(std::string_view content) {
    std::vector<ProfileLine> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t lf = content.find('\n', pos);
        if (lf == std::string_view::npos) {
            lines.push_back({std::string(content.substr(pos)), ""});
            break;
        }
        const bool crlf = lf > pos && content[lf - 1] == '\r';
        const size_t end = crlf ? lf - 1 : lf;
        lines.push_back({std::string(content.substr(pos, end - pos)), crlf ? "\r\n" : "\n"});
        pos = lf + 1;
    }
    return lines;
}

// The keys of the first section named `section`, upper-cased, first occurrence of
// each key only.
using SectionValues = std::unordered_map<std::string, std::string>;

SectionValues sectionValues(std::string_view content, std::string_view section) {
    SectionValues values;
    bool inSection = false;
    bool seen = false;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t lf = content.find('\n', pos);
        std::string_view line = content.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        pos = lf == std::string_view::npos ? content.size() : lf + 1;
        LineInfo info = classify(line);
        if (info.kind == LineKind::Section) {
            // Any header after the wanted section ends the scan, so keys of a later section with
            // the same name are never read.
            if (inSection) break;
            if (!seen && equalsIgnoringAsciiCase(info.name, section)) inSection = seen = true;
        } else if (inSection && info.kind == LineKind::Key) {
            // emplace keeps the first value of a repeated key; names are upper-cased here and in
            // valueOf, so lookups ignore ASCII case.
            values.emplace(asciiUpper(info.name), std::string(info.value));
        }
    }
    return values;
}

struct KeyValue {
    std::string key;
    std::string value;
};

// Each CR and LF becomes one blank, so "a\r\nb" is written as "a  b".
std::string oneLine(std::string_view value) {
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    return v;
}

// Applies the private-profile write rule for a whole section to the file's lines.
void writeSection(std::vector<ProfileLine>& lines, std::string_view section, const std::vector<KeyValue>& keys) {
    // header stays at lines.size() when no line heads this section; only the first matching header
    // is edited.
    size_t header = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        LineInfo info = classify(lines[i].text);
        if (info.kind == LineKind::Section && equalsIgnoringAsciiCase(info.name, section)) {
            header = i;
            break;
        }
    }
    // A missing section is appended: a last line without a line end first gets CR LF, and a blank
    // line goes before the header unless the last line is already blank; an empty list gets the
    // header as its first line.
    if (header == lines.size()) {
        if (!lines.empty()) {
            if (lines.back().eol.empty()) lines.back().eol = "\r\n";
            if (!trimBlanks(lines.back().text).empty()) lines.push_back({"", "\r\n"});
        }
        lines.push_back({"[" + std::string(section) + "]", "\r\n"});
        for (const KeyValue& kv : keys) lines.push_back({kv.key + "=" + oneLine(kv.value), "\r\n"});
        return;
    }
    // end is the next section header or lines.size(); the section body is header+1 up to end.
    size_t end = header + 1;
    while (end < lines.size() && classify(lines[end].text).kind != LineKind::Section) ++end;

    for (const KeyValue& kv : keys) {
        std::string text = kv.key + "=" + oneLine(kv.value);
        bool replaced = false;
        // Only the first line holding the key is rewritten, keeping its line end; later duplicates
        // stay untouched, in step with the reader taking the first occurrence.
        for (size_t i = header + 1; i < end; ++i) {
            LineInfo info = classify(lines[i].text);
            if (info.kind == LineKind::Key && equalsIgnoringAsciiCase(info.name, kv.key)) {
                lines[i].text = std::move(text);
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        // After the last non-blank line of the section, so blank lines that separate
        // it from the next section stay where they are.
        size_t at = end;
        while (at > header + 1 && trimBlanks(lines[at - 1].text).empty()) --at;
        // at is at least header+1, so lines[at-1] exists (at worst the header itself).
        if (lines[at - 1].eol.empty()) lines[at - 1].eol = "\r\n";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), ProfileLine{std::move(text), "\r\n"});
        // end moves with the insertion so the next key's search covers the line just added.
        ++end;
    }
}

struct SectionKeys {
    std::string_view section;
    std::vector<KeyValue> keys;
};

// Applies the write rule of each section in turn and replaces the file in one step.
bool rewriteSections(const fs::path& path, const std::vector<SectionKeys>& sections, std::string* error) {
    std::string content;
    if (!readWholeFile(path, content)) {
        // errno is taken at once, before fs::exists can change it.
        const int readError = errno;
        // A file that exists but cannot be read must not be replaced by one holding
        // only this section: the other sections would be lost.
        std::error_code ec;
        if (fs::exists(path, ec)) {
            if (error) *error = pathToUtf8(path) + ": " + errorReason(readError);
            return false;
        }
        // A missing file counts as empty content, so the first write creates it with only the
        // written sections.
        content.clear();
    }
    // Every section edits the same line list, so writeSite changes the file in one
    // replaceFileContent call.
    std::vector<ProfileLine> lines = splitProfile(content);
    size_t keyCount = 0;
    for (const SectionKeys& s : sections) {
        writeSection(lines, s.section, s.keys);
        keyCount += s.keys.size();
    }
    std::string out;
    out.reserve(content.size() + keyCount * 16);
    for (const ProfileLine& line : lines) {
        out += line.text;
        out += line.eol;
    }
    std::string failure;
    if (!replaceFileContent(path, out, &failure)) {
        if (error) *error = failure;
        return false;
    }
    // Cleared on success, so a caller reusing one string sees no older message.
    if (error) error->clear();
    return true;
}

bool rewrite(const fs::path& path, std::string_view section, std::vector<KeyValue> keys, std::string* error) {
    return rewriteSections(path, {{section, std::move(keys)}}, error);
}

// The fallback goes through cp932Prefix too, so a default longer than `capacity` is cut as well.
std::string valueOf(const SectionValues& values, std::string_view key, std::string_view fallback, size_t capacity) {
    auto it = values.find(asciiUpper(key));
    std::string_view v = it == values.end() ? fallback : std::string_view(it->second);
    return std::string(cp932Prefix(v, capacity));
}

// Index i names the field of the i-th pointer of printFields; the two lists must stay in the same
// order.
constexpr const char* kPrintData2Keys[kPrintData2Count] = {"REPORT",      "SUBJECT", "TITLE",       "PROPERNAME",
                                                           "MEASUREDATE", "WEATHER", "MEASURENAME", "MEASUREEQUIP",
                                                           "FOOTER",      "ADDNOTE"};

std::array<std::string*, kPrintData2Count> printFields(PrintData2& p) {
    return {&p.report,  &p.subject,     &p.title,        &p.properName, &p.measureDate,
            &p.weather, &p.measureName, &p.measureEquip, &p.footer,     &p.addNote};
}

// A fresh defaults() gives each missing key its default instead of leaving what `s` held before.
void fillPrintData2(std::string_view content, ReportSettings& s) {
    SectionValues values = sectionValues(content, "PrintData2");
    ReportSettings d = ReportSettings::defaults();
    auto fields = printFields(s.printData2);
    auto defaults = printFields(d.printData2);
    for (int i = 0; i < kPrintData2Count; ++i) {
        // Only the last key, ADDNOTE, gets 1023; the other nine get 255.
        size_t capacity = i == kPrintData2Count - 1 ? kAddNoteCapacity : kPrintDataCapacity;
        *fields[i] = valueOf(values, kPrintData2Keys[i], *defaults[i], capacity);
    }
}

void fillFormatNames(const std::string& content, ReportSettings& s) {
    SectionValues values = sectionValues(content, "FormatName");
    ReportSettings d = ReportSettings::defaults();
    s.format1 = valueOf(values, "FORMAT1", d.format1, kFormatNameCapacity);
    s.format2 = valueOf(values, "FORMAT2", d.format2, kFormatNameCapacity);
}

// A missing key reads as "0.0", whatever defaults() holds.
void fillStandardValues(std::string_view content, ReportSettings& s) {
    SectionValues values = sectionValues(content, "StandardValue");
    for (int k = 0; k < kStandardValueCount; ++k)
        s.standardValues[k] = valueOf(values, standardValueKey(k), "0.0", kStandardValueCapacity);
}

void fillBroadcasterNames(std::string_view content, ReportSettings& s) {
    SectionValues values = sectionValues(content, "BCName");
    for (int c = 0; c < kChannelCount; ++c)
        s.broadcasterNames[c] = valueOf(values, broadcasterKey(c), "", kBroadcasterNameCapacity);
}

std::vector<KeyValue> printData2Keys(const ReportSettings& s) {
    // A copy, because printFields takes a non-const PrintData2.
    ReportSettings copy = s;
    auto fields = printFields(copy.printData2);
    std::vector<KeyValue> keys;
    for (int i = 0; i < kPrintData2Count; ++i) keys.push_back({kPrintData2Keys[i], *fields[i]});
    return keys;
}

std::vector<KeyValue> standardValueKeys(const ReportSettings& s) {
    std::vector<KeyValue> keys;
    for (int k = 0; k < kStandardValueCount; ++k) keys.push_back({standardValueKey(k), s.standardValues[k]});
    return keys;
}

std::vector<KeyValue> broadcasterNameKeys(const ReportSettings& s) {
    std::vector<KeyValue> keys;
    keys.reserve(kChannelCount);
    // broadcasterKeyOrder, not channel index order, fixes where keys are written: all BS channels
    // before all 110-degree CS channels.
    for (int c : broadcasterKeyOrder()) keys.push_back({broadcasterKey(c), s.broadcasterNames[c]});
    return keys;
}

// FormatName is no part of a site, so site reads and writes leave it alone.
std::vector<SectionKeys> siteSections(const ReportSettings& s) {
    return {
        {"PrintData2", printData2Keys(s)}, {"StandardValue", standardValueKeys(s)}, {"BCName", broadcasterNameKeys(s)}};
}

}  // namespace

// Into an empty list the first header comes with no blank line before it and each later one after
// a blank line: "[PrintData2]\r\nREPORT=...\r\n...\r\n\r\n[StandardValue]\r\n...".
std::string siteSettingsText(const ReportSettings& settings) {
    std::vector<ProfileLine> lines;
    for (const SectionKeys& s : siteSections(settings)) writeSection(lines, s.section, s.keys);
    std::string out;
    for (const ProfileLine& line : lines) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

// format1 and format2 are not read and keep what the caller put in.
void readSiteSettings(std::string_view iniText, ReportSettings& settings) {
    fillPrintData2(iniText, settings);
    fillStandardValues(iniText, settings);
    fillBroadcasterNames(iniText, settings);
}

SettingsFile::SettingsFile(fs::path path) : path_(std::move(path)) {}

fs::path SettingsFile::defaultPath() { return DataLocations(DataLocations::perUserFolder()).settingsFile(); }

// A failed read may leave partial bytes; clearing them makes it read like a missing file.
std::string SettingsFile::content() const {
    std::string content;
    if (!readWholeFile(path_, content)) content.clear();
    return content;
}

void SettingsFile::readPrintData2(ReportSettings& s) const { fillPrintData2(content(), s); }

void SettingsFile::readFormatNames(ReportSettings& s) const { fillFormatNames(content(), s); }

void SettingsFile::readStandardValues(ReportSettings& s) const { fillStandardValues(content(), s); }

void SettingsFile::readBroadcasterNames(ReportSettings& s) const { fillBroadcasterNames(content(), s); }

void SettingsFile::readAll(ReportSettings& s) const { readSettingsText(content(), s); }

std::string SettingsFile::text() const { return content(); }

void readSettingsText(const std::string& iniText, ReportSettings& s) {
    fillPrintData2(iniText, s);
    fillFormatNames(iniText, s);
    fillStandardValues(iniText, s);
    fillBroadcasterNames(iniText, s);
}

void SettingsFile::readSite(ReportSettings& s) const { readSiteSettings(content(), s); }

// Each write reads the file afresh and replaces it whole; two sections written one after the other
// take two replacements.
bool SettingsFile::writePrintData2(const ReportSettings& s, std::string* error) const {
    return rewrite(path_, "PrintData2", printData2Keys(s), error);
}

bool SettingsFile::writeFormatNames(const ReportSettings& s, std::string* error) const {
    return rewrite(path_, "FormatName", {{"FORMAT1", s.format1}, {"FORMAT2", s.format2}}, error);
}

bool SettingsFile::writeStandardValues(const ReportSettings& s, std::string* error) const {
    return rewrite(path_, "StandardValue", standardValueKeys(s), error);
}

bool SettingsFile::writeBroadcasterNames(const ReportSettings& s, std::string* error) const {
    return rewrite(path_, "BCName", broadcasterNameKeys(s), error);
}

bool SettingsFile::writeSite(const ReportSettings& s, std::string* error) const {
    return rewriteSections(path_, siteSections(s), error);
}

}  // namespace mireva
