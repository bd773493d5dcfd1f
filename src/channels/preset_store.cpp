/*
 * Keeps channel-setting presets as numbered slots spread over three files: the check-box line, the
 * broadcaster-name line and the BER/MER/CN switch line that preset_lines builds, one line per slot
 * in each file. Saving one slot rewrites the whole file as kPresetSlotCount CRLF-ended lines. The
 * other slots keep their old lines, or get the file's placeholder where the file has none. Loading
 * needs the check line and applies the names and switches only where their files can be read.
 */
#include "channels/preset_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "channels/preset_lines.h"
#include "core/error_reason.h"
#include "core/file_io.h"
#include "core/text.h"

namespace mireva {
namespace fs = std::filesystem;

PresetFiles PresetFiles::in(const DataLocations& locations) {
    return PresetFiles{
        {locations.checklist(), kCheckPlaceholder},
        {locations.bcnamelist(), kNamePlaceholder},
        {locations.bermercnlist(), kSwitchPlaceholder},
    };
}

bool probeChannelSettingsFolder(const DataLocations& locations, std::string* error) {
    std::error_code ec;
    // An error from creating the folder is ignored; the append probe on the check list file
    // decides the result and reports into error.
    fs::create_directories(locations.channelSettingsFolder(), ec);
    if (error) error->clear();
    return probeByAppending(locations.checklist(), error);
}

std::optional<std::string> readPresetLine(const fs::path& file, int n) {
    std::string content;
    if (!readWholeFile(file, content)) return std::nullopt;
    LineCursor cursor(content);
    std::string_view line;
    // Lines are counted from 1. A readable file with fewer than n lines gives an empty string;
    // only an unreadable file gives nullopt.
    for (int i = 1; cursor.next(line); ++i)
        if (i == n) return std::string(line);
    return std::string();
}

bool savePresetLine(const PresetFile& file, int n, std::string_view text, std::string* error) {
    // Slot numbers outside 1 to kPresetSlotCount are refused before any file is read or written.
    if (n < 1 || n > kPresetSlotCount) {
        if (error) *error = pathToUtf8(file.file) + ": no slot " + std::to_string(n);
        return false;
    }
    std::string old;
    if (!readWholeFile(file.file, old)) {
        // errno is taken at once, because the exists check below may change it.
        const int readError = errno;
        std::error_code ec;
        // When exists itself fails, that counts as an existing file, so the write is refused
        // rather than risked.
        if (fs::exists(file.file, ec) || ec) {
            // There is a file, but its other slots cannot be read: writing now would lose them.
            if (error) *error = pathToUtf8(file.file) + ": " + errorReason(readError);
            return false;
        }
        old.clear();  // no file yet: the other two lines become placeholders
    }
    std::string out;
    LineCursor cursor(old);
    for (int i = 1; i <= kPresetSlotCount; ++i) {
        std::string_view oldLine;
        bool hasOld = cursor.next(oldLine);
        if (i == n)
            out += text;
        else
            out += hasOld ? oldLine : file.placeholder;
        out += "\r\n";
    }
    return replaceFileContent(file.file, out, error);
}

PresetSaveResult savePresetParts(const PresetFiles& files, int slot, const ChannelSettingsState& state) {
    PresetSaveResult result;
    // Each of the three files is tried even after an earlier one failed. Their messages are joined
    // with newlines, and each part's success is recorded on its own.
    auto save = [&](const PresetFile& file, const std::string& text) {
        std::string e;
        if (savePresetLine(file, slot, text, &e)) return true;
        if (!result.error.empty()) result.error += '\n';
        result.error += e;
        return false;
    };
    result.checks = save(files.checks, checkLineOf(state));
    result.names = save(files.names, nameLineOf(state.names));
    result.switches = save(files.switches, switchLineOf(state));
    return result;
}

bool savePreset(const PresetFiles& files, int slot, const ChannelSettingsState& state, std::string* error) {
    PresetSaveResult result = savePresetParts(files, slot, state);
    if (error) *error = result.error;
    return result.all();
}

bool loadPreset(const PresetFiles& files, int slot, ChannelSettingsState& state) {
    std::optional<std::string> checks = readPresetLine(files.checks.file, slot);
    // A readable file that is too short gives an empty line, which still applies and clears every
    // box. An unreadable name or switch file leaves those fields of state unchanged.
    if (!checks) return false;
    applyCheckLine(*checks, state);
    if (std::optional<std::string> names = readPresetLine(files.names.file, slot)) applyNameLine(*names, state.names);
    if (std::optional<std::string> switches = readPresetLine(files.switches.file, slot))
        applySwitchLine(*switches, state);
    return true;
}

}  // namespace mireva
