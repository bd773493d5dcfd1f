// A compact form of one worksheet text given another: the lines it shares with the other
// text are named by their place there, the rest are kept as they are, and the whole is
// compressed. The undo history keeps a step as two such deltas (the state after from the
// state before, and back) instead of a copy of the worksheet.
//
// Lines end at "\n" (a "\r" stays part of its line), the last one possibly without it,
// so a text is rebuilt byte for byte whatever its line ends. A delta carries the size
// and CRC-32 of the text it rebuilds, and a delta that does not rebuild exactly that
// text from the text it is applied to is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mireva {

struct LineDeltaSizes {
    std::uint64_t literalBytes = 0;  // bytes of the lines kept as they are
    std::uint64_t rawBytes = 0;      // the delta before compression
    std::uint64_t packedBytes = 0;   // the delta as kept
};

// A text split into its lines (views into it), with its CRC-32 once known, so that a text
// met again (the undo history's current state) is neither split nor summed twice.
struct IndexedText {
    std::string_view text;
    std::vector<std::string_view> lines;
    std::optional<std::uint32_t> crc;
};

// `text` split into lines; its CRC is left to be computed when first needed.
IndexedText indexText(std::string_view text);

// The CRC-32 a delta carries for its target.
std::uint32_t textCrc(std::string_view text);
// The same, a large text's two halves summed on two threads and combined.
std::uint32_t textCrcOnTwoCores(std::string_view text);

// `target` as a delta against `source`. `sizes`, when given, says how large it came out.
std::string encodeLineDelta(std::string_view source, std::string_view target, LineDeltaSizes* sizes = nullptr);
// The same from texts already split; `target.crc` is computed when not yet known.
std::string encodeLineDelta(const IndexedText& source, IndexedText& target, LineDeltaSizes* sizes = nullptr);

// Rebuilds the target of `delta` from `source` into `target`. False with `error` when the
// delta is damaged or was made against another source; `target` is then unspecified.
bool applyLineDelta(std::string_view source, std::string_view delta, std::string& target, std::string* error = nullptr);
// The same from a source already split; `crcOut`, when given, receives the CRC-32 the
// rebuilt target was checked against.
bool applyLineDelta(const IndexedText& source, std::string_view delta, std::string& target, std::string* error,
                    std::uint32_t* crcOut = nullptr);

}  // namespace mireva
