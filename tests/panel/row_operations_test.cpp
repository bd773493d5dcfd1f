/*
 * Tests the panel's place operations: move selected places up or down, move them to a numbered
 * place, and delete them. The grid has six rows per place and is backed by a worksheet of eight
 * lines per place. Fixed cases pin down the order of the request checks and the messages they
 * give. A random test compares every result with StepModel, which performs the same operations as
 * single adjacent row swaps and whole-file rewrites. Each check covers the worksheet lines, the
 * selected rows, the highlighted rows, the messages and the progress flag together.
 */
#include "panel/row_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "core/text.h"
#include "panel/place_selection.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"

namespace mireva {
namespace {

using namespace panel_text;

// Lines that tell their place and row apart; channel 0 of the level line holds the
// place number so that a moved place is easy to follow.
WorksheetDocument site(int places) {
    return test::makeWorksheet(
        places,
        [](int p, BlockRow row, int c) -> std::string {
            // Every field of a line reads "place.row", so leadingInteger on the level line's
            // channel 0 gives the place number.
            return std::to_string(p + 1) + "." + std::to_string(static_cast<int>(row));
        },
        1);
}

// Place numbers (1-based, as built by site()) in worksheet order.
std::vector<int> placeOrder(const WorksheetDocument& ws) {
    std::vector<int> order;
    for (int p = 0; p < ws.placeCount(); ++p)
        order.push_back(static_cast<int>(leadingInteger(test::channelText(ws.line(p, BlockRow::Level), 0))));
    return order;
}

std::vector<int> range(int first, int last) {
    // Both ends are included, so range(2, 9) holds eight rows.
    std::vector<int> v(last - first + 1);
    std::iota(v.begin(), v.end(), first);
    return v;
}

GridState state(int places, std::vector<int> selected, std::vector<int> below = {}) {
    // Selected and highlighted rows are grid rows, six per place: a place's first row is 6 ×
    // (place − 1), and its level row is two further on.
    return GridState{site(places), std::move(selected), std::move(below)};
}

std::vector<std::string> texts(const PanelMessages& messages) {
    std::vector<std::string> out;
    for (const PanelMessage& m : messages) out.push_back(m.text);
    return out;
}

TEST(PlaceSelection, FirstRowsAndContiguity) {
    struct Case {
        std::vector<int> rows;
        std::vector<int> places;
        bool contiguous;
    } cases[] = {
        {range(2, 9), {6}, true},  // last rows of place 1, first rows of place 2
        {{0, 12}, {0, 12}, true},  // first rows of places 1 and 3 only
        {{0, 2}, {0}, false},     {{1, 2, 3}, {}, true}, {{0, 6, 7}, {0, 6}, false}, {range(0, 17), {0, 6, 12}, true},
    };
    // A place is selected through its first row, a multiple of 6. The selection is contiguous when
    // every selected row is a first row or the rows form one unbroken run. So {0, 12} passes while
    // {0, 2} and {0, 6, 7} fail, and {1, 2, 3} is contiguous but selects no place.
    for (const Case& c : cases) {
        PlaceSelection s = selectPlaces(c.rows);
        EXPECT_EQ(s.placeRows, c.places);
        EXPECT_EQ(s.contiguous, c.contiguous);
    }
    // At most 1001 rows are looked at; more than 1000 is too many.
    EXPECT_FALSE(selectPlaces(range(0, 999)).tooMany());
    PlaceSelection big = selectPlaces(range(0, 5000));
    EXPECT_TRUE(big.tooMany());
    // Only rows 0 to 1000 are kept, so the last first row counted is 996, the largest multiple of
    // 6 not above 1000.
    EXPECT_EQ(big.rowCount, 1001);
    EXPECT_EQ(big.placeRows.back(), 996);
}

TEST(MovePlaces, RowsTwoToNineMoveTheSecondPlaceUp) {
    // Rows 2 to 9 hold one first row, 6, so only place 2 moves.
    GridState s = state(3, range(2, 9));
    RowOpResult r = movePlaces(s, MoveDirection::Up);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(r.worksheetChanged);
    EXPECT_EQ(placeOrder(s.worksheet), (std::vector<int>{2, 1, 3}));
    // The moved place's six rows end up selected and the rows it passed end up unselected,
    // whatever was selected before.
    EXPECT_EQ(s.selectedRows, range(0, 5));
}

TEST(MovePlaces, FirstPlaceCannotMoveUpTheOthersStillMove) {
    // Rows 0 to 11 select places 1 and 2; highlights 2 and 20 are the level rows of places 1 and
    // 4.
    GridState s = state(4, range(0, 11), {2, 20});
    RowOpResult r = movePlaces(s, MoveDirection::Up);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], (PanelMessage{kFirstCannotMoveUp}));
    // Place 1's refusal does not stop place 2, which then swaps with place 1.
    EXPECT_EQ(placeOrder(s.worksheet), (std::vector<int>{2, 1, 3, 4}));
    EXPECT_EQ(s.belowStandardRows, (std::vector<int>{8, 20}));  // place 1's highlight moved with it

