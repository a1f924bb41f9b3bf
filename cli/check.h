#pragma once
// tavimo-cli check: tells the people who maintain the timetable files what is wrong with them.
// Every byte is judged by the reader's own character rules (CR LF is one line break, a lone
// CR is a character, the character after "/" is discarded, "=" ends the data), so a file that
// passes reads into exactly the cells its fields show.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "timetable/timetable_file.h"
#include "timetable/timetable_grid.h"

namespace tavimo::check {

enum class Severity { Error, Warning };

struct Problem {
    std::uint64_t line = 0;    // 1-based; 0 for the file as a whole
    std::uint64_t column = 0;  // 1-based byte column; 0 for the file as a whole
    Severity severity = Severity::Error;
    std::string message;  // UTF-8
};

// Checks one timetable file, its bytes given in pieces of any size.
class TimetableChecker {
  public:
    // `line` and `direction` name the file: the catalogue's stops of that line and their
    // order in that direction are what the station codes and times are held against.
    TimetableChecker(int line, Direction direction);
    ~TimetableChecker();
    TimetableChecker(const TimetableChecker&) = delete;
    TimetableChecker& operator=(const TimetableChecker&) = delete;

    void feed(std::string_view bytes);
    // The end of the file; adds the checks of the content. Call once, after the last piece.
    void finish();

    // In order of position. Complete after finish().
    const std::vector<Problem>& problems() const;
    bool hasError() const;

    // The cells as the file's fields give them ("9999" where no field). When the file has no
    // error, the reader fills the grid with exactly these.
    const TimetableGrid& fields() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

struct FolderResult {
    int filesRead = 0;
    int errors = 0;
    int warnings = 0;
};

// Checks every timetable file of `folder` (UpData_NN.txt and DownData_NN.txt of every line that
// has files), writing each problem as "FILE:LINE:COLUMN: error|warning: message" and then a
// one-line summary to `out`.
FolderResult checkFolder(const std::filesystem::path& folder, std::ostream& out);

}  // namespace tavimo::check
