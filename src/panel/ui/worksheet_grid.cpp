/*
 * Shows the worksheet model in a table view, with a second table view laid over its left edge for
 * the frozen columns. The two views share the model and the selection model, each has its own
 * delegate of the same type, and their vertical scroll bars drive each other so the rows line up.
 * The delegate paints with the model's colours. A text too wide for its cell is squeezed
 * horizontally down to kMinTextStretch; below that it is elided, and textStretch decides which
 * cells show their whole text in a tool tip. Widths the user drags are kept per tab and column
 * field and put back by applyColumnWidths.
 */
#include "panel/ui/worksheet_grid.h"

#include <QItemSelection>

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

#include "uikit/ui_fonts.h"
#include "panel/ui/worksheet_grid_model.h"

namespace mireva::ui {

// Selection colours take priority over the model's cell background and row foreground. A
// below-standard cell is bold even when selected. Drawing is clipped to the cell, so scaled or
// long text never spills into a neighbour.
void WorksheetGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const auto* model = static_cast<const WorksheetGridModel*>(index.model());
    const int row = index.row();
    const bool selected = option.state & QStyle::State_Selected;
    // A level at or below its standard stands out from its highlighted row: bold, on a
    // darker red unless the row is selected.
    const bool belowStandard = model->isBelowStandardCell(row, index.column());
    const QColor back =
        selected ? WorksheetGridModel::selectedBackground() : model->cellBackground(row, index.column());
    const QColor text = selected ? WorksheetGridModel::selectedForeground() : model->foreground(row);
    QFont font = option.font;
    if (belowStandard) font.setBold(true);
    const QFontMetrics metrics(font);

    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, back);
    const QRect textRect = option.rect.adjusted(WorksheetGrid::kCellPadding, 0, -WorksheetGrid::kCellPadding, 0);
    // When the padding leaves no width, only the background is painted.
    if (textRect.width() > 0) {
        painter->setPen(text);
        painter->setFont(font);
        // The first column is left-aligned; every other column is centred.
        const int align = index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
        const QString whole = model->cellText(row, index.column());
        const double stretch = WorksheetGrid::textStretch(metrics, whole, textRect.width());
        // Example: a text 60 pixels wide in a 44-pixel room gives a stretch of about 0.733. If
        // that is at least kMinTextStretch, the painter scales x by 0.733. The text is then drawn
        // in a 60-pixel rectangle starting at the room's left edge, and it lands in 44 pixels.
        if (stretch > 0 && stretch < 1) {
            // Drawn into a rectangle as wide as the text, scaled to the cell's width.
            painter->translate(textRect.left(), 0);
            painter->scale(stretch, 1);
            // The width is measured with the font actually used, bold for below-standard cells,
            // which is the same font the stretch was computed with.
            const QRect wide(0, textRect.top(), metrics.horizontalAdvance(whole), textRect.height());
            painter->drawText(wide, align | Qt::TextSingleLine, whole);
        } else {
            // A text too long even narrowed ends in an ellipsis rather than being cut
            // at both sides.
            const QString shown = stretch > 0 ? whole : metrics.elidedText(whole, Qt::ElideRight, textRect.width());
            painter->drawText(textRect, align | Qt::TextSingleLine, shown);
        }
    }
    painter->restore();
}

QFont WorksheetGrid::gridFont(const QFont& base) {
    // Noto Sans CJK JP draws the Japanese texts and the figures in one face; at 11
    // pixels "10678.00" and "1.8E-08" fit a 50-pixel column with the padding.
    QFont font = withJapaneseFace(base);
    font.setPixelSize(11);
    return font;
}

// Rows have a fixed height of kRowHeight. Columns can be dragged down to zero width, and header
// clicks do nothing. The event filter on the header viewport routes its tool tips to eventFilter.
WorksheetGrid::WorksheetGrid(WorksheetGridModel* model, QWidget* parent) : QTableView(parent), model_(model) {
    setObjectName("worksheetGrid");
    setFont(gridFont(font()));
    setModel(model);
    setItemDelegate(new WorksheetGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setFont(font());
    horizontalHeader()->viewport()->installEventFilter(this);

    // Sections resized while the model is refilled or while the program sets the
    // widths are not the user's doing.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { settingWidths_ = true; });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { settingWidths_ = false; });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { rememberUserWidth(column, width); });

    // The frozen columns: the same model, the same selection, drawn by the same delegate.
    frozen_ = new QTableView(this);
    frozen_->setObjectName("frozenColumns");
    frozen_->setFont(font());
    frozen_->setModel(model);
    // With one selection model, selecting a row in either view selects it in both.
    frozen_->setSelectionModel(selectionModel());
    frozen_->setItemDelegate(new WorksheetGridDelegate(frozen_));
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The frozen view never takes focus, so keyboard navigation always stays in the main grid.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setWordWrap(false);
    frozen_->setShowGrid(false);
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    frozen_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    frozen_->horizontalHeader()->setMinimumSectionSize(0);
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    frozen_->horizontalHeader()->setHighlightSections(false);
    frozen_->horizontalHeader()->setSectionsClickable(false);
    frozen_->horizontalHeader()->setFont(font());
    // The frozen view has no scroll bars of its own. It scrolls only through the link to the main
    // grid's vertical bar below.
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(verticalScrollMode());
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->viewport()->installEventFilter(this);
    frozen_->horizontalHeader()->viewport()->installEventFilter(this);
    // The main viewport is stacked under the frozen view, so the frozen columns cover whatever
    // scrolls beneath them.
    viewport()->stackUnder(frozen_);
    // Each bar sets the other. QAbstractSlider emits valueChanged only when the value actually
    // changes, so the pair does not loop.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A refill can change the column count, so the hidden columns and copied widths are set again.
    connect(model, &QAbstractItemModel::modelReset, this, &WorksheetGrid::updateFrozenColumns);
    // The frozen view's own header is fixed. A frozen column dragged in the main header copies its
    // width across and re-places the overlay.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column < kFrozenColumns) {
            frozen_->setColumnWidth(column, width);
            placeFrozenView();
        }
    });
    updateFrozenColumns();
}