    // Row 12 is the first row of place 3, the last of three.
    GridState d = state(3, {12});
    r = movePlaces(d, MoveDirection::Down);
    EXPECT_EQ(texts(r.messages), (std::vector<std::string>{kLastCannotMoveDown}));
    EXPECT_FALSE(r.worksheetChanged);
    EXPECT_EQ(placeOrder(d.worksheet), (std::vector<int>{1, 2, 3}));
}

TEST(MovePlaces, RequestChecksInOrder) {
    struct Case {
        std::vector<int> rows;
        PanelMessage message;
    } cases[] = {
        {{}, {kNoRowsToMove}},
        {{1, 2}, {kSelectFirstRows}},
        {{0, 2}, {kSelectContiguous}},
        {range(0, 1000), {kTooManyRows}},
    };
    for (const Case& c : cases) {
        for (MoveDirection dir : {MoveDirection::Up, MoveDirection::Down}) {
            // Each request fails at exactly one check and changes nothing. The 170 places (1020
            // rows) keep every selected row inside the grid, and range(0, 1000) is contiguous, so
            // it gets as far as the row-count check.
            GridState s = state(170, c.rows);
            const WorksheetDocument before = s.worksheet;
            RowOpResult r = movePlaces(s, dir);
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0], c.message);
            EXPECT_FALSE(r.worksheetChanged);
            EXPECT_EQ(s.worksheet.lines, before.lines);
        }
    }
}

TEST(MovePlacesTo, LastPlaceToPlaceOneShiftsTheOthersAndKeepsItsHighlight) {
    // Rows 24 to 29 are place 5; highlight 26 is place 5's level row and 8 is place 2's.
    GridState s = state(5, range(24, 29), {26, 8});
    RowOpResult r = movePlacesTo(s, "1");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(r.showProgress);
    EXPECT_EQ(placeOrder(s.worksheet), (std::vector<int>{5, 1, 2, 3, 4}));
    EXPECT_EQ(s.selectedRows, range(0, 5));
    // Highlights are rewritten in place, so their list order is kept: 26 becomes 2 as place 5
    // reaches the top, and 8 becomes 14 as place 2 shifts down one place.
    EXPECT_EQ(s.belowStandardRows, (std::vector<int>{2, 14}));
}

TEST(MovePlacesTo, SpacingIsKeptBothWays) {
    GridState up = state(8, {30, 42});  // places 6 and 8
    // Target "2" is first row 6. Places 6 and 8 each move up four places, to rows 6 and 18, so
    // they stay two places apart.
    movePlacesTo(up, "2");
    EXPECT_EQ(placeOrder(up.worksheet), (std::vector<int>{1, 6, 2, 8, 3, 4, 5, 7}));
    EXPECT_EQ(up.selectedRows, (std::vector<int>{6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23}));

    GridState down = state(8, {0, 12});  // places 1 and 3: the last lands on place 7
    // Both selected places move down four places, so place 1 goes from row 0 to row 24.
    movePlacesTo(down, "7");
    EXPECT_EQ(placeOrder(down.worksheet), (std::vector<int>{2, 4, 5, 6, 1, 7, 3, 8}));
}

