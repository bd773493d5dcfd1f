// The grid's view of worksheet.csv for one band tab: six rows per place (the BER A and
// BER C lines are not shown), column "No", the 測定場所, 測定モード and
// レベルオフセット(dB) fields, then the tab's channel fields. The model keeps the file's
// bytes and, per cell, where its text lies in them, found for a row when the row is
// first asked for; texts become UTF-16 only when a cell is painted. A band tab change
// keeps the bytes read while the file is unchanged.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_catalog.h"
#include "core/worksheet_lines.h"
#include "standards/judgement.h"

namespace mireva::ui {

class WorksheetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using BroadcasterNames = std::array<std::string, kChannelCount>;  // code page 932, empty = none

    explicit WorksheetGridModel(QObject* parent = nullptr);

    // Rebuilds all columns and rows from the worksheet for band tab `tab` (0-9). When the
    // file cannot be read the grid has column "No" and no rows, and false is returned.
    // The buffers of the previous fill are reused, so refilling a large worksheet costs
    // no fresh memory.
    bool fill(const std::filesystem::path& worksheet, int tab, const BroadcasterNames& names);
    // The same for a band tab change: when `worksheet` is still the file the last fill
    // read (the same size and modification time: every writer replaces the file whole),
    // the columns and rows are rebuilt from the bytes already read, without reading and
    // indexing the file again; otherwise it is fill(). True when the bytes were reused.
    bool showTab(const std::filesystem::path& worksheet, int tab, const BroadcasterNames& names);
    // Counts the reads of the worksheet: the same number, the same bytes.
    std::uint64_t readSerial() const { return readSerial_; }
    // The worksheet as the last fill read it.
    const WorksheetLines& worksheet() const { return worksheet_; }
    const std::string& content() const { return worksheet_.content(); }
    // Deletes every row; the columns stay.
    void clearRows();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int columnWidth(int column) const { return columns_[static_cast<size_t>(column)].width; }
    // 0-based worksheet field a column shows; -1 for "No".
    int columnField(int column) const { return columns_[static_cast<size_t>(column)].field; }
    // Whether the column is レベルオフセット(dB).
    bool isOffsetColumn(int column) const;
    // The band tab of the last fill.
    int tab() const { return tab_; }
    QString cellText(int row, int column) const;
    // The cell's code page 932 bytes as the file holds them ("No" formatted).
    std::string cellBytes(int row, int column) const;

    // Rows painted as below standard (grid row indexes).
    void setBelowStandardRows(const std::vector<int>& rows);
    bool isBelowStandard(int row) const;

    // The standard values the rows were judged against (at each judgement).
    void setStandardLimits(const StandardLimits& limits) { limits_ = limits; }
    // A level of a below-standard row that is itself at or below its standard value:
    // drawn bold on a darker red so that it stands out from the rest of its row.
    bool isBelowStandardCell(int row, int column) const;
    // "基準値 60.0 dBμV 以下" for such a cell; empty for every other.
    QString belowStandardNote(int row, int column) const;

    // Painting colours of a row that is not selected.
    QColor background(int row) const;
    QColor foreground(int row) const;
    // Painting colour of a cell: the row's, or the darker red of a below-standard level.
    QColor cellBackground(int row, int column) const;
    static QColor belowStandardCellBackground() { return {160, 0, 0}; }
    static QColor selectedBackground() { return {65, 105, 225}; }
    static QColor selectedForeground() { return Qt::white; }

private:
    struct Column {
        QString header;
        int width = 50;
        int field = -1;  // 0-based worksheet field; -1 for "No"
    };
    struct Cell {  // left uninitialised until its row's cells are found
        std::uint32_t begin;
        std::uint32_t size;
    };
    struct Row {
        std::uint32_t line = 0;  // the worksheet's data line
        int lineKind = 0;        // line of the place block, 0-7
        int placeNumber = 0;     // shown in column "No"
    };

    std::string_view cellView(int row, int column) const;
    // The columns and rows of band tab `tab` from the worksheet as read; the cells of a
    // row are found in its line when first asked for (the view asks for the rows it
    // shows), so a tab change does not walk the fields of all rows.
    void build(int tab, const BroadcasterNames& names);
    void findRowCells(int row) const;
    // Where every kCheckpointStride-th field of each data line begins, so that a band
    // tab's fields far along a line are reached without walking the fields before them.
    void findCheckpoints();

    static constexpr int kCheckpointStride = 32;
    static constexpr std::uint32_t kNoCheckpoint = UINT32_MAX;

    WorksheetLines worksheet_;
    // The file the last fill read and its size and modification time then; empty when
    // it could not be read.
    std::filesystem::path readPath_;
    std::uint64_t readSerial_ = 0;
    std::uintmax_t readSize_ = 0;
    std::filesystem::file_time_type readTime_{};
    std::vector<std::uint32_t> checkpoints_;  // content offsets, checkpointsPerLine_ per data line
    size_t checkpointsPerLine_ = 0;
    int tab_ = 0;
    std::vector<Column> columns_;
    std::vector<int> wantedFields_;  // 0-based fields shown after "No", ascending
    std::vector<Row> rows_;
    size_t perRow_ = 0;              // cells per row: the columns after "No"
    std::unique_ptr<Cell[]> cells_;  // perRow_ per row, valid where rowFound_
    size_t cellCapacity_ = 0;        // kept over fills
    mutable std::vector<char> rowFound_;
    std::vector<char> belowStandard_;
    StandardLimits limits_;
};

}  // namespace mireva::ui
