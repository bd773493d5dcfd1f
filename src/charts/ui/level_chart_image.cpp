#include "charts/ui/level_chart_image.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>

#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "uikit/qt_text.h"
#include "charts/ui/level_chart_renderer.h"
#include "core/file_io.h"

namespace mireva::ui {
namespace {
// Charts are flat colours: the fastest zlib level (Qt's PNG quality 80 gives level 1)
// compresses them almost as well as the default and several times faster.
constexpr int kPngQuality = 80;
constexpr int kPngZlibLevel = 1;
// The size of the image data's chunks, as Qt's PNG writer cuts them.
constexpr size_t kIdatChunk = 8192;

// Grey levels kept for the edges of antialiased texts, which are black on white.
constexpr int kGreyLevels = 64;

// What a worker thread keeps between charts: the image the chart is drawn on, the
// deflate stream, the row and the compressed bytes. A chart of 2,400 × 480 pixels is a
// 4.6 MB image: drawn each time on a fresh one, its pages are faulted in again each time.
struct ChartScratch {
    QImage image;
    z_stream zlib{};
    bool zlibReady = false;
    std::vector<uchar> row;
    std::string compressed;

    ChartScratch() = default;
    ChartScratch(const ChartScratch&) = delete;
    ChartScratch& operator=(const ChartScratch&) = delete;
    ~ChartScratch() {
        if (zlibReady) deflateEnd(&zlib);
    }
};

ChartScratch& chartScratch() {
    thread_local ChartScratch scratch;
    return scratch;
}

// The chart drawn on the thread's image (white first: the drawing paints it whole).
const QImage& drawOnScratchImage(ChartScratch& scratch, const LevelChartModel& model) {
    const QSize size = levelChartImageSize(model);
    if (scratch.image.size() != size || scratch.image.format() != QImage::Format_RGB32)
        scratch.image = QImage(size, QImage::Format_RGB32);
    QPainter painter(&scratch.image);
    paintLevelChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), model);
    painter.end();
    return scratch.image;
}

// A PNG number: four bytes, the most significant first.
void putBigEndian(char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(v >> (24 - 8 * i));
}

void appendBigEndian(QByteArray& out, std::uint32_t v) {
    char bytes[4];
    putBigEndian(bytes, v);
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char type[4], const char* data, size_t size) {
    appendBigEndian(out, static_cast<std::uint32_t>(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, static_cast<qsizetype>(size));
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), static_cast<uInt>(size + 4));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The palette of a chart's PNG file. Greys (the texts' edges, black on white) are kept
// in kGreyLevels levels, every other colour exactly, each new colour taking the next
// entry.
class ChartPalette {
public:
    ChartPalette() {
        for (; colours_ < kGreyLevels; ++colours_) {
            const int g = colours_ * 255 / (kGreyLevels - 1);
            entries_[colours_] = qRgb(g, g, g);
        }
    }

    int size() const { return colours_; }
    QRgb entry(int i) const { return entries_[i]; }

    // The indexes of a row of pixels; false when the row brings more colours than the
    // palette has room for.
    bool indexRow(const QRgb* in, int width, uchar* row) {
        QRgb last = in[0] ^ 1;
        uchar lastIndex = 0;
        int x = 0;
        while (x < width) {
            // Runs of the last colour (most of a chart is white) eight pixels at a time.
#ifdef __SSE2__
            const __m128i run = _mm_set1_epi32(static_cast<int>(last));
            while (x + 8 <= width) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4));
                if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(a, run), _mm_cmpeq_epi32(b, run))) != 0xffff) break;
                std::memset(row + x, lastIndex, 8);
                x += 8;
            }
#else
            while (x + 4 <= width && in[x] == last && in[x + 1] == last && in[x + 2] == last && in[x + 3] == last) {
                std::memset(row + x, lastIndex, 4);
                x += 4;
            }
#endif
            if (x >= width) break;
            const QRgb pixel = in[x];
            if (pixel == last) {
                row[x++] = lastIndex;
                continue;
            }
            const int index = indexOf(pixel & 0xffffff);
            if (index < 0) return false;
            row[x++] = static_cast<uchar>(index);
            last = pixel;
            lastIndex = static_cast<uchar>(index);
        }
        return true;
    }

