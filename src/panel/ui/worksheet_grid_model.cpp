/*
 * Presents one band tab of a worksheet file as a table: column 0 is a place number made up by the
 * model, and each later column is one header field, with channel fields kept only when the catalog
 * puts the channel on that tab. fill reads the file and keeps its bytes; showTab reuses them for
 * another tab while the file's size and time are unchanged. Cells are not split when a file is
 * read: findCheckpoints records, per line, where every kCheckpointStride-th field starts, and
 * findRowCells locates a row's cells the first time one is asked for, keeping them as offset and
 * length into the kept bytes. Rows marked by setBelowStandardRows change the colours, weight and
 * note of their cells.
 */
#include "panel/ui/worksheet_grid_model.h"

#include <QFont>

#include <algorithm>
#include <memory>

#include "uikit/qt_text.h"
#include "core/cp932.h"
#include "core/text.h"
#include "core/worksheet_layout.h"

namespace mireva::ui {
namespace {

// The row kind of level lines, the only lines whose mode and offsets fields are shown.
constexpr int kLevelLine = static_cast<int>(BlockRow::Level);
// Caps display text only; cellBytes returns the whole field.
constexpr int kCellTextLimit = 127;

// ASCII bytes are widened directly; anything else is decoded as Shift JIS.
QString toQString(std::string_view bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return fromSj(SjView{bytes});
}

// Must produce the same text as the byte form built in cellBytes.
QString placeNumberText(int number) { return QStringLiteral("   %1").arg(number); }

// Header widths: a named channel is wider; three leading fields have their own widths.
int headerWidth(std::string_view field, bool named) {
    if (field == sj("測定場所").bytes) return 200;
    if (field == sj("測定モード").bytes) return 0;
    if (field == sj("レベルオフセット(dB)").bytes) return 300;
    return named ? 120 : 50;
}

}  // namespace

WorksheetGridModel::WorksheetGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // Until the first fill the model has only the "No" column and no rows.
    columns_.push_back({QStringLiteral("No"), 50, -1});
}

bool WorksheetGridModel::fill(const std::filesystem::path& worksheet, int tab, const BroadcasterNames& names) {
    beginResetModel();
    // The file's identity before it is read: a file replaced after this is read again
    // at the next tab change, since its time differs.
    std::error_code sizeError, timeError;
    readSize_ = std::filesystem::file_size(worksheet, sizeError);
    readTime_ = std::filesystem::last_write_time(worksheet, timeError);
    const bool opened = worksheet_.load(worksheet);
    ++readSerial_;
    // An empty readPath_ after a failed load or stat makes the next showTab read the file again.
    readPath_ = opened && !sizeError && !timeError ? worksheet : std::filesystem::path();
    // Offsets into the content are 32-bit; a worksheet beyond 4 GB is not a worksheet.
    if (worksheet_.content().size() >= UINT32_MAX) worksheet_.clear();
    // Checkpoints come from the new content; build then marks every row unfound, so no cell offset
    // from the previous file is read.
    findCheckpoints();
    build(tab, names);
    endResetModel();
    return opened;
}

bool WorksheetGridModel::showTab(const std::filesystem::path& worksheet, int tab, const BroadcasterNames& names) {
    std::error_code sizeError, timeError;
    const std::uintmax_t size = std::filesystem::file_size(worksheet, sizeError);
    const auto time = std::filesystem::last_write_time(worksheet, timeError);
    // The kept bytes are reused only while path, size and time match and the size still equals the
    // bytes held, so a worksheet cleared for size is read again; false tells the caller a full
    // read happened.
    if (readPath_.empty() || readPath_ != worksheet || sizeError || timeError || size != readSize_ ||
        time != readTime_ || size != worksheet_.content().size()) {
        fill(worksheet, tab, names);
        return false;
    }
    // Same bytes: only the columns and rows of the new tab are built, and cells are found again
    // lazily.
    beginResetModel();
    build(tab, names);
    endResetModel();
    return true;
}

void WorksheetGridModel::findCheckpoints() {
    const size_t lines = worksheet_.dataLineCount();
    const size_t fields = worksheet_.hasHeader2() ? splitFields(worksheet_.header2()).size() : 0;
    // One slot per stride of header fields plus one: were the stride 8 and the header 20 fields,
    // each line gets 20 / 8 + 1 = 3 slots, for fields 0, 8 and 16.
    checkpointsPerLine_ = fields / kCheckpointStride + 1;
    checkpoints_.assign(lines * checkpointsPerLine_, kNoCheckpoint);
    const char* base = worksheet_.content().data();
    for (size_t d = 0; d < lines; ++d) {
        const std::string_view line = worksheet_.dataLine(d);
        std::uint32_t* out = checkpoints_.data() + d * checkpointsPerLine_;
        size_t field = 0;
        size_t start = 0;
        for (;;) {
            // Offsets are from the start of the content, which the 4 GB check keeps within 32
            // bits; a line with fewer fields leaves its later slots at kNoCheckpoint.
            if (field % kCheckpointStride == 0) {
                const size_t k = field / kCheckpointStride;
                // A line with more fields than the header stops at the last slot.
                if (k >= checkpointsPerLine_) break;
                out[k] = static_cast<std::uint32_t>(line.data() + start - base);
            }
            const size_t comma = line.find(',', start);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
            ++field;
        }
    }
}

