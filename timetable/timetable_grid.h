#pragma once
// The timetable grid: 100 rows by 100 columns of four-character cells. Row 0 holds the
// trains' RunCodes, row 1 their numbers, every further row one station (column 0 its code,
// column c the time of train c there, "9999" where it does not stop). Columns 1..99 are trains.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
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
        // "9999" is the same two units over and over: filled as wide characters of two units
        // each, by the C library's fill, which uses the processor's widest stores, rather than
        // by a loop of one cell a step (three times as long, and every new form fills 80 KB).
        static_assert(sizeof(wchar_t) == 2 * sizeof(char16_t) &&
                      sizeof(cells_) % sizeof(wchar_t) == 0);
        std::uint32_t nines;
        std::memcpy(&nines, kEmptyCell.units.data(), sizeof nines);
        std::wmemset(reinterpret_cast<wchar_t*>(cells_.data()), static_cast<wchar_t>(nines),
                     sizeof(cells_) / sizeof(wchar_t));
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
    // filledTo for each of the rows [from, to).
    void filledFrom(int from, int to, int columns) {
        for (int r = from; r < to; ++r)
            filledTo(r, columns);
    }
    // Row `row` becomes "9999" from `column` on.
    void clearFrom(int row, int column) {
        auto& extent = extents_[static_cast<std::size_t>(row)];
        for (int c = column; c < extent; ++c)
            cells_[index(row, c)] = kEmptyCell;
        if (column < extent)
            extent = static_cast<std::uint8_t>(column);
    }
    // Each row r becomes "9999" from column widths[r] on.
    void clearBeyond(const std::array<std::uint8_t, kGridRows>& widths) {
        // Eight rows at a time: extents and widths stay below 128, so in each byte of
        // (width | 0x80) - extent nothing borrows from the next, and the high bit stays set
        // exactly where the width is no less than the extent: a row with nothing to clear.
        static_assert(kGridColumns < 128);
        constexpr std::uint64_t kHigh = 0x8080808080808080u;
        for (std::size_t at = 0; at < extents_.size(); at += 8) {
            const std::size_t count = std::min<std::size_t>(8, extents_.size() - at);
            std::uint64_t extent = 0;
            std::uint64_t width = 0;
            std::memcpy(&extent, extents_.data() + at, count);
            std::memcpy(&width, widths.data() + at, count);
            for (std::uint64_t beyond = ~((width | kHigh) - extent) & kHigh; beyond != 0;
                 beyond &= beyond - 1) {
                const std::size_t r = at + static_cast<std::size_t>(std::countr_zero(beyond)) / 8;
                clearFrom(static_cast<int>(r), widths[r]);
            }
        }
    }
    void clear() {
        for (int r = 0; r < kGridRows; ++r)
            clearFrom(r, 0);
    }

  private:
    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>(row) * kGridColumns + static_cast<std::size_t>(column);
    }

    std::array<Cell, static_cast<std::size_t>(kGridRows) * kGridColumns> cells_;
    std::array<std::uint8_t, kGridRows> extents_;
};

}  // namespace tavimo