private:
    int indexOf(QRgb c) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        if (r == g && g == b) return (r * (kGreyLevels - 1) + 127) / 255;
        unsigned h = (c * 2654435761u) >> 23;  // 9 bits
        while (used_[h] && keys_[h] != c) h = (h + 1) & (kSlots - 1);
        if (!used_[h]) {
            if (colours_ >= 256) return -1;
            used_[h] = true;
            keys_[h] = c;
            indexes_[h] = static_cast<unsigned char>(colours_);
            entries_[colours_++] = qRgb(r, g, b);
        }
        return indexes_[h];
    }

    // Open addressing over the other colours, keyed by their RGB value.
    static constexpr int kSlots = 512;
    QRgb entries_[256];
    int colours_ = 0;
    QRgb keys_[kSlots];
    unsigned char indexes_[kSlots];
    bool used_[kSlots] = {};
};

// The zlib stream around the image data: its header (level 1, a 32 KiB window, as zlib
// writes it for these settings) and the data's checksum after it.
constexpr unsigned char kZlibHeader[2] = {0x78, 0x01};
constexpr size_t kZlibTrailer = 4;

// The PNG file of the chart with a palette (ChartPalette): a file a quarter the size of
// RGB to compress. Byte for byte what Qt's PNG writer makes of such an indexed image at
// kPngQuality (zlib level 1, the default strategy, rows unfiltered, the image data in
// IDAT chunks of 8 KiB, a pHYs of 96 dpi); empty when the drawing holds more colours
// than the palette has room for, so the caller writes it in full colour instead.
//
// zlib deflates the rows as a raw stream, fed a row at a time as before, so its output
// is the same; the header and checksum are put around it here. A row drawn like the one
// above it (more than half the rows of a chart) keeps the indexes the row buffer still
// holds, and its checksum, which is combined instead of taken again.
QByteArray indexedPng(const QImage& image, ChartScratch& scratch) {
    if (!scratch.zlibReady) {
        if (deflateInit2(&scratch.zlib, kPngZlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
        scratch.zlibReady = true;
    } else {
        deflateReset(&scratch.zlib);
    }
    z_stream& z = scratch.zlib;
    ChartPalette palette;
    const int width = image.width(), height = image.height();
    const size_t rowSize = static_cast<size_t>(width) + 1;
    const size_t pixelBytes = static_cast<size_t>(width) * sizeof(QRgb);
    scratch.row.resize(rowSize);
    scratch.row[0] = 0;  // the filter byte: none
    const size_t bound = sizeof kZlibHeader + deflateBound(&z, static_cast<uLong>(rowSize * height)) + kZlibTrailer;
    scratch.compressed.resize(std::max(scratch.compressed.size(), bound));
    char* const stream = scratch.compressed.data();
    std::memcpy(stream, kZlibHeader, sizeof kZlibHeader);
    z.next_out = reinterpret_cast<Bytef*>(stream + sizeof kZlibHeader);
    z.avail_out = static_cast<uInt>(scratch.compressed.size() - sizeof kZlibHeader - kZlibTrailer);
    const uchar* inBits = image.constBits();
    const qsizetype inStride = image.bytesPerLine();
    const uLong emptyChecksum = adler32(0, nullptr, 0);
    uLong checksum = emptyChecksum, rowChecksum = emptyChecksum;
    for (int y = 0; y < height; ++y) {
        // An RGB32 pixel's alpha is always ff: equal pixels are equal words.
        const uchar* in = inBits + y * inStride;
        if (y == 0 || std::memcmp(in, in - inStride, pixelBytes) != 0) {
            if (!palette.indexRow(reinterpret_cast<const QRgb*>(in), width, scratch.row.data() + 1)) return {};
            rowChecksum = adler32(emptyChecksum, scratch.row.data(), static_cast<uInt>(rowSize));
        }
        checksum = adler32_combine(checksum, rowChecksum, static_cast<z_off_t>(rowSize));
        z.next_in = scratch.row.data();
        z.avail_in = static_cast<uInt>(rowSize);
        if (deflate(&z, Z_NO_FLUSH) != Z_OK || z.avail_in != 0) return {};
    }
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return {};
    const size_t deflatedEnd = sizeof kZlibHeader + z.total_out;
    putBigEndian(stream + deflatedEnd, static_cast<std::uint32_t>(checksum));
    const size_t compressedSize = deflatedEnd + kZlibTrailer;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(compressedSize + compressedSize / kIdatChunk * 12 + 1024));
    out.append("\x89PNG\r\n\x1a\n", 8);
    char header[13];
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;   // bits per index
    header[9] = 3;   // colour type: palette
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = 0;  // not interlaced
    appendChunk(out, "IHDR", header, sizeof header);
    char plte[256 * 3];
    for (int i = 0; i < palette.size(); ++i) {
        plte[3 * i] = static_cast<char>(qRed(palette.entry(i)));
        plte[3 * i + 1] = static_cast<char>(qGreen(palette.entry(i)));
        plte[3 * i + 2] = static_cast<char>(qBlue(palette.entry(i)));
    }
    appendChunk(out, "PLTE", plte, static_cast<size_t>(palette.size()) * 3);
    // The picture's resolution, as Qt writes it for an image of 96 dpi.
    char phys[9];
    putBigEndian(phys, static_cast<std::uint32_t>(image.dotsPerMeterX()));
    putBigEndian(phys + 4, static_cast<std::uint32_t>(image.dotsPerMeterY()));
    phys[8] = 1;  // per metre
    appendChunk(out, "pHYs", phys, sizeof phys);
    for (size_t at = 0; at < compressedSize; at += kIdatChunk)
        appendChunk(out, "IDAT", stream + at, std::min(kIdatChunk, compressedSize - at));
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}
}  // namespace