TEST(MovePlacesTo, TargetsOutsideTheWorksheetOrInsideTheSelection) {
    struct Case {
        const char* text;
        std::vector<int> rows;
        std::vector<std::string> messages;
        bool progress;
    } cases[] = {
        {"0", {12}, {kNoSuchRow}, false},       {"6", {12}, {kNoSuchRow}, false},
        {"", {12}, {kNoSuchRow}, false},        {"99999", {12}, {kNoSuchRow}, false},
        {"2", range(6, 17), {}, false},  // inside the selected range: nothing happens
        {"3", range(6, 17), {}, false},         {"1", {}, {kNoRowsToMove}, false},
        {"1", {13}, {kSelectFirstRows}, false}, {"1", {6, 8}, {kSelectContiguous}, false},
    };
    for (const Case& c : cases) {
        // With five places, first rows run from 0 to 24, so "0" and "6" fall outside. A target at
        // or inside the selected span (first rows 6 and 12 for "2" and "3") leaves everything as
        // it was, with no progress and no message.
        GridState s = state(5, c.rows);
        RowOpResult r = movePlacesTo(s, c.text);
        EXPECT_EQ(texts(r.messages), c.messages) << c.text;
        EXPECT_EQ(r.showProgress, c.progress) << c.text;
        EXPECT_FALSE(r.worksheetChanged) << c.text;
        EXPECT_EQ(placeOrder(s.worksheet), (std::vector<int>{1, 2, 3, 4, 5}));
    }
    // With too many rows, that message comes before the contiguity test.
    GridState many = state(300, range(0, 1000));
    // Row 1500 breaks the single run of rows 0 to 1000.
    many.selectedRows.push_back(1500);
    EXPECT_EQ(texts(movePlacesTo(many, "1").messages), (std::vector<std::string>{kTooManyRows}));
}

TEST(DeletePlaces, FirstAndThirdOfFive) {
    // First rows 0 and 12 delete places 1 and 3. Row 13 lies in place 3 and row 20 in place 4;
    // delete accepts this scattered selection.
    GridState s = state(5, {0, 12, 13, 20}, {2, 14, 26});
    const WorksheetDocument before = s.worksheet;
    EXPECT_FALSE(checkDelete(s).has_value());
    RowOpResult r = deletePlaces(s);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(r.worksheetChanged);
    EXPECT_EQ(placeOrder(s.worksheet), (std::vector<int>{2, 4, 5}));
    // The file loses lines 3 to 10 and 19 to 26 (headers are lines 1 and 2).
    std::vector<std::string> expected;
    for (size_t d = 0; d < before.lines.size(); ++d)
        if (!(d <= 7 || (d >= 16 && d <= 23))) expected.push_back(before.lines[d]);
    EXPECT_EQ(s.worksheet.lines, expected);
    EXPECT_EQ(s.worksheet.header1, before.header1);
    // The highlights of deleted places go, the one of place 5 follows it.
    EXPECT_EQ(s.belowStandardRows, (std::vector<int>{14}));
    // Row 20 (place 4) stays selected at its new row.
    EXPECT_EQ(s.selectedRows, (std::vector<int>{8}));
}

TEST(DeletePlaces, RequestChecks) {
    struct Case {
        std::vector<int> rows;
        PanelMessage message;
    } cases[] = {
        {{}, {kNoRowsToDelete}},
        {{1, 8}, {kSelectFirstRows}},
        {range(0, 1000), {kTooManyRows}},
    };
    for (const Case& c : cases) {
        GridState s = state(170, c.rows);
        // checkDelete reports the refusal on its own, and deletePlaces must then refuse the same
        // request without touching the worksheet.
        auto m = checkDelete(s);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(*m, c.message);
        RowOpResult r = deletePlaces(s);
        EXPECT_FALSE(r.worksheetChanged);
        EXPECT_EQ(s.worksheet.placeCount(), 170);
    }
    // No contiguity test for a delete.
    EXPECT_FALSE(checkDelete(state(5, {0, 2, 12})).has_value());
}

