/*
 * Moves and deletes whole places of the worksheet, working from the grid's row selection. The
 * selection is first cut to the rows of whole places. selectPlaces then reduces it to the first
 * rows of places, and the checks pick one warning and stop. PlaceShuffle works out a move as a
 * chain of one-place swaps on a permutation and on per-row selection flags. apply() then reorders
 * the worksheet lines once and remaps the highlighted level rows and the selection. Deletion drops
 * each chosen place's lines in one pass and shifts the surviving row indexes up.
 */
#include "panel/row_operations.h"

#include <algorithm>

#include "core/text.h"
#include "core/worksheet_layout.h"
#include "panel/place_selection.h"

namespace mireva {

namespace {

// Grid row indexes step by kG per place, and worksheet line indexes step by kRowsPerPlace per
// place; the two are kept apart throughout.
constexpr int kG = kGridRowsPerPlace;

// The selected rows that lie on whole places of the grid.
std::vector<int> rowsInGrid(const GridState& state) {
    // Rows outside 0..rowCount()-1 are dropped: negative ones and those below the last whole
    // place. The order and any duplicates are kept.
    const int n = state.rowCount();
    std::vector<int> rows;
    rows.reserve(state.selectedRows.size());
    for (int r : state.selectedRows)
        if (r >= 0 && r < n) rows.push_back(r);
    return rows;
}

// One-place moves worked out on place indexes and on the selection flags of the grid
// rows; the worksheet is reordered once by apply().
class PlaceShuffle {
public:
    // order_ starts as the identity permutation. selected_ has one flag per grid row of the whole
    // places, so every index from rowsInGrid fits.
    explicit PlaceShuffle(const GridState& state) : order_(state.worksheet.placeCount()) {
        for (size_t p = 0; p < order_.size(); ++p) order_[p] = static_cast<int>(p);
        selected_.assign(order_.size() * kG, 0);
        for (int r : rowsInGrid(state)) selected_[r] = 1;
    }

    int rowCount() const { return static_cast<int>(order_.size()) * kG; }

    // Exchanges the place whose first row is `b` with its neighbour. The rows of the
    // place's old position lose their selection and its six rows are selected at
    // their new position, as the row-by-row swaps of the grid leave them.
    void step(MoveDirection direction, int b) {
        // b is expected to be a place's first row, and q an existing place, because the callers
        // check the ends before stepping. E.g. with kG = 6, b = 12 going Up gives p = 2 and q = 1;
        // rows 12..17 are cleared and rows 6..11 set.
        const int p = b / kG;
        const int q = direction == MoveDirection::Up ? p - 1 : p + 1;
        std::swap(order_[p], order_[q]);
        std::fill_n(selected_.begin() + b, kG, 0);
        std::fill_n(selected_.begin() + q * kG, kG, 1);
        moved_ = true;
    }

    bool moved() const { return moved_; }