void WorksheetGridModel::build(int tab, const BroadcasterNames& names) {
    tab_ = tab;
    columns_.clear();
    columns_.push_back({QStringLiteral("No"), 50, -1});
    wantedFields_.clear();
    rows_.clear();
    perRow_ = 0;
    belowStandard_.clear();

    const ChannelCatalog& catalog = ChannelCatalog::instance();
    if (worksheet_.hasHeader2()) {
        const std::vector<std::string_view> header = splitFields(worksheet_.header2());
        for (size_t f = 0; f < header.size(); ++f) {
            const int field = static_cast<int>(f);
            // Fields before kPlaceField have no column.
            if (field < kPlaceField) continue;
            std::string text(header[f]);
            bool named = false;
            if (field >= kLeadingFields) {
                const int channel = field - kLeadingFields;
                // Catalog tabs count from 1 and tab from 0; fields past the last catalog channel
                // get no column.
                if (channel >= kChannelCount || catalog.channel(channel).tab != tab + 1) continue;
                const std::string& name = names[static_cast<size_t>(channel)];
                if (!name.empty()) {
                    text += '_';
                    text += name;
                    named = true;
                }
            }
            columns_.push_back({fromSj(SjView{text}), headerWidth(header[f], named), field});
            // wantedFields_ is ascending and in column order from column 1, which lets
            // findRowCells walk each line forward only once.
            wantedFields_.push_back(field);
        }

        // The rows of the whole blocks (the lines of a trailing partial block are not a
        // place, for the grid as for every operation and output); their cells are found
        // when first asked for.
        perRow_ = wantedFields_.size();
        const size_t lines = worksheet_.dataLineCount() / kRowsPerPlace * kRowsPerPlace;
        for (size_t d = 0; d < lines; ++d) {
            const int kind = static_cast<int>(d % kRowsPerPlace);
            // The BerA and BerC lines of a block are not shown as grid rows.
            if (kind == static_cast<int>(BlockRow::BerA) || kind == static_cast<int>(BlockRow::BerC)) continue;
            rows_.push_back({static_cast<std::uint32_t>(d), kind, static_cast<int>(d / kRowsPerPlace) + 1});
        }
        const size_t cells = rows_.size() * perRow_;
        // The buffer only grows and is left uninitialised; findRowCells fills a row's slots before
        // any of them is read.
        if (cells > cellCapacity_) {
            cells_ = std::make_unique_for_overwrite<Cell[]>(cells);
            cellCapacity_ = cells;
        }
    }
    rowFound_.assign(rows_.size(), 0);
    belowStandard_.assign(rows_.size(), 0);
}

void WorksheetGridModel::clearRows() {
    if (rows_.empty()) return;
    // Only the rows go; the columns stay until the next build.
    beginRemoveRows({}, 0, static_cast<int>(rows_.size()) - 1);
    rows_.clear();
    rowFound_.clear();
    belowStandard_.clear();
    endRemoveRows();
}

int WorksheetGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WorksheetGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

void WorksheetGridModel::findRowCells(int row) const {
    const Row& r = rows_[static_cast<size_t>(row)];
    const std::string_view line = worksheet_.dataLine(r.line);
    const std::uint32_t* checkpoints = checkpoints_.data() + static_cast<size_t>(r.line) * checkpointsPerLine_;
    const char* base = worksheet_.content().data();
    Cell* out = cells_.get() + static_cast<size_t>(row) * perRow_;
    // A missing cell reads as an empty view at offset 0.
    std::fill(out, out + perRow_, Cell{0, 0});

    // Walk the fields the tab shows, going straight to the checkpoint before a field far
    // along the line. A line shorter than the header leaves its missing cells empty.
    FieldCursor fields(line);
    int at = 0;  // the field the cursor gives next
    std::string_view text;
    for (size_t next = 0; next < perRow_; ++next) {
        const int wanted = wantedFields_[next];
        // A jump of a stride or more restarts at the checkpoint of the wanted field's stride: with
        // a stride of 8, at 3 and wanted 20, the cursor restarts at field 16, at becomes 16, four
        // fields are skipped and field 20 is read.
        if (wanted - at >= kCheckpointStride) {
            const std::uint32_t jump = checkpoints[wanted / kCheckpointStride];
            if (jump == kNoCheckpoint) break;
            // Checkpoints are content offsets, so the line's own offset is taken off to cut the
            // line.
            fields = FieldCursor(line.substr(jump - static_cast<size_t>(line.data() - base)));
            at = wanted / kCheckpointStride * kCheckpointStride;
        }
        // The line ran out of fields: this and every later wanted field stay empty.
        if (!fields.skip(static_cast<size_t>(wanted - at)) || !fields.next(text)) break;
        at = wanted + 1;
        out[next] = {static_cast<std::uint32_t>(text.data() - base), static_cast<std::uint32_t>(text.size())};
    }
    rowFound_[static_cast<size_t>(row)] = 1;
}