// ---------------------------------------------------------------------------------
// The operations as the panel carries them out one row swap and one file rewrite at a
// time; the real operations must leave the grid, the selection, the highlighted rows
// and the file exactly as this does.
struct StepModel {
    static constexpr int kShown[6] = {0, 1, 2, 4, 6, 7};
    std::vector<std::string> grid;  // the worksheet line each grid row shows
    std::vector<bool> selected;
    // Grid rows of highlighted level rows, in the list order the operations must keep.
    std::vector<int> below;
    std::vector<std::string> file;  // data lines, rewritten at every step
    std::vector<std::string> messages;
    bool progress = false;

    // Expects eight file lines per place; grid row k of place p shows file[p * 8 + kShown[k]].
    explicit StepModel(const GridState& s) : below(s.belowStandardRows), file(s.worksheet.lines) {
        for (int p = 0; p < s.worksheet.placeCount(); ++p)
            for (int k = 0; k < 6; ++k) grid.push_back(file[p * 8 + kShown[k]]);
        selected.assign(grid.size(), false);
        for (int r : s.selectedRows) selected[r] = true;
    }
    int n() const { return static_cast<int>(grid.size()); }

    std::vector<int> selectedRows() const {
        std::vector<int> rows;
        for (int r = 0; r < n(); ++r)
            if (selected[r]) rows.push_back(r);
        return rows;
    }

    struct Taken {
        int count = 0;
        std::vector<int> places;
        bool contiguous = false;
    };
    Taken take() const {
        Taken t;
        std::vector<int> rows = selectedRows();
        // Mirrors selectPlaces: at most 1001 rows are looked at. Place rows are those divisible by
        // 6, in ascending order because selectedRows is sorted. An empty selection counts as
        // contiguous.
        if (rows.size() > 1001) rows.resize(1001);
        t.count = static_cast<int>(rows.size());
        bool allFirst = true;
        for (int r : rows) {
            if (r % 6 == 0)
                t.places.push_back(r);
            else
                allFirst = false;
        }
        bool run = true;
        for (size_t i = 1; i < rows.size(); ++i) run = run && rows[i] == rows[i - 1] + 1;
        t.contiguous = allFirst || run;
        return t;
    }

    // b is the first grid row of the place to move. A refusal adds its message and leaves the
    // grid, highlights and file untouched.
    void movePlace(MoveDirection dir, int b) {
        const bool up = dir == MoveDirection::Up;
        if (up && b == 0) {
            messages.push_back(kFirstCannotMoveUp);
            return;
        }
        if (!up && b + 6 == n()) {
            messages.push_back(kLastCannotMoveDown);
            return;
        }
        // c is the first row of the neighbour the place trades with. Highlights sit on level rows
        // (first row + 2), so a highlight on either level row is relabelled to the other. When
        // both are present their entries swap, which keeps list order.
        const int c = up ? b - 6 : b + 6;
        auto ib = std::find(below.begin(), below.end(), b + 2);
        auto ic = std::find(below.begin(), below.end(), c + 2);
        if (ib != below.end() && ic != below.end())
            std::swap(*ib, *ic);
        else if (ib != below.end())
            *ib = c + 2;
        else if (ic != below.end())
            *ic = b + 2;
        // Up: each of the six rows in turn bubbles six places up through single swaps, with its
        // selection flag travelling along. The place ends at b − 6 to b − 5 + 5, the neighbour at
        // b to b + 5, and only the moved place stays selected.
        for (int k = 0; k <= 5; ++k) {
            if (up) {
                for (int d = b + k; d >= b + k - 5; --d) {
                    std::swap(grid[d], grid[d - 1]);
                    selected[d] = false;
                    selected[d - 1] = true;
                }
            } else {
                // Down: each round lifts one neighbour row up past all six place rows, so after
                // six rounds the place sits at b + 6 to b + 11.
                for (int d = b + k + 5; d >= b + k; --d) {
                    std::swap(grid[d], grid[d + 1]);
                    selected[d] = false;
                    selected[d + 1] = true;
                }
            }
        }
        // first is the upper of the two places in file order; their eight-line blocks swap as a
        // whole.
        const int first = up ? b / 6 - 1 : b / 6;
        std::swap_ranges(file.begin() + first * 8, file.begin() + first * 8 + 8, file.begin() + first * 8 + 8);
    }