    // Runs even when nothing moved, so the selection is always rebuilt: flagged rows in ascending
    // order, then rows past the whole places. Negative rows are lost.
    void apply(GridState& state) const {
        const int places = static_cast<int>(order_.size());
        WorksheetDocument& ws = state.worksheet;
        if (moved_) {
            std::vector<std::string> lines;
            lines.reserve(ws.lines.size());
            for (int pos = 0; pos < places; ++pos) {
                // Position pos takes the kRowsPerPlace worksheet lines of the original place that
                // now stands there.
                auto from = ws.lines.begin() + static_cast<long>(order_[pos]) * kRowsPerPlace;
                std::move(from, from + kRowsPerPlace, std::back_inserter(lines));
            }
            // Lines after the last whole place stay at the end.
            std::move(ws.lines.begin() + static_cast<long>(places) * kRowsPerPlace, ws.lines.end(),
                      std::back_inserter(lines));
            ws.lines = std::move(lines);

            // Each highlighted level row follows its place.
            std::vector<int> newPosition(order_.size());
            // Inverse of order_, mapping each original place index to its new position.
            for (int pos = 0; pos < places; ++pos) newPosition[order_[pos]] = pos;
            for (int& v : state.belowStandardRows) {
                // Only rows on a place's level row (remainder 2 of kG) are moved; other entries
                // stay as they were. E.g. with kG = 6, if place 3 now stands at position 1, row 20
                // becomes 8.
                if (v >= 0 && v < places * kG && v % kG == 2) v = newPosition[v / kG] * kG + 2;
            }
        }
        std::vector<int> rows;
        for (int r = 0; r < rowCount(); ++r)
            if (selected_[r]) rows.push_back(r);
        // Selected rows beyond the whole places keep their selection.
        for (int r : state.selectedRows)
            if (r >= rowCount()) rows.push_back(r);
        state.selectedRows = std::move(rows);
    }

private:
    std::vector<int> order_;  // position -> original place index
    std::vector<char> selected_;
    bool moved_ = false;
};

// The checks shared by UP and DOWN; nullopt when the request may go on.
std::optional<PanelMessage> checkMove(const PlaceSelection& s) {
    // The first failing check decides the single message, so an empty selection is reported before
    // any other problem.
    if (s.empty()) return PanelMessage{panel_text::kNoRowsToMove};
    if (s.placeRows.empty()) return PanelMessage{panel_text::kSelectFirstRows};
    if (!s.contiguous) return PanelMessage{panel_text::kSelectContiguous};
    if (s.tooMany()) return PanelMessage{panel_text::kTooManyRows};
    return std::nullopt;
}

}  // namespace

int GridState::rowCount() const { return worksheet.placeCount() * kG; }

RowOpResult movePlaces(GridState& state, MoveDirection direction) {
    RowOpResult result;
    const PlaceSelection s = selectPlaces(rowsInGrid(state));
    if (auto m = checkMove(s)) {
        result.messages.push_back(*m);
        return result;
    }
    PlaceShuffle shuffle(state);
    const int n = shuffle.rowCount();
    // The ends are checked per place. A place at the top going Up, or at the bottom going Down,
    // gets a message instead of a step.
    auto one = [&](int b) {
        if (direction == MoveDirection::Up && b == 0) {
            result.messages.push_back({panel_text::kFirstCannotMoveUp});
        } else if (direction == MoveDirection::Down && b + kG == n) {
            result.messages.push_back({panel_text::kLastCannotMoveDown});
        } else {
            shuffle.step(direction, b);
        }
    };
    // Up steps the places top first and Down bottom first, so each selected place swaps with the
    // unselected neighbour that the previous step left next to it. E.g. places 2 and 3 going Up: 2
    // swaps with 1, then 3 swaps with 2, leaving old place 1 at position 3.
    if (direction == MoveDirection::Up) {
        for (int b : s.placeRows) one(b);
    } else {
        for (auto it = s.placeRows.rbegin(); it != s.placeRows.rend(); ++it) one(*it);
    }
    shuffle.apply(state);
    // Only a real step marks the worksheet changed; a request refused at the ends leaves messages
    // and no change.
    result.worksheetChanged = shuffle.moved();
    return result;
}

RowOpResult movePlacesTo(GridState& state, std::string_view moveText) {
    RowOpResult result;
    const PlaceSelection s = selectPlaces(rowsInGrid(state));
    const long long placeNumber = leadingInteger(moveText);
    // Place numbers count from 1. E.g. the text "3" with kG = 6 gives grid row 12, the target
    // place's first row. A number of 0 or less gives a negative row, which is refused below.
    const long long target = (placeNumber - 1) * kG;
    const int n = state.rowCount();
    // The same checks as checkMove, but the row limit is tested before contiguity.
    if (s.empty()) {
        result.messages.push_back({panel_text::kNoRowsToMove});
    } else if (s.placeRows.empty()) {
        result.messages.push_back({panel_text::kSelectFirstRows});
    } else if (s.tooMany()) {
        result.messages.push_back({panel_text::kTooManyRows});
    } else if (!s.contiguous) {
        result.messages.push_back({panel_text::kSelectContiguous});
    } else if (target < 0 || target >= n) {
        result.messages.push_back({panel_text::kNoSuchRow});
    }
    if (!result.messages.empty()) return result;

    const int a = static_cast<int>(target);
    std::vector<int> rows = s.placeRows;
    PlaceShuffle shuffle(state);
    // Going up, the block's first place lands on the target; going down, its last place does. E.g.
    // with kG = 6, rows {18, 24} and target 6 take two rounds: {12, 18}, then {6, 12}. The loops
    // end only because the target and every b are multiples of kG.
    if (a < rows.front()) {
        result.showProgress = true;
        while (rows.front() != a) {
            for (int& b : rows) {
                shuffle.step(MoveDirection::Up, b);
                b -= kG;
            }
        }
    } else if (rows.back() < a) {
        result.showProgress = true;
        while (rows.back() != a) {
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                shuffle.step(MoveDirection::Down, *it);
                *it += kG;
            }
        }
    } else {
        // Nothing moves, and both the selection and the messages stay empty.
        return result;  // the target lies inside the selected range
    }
    shuffle.apply(state);
    result.worksheetChanged = shuffle.moved();
    return result;
}