// The frozen view hides every column from kFrozenColumns on, and copies the widths of the columns
// before that. It follows the main grid's grid lines and selection behaviour.
void WorksheetGrid::updateFrozenColumns() {
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c) {
        frozen_->setColumnHidden(c, c >= kFrozenColumns);
        if (c < kFrozenColumns) frozen_->setColumnWidth(c, columnWidth(c));
    }
    frozen_->setShowGrid(showGrid());
    frozen_->setSelectionBehavior(selectionBehavior());
    placeFrozenView();
}

// Sums the widths of the first kFrozenColumns columns, or of fewer when the model has fewer.
// Example: frozen columns of 120 and 60 pixels give 180.
int WorksheetGrid::frozenWidth() const {
    int width = 0;
    for (int c = 0; c < std::min(kFrozenColumns, model_->columnCount()); ++c) width += columnWidth(c);
    return width;
}

// The overlay spans the header and the viewport. It is one pixel wider when grid lines are shown,
// so the right-hand line stays visible. It is hidden when the model has no columns, and raised to
// stay above the scrolled view.
void WorksheetGrid::placeFrozenView() {
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->setGeometry(frameWidth(), frameWidth(), frozenWidth() + (showGrid() ? 1 : 0),
                         viewport()->height() + horizontalHeader()->height());
    frozen_->setVisible(model_->columnCount() > 0);
    frozen_->raise();
}

void WorksheetGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeFrozenView();
}

void WorksheetGrid::updateGeometries() {
    QTableView::updateGeometries();
    // updateGeometries can run from the constructor's setup before frozen_ is created, and the
    // check skips placing the overlay then.
    if (frozen_) placeFrozenView();
}

// Example: with frozenWidth 180, moving left onto a cell whose left edge is at x 150 gives a shift
// of -30. The horizontal bar then drops by 30, so the cell starts at 180, just right of the
// overlay.
QModelIndex WorksheetGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // A cell moved to under the frozen columns is scrolled out from under them.
    if (action == MoveLeft && current.column() >= kFrozenColumns && visualRect(current).topLeft().x() < frozenWidth()) {
        const int shift = visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
    }
    return current;
}

// For a frozen column, the view scrolls instead to the column just right of the overlay at the
// current scroll. The horizontal position stays, and only the row is brought into view.
void WorksheetGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The frozen columns are always in view: scrolling to them only moves up or down.
    if (index.column() >= kFrozenColumns) {
        QTableView::scrollTo(index, hint);
    } else {
        QTableView::scrollTo(model_->index(index.row(), horizontalHeader()->logicalIndexAt(frozenWidth())), hint);
    }
}

// Keys are (tab, column field), so a dragged width follows its field across refills. Resizes while
// settingWidths_ is set, or outside the model's columns, are ignored.
void WorksheetGrid::rememberUserWidth(int column, int width) {
    if (settingWidths_ || column < 0 || column >= model_->columnCount()) return;
    userWidths_[{model_->tab(), model_->columnField(column)}] = width;
}

// A width the user kept wins over the model's default. The flag is held for the loop, so these
// resizes are not recorded as the user's.
void WorksheetGrid::applyColumnWidths() {
    QHeaderView* header = horizontalHeader();
    settingWidths_ = true;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const auto kept = userWidths_.find({model_->tab(), model_->columnField(c)});
        header->resizeSection(c, kept != userWidths_.end() ? kept->second : model_->columnWidth(c));
    }
    settingWidths_ = false;
}

// Example: a 50-pixel column with grid lines shown leaves 49 - 2 × kCellPadding pixels for text.
int WorksheetGrid::textRoom(int column) const { return columnWidth(column) - (showGrid() ? 1 : 0) - 2 * kCellPadding; }

