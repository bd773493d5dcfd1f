// A survey as the library and the .mireva file keep it: every text compressed with
// zlib behind the size it has uncompressed, the selection as text. Worksheets are
// mostly the empty mark "－" and commas, so a worksheet packs to a small part of its
// size; a damaged blob is told by zlib's own check and by the size it must give.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "surveys/survey.h"

namespace mireva {

// The uncompressed size (eight bytes, little-endian), then the bytes compressed with zlib.
std::string packBytes(std::string_view raw);
// The bytes of a packed blob; false when it is not one, its compressed bytes are damaged
// or they do not give the size it states.
bool unpackBytes(std::string_view packed, std::string& raw);

// Unpacks a blob piece by piece into `sink` (pieces of about a megabyte, so a file
// written from them is on its way to the disk while the rest is unpacked). False when
// the blob is damaged or `sink` returns false; the pieces given until then are not to
// be used.
bool unpackInto(std::string_view packed, const std::function<bool(std::string_view piece)>& sink);

// CRC-32 (zlib's) of a text.
std::uint32_t crc32Of(std::string_view bytes);

struct PackedSurvey {
    // packBytes of each text; `worksheet` is empty while the worksheet is as read.
    std::string locationTable, worksheetAsRead, worksheet, siteSettings, errorLog;
    std::string selection;  // selectionText
    std::string tablePath, dataFolder;
    std::int64_t readAt = 0, changedAt = 0;
};

// Packs every text; the worksheet is left out when its bytes are those of the worksheet as read.
PackedSurvey packSurvey(const Survey& survey);
// False when a packed text is damaged or the selection is not one; `survey` is then
// left as it was.
bool unpackSurvey(const PackedSurvey& packed, Survey& survey);

}  // namespace mireva