    void moveSelected(MoveDirection dir) {
        Taken t = take();
        // Move checks run in this order: no rows, no first row, not contiguous, too many rows.
        if (t.count == 0) return messages.push_back(kNoRowsToMove);
        if (t.places.empty()) return messages.push_back(kSelectFirstRows);
        if (!t.contiguous) return messages.push_back(kSelectContiguous);
        if (t.count > 1000) return messages.push_back(kTooManyRows);
        // Up moves the top place first and down moves the bottom place first, so adjacent selected
        // places travel as a group instead of swapping with each other. For example, moving places
        // 2 and 3 of three up gives 2, 3, 1.
        if (dir == MoveDirection::Up) {
            for (int r : t.places) movePlace(dir, r);
        } else {
            for (auto it = t.places.rbegin(); it != t.places.rend(); ++it) movePlace(dir, *it);
        }
    }

    void moveTo(std::string_view text) {
        Taken t = take();
        // a is the target's first grid row, e.g. "3" gives 12. It is computed before the checks
        // but tested only after them, and here too-many comes before contiguity.
        const long long a = (leadingInteger(text) - 1) * 6;
        if (t.count == 0) return messages.push_back(kNoRowsToMove);
        if (t.places.empty()) return messages.push_back(kSelectFirstRows);
        if (t.count > 1000) return messages.push_back(kTooManyRows);
        if (!t.contiguous) return messages.push_back(kSelectContiguous);
        if (a < 0 || a >= n()) return messages.push_back(kNoSuchRow);
        std::vector<int> rows = t.places;
        // Rounds move every selected place up one place, top first, until the first selected place
        // reaches a; spacing is kept, and no place can pass row 0 before the first one stops.
        if (a < rows.front()) {
            progress = true;
            while (rows.front() != a)
                for (int& b : rows) {
                    movePlace(MoveDirection::Up, b);
                    b -= 6;
                }
        } else if (rows.back() >= a) {
        } else {
            // Rounds move every place down one place, bottom first, until the last selected
            // place's first row equals a.
            progress = true;
            while (rows.back() != a)
                for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                    movePlace(MoveDirection::Down, *it);
                    *it += 6;
                }
        }
    }

    void remove() {
        Taken t = take();
        // Delete checks: no rows, no first row, too many rows; contiguity is not checked.
        if (t.count == 0) return messages.push_back(kNoRowsToDelete);
        if (t.places.empty()) return messages.push_back(kSelectFirstRows);
        if (t.count > 1000) return messages.push_back(kTooManyRows);
        // Places are erased from the last one up, so the first rows still to erase keep their
        // indexes. Erasing row x six times removes the six rows starting at x.
        for (auto it = t.places.rbegin(); it != t.places.rend(); ++it) {
            for (int i = 0; i < 6; ++i) {
                const int x = *it;
                grid.erase(grid.begin() + x);
                selected.erase(selected.begin() + x);
                // A highlight on an erased row is dropped, and every highlight below it moves up
                // one row.
                auto e = std::find(below.begin(), below.end(), x);
                if (e != below.end()) below.erase(e);
                for (int& v : below)
                    if (v > x) --v;
            }
        }
        std::vector<std::string> kept;
        // Filters the file against the original places (b / 6 is the place index); this works
        // because file is replaced only after the loop.
        for (size_t d = 0; d < file.size(); ++d) {
            bool gone = false;
            for (int b : t.places)
                gone = gone || (d >= static_cast<size_t>(b / 6 * 8) && d < static_cast<size_t>(b / 6 * 8 + 8));
            if (!gone) kept.push_back(file[d]);
        }
        file = kept;
    }

    // The grid must show what a fill from the file would show.
    void expectGridMatchesFile() const {
        // Grid rows × 8 equals file lines × 6 exactly when both hold the same number of places.
        ASSERT_EQ(grid.size() * 8, file.size() * 6);
        for (int r = 0; r < n(); ++r) ASSERT_EQ(grid[r], file[r / 6 * 8 + kShown[r % 6]]) << "row " << r;
    }
};