// Returns 1 when the text fits, a factor in [kMinTextStretch, 1) when it must be squeezed, and 0
// when even that is too wide and it must be elided. With no room at all, an empty text counts as
// fitting and any other text as cut.
double WorksheetGrid::textStretch(const QFontMetrics& metrics, const QString& text, int room) {
    if (room <= 0) return text.isEmpty() ? 1 : 0;
    const int advance = metrics.horizontalAdvance(text);
    if (advance <= room) return 1;
    const double stretch = static_cast<double>(room) / advance;
    return stretch >= kMinTextStretch ? stretch : 0;
}

// This uses the grid's regular font, not the bold font the delegate uses for below-standard cells.
bool WorksheetGrid::isCellTextNarrowed(int row, int column) const {
    const double stretch = textStretch(QFontMetrics(font()), model_->cellText(row, column), textRoom(column));
    return stretch > 0 && stretch < 1;
}

bool WorksheetGrid::isCellTextCut(int row, int column) const {
    return textStretch(QFontMetrics(font()), model_->cellText(row, column), textRoom(column)) == 0;
}

// A header text counts as cut when eliding it to the section, less the style's header margin on
// both sides, changes it.
bool WorksheetGrid::isHeaderTextCut(int column) const {
    QHeaderView* header = horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QString text = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int room = header->sectionSize(column) - 2 * margin;
    return QFontMetrics(header->font()).elidedText(text, Qt::ElideRight, room) != text;
}

// In an offset column, any text other than "-" is split at spaces and shown one offset per line.
// Other cells show the whole text only when it is narrowed or cut, followed on a new line by the
// model's below-standard note if there is one.
QString WorksheetGrid::cellToolTip(int row, int column) const {
    if (row < 0 || row >= model_->rowCount() || column < 0 || column >= model_->columnCount()) return {};
    const QString text = model_->cellText(row, column);
    if (model_->isOffsetColumn(column) && text != QStringLiteral("-")) {
        QStringList offsets = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return offsets.join(QLatin1Char('\n'));
    }
    const QString whole = isCellTextNarrowed(row, column) || isCellTextCut(row, column) ? text : QString();
    const QString note = model_->belowStandardNote(row, column);
    if (note.isEmpty()) return whole;
    return whole.isEmpty() ? note : whole + QLatin1Char('\n') + note;
}

QString WorksheetGrid::headerToolTip(int column) const {
    if (column < 0 || column >= model_->columnCount() || !isHeaderTextCut(column)) return {};
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Always returns true, so the tool-tip event is consumed. An empty tip hides any tip already
// shown. The cell rectangle is passed so that moving out of it hides the tip.
bool WorksheetGrid::showCellToolTip(QWidget* viewport, QHelpEvent* help, const QModelIndex& index, const QRect& rect) {
    const QString tip = index.isValid() ? cellToolTip(index.row(), index.column()) : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport, rect);
    return true;
}

bool WorksheetGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        return showCellToolTip(viewport(), help, index, visualRect(index));
    }
    return QTableView::viewportEvent(event);
}

bool WorksheetGrid::eventFilter(QObject* watched, QEvent* event) {
    if (frozen_ && watched == frozen_->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = frozen_->indexAt(help->pos());
        return showCellToolTip(frozen_->viewport(), help, index, frozen_->visualRect(index));
    }
    const bool header =
        watched == horizontalHeader()->viewport() || (frozen_ && watched == frozen_->horizontalHeader()->viewport());
    if (header && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The header the event came from decides which header maps the point to a column.
        const int column = static_cast<QWidget*>(watched) == horizontalHeader()->viewport()
                               ? horizontalHeader()->logicalIndexAt(help->pos())
                               : frozen_->horizontalHeader()->logicalIndexAt(help->pos());
        const QString tip = headerToolTip(column);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, static_cast<QWidget*>(watched));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void WorksheetGrid::setFullRowSelectionAndGridLines() {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(true);
    updateFrozenColumns();
}

// selectionModel()->selectedRows() lists the rows whose columns are all selected; they are sorted
// here so callers can take the first and last.
QList<int> WorksheetGrid::selectedRowIndexes() const {
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Runs of consecutive rows become one selection range. Example: rows {2, 3, 4, 8} give the ranges
// 2–4 and 8–8. A run starting at or past the row count is skipped, and a run's end is clamped to
// the last row. The current index moves without changing the selection, and only when currentRow
// is a valid row.
void WorksheetGrid::selectRows(const std::vector<int>& rows, int currentRow) {
    QAbstractItemModel* m = model();
    const int n = m->rowCount();
    const int lastColumn = std::max(0, m->columnCount() - 1);
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        const int first = rows[i], last = std::min(rows[j], n - 1);
        if (first < n) selection.select(m->index(first, 0), m->index(last, lastColumn));
        i = j + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (currentRow >= 0 && currentRow < n)
        selectionModel()->setCurrentIndex(m->index(currentRow, 0), QItemSelectionModel::NoUpdate);
}

}  // namespace mireva::ui