const char* chartImageExtension(ChartImageFormat format) { return format == ChartImageFormat::Svg ? "svg" : "png"; }

std::optional<ChartImageFormat> chartImageFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return ChartImageFormat::Png;
    if (suffix == QLatin1String("svg")) return ChartImageFormat::Svg;
    return std::nullopt;
}

QImage levelChartImage(const LevelChartModel& model) {
    // Not filled first: the drawing starts by painting the whole image white.
    QImage image(levelChartImageSize(model), QImage::Format_RGB32);
    QPainter painter(&image);
    paintLevelChart(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), model);
    painter.end();
    return image;
}

QByteArray encodeLevelChart(const LevelChartModel& model, ChartImageFormat format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (format == ChartImageFormat::Png) {
        ChartScratch& scratch = chartScratch();
        const QImage& image = drawOnScratchImage(scratch, model);
        QByteArray indexed = indexedPng(image, scratch);
        if (!indexed.isEmpty()) return indexed;
        QImageWriter writer(&buffer, "png");
        writer.setQuality(kPngQuality);
        if (!writer.write(image)) return {};
    } else {
        const QSize size = levelChartImageSize(model);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(fromSj(SjView{model.title}));
        svg.setDescription(QStringLiteral("Mireva３"));
        QPainter painter;
        if (!painter.begin(&svg)) return {};
        paintLevelChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), model);
        painter.end();
    }
    buffer.close();
    return buffer.data();
}

bool writeLevelChart(const LevelChartModel& model, const std::filesystem::path& path, ChartImageFormat format,
                     std::string* error) {
    const QByteArray bytes = encodeLevelChart(model, format);
    if (bytes.isEmpty()) {
        if (error) *error = "the picture could not be drawn";
        return false;
    }
    return replaceFileContent(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

bool writeLevelChart(const LevelChartModel& model, const std::filesystem::path& path, ChartImageFormat format,
                     AtomicFileBatch& batch, std::string* error) {
    const QByteArray bytes = encodeLevelChart(model, format);
    if (bytes.isEmpty()) {
        if (error) *error = "the picture could not be drawn";
        return false;
    }
    return batch.add(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

bool printLevelChart(const LevelChartModel& model, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // Printed as the window shows it at 96 dpi, scaled to the printer's resolution.
    const double unit = printer.resolution() / 96.0;
    paintLevelChart(painter, QRectF(QPointF(0, 0), page.size()), model, unit);
    return painter.end();
}

}  // namespace mireva::ui
