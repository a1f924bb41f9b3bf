#pragma once
// The timetable grid: 100 rows by 100 columns of four-character cells. Row 0 holds the
// trains' RunCodes, row 1 their numbers, every further row one station (column 0 its code,
// column c the time of train c there, "9999" where it does not stop). Columns 1..99 are trains.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavimo {

inline constexpr int kGridRows = 100;
inline constexpr int kGridColumns = 100;
inline constexpr std::u16string_view kNoStop = u"9999";

// A cell keeps exactly four code units, each a byte of the file taken by value.
struct Cell {
    std::array<char16_t, 4> units;

    std::u16string_view text() const { return {units.data(), units.size()}; }
    bool operator==(const Cell&) const = default;
};

inline constexpr Cell kEmptyCell = {{u'9', u'9', u'9', u'9'}};

// Every cell "9999" until set. Each row knows from which column on it holds only "9999", so
// that clearing it touches only what was set and a scan can stop there.
class TimetableGrid {
  public:
    TimetableGrid() {
        cells_.fill(kEmptyCell);
        extents_.fill(0);
    }

    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    std::u16string_view text(int row, int column) const { return at(row, column).text(); }
    // Row `row` holds "9999" from this column on (it may hold it before, too).
    int filledColumns(int row) const { return extents_[static_cast<std::size_t>(row)]; }

    void set(int row, int column, const Cell& cell) {
        cells_[index(row, column)] = cell;
        auto& extent = extents_[static_cast<std::size_t>(row)];
        if (column >= extent)
            extent = static_cast<std::uint8_t>(column + 1);
    }
    // For a reader that fills a run of a row's cells in one go: the row's cells to write, then
    // filledTo with the column after the last one written, so that the row's extent is kept
    // once rather than at every cell.
    Cell* rowCells(int row) { return &cells_[index(row, 0)]; }
    void filledTo(int row, int columns) {
        auto& extent = extents_[static_cast<std::size_t>(row)];
        if (columns > extent)
            extent = static_cast<std::uint8_t>(columns);
    }
    // Row `row` becomes "9999" from `column` on.
    void clearFrom(int row, int column) {
        auto& extent = extents_[static_cast<std::size_t>(row)];
        for (int c = column; c < extent; ++c)
            cells_[index(row, c)] = kEmptyCell;
        if (column < extent)
            extent = static_cast<std::uint8_t>(column);
    }
    // Every row from `row` on becomes "9999".
    void clearRowsFrom(int row) {
        for (int r = row; r < kGridRows; ++r) {
            if (extents_[static_cast<std::size_t>(r)] != 0)
                clearFrom(r, 0);
        }
    }
    void clear() { clearRowsFrom(0); }

  private:
    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>(row) * kGridColumns + static_cast<std::size_t>(column);
    }

    std::array<Cell, static_cast<std::size_t>(kGridRows) * kGridColumns> cells_;
    std::array<std::uint8_t, kGridRows> extents_;
};

}  // namespace tavimo