std::string_view WorksheetGridModel::cellView(int row, int column) const {
    const Row& r = rows_[static_cast<size_t>(row)];
    const int field = columns_[static_cast<size_t>(column)].field;
    // Mode and offsets of non-level rows show "-" without looking at the line.
    if ((field == kModeField || field == kOffsetsField) && r.lineKind != kLevelLine) return "-";
    if (!rowFound_[static_cast<size_t>(row)]) findRowCells(row);
    // Column 0 has no cell slot, hence the minus one; callers answer column 0 before coming here.
    const Cell& c = cells_[static_cast<size_t>(row) * perRow_ + static_cast<size_t>(column) - 1];
    return std::string_view(worksheet_.content().data() + c.begin, c.size);
}

bool WorksheetGridModel::isOffsetColumn(int column) const {
    return column > 0 && column < columnCount() && columns_[static_cast<size_t>(column)].field == kOffsetsField;
}

QString WorksheetGridModel::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    if (column == 0) return placeNumberText(rows_[static_cast<size_t>(row)].placeNumber);
    QString text = toQString(cellView(row, column));
    if (text.size() > kCellTextLimit) text.truncate(kCellTextLimit);
    return text;
}

std::string WorksheetGridModel::cellBytes(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    // The byte twin of placeNumberText, never truncated.
    if (column == 0) return "   " + std::to_string(rows_[static_cast<size_t>(row)].placeNumber);
    return std::string(cellView(row, column));
}

QVariant WorksheetGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return cellText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
        case Qt::BackgroundRole:
            return cellBackground(index.row(), index.column());
        case Qt::FontRole:
            // Only the bold attribute is set, so the rest of the view's face stays.
            if (isBelowStandardCell(index.row(), index.column())) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ForegroundRole:
            return foreground(index.row());
        default:
            return {};
    }
}

QVariant WorksheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].header;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

void WorksheetGridModel::setBelowStandardRows(const std::vector<int>& rows) {
    // Replaces the previous marking; rows outside the grid are ignored.
    belowStandard_.assign(rows_.size(), 0);
    for (int r : rows) {
        if (r >= 0 && r < static_cast<int>(rows_.size())) belowStandard_[static_cast<size_t>(r)] = 1;
    }
    // Repaints the whole grid, since colours, weight and notes all follow this marking.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool WorksheetGridModel::isBelowStandard(int row) const {
    return row >= 0 && row < static_cast<int>(belowStandard_.size()) && belowStandard_[static_cast<size_t>(row)];
}

QColor WorksheetGridModel::background(int row) const {
    if (isBelowStandard(row)) return {255, 69, 0};
    // Places alternate colour every kGridRowsPerPlace grid rows, the BER lines being absent from
    // the grid.
    if (row / kGridRowsPerPlace % 2 == 0) return {202, 221, 213};  // the even places
    return Qt::white;
}

bool WorksheetGridModel::isBelowStandardCell(int row, int column) const {
    if (!isBelowStandard(row) || column <= 0 || column >= columnCount()) return false;
    const int field = columns_[static_cast<size_t>(column)].field;
    if (field < kLeadingFields) return false;
    // Only channel columns are judged, by limits_ on the cell's text for that channel.
    return limits_.isBelow(field - kLeadingFields, cellView(row, column));
}

QString WorksheetGridModel::belowStandardNote(int row, int column) const {
    if (!isBelowStandardCell(row, column)) return {};
    const int channel = columns_[static_cast<size_t>(column)].field - kLeadingFields;
    // The note names the channel's standard as limits_ writes it.
    return QStringLiteral("基準値 %1 dBμV 以下").arg(toQString(limits_.text(channel)));
}

QColor WorksheetGridModel::cellBackground(int row, int column) const {
    return isBelowStandardCell(row, column) ? belowStandardCellBackground() : background(row);
}

// Below-standard rows draw white text on their orange-red background.
QColor WorksheetGridModel::foreground(int row) const { return isBelowStandard(row) ? Qt::white : Qt::black; }

}  // namespace mireva::ui