TEST(RowOperations, EqualTheStepByStepOperationsOnRandomSelections) {
    // A fixed seed lets a failing round be rerun; the SCOPED_TRACE below names its round, op and
    // target.
    std::mt19937 rng(20261210);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int changedRounds = 0;
    for (int round = 0; round < 3000; ++round) {
        const int places = pick(1, 9);
        const int n = places * 6;
        std::vector<int> rows;
        // Four ways to select: scattered rows (each with chance 1/5), one run, first rows only,
        // and whole places possibly in several runs. Between them they reach every check and every
        // operation path.
        switch (pick(0, 3)) {
            case 0:  // scattered rows
                for (int r = 0; r < n; ++r)
                    if (pick(0, 4) == 0) rows.push_back(r);
                break;
            case 1: {  // one run
                int a = pick(0, n - 1), b = pick(a, n - 1);
                rows = range(a, b);
                break;
            }
            case 2:  // first rows only
                for (int p = 0; p < places; ++p)
                    if (pick(0, 2) == 0) rows.push_back(p * 6);
                break;
            default:  // whole places, possibly several runs
                for (int p = 0; p < places; ++p)
                    if (pick(0, 1) == 0)
                        for (int k = 0; k < 6; ++k) rows.push_back(p * 6 + k);
                break;
        }
        std::vector<int> below;
        // Each place's level row is highlighted with chance 1/3, and the list is shuffled so that
        // the entry order the operations must keep is not a sorted one.
        for (int p = 0; p < places; ++p)
            if (pick(0, 2) == 0) below.push_back(p * 6 + 2);
        std::shuffle(below.begin(), below.end(), rng);

        GridState s = state(places, rows, below);
        StepModel model(s);
        RowOpResult r;
        const int op = pick(0, 3);
        // Targets from "0" to places + 1 include one out-of-range number at each end.
        std::string text = std::to_string(pick(0, places + 1));
        switch (op) {
            case 0:
                r = movePlaces(s, MoveDirection::Up);
                model.moveSelected(MoveDirection::Up);
                break;
            case 1:
                r = movePlaces(s, MoveDirection::Down);
                model.moveSelected(MoveDirection::Down);
                break;
            case 2:
                r = movePlacesTo(s, text);
                model.moveTo(text);
                break;
            default:
                r = deletePlaces(s);
                model.remove();
                break;
        }
        SCOPED_TRACE("round " + std::to_string(round) + " op " + std::to_string(op) + " target " + text);
        model.expectGridMatchesFile();
        EXPECT_EQ(texts(r.messages), model.messages);
        EXPECT_EQ(s.worksheet.lines, model.file);
        EXPECT_EQ(s.selectedRows, model.selectedRows());
        EXPECT_EQ(s.belowStandardRows, model.below);
        // Only moveTo sets the model's progress flag, so the flag is compared for that op alone.
        if (op == 2) {
            EXPECT_EQ(r.showProgress, model.progress);
        }
        if (r.worksheetChanged) ++changedRounds;
        // Stops at the first failing round so one error is not repeated through thousands of
        // rounds.
        if (::testing::Test::HasFailure()) break;
    }
    // The generator must produce real moves and deletes, not only refused requests.
    EXPECT_GT(changedRounds, 600);
}

}  // namespace
}  // namespace mireva
