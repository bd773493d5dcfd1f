#include "panel/line_delta.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace mireva {

namespace {

// The delta as kept: a magic, the target's size and CRC-32, the size of the operations
// before compression, then the operations deflated. The operations are
//   'C' first count   copy `count` lines of the source from line `first`
//   'L' size bytes    `size` bytes as they are (whole lines of the target)
// with the numbers as little-endian base-128 varints.
constexpr char kMagic[4] = {'M', 'L', 'D', '1'};
constexpr size_t kHeaderSize = sizeof kMagic + 8 + 4 + 8;
// Fast deflate: the operations are mostly figures and separators, which the fastest
// level already packs to a fraction, at several times the speed of the default level.
constexpr int kLevel = Z_BEST_SPEED;
// zlib counts in 32-bit units: larger inputs go through in pieces.
constexpr size_t kPiece = size_t{1} << 30;

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

void putVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

bool getVarint(std::string_view in, size_t& pos, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= in.size()) return false;
        const auto byte = static_cast<unsigned char>(in[pos++]);
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

void putFixed(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint64_t getFixed(const char* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

std::uint32_t crcOf(std::string_view text) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (size_t done = 0; done < text.size();) {
        const size_t n = std::min(kPiece, text.size() - done);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data() + done), static_cast<uInt>(n));
        done += n;
    }
    return static_cast<std::uint32_t>(crc);
}

void deflateInto(std::string_view raw, std::string& out) {
    z_stream z{};
    deflateInit(&z, kLevel);
    const size_t start = out.size();
    out.resize(start + deflateBound(&z, static_cast<uLong>(std::min(raw.size(), kPiece))) + 64);
    size_t written = start;
    size_t consumed = 0;
    int result = Z_OK;
    do {
        const size_t in = std::min(kPiece, raw.size() - consumed);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + consumed));
        z.avail_in = static_cast<uInt>(in);
        const int flush = consumed + in == raw.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (out.size() - written < 65536) out.resize(out.size() + std::max<size_t>(out.size() / 2, 65536));
            z.next_out = reinterpret_cast<Bytef*>(out.data() + written);
            const size_t room = std::min(kPiece, out.size() - written);
            z.avail_out = static_cast<uInt>(room);
            result = deflate(&z, flush);
            written += room - z.avail_out;
        } while (z.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        consumed += in;
    } while (consumed < raw.size());
    deflateEnd(&z);
    out.resize(written);
}

bool inflateInto(std::string_view packed, std::string& raw) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    size_t consumed = 0;
    size_t written = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (z.avail_in == 0) {
            const size_t in = std::min(kPiece, packed.size() - consumed);
            if (in == 0) break;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + consumed));
            z.avail_in = static_cast<uInt>(in);
            consumed += in;
        }
        z.next_out = reinterpret_cast<Bytef*>(raw.data() + written);
        const size_t room = std::min(kPiece, raw.size() - written);
        z.avail_out = static_cast<uInt>(room);
        result = inflate(&z, Z_NO_FLUSH);
        written += room - z.avail_out;
        if (result != Z_OK && result != Z_STREAM_END) break;
    }
    inflateEnd(&z);
    return result == Z_STREAM_END && written == raw.size() && z.avail_in == 0 && consumed == packed.size();
}

bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// The operations of `target` against `source`. Each target line is first compared with
// the source line after the last one used (or after the line a changed one replaced);
// `firstAt`, when given, then finds any equal line of the source. Without it, false as
// soon as more than `literalLimit` bytes would be kept as they are.
bool encodeOps(const IndexedText& source, const IndexedText& target,
               const std::unordered_map<std::string_view, std::uint64_t>* firstAt, std::uint64_t literalLimit,
               std::string& ops, std::uint64_t& literalBytes) {
    const std::vector<std::string_view>& from = source.lines;
    ops.clear();
    literalBytes = 0;
    std::uint64_t runFirst = 0, runCount = 0;  // the copy run being gathered
    size_t literalStart = 0, literalEnd = 0;   // the literal lines being gathered (byte range in target)
    const auto flushRun = [&] {
        if (runCount == 0) return;
        ops.push_back('C');
        putVarint(ops, runFirst);
        putVarint(ops, runCount);
        runCount = 0;
    };
    const auto flushLiteral = [&] {
        if (literalEnd == literalStart) return;
        ops.push_back('L');
        putVarint(ops, literalEnd - literalStart);
        ops.append(target.text.substr(literalStart, literalEnd - literalStart));
        literalBytes += literalEnd - literalStart;
        literalStart = literalEnd;
    };

    std::uint64_t expected = 0;
    size_t offset = 0;
    for (const std::string_view line : target.lines) {
        std::uint64_t at = std::numeric_limits<std::uint64_t>::max();
        if (expected < from.size() && from[expected] == line) {
            at = expected;
        } else if (firstAt) {
            if (const auto found = firstAt->find(line); found != firstAt->end()) at = found->second;
        }
        if (at == std::numeric_limits<std::uint64_t>::max()) {
            flushRun();
            if (literalStart == literalEnd) literalStart = offset;
            literalEnd = offset + line.size();
            if (!firstAt && literalBytes + (literalEnd - literalStart) > literalLimit) return false;
            ++expected;
        } else {
            flushLiteral();
            if (runCount > 0 && runFirst + runCount != at) flushRun();
            if (runCount == 0) runFirst = at;
            ++runCount;
            expected = at + 1;
        }
        offset += line.size();
    }
    flushRun();
    flushLiteral();
    return true;
}

}  // namespace