std::optional<PanelMessage> checkDelete(const GridState& state) {
    const PlaceSelection s = selectPlaces(rowsInGrid(state));
    // Unlike a move, a deletion needs no contiguous selection.
    if (s.empty()) return PanelMessage{panel_text::kNoRowsToDelete};
    if (s.placeRows.empty()) return PanelMessage{panel_text::kSelectFirstRows};
    if (s.tooMany()) return PanelMessage{panel_text::kTooManyRows};
    return std::nullopt;
}

RowOpResult deletePlaces(GridState& state) {
    RowOpResult result;
    if (auto m = checkDelete(state)) {
        result.messages.push_back(*m);
        return result;
    }
    // The selection is worked out again, because checkDelete keeps none of it.
    const PlaceSelection s = selectPlaces(rowsInGrid(state));
    const std::vector<int>& deleted = s.placeRows;  // ascending first rows
    result.showProgress = true;

    // How many deleted places lie wholly above grid row r, or -1 when r is deleted.
    auto shiftOf = [&](int r) -> int {
        // deleted must be ascending. E.g. with kG = 6 and deleted {6, 18}: r = 20 lies in place 3
        // and gives -1; r = 25 gives 2 and becomes 13; r = 3 gives 0. Negative rows give 0 and are
        // kept unchanged.
        auto it = std::upper_bound(deleted.begin(), deleted.end(), r);
        const int above = static_cast<int>(it - deleted.begin());
        if (above > 0 && r < deleted[above - 1] + kG) return -1;
        return above;
    };

    WorksheetDocument& ws = state.worksheet;
    std::vector<std::string> lines;
    lines.reserve(ws.lines.size());
    size_t next = 0;
    // One merge pass over the lines. next skips deleted places whose lines end at or before d, and
    // line d is dropped when it lies in the line range of deleted[next]. Lines past the last whole
    // place are never in a range and stay.
    for (size_t d = 0; d < ws.lines.size(); ++d) {
        while (next < deleted.size() && static_cast<size_t>(deleted[next] / kG) * kRowsPerPlace + kRowsPerPlace <= d)
            ++next;
        const bool gone = next < deleted.size() && d >= static_cast<size_t>(deleted[next] / kG) * kRowsPerPlace;
        if (!gone) lines.push_back(std::move(ws.lines[d]));
    }
    ws.lines = std::move(lines);

    std::vector<int> below;
    // Highlighted rows inside deleted places are dropped; the rest move up by kG for each deleted
    // place above them.
    for (int v : state.belowStandardRows) {
        const int shift = shiftOf(v);
        if (shift < 0) continue;
        below.push_back(v - shift * kG);
    }
    state.belowStandardRows = std::move(below);

    std::vector<int> selection;
    for (int r : state.selectedRows) {
        const int shift = shiftOf(r);
        if (shift >= 0) selection.push_back(r - shift * kG);
    }
    state.selectedRows = std::move(selection);
    // Set unconditionally, since a deletion that passed the checks always removes at least the
    // lines of its places.
    result.worksheetChanged = true;
    return result;
}

}  // namespace mireva
