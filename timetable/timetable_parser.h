#pragma once
// The character rules of a timetable file, as a parser that takes the bytes in pieces so that
// a reading never has to hold a whole (possibly huge) file in memory.

#include <array>
#include <cstdint>
#include <string_view>

#include "timetable/timetable_grid.h"

namespace tavimo {

// What becomes of the cells that the bytes do not fill.
enum class UnfilledCells {
    Kept,    // they keep what the grid held
    NoStop,  // they are "9999" once the parser is finished, as after a fresh reading
};

class TimetableParser {
  public:
    explicit TimetableParser(TimetableGrid& grid, UnfilledCells unfilled = UnfilledCells::Kept)
        : grid_(grid), unfilled_(unfilled) {}

    // Takes the next piece of the file's bytes. Returns true once the "=" that ends the data
    // has been read; nothing after it is looked at, and further calls do nothing.
    bool feed(std::string_view bytes);

    // The end of the file: a carriage return held back at the end of the last piece counts
    // as a character of its own. Returns whether the "=" was read.
    bool finish();

    bool done() const { return done_; }

    // From row 2 on, a row whose station code (column 0) is neither `first` nor `second` is
    // read for its code alone and the rest of it is skipped: a look-up reads no other cell of
    // such a row, and skipping it costs little more than finding its end. Its other cells are
    // left as unfilled cells. Every other cell, and where the data end, read as without it.
    void keepOnlyStationRows(std::u16string_view first, std::u16string_view second);

  private:
    std::size_t commonFields(const char* p, std::size_t i, std::size_t n);
    std::size_t skipRows(const char* p, std::size_t i, std::size_t n);
    std::size_t stationCode(const char* p, std::size_t i, std::size_t n);
    std::size_t skipToRowEnd(const char* p, std::size_t i, std::size_t n);
    std::size_t lineBreak(const char* p, std::size_t i, std::size_t n);
    bool keeps(const Cell& code) const;
    void character(char16_t ch);
    void append(char16_t ch);
    void store(const Cell& cell);
    void fillUnfilled();

    TimetableGrid& grid_;
    UnfilledCells unfilled_;
    char16_t cell_[4] = {};
    int length_ = 0;
    int row_ = 0;
    int column_ = 0;
    bool afterCharacter_ = false;
    bool skipNext_ = false;
    bool pendingCarriageReturn_ = false;
    bool done_ = false;
    bool finished_ = false;
    bool selective_ = false;
    bool skipRow_ = false;
    // The two codes as cells' bytes, compared as one word; a text of other than four units
    // can equal no code and is never kept.
    std::array<std::uint64_t, 2> keptWords_ = {};
    std::array<bool, 2> keptValid_ = {};
    // Where the next "=" of the current piece is (the piece's size for none). An "=" the
    // reading passed without ending was discarded after a "/", and the next one is looked for.
    std::size_t equals_ = 0;
    // Cells are stored left to right along a row, so each row's filled cells are the columns
    // before its width.
    std::array<std::uint8_t, kGridRows> widths_ = {};
};

// The whole of `bytes` as one file: fills cells of `grid` on top of what it holds (the file
// reader resets the grid first). Returns whether the "=" that ends the data was read.
bool parseTimetable(std::string_view bytes, TimetableGrid& grid);

// The whole of `bytes` as one fresh reading: the same as setting every cell to "9999" and then
// parseTimetable, without writing any cell twice.
bool readTimetable(std::string_view bytes, TimetableGrid& grid);

// The same, keeping only the rows of two station codes whole (keepOnlyStationRows).
bool readStationRows(std::string_view bytes, TimetableGrid& grid, std::u16string_view first,
                     std::u16string_view second);

}  // namespace tavimo
