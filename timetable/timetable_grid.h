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
    friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr Cell kEmptyCell = {{u'9', u'9', u'9', u'9'}};

class TimetableGrid {
  public:
    TimetableGrid() {
        cells_.fill(Cell{});
        extents_.fill(kGridColumns);
    }

    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    Cell& at(int row, int column) {
        extents_[static_cast<std::size_t>(row)] = kGridColumns;
        return cells_[index(row, column)];
    }
    std::u16string_view text(int row, int column) const { return at(row, column).text(); }
    // Row `row` holds "9999" from this column on (it may hold it before, too).
    int filledColumns(int row) const { return extents_[static_cast<std::size_t>(row)]; }

    void fill(const Cell& cell) {
        cells_.fill(cell);
        extents_.fill(cell == kEmptyCell ? 0 : kGridColumns);
    }

  private:
    friend class TimetableParser;

    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>(row) * kGridColumns + static_cast<std::size_t>(column);
    }
    Cell* row(int r) { return &cells_[index(r, 0)]; }

    std::array<Cell, static_cast<std::size_t>(kGridRows) * kGridColumns> cells_;
    // Row r holds "9999" from column extents_[r] on, so that a reading need reset no cell
    // there. Any write from outside a reading counts the whole row as unknown.
    std::array<std::uint8_t, kGridRows> extents_;
};

}  // namespace tavimo