IndexedText indexText(std::string_view text) { return {text, splitLines(text), std::nullopt}; }

std::uint32_t textCrc(std::string_view text) { return crcOf(text); }

std::uint32_t textCrcOnTwoCores(std::string_view text) {
    const std::string_view first = text.substr(0, text.size() / 2), second = text.substr(text.size() / 2);
    // zlib combines two CRCs given the second part's size as a z_off_t (32 bits on some
    // systems): a larger text, like a small one, is summed in one go.
    if (text.size() < (size_t{1} << 20) ||
        second.size() > static_cast<std::uint64_t>(std::numeric_limits<z_off_t>::max()))
        return crcOf(text);
    std::uint32_t firstCrc = 0;
    std::thread other;
    try {
        other = std::thread([&] { firstCrc = crcOf(first); });
    } catch (const std::system_error&) {
        return crcOf(text);  // no thread to be had
    }
    const std::uint32_t secondCrc = crcOf(second);
    other.join();
    return static_cast<std::uint32_t>(crc32_combine(firstCrc, secondCrc, static_cast<z_off_t>(second.size())));
}

std::string encodeLineDelta(std::string_view source, std::string_view target, LineDeltaSizes* sizes) {
    const IndexedText from = indexText(source);
    IndexedText to = indexText(target);
    return encodeLineDelta(from, to, sizes);
}

std::string encodeLineDelta(const IndexedText& source, IndexedText& target, LineDeltaSizes* sizes) {
    // Most edits change lines in place or move and delete whole blocks. With as many
    // lines as before, the lines are first compared place by place, which needs no
    // lookup; only when that keeps more than a sixteenth of the text as it is (lines
    // moved) is every line looked up among the source's lines.
    std::string ops;
    std::uint64_t literalBytes = 0;
    const bool inPlace = source.lines.size() == target.lines.size() &&
                         encodeOps(source, target, nullptr, target.text.size() / 16, ops, literalBytes);
    if (!inPlace) {
        std::unordered_map<std::string_view, std::uint64_t> firstAt;
        firstAt.reserve(source.lines.size());
        for (size_t i = 0; i < source.lines.size(); ++i) firstAt.emplace(source.lines[i], i);
        encodeOps(source, target, &firstAt, 0, ops, literalBytes);
    }
    if (!target.crc) target.crc = crcOf(target.text);

    std::string out(kMagic, sizeof kMagic);
    putFixed(out, target.text.size(), 8);
    putFixed(out, *target.crc, 4);
    putFixed(out, ops.size(), 8);
    deflateInto(ops, out);
    if (sizes) *sizes = {literalBytes, ops.size(), out.size()};
    return out;
}

bool applyLineDelta(std::string_view source, std::string_view delta, std::string& target, std::string* error) {
    return applyLineDelta(indexText(source), delta, target, error);
}

bool applyLineDelta(const IndexedText& source, std::string_view delta, std::string& target, std::string* error,
                    std::uint32_t* crcOut) {
    if (delta.size() < kHeaderSize || std::memcmp(delta.data(), kMagic, sizeof kMagic) != 0)
        return fail(error, "not a worksheet delta");
    const std::uint64_t targetSize = getFixed(delta.data() + 4, 8);
    const auto targetCrc = static_cast<std::uint32_t>(getFixed(delta.data() + 12, 4));
    const std::uint64_t rawSize = getFixed(delta.data() + 16, 8);
    // A size beyond what the deflated part could give is damage, not a reason to allocate.
    if (rawSize > (delta.size() - kHeaderSize) * 1100 + 1024) return fail(error, "the delta is damaged");
    std::string ops(static_cast<size_t>(rawSize), '\0');
    if (!inflateInto(delta.substr(kHeaderSize), ops)) return fail(error, "the delta is damaged");

    const std::vector<std::string_view>& from = source.lines;
    target.clear();
    target.reserve(static_cast<size_t>(std::min<std::uint64_t>(targetSize, source.text.size() + ops.size())));
    size_t pos = 0;
    while (pos < ops.size()) {
        const char op = ops[pos++];
        std::uint64_t a = 0, b = 0;
        if (op == 'C') {
            if (!getVarint(ops, pos, a) || !getVarint(ops, pos, b) || a > from.size() || b > from.size() - a)
                return fail(error, "the delta does not fit the worksheet it is applied to");
            // Neighbouring lines lie next to each other in the source: one append.
            if (b > 0) {
                const char* first = from[a].data();
                const std::string_view last = from[a + b - 1];
                target.append(first, static_cast<size_t>(last.data() + last.size() - first));
            }
        } else if (op == 'L') {
            if (!getVarint(ops, pos, a) || a > ops.size() - pos) return fail(error, "the delta is damaged");
            target.append(ops, pos, static_cast<size_t>(a));
            pos += static_cast<size_t>(a);
        } else {
            return fail(error, "the delta is damaged");
        }
        if (target.size() > targetSize) break;
    }
    if (target.size() != targetSize || crcOf(target) != targetCrc)
        return fail(error, "the delta does not fit the worksheet it is applied to");
    if (crcOut) *crcOut = targetCrc;
    return true;
}

}  // namespace mireva
