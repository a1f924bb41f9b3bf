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

#include "catalogue/network.h"
#include "timetable/timetable_file.h"
#include "timetable/timetable_grid.h"

namespace tavimo::check {

enum class Severity { Error, Warning };

// What a problem is about; a file reports at most kShownPerKind problems of each kind and
// counts the rest.
enum class Kind {
    // Errors: the reader takes the bytes other than they look.
    AfterSlash,
    TooManyLines,
    LineBreak,
    TooManyFields,
    EmptyColumnZero,
    FieldLength,
    NonDigit,
    OpenLastLine,
    NoEnd,
    Unreadable,
    NotInNetwork,
    // Warnings: the file reads as it looks, but a look-up would not list what was meant;
    // TimeOrder among them is an error (a look-up would list a train arriving before it
    // leaves).
    UnknownStation,
    TwiceStation,
    MissingStation,
    UnknownRunCode,
    NoRunCode,
    UnprintableNumber,
    BadTime,
    TimeOrder,
    FewStops,
};
inline constexpr int kKindCount = static_cast<int>(Kind::FewStops) + 1;
inline constexpr std::uint64_t kShownPerKind = 20;

// A few words for the "N more" line of a kind.
std::string_view kindTitle(Kind kind);

struct Problem {
    std::uint64_t line = 0;    // 1-based; 0 for the file as a whole
    std::uint64_t column = 0;  // 1-based byte column; 0 for the file as a whole
    Severity severity = Severity::Error;
    std::string message;  // UTF-8
    Kind kind = Kind::Unreadable;
};

// Checks one timetable file, its bytes given in pieces of any size.
class TimetableChecker {
  public:
    // `line` and `direction` name the file: the stops of that line in `network` (the
    // built-in catalogue when none is given) and their order in that direction are what the
    // station codes and times are held against. A given network outlives the checker.
    TimetableChecker(int line, Direction direction, const Network* network = nullptr);
    ~TimetableChecker();
    TimetableChecker(const TimetableChecker&) = delete;
    TimetableChecker& operator=(const TimetableChecker&) = delete;

    // Starts over on another file, keeping the memory already taken.
    void reset(int line, Direction direction, const Network* network = nullptr);

    void feed(std::string_view bytes);
    // True once the "=" that ends the data has been read; later bytes change nothing.
    bool done() const;
    // The end of the file; adds the checks of the content. Call once, after the last piece.
    void finish();

    // The first kShownPerKind problems of each kind, in order of position. Complete after
    // finish().
    const std::vector<Problem>& problems() const;
    // Every problem of a kind, shown or not.
    std::uint64_t count(Kind kind) const;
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
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
};

// Checks every timetable file of `folder` (UpData_NN.txt and DownData_NN.txt of every line that
// has files: the lines of the set's own network when the folder has a network file, which is
// checked first, else the built-in catalogue's), writing to `out` file by file, as each is checked,
// each problem as "FILE:LINE:COLUMN: error|warning: message", for a kind with more than it shows
// one line "FILE: error|warning: N more: TITLE", and at the end a one-line summary that counts
// every problem. Memory stays bounded whatever the files hold. Stops early when `out` fails.
FolderResult checkFolder(const std::filesystem::path& folder, std::ostream& out);

}  // namespace tavimo::check
