#pragma once
// The character rules of a timetable file, as a parser that takes the bytes in pieces so that
// a reading never has to hold a whole (possibly huge) file in memory.

#include <array>
#include <cstdint>
#include <string_view>

#include "timetable/timetable_grid.h"

namespace tavimo {

// The two station codes a look-up reads the rows of, and the rows the reading found them in.
struct StationRows {
    std::u16string_view departure;
    std::u16string_view arrival;
    // Set by the reading: the last station row (from row 2 on) whose code is each, or -1.
    int departureRow = -1;
    int arrivalRow = -1;
};

// Reads one file into the grid, which ends as if every cell had been set to "9999" first and
// the file's bytes then read into it (without writing any cell twice). Given `only`, a station
// row (from row 2 on) whose code (column 0) is neither of the two is read for its code alone
// and its other cells are left "9999": a look-up reads no other cell of such a row, and
// skipping it costs little more than finding its end. Every other cell, and where the data
// end, read as without it; and the rows the two codes were found in are set in `only`.
class TimetableParser {
  public:
    explicit TimetableParser(TimetableGrid& grid, StationRows* only = nullptr);

    // Takes the next piece of the file's bytes. Returns true once the "=" that ends the data
    // has been read; nothing after it is looked at, and further calls do nothing.
    bool feed(std::string_view bytes);

    // The end of the file: a carriage return held back at the end of the last piece counts
    // as a character of its own. Returns whether the "=" was read.
    bool finish();

    bool done() const { return done_; }

  private:
    std::size_t commonFields(const char* p, std::size_t i, std::size_t n);
    std::size_t skipRows(const char* p, std::size_t i, std::size_t n);
    std::size_t stationCode(const char* p, std::size_t i, std::size_t n);
    std::size_t skipToRowEnd(const char* p, std::size_t i, std::size_t n);
    std::size_t lineBreak(const char* p, std::size_t i, std::size_t n);
    std::size_t pastTheGrid(const char* p, std::size_t i, std::size_t n);
    void stationRowCode(const Cell& code);
    void character(char16_t ch);
    void append(char16_t ch);
    void store(const Cell& cell);

    TimetableGrid& grid_;
    StationRows* only_;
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
    // The two codes as cells' bytes, compared as one word. A text of other than four units
    // can equal no code and is never kept: it stays a word of units above 0xFF, which no cell
    // read from bytes holds.
    std::array<std::uint64_t, 2> keptWords_ = {~std::uint64_t{0}, ~std::uint64_t{0}};
    // Cells are stored left to right along a row, so each row's filled cells are the columns
    // before its width.
    std::array<std::uint8_t, kGridRows> widths_ = {};
};

// The whole of `bytes` as one file, as a TimetableParser reads it. Returns whether the "="
// that ends the data was read.
bool readTimetable(std::string_view bytes, TimetableGrid& grid, StationRows* only = nullptr);

}  // namespace tavimo
