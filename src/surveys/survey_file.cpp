/*
 * Writes and reads the file that carries one survey. surveyFileBytes lays out the magic, the
 * version, tagged records holding the packed texts and the paths, and a closing END. record
 * holding a CRC-32. readSurveyFile checks the same layout in reverse: it collects records by tag,
 * then requires and copies the known ones. It unpacks the survey before handing anything back. The
 * set of tags the writer always emits and the set the reader requires must stay the same.
 */
#include "surveys/survey_file.h"

#include <cstdint>
#include <map>

#include "core/cp932.h"

namespace mireva {
namespace {

// looksLikeSurveyFile compares this as a prefix; its size is where the version field starts.
constexpr std::string_view kMagic{"\x89MIREVA-SURVEY\r\n\x1a\n", 18};
// The version written. The reader refuses 0 as damaged and anything larger as newer.
constexpr std::uint32_t kVersion = 1;
constexpr std::string_view kEndTag = "END.";

// Little-endian: the low byte comes first, and only the low `bytes` bytes are kept. The value 1 as
// 4 bytes is 01 00 00 00.
void putInteger(std::string& out, std::uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller makes sure that `count` bytes from `at` are within `bytes`.
std::uint64_t integerAt(std::string_view bytes, size_t at, size_t count) {
    std::uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// The header is 4 tag bytes and an 8-byte length, the 12 bytes that the reader steps over; a tag
// must be exactly four characters.
void putRecord(std::string& out, std::string_view tag, std::string_view bytes) {
    out += tag;
    putInteger(out, bytes.size(), 8);
    out += bytes;
}

// A negative time goes through its unsigned two's-complement form; the reader casts back to int64
// and restores it.
std::string integerBytes(std::int64_t value) {
    std::string out;
    putInteger(out, static_cast<std::uint64_t>(value), 8);
    return out;
}

}  // namespace

std::string surveyFileBytes(const PackedSurvey& s) {
    std::string out(kMagic);
    putInteger(out, kVersion, 4);
    putRecord(out, "TABL", s.locationTable);
    putRecord(out, "WSRD", s.worksheetAsRead);
    // WSNW is left out while the worksheet is as read. The reader calls a WSNW that is present but
    // empty damaged, so emptiness means only "absent".
    if (!s.worksheet.empty()) putRecord(out, "WSNW", s.worksheet);
    putRecord(out, "SELE", s.selection);
    putRecord(out, "SETT", s.siteSettings);
    putRecord(out, "ELOG", s.errorLog);
    putRecord(out, "TPTH", s.tablePath);
    putRecord(out, "DPTH", s.dataFolder);
    putRecord(out, "RDAT", integerBytes(s.readAt));
    putRecord(out, "CHAT", integerBytes(s.changedAt));
    // The CRC covers every byte written so far, magic and version included, but not the END.
    // record itself.
    std::string crc;
    putInteger(crc, crc32Of(out), 4);
    putRecord(out, kEndTag, crc);
    return out;
}

bool looksLikeSurveyFile(std::string_view bytes) { return bytes.starts_with(kMagic); }

SurveyFileProblem readSurveyFile(std::string_view bytes, PackedSurvey& packed, Survey& survey) {
    if (!looksLikeSurveyFile(bytes)) return SurveyFileProblem::Foreign;
    size_t at = kMagic.size();
    // Four bytes are needed for the version.
    if (bytes.size() < at + 4) return SurveyFileProblem::Damaged;
    const std::uint64_t version = integerAt(bytes, at, 4);
    if (version == 0) return SurveyFileProblem::Damaged;
    if (version > kVersion) return SurveyFileProblem::Newer;
    at += 4;

    std::map<std::string_view, std::string_view> records;
    bool ended = false;
    while (at < bytes.size()) {
        // Fewer than 12 remaining bytes cannot hold a record header.
        if (bytes.size() - at < 12) return SurveyFileProblem::Damaged;
        const std::string_view tag = bytes.substr(at, 4);
        const std::uint64_t length = integerAt(bytes, at + 4, 8);
        // Compared against what remains rather than by adding, so a huge length cannot wrap the
        // sum at + 12 + length.
        if (length > bytes.size() - at - 12) return SurveyFileProblem::Damaged;
        const std::string_view content = bytes.substr(at + 12, static_cast<size_t>(length));
        if (tag == kEndTag) {
            // END. must hold exactly 4 bytes, end exactly at the end of the file, and match the
            // CRC of everything before its tag, so bytes added after it also count as damage.
            if (length != 4 || at + 16 != bytes.size() || integerAt(content, 0, 4) != crc32Of(bytes.substr(0, at)))
                return SurveyFileProblem::Damaged;
            ended = true;
        } else if (!records.emplace(tag, content).second) {
            return SurveyFileProblem::Damaged;
        }
        // Cannot pass the end of `bytes`: the length was checked above.
        at += 12 + static_cast<size_t>(length);
    }
    // A file without END. was cut short.
    if (!ended) return SurveyFileProblem::Damaged;

    for (const char* required : {"TABL", "WSRD", "SELE", "SETT", "ELOG", "TPTH", "DPTH", "RDAT", "CHAT"})
        if (!records.count(required)) return SurveyFileProblem::Damaged;
    // Each time must be exactly the 8 bytes that integerAt reads.
    if (records["RDAT"].size() != 8 || records["CHAT"].size() != 8) return SurveyFileProblem::Damaged;
    PackedSurvey p;
    p.locationTable = records["TABL"];
    p.worksheetAsRead = records["WSRD"];
    // Without WSNW the worksheet stays empty, meaning "as read", the same convention the library
    // uses.
    if (records.count("WSNW")) {
        p.worksheet = records["WSNW"];
        if (p.worksheet.empty()) return SurveyFileProblem::Damaged;
    }
    p.selection = records["SELE"];
    p.siteSettings = records["SETT"];
    p.errorLog = records["ELOG"];
    p.tablePath = records["TPTH"];
    p.dataFolder = records["DPTH"];
    p.readAt = static_cast<std::int64_t>(integerAt(records["RDAT"], 0, 8));
    p.changedAt = static_cast<std::int64_t>(integerAt(records["CHAT"], 0, 8));
    // Every packed text must unpack. `packed` is assigned only after that succeeds.
    if (!unpackSurvey(p, survey)) return SurveyFileProblem::Damaged;
    packed = std::move(p);
    return SurveyFileProblem::None;
}

const Sj& surveyFileProblemText(SurveyFileProblem problem) {
    switch (problem) {
        case SurveyFileProblem::Foreign:
            return sj("Mireva３の測定記録ファイルではありません。");
        case SurveyFileProblem::Damaged:
            return sj("ファイルが壊れています。");
        case SurveyFileProblem::Newer:
            return sj("新しいバージョンのMireva３で書き出されたファイルです。");
        case SurveyFileProblem::None:
            break;
    }
    // None yields an empty text; it is static, so the returned reference stays valid after the
    // call.
    static const Sj none;
    return none;
}

}  // namespace mireva
