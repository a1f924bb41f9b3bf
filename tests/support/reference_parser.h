#pragma once
// The timetable reader as first written: one character at a time, every rule spelled out in
// the plainest form. The fast reader in timetable/ must give exactly the same grid; the
// equivalence test holds the two side by side.

#include <filesystem>
#include <string_view>

#include "timetable/timetable_grid.h"

namespace tavimo::testing {

class ReferenceTimetableParser {
  public:
    explicit ReferenceTimetableParser(TimetableGrid& grid) : grid_(grid) {}

    bool feed(std::string_view bytes);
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

// Fills cells of `grid` on top of what it holds (all "9999" for a grid just made); returns
// whether "=" was read.
bool referenceParseTimetable(std::string_view bytes, TimetableGrid& grid);

// The whole reading of one file: the grid set to "9999", then the file's bytes parsed.
// Returns false, with the grid all "9999", when the file cannot be read.
bool referenceReadTimetable(const std::filesystem::path& path, TimetableGrid& grid);

}  // namespace tavimo::testing
