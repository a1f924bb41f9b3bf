#pragma once
// The character rules of a timetable file, as a parser that takes the bytes in pieces so that
// a reading never has to hold a whole (possibly huge) file in memory.

#include <string_view>

#include "timetable/timetable_grid.h"

namespace tavimo {

class TimetableParser {
public:
    explicit TimetableParser(TimetableGrid& grid) : grid_(grid) {}

    // Takes the next piece of the file's bytes. Returns true once the "=" that ends the data
    // has been read; nothing after it is looked at, and further calls do nothing.
    bool feed(std::string_view bytes);

    // The end of the file: a carriage return held back at the end of the last piece counts
    // as a character of its own. Returns whether the "=" was read.
    bool finish();

    bool done() const { return done_; }

private:
    void character(char16_t ch);
    void append(char16_t ch);

    TimetableGrid& grid_;
    char16_t cell_[4] = {};
    int length_ = 0;
    int row_ = 0;
    int column_ = 0;
    bool afterCharacter_ = false;
    bool skipNext_ = false;
    bool pendingCarriageReturn_ = false;
    bool done_ = false;
};

// The whole of `bytes` as one file: fills cells of `grid` on top of what it holds (the file
// reader resets the grid first). Returns whether the "=" that ends the data was read.
bool parseTimetable(std::string_view bytes, TimetableGrid& grid);

}  // namespace tavimo
