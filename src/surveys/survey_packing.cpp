/*
 * Packs each survey text as an eight-byte little-endian size followed by a zlib stream, and
 * unpacks it either whole into a string or in one-megabyte pieces handed to a callback. Both
 * unpack paths refuse a blob before allocating anything when its stated size is too large, and
 * accept it only when the stream ends at exactly that size with no input left. packSurvey and
 * unpackSurvey apply this to every text of a Survey, keeping the current worksheet only when it
 * differs from the worksheet as read.
 */
#include "surveys/survey_packing.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <thread>

namespace mireva {
namespace {

// zlib's level: at the default level a generated site dense with values packs to
// about a fourteenth of its size (the bundled sample, mostly empty marks, to a
// thirtieth); the packing runs on the saver's thread, away from the user's edits.
constexpr int kCompressionLevel = Z_DEFAULT_COMPRESSION;

constexpr size_t kSizeBytes = 8;

// No survey text comes near this; a blob stating more is damaged (and is never
// allocated).
constexpr std::uint64_t kMaxRawSize = std::uint64_t{1} << 31;

// zlib cannot compress better than about 1032 to 1.
constexpr std::uint64_t kMaxRatio = 1100;

void putSize(std::string& out, std::uint64_t size) {
    // Least significant byte first: a size of 300 (0x12C) is written as 2C 01 followed by six zero
    // bytes.
    for (size_t i = 0; i < kSizeBytes; ++i) out += static_cast<char>((size >> (8 * i)) & 0xFF);
}

std::uint64_t sizeAt(std::string_view bytes) {
    std::uint64_t size = 0;
    // Reads the first eight bytes without checking the length, so callers first make sure the blob
    // holds at least kSizeBytes.
    for (size_t i = 0; i < kSizeBytes; ++i) size |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return size;
}

}  // namespace

std::string packBytes(std::string_view raw) {
    std::string out;
    putSize(out, raw.size());
    z_stream stream{};
    deflateInit(&stream, kCompressionLevel);
    // deflateBound gives the largest output one Z_FINISH call can produce for this input, so a
    // single deflate call fits and the string is then trimmed to total_out.
    out.resize(kSizeBytes + deflateBound(&stream, static_cast<uLong>(raw.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + kSizeBytes);
    stream.avail_out = static_cast<uInt>(out.size() - kSizeBytes);
    deflate(&stream, Z_FINISH);
    out.resize(kSizeBytes + stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool unpackBytes(std::string_view packed, std::string& raw) {
    if (packed.size() < kSizeBytes) return false;
    const std::uint64_t size = sizeAt(packed);
    const std::string_view compressed = packed.substr(kSizeBytes);
    // Checked before the buffer is allocated: with 10 compressed bytes the stated size may be at
    // most 10 × 1100 + 64 = 11064, so a damaged header cannot ask for a huge string.
    if (size > kMaxRawSize || size > compressed.size() * kMaxRatio + 64) return false;
    std::string out(static_cast<size_t>(size), '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // The stream must end exactly at the stated size and take every compressed byte.
    const bool whole = result == Z_STREAM_END && stream.total_out == size && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole) return false;
    raw = std::move(out);
    return true;
}

bool unpackInto(std::string_view packed, const std::function<bool(std::string_view piece)>& sink) {
    if (packed.size() < kSizeBytes) return false;
    const std::uint64_t size = sizeAt(packed);
    const std::string_view compressed = packed.substr(kSizeBytes);
    if (size > kMaxRawSize || size > compressed.size() * kMaxRatio + 64) return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    // The buffer is reused each round, so a piece handed to sink holds only until the next inflate
    // call overwrites it.
    std::string piece(std::size_t{1} << 20, '\0');
    int result = Z_OK;
    bool ok = true;
    while (ok && result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_out = static_cast<uInt>(piece.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = piece.size() - stream.avail_out;
        // Fails when zlib reports an error, when the output already runs past the stated size, or
        // when a round gives no bytes while not at the end, so the loop cannot go round without
        // progress.
        if ((result != Z_OK && result != Z_STREAM_END) || stream.total_out > size || (produced == 0 && result == Z_OK))
            ok = false;
        else if (produced > 0)
            ok = sink(std::string_view(piece.data(), produced));
    }
    // A stream that ends short of the stated size fails only here, after sink has already seen its
    // pieces.
    ok = ok && stream.total_out == size && stream.avail_in == 0;
    inflateEnd(&stream);
    return ok;
}

std::uint32_t crc32Of(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!bytes.empty()) {
        // crc32 takes a uInt length, so a longer view is fed in chunks, each continuing the
        // running value.
        const size_t n = std::min<size_t>(bytes.size(), std::numeric_limits<uInt>::max());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

PackedSurvey packSurvey(const Survey& survey) {
    PackedSurvey packed;
    packed.locationTable = packBytes(survey.locationTable);
    packed.worksheetAsRead = packBytes(survey.worksheetAsRead);
    // packBytes always yields at least the eight-byte header, so an empty worksheet field can only
    // mean it was left out; unpackSurvey then copies the worksheet as read into it.
    if (survey.worksheet != survey.worksheetAsRead) packed.worksheet = packBytes(survey.worksheet);
    packed.siteSettings = packBytes(survey.siteSettings);
    packed.errorLog = packBytes(survey.errorLog);
    packed.selection = selectionText(survey.selection);
    packed.tablePath = survey.tablePath.bytes;
    packed.dataFolder = survey.dataFolder.bytes;
    packed.readAt = survey.readAt;
    packed.changedAt = survey.changedAt;
    return packed;
}

bool unpackSurvey(const PackedSurvey& packed, Survey& survey) {
    Survey s;
    // The two worksheets are the bulk of the work: the one as it stands is unpacked on
    // a thread of its own beside the rest.
    bool currentOk = true;
    std::thread current;
    if (!packed.worksheet.empty())
        current = std::thread([&] { currentOk = unpackBytes(packed.worksheet, s.worksheet); });
    const bool restOk = unpackBytes(packed.worksheetAsRead, s.worksheetAsRead) &&
                        unpackBytes(packed.locationTable, s.locationTable) &&
                        unpackBytes(packed.siteSettings, s.siteSettings) && unpackBytes(packed.errorLog, s.errorLog) &&
                        readSelectionText(packed.selection, s.selection);
    // Joined before any return, since destroying a joinable std::thread terminates the program;
    // the && chain stops at the first failed text.
    if (current.joinable()) current.join();
    if (!restOk || !currentOk) return false;
    if (packed.worksheet.empty()) s.worksheet = s.worksheetAsRead;
    s.tablePath = Sj{packed.tablePath};
    s.dataFolder = Sj{packed.dataFolder};
    s.readAt = packed.readAt;
    s.changedAt = packed.changedAt;
    survey = std::move(s);
    return true;
}

}  // namespace mireva
