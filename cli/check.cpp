/*
 * Walks through timetable bytes the way the reader would, notes where the two would disagree, then
 * holds the resulting cells against the catalogue. TimetableChecker::feed joins CR LF, keeps the
 * position and passes each character to State::character, which closes fields through endField and
 * lines through endLine. Cells, their positions and the problems gather in one State; finish adds
 * the content checks and sorts, so the list is complete and in order only after it. checkFolder
 * runs a new checker over each file through checkFile, prints what it finds and adds up the
 * totals.
 */
#include "cli/check.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

#include "app/text.h"
#include "catalogue/line_station_table.h"
#include "search/train_search.h"

namespace tavimo::check {
namespace {

constexpr int kCellCount = kGridRows * kGridColumns;

struct Position {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

bool isDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

// A character for a message: printable ASCII as it is, anything else by its byte value.
std::string shown(char16_t ch) {
    if (ch >= 0x20 && ch < 0x7f)
        return std::string(1, static_cast<char>(ch));
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Two hex digits are enough because feed passes on single bytes. A lone carriage return, 13,
    // gives 13 >> 4 = 0 and 13 & 15 = 13, so it is shown as \x0D.
    return std::string("\\x") + kHex[(ch >> 4) & 15] + kHex[ch & 15];
}

std::string shown(std::u16string_view cell) {
    std::string out;
    for (const char16_t ch : cell)
        out += shown(ch);
    return out;
}

std::string twoDigitLine(int line) {
    return toUtf8(twoDigits(line));
}

std::string lineTitle(int line) {
    const std::u16string_view name = lineName(line);
    std::string title = "line " + twoDigitLine(line);
    if (!name.empty())
        title += " (" + toUtf8(name) + ")";
    return title;
}

// "HHMM" of the day, or "3HMM" for 0H:MM of the next day.
bool isValidTime(std::u16string_view t) {
    // Needs four digits, which endField makes sure of from the third line on. "2359" passes,
    // "2400" fails on 24, "0860" fails on 60 minutes, and "3015" passes by its leading 3 as 00:15
    // of the next day.
    const int first = (t[0] - u'0') * 10 + (t[1] - u'0');
    const int minutes = (t[2] - u'0') * 10 + (t[3] - u'0');
    if (minutes > 59)
        return false;
    return first <= 23 || t[0] == u'3';
}

// The catalogue's stops of a line, by code: the first row of a code gives its place.
const std::map<std::u16string_view, std::uint32_t>& stopsOf(int line) {
    // Built once, on the first call, and kept for the whole run, so the references handed out stay
    // valid. The keys are views, not copies, so the table's text has to live as long.
    static const auto kStops = [] {
        std::map<int, std::map<std::u16string_view, std::uint32_t>> all;
        for (const LineStationRow& r : lineStationTable()) {
            if (!isHeaderRow(r))
                all[r.line].emplace(r.stationCode, r.position);
        }
        return all;
    }();
    static const std::map<std::u16string_view, std::uint32_t> kNone;
    const auto found = kStops.find(line);
    return found == kStops.end() ? kNone : found->second;
}

}  // namespace

// All that is known of one file so far. row, field and length say where in the grid the next
// character falls, at where in the file it stands; a character discarded after "/" moves only at.
struct TimetableChecker::State {
    State(int lineNumber, Direction dir) : line(lineNumber), direction(dir) {
        // Cells without an accepted field keep this filling, so present, not the text of the cell,
        // tells whether the file gave one.
        fields.fill(kEmptyCell);
    }

    int line;
    Direction direction;
    std::vector<Problem> problems;
    TimetableGrid fields;
    std::bitset<kCellCount> present;  // a four-character field stands in the cell
    std::vector<Position> where;      // of the present cells, grown as the file goes

    // Where the next byte stands.
    Position at{1, 1};
    // A CR was the last byte of a piece; only the next piece or the end of the file tells whether
    // it belongs to a CR LF.
    bool pendingCarriageReturn = false;
    Position carriageReturnAt;

    // The reader's state, as far as the rules need it.
    bool done = false;
    bool afterSlash = false;
    int row = 0;
    int field = 0;
    std::uint64_t length = 0;  // characters of the current field
    std::array<char16_t, 4> buffer{};
    Position fieldAt;
    bool lineReported = false;  // the line already has its "more than 100 fields"
    bool rowsReported = false;  // "more than 100 lines" is reported once per file
    bool finished = false;

    void report(Position p, Severity severity, std::string message) {
        problems.push_back({p.line, p.column, severity, std::move(message)});
    }
    void error(Position p, std::string message) { report(p, Severity::Error, std::move(message)); }
    void warning(Position p, std::string message) {
        report(p, Severity::Warning, std::move(message));
    }
    // row stops at kGridRows, so once this is true it stays true, and the fields of later lines
    // are neither stored nor reported.
    bool beyondRows() const { return row >= kGridRows; }
    static std::size_t index(int r, int c) {
        return static_cast<std::size_t>(r) * kGridColumns + static_cast<std::size_t>(c);
    }

    void character(char16_t ch, Position p);
    void endField(char16_t ending, Position p);
    void endLine(bool bySlash);
    void end();
    void checkContent();
};

void TimetableChecker::State::character(char16_t ch, Position p) {
    if (done)
        return;
    // One character after "/" is used up here, whatever it is, before the switch can see it. In
    // "/=" the "=" therefore does not set done, and unless another one follows, end() also reports
    // that the data has no end.
    if (afterSlash) {
        afterSlash = false;
        if (ch == u'\n')
            return;
        if (!beyondRows()) {
            if (ch == u'=') {
                error(p,
                      "\"=\" right after \"/\" is discarded by the reader; put it on a line of "
                      "its own");
            } else {
                error(p,
                      "\"/\" is not followed by a line break; the reader discards the "
                      "character after it ('" +
                          shown(ch) + "')");
            }
        }
        return;
    }
    // Looks only at the first character of a line. "=" is let through, because 100 lines with the
    // "=" on a line of its own after them are within the limit.
    if (field == 0 && length == 0 && ch != u'=' && beyondRows() && !rowsReported) {
        rowsReported = true;
        error(p, "more than 100 lines; the reader drops line 101 and every line after it");
    }
    switch (ch) {
        // A field may stand right before the "=", so it is closed like any other. row does not
        // move, which is why checkContent looks at row + 1 lines.
        case u'=':
            endField(ch, p);
            done = true;
            return;
        case u'\t':
            endField(ch, p);
            ++field;
            return;
        case u'/':
            endField(ch, p);
            endLine(true);
            afterSlash = true;
            return;
        case u'\n': {
            // A blank line has no field to close and does not move row, so the lines after it keep
            // their places in the grid.
            const bool empty = field == 0 && length == 0;
            if (!beyondRows()) {
                error(p, empty ? "empty line; the reader takes its line break as a character "
                                 "of the next field"
                               : "line does not end with \"/\"; the reader takes this line "
                                 "break as a character of the field it is in");
            }
            if (!empty)
                endField(ch, p);
            // Go on as if the line had ended, so that one missing "/" gives one problem.
            if (!empty)
                endLine(false);
            return;
        }
        default:
            if (length == 0)
                fieldAt = p;
            // Only four characters are kept while length goes on counting, so an overlong field
            // takes no more memory and its message still gives the true number.
            if (length < 4)
                buffer[length] = ch;
            ++length;
            return;
    }
}

// `ending` is the tab, "/", "=", line feed or end of file (0) that ends the field.
void TimetableChecker::State::endField(char16_t ending, Position p) {
    const std::uint64_t n = length;
    length = 0;
    if (beyondRows())
        return;
    // Has to come before the test for too many fields: with 100 fields and a tab before the "/",
    // field is 100 here although no further field was begun.
    const bool trailing = n == 0 && field > 0 && ending != u'\t';
    if (trailing)
        return;  // a tab before "/" only ends the field before it
    if (field >= kGridColumns) {
        // An empty field has no first character and fieldAt would still hold an earlier place, so
        // the report then points at the tab.
        if (!lineReported) {
            lineReported = true;
            error(n > 0 ? fieldAt : p,
                  "more than 100 fields on the line; the reader drops field 101 and every "
                  "field after it");
        }
        return;
    }
    if (n == 0) {
        if (field == 0 && ending != u'=') {
            error(p,
                  "empty column 0; the first field of a line holds a station code or, on the "
                  "first two lines, four digits");
        }
        return;  // an empty field reads as "9999"
    }
    if (n != 4) {
        std::string message = "field of " + std::to_string(n) + " character" + (n == 1 ? "" : "s") +
                              "; a field is four characters or empty";
        // Editors that save "UTF-8 with BOM" put three bytes before the first field.
        const bool byteOrderMark = fieldAt.line == 1 && fieldAt.column == 1 && n >= 3 &&
                                   buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF;
        // With the mark in front, a first field of four digits counts 3 + 4 = 7 characters; the
        // addition explains that number.
        if (byteOrderMark)
            message += " (the file begins with a UTF-8 byte order mark)";
        error(fieldAt, message);
        return;
    }
    // Column 0 is compared with the station codes on every line, the time cells with the
    // start time; the train numbers of line 2 are only shown.
    const bool compared = field == 0 || row >= 2;
    if (compared) {
        for (std::size_t k = 0; k < 4; ++k) {
            if (!isDigit(buffer[k])) {
                const std::string what =
                    field == 0 ? (row >= 2 ? "a station code" : "column 0") : "a time";
                // No field holds a line break, so byte k stands k columns further on: for "08x0"
                // from column 6, k is 2 and the report points at column 8. The cell stays unset,
                // so checkContent passes over it.
                error({fieldAt.line, fieldAt.column + k},
                      "non-digit character '" + shown(buffer[k]) + "' in " + what);
                return;
            }
        }
    }
    // The cell, its bit in present and its position are stored together, so a set bit vouches for
    // the other two.
    const std::size_t i = index(row, field);
    fields.at(row, field) = Cell{{buffer[0], buffer[1], buffer[2], buffer[3]}};
    present.set(i);
    if (where.size() <= i)
        where.resize(i + 1);
    where[i] = fieldAt;
}

void TimetableChecker::State::endLine(bool bySlash) {
    if (bySlash || field > 0 || length > 0) {
        if (row < kGridRows)
            ++row;
    }
    field = 0;
    length = 0;
    lineReported = false;
}

void TimetableChecker::State::end() {
    // No line feed can follow any more, so the CR counts as a character. It goes in before the
    // tests below, which ask whether a field is open.
    if (pendingCarriageReturn) {
        pendingCarriageReturn = false;
        character(u'\r', carriageReturnAt);
    }
    if (!done) {
        if ((field > 0 || length > 0) && !afterSlash && !beyondRows()) {
            endField(0, at);
            error(at, "the last line does not end with \"/\" or \"=\"");
        }
        error(at, "no \"=\" ends the data; the reader stops at the end of the file");
    }
    checkContent();
    // Content warnings are found last but may point further up. The sort is stable, so problems at
    // the same place stay in the order they were found.
    std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

void TimetableChecker::State::checkContent() {
    const std::map<std::u16string_view, std::uint32_t>& stops = stopsOf(line);
    const std::string title = lineTitle(line);
    // row is the index of the line still open, which may hold fields before the "=". Three lines
    // ended by "/" give row 3 and rows 4; the limit keeps a full grid in range.
    const int rows = std::min(row + 1, kGridRows);

    // Keeps the first row of each code, so a code on three lines is warned of twice, both times
    // naming the first line.
    std::map<std::u16string_view, int> firstRow;
    // Empty where the code is missing or unknown; times on such a row are checked for their form
    // but take no part in the order check.
    std::array<std::optional<std::uint32_t>, kGridRows> place{};
    for (int r = 2; r < rows; ++r) {
        if (!present.test(index(r, 0)))
            continue;
        const std::u16string_view code = fields.text(r, 0);
        const Position p = where[index(r, 0)];
        const auto stop = stops.find(code);
        if (stop == stops.end()) {
            warning(p, "station code " + shown(code) + " is not a stop of " + title);
        } else {
            place[static_cast<std::size_t>(r)] = stop->second;
        }
        const auto [seen, first] = firstRow.emplace(code, r);
        if (!first) {
            const Position before = where[index(seen->second, 0)];
            warning(p, "station code " + shown(code) + " stands twice (also on line " +
                           std::to_string(before.line) + "); the search uses this later one");
        }
    }

    for (int c = 1; c < kGridColumns; ++c) {
        // The first two lines count too, so a column with nothing but a train number is still a
        // train and gets the "no station" warning.
        std::optional<Position> first;
        for (int r = 0; r < rows && !first; ++r) {
            if (present.test(index(r, c)) && fields.text(r, c) != kNoStop) {
                first = where[index(r, c)];
            }
        }
        if (!first)
            continue;  // no train in this column

        const bool numbered = present.test(index(1, c)) && fields.text(1, c) != kNoStop;
        const std::string train = numbered ? "train " + shown(fields.text(1, c))
                                           : "the train of field " + std::to_string(c + 1);
        if (present.test(index(0, c)) && fields.text(0, c) != kNoStop) {
            const std::u16string_view runCode = fields.text(0, c);
            if (!runCodeLabel(runCode)) {
                warning(where[index(0, c)], "unknown RunCode " + shown(runCode) + " of " + train);
            }
        } else {
            warning(*first, train + " has no RunCode");
        }

        // Its stops in the order the train runs them: Down along the catalogue, Up against it.
        struct Stop {
            std::uint32_t place;
            int row;
        };
        std::vector<Stop> route;
        int stopCount = 0;
        for (int r = 2; r < rows; ++r) {
            const std::size_t i = index(r, c);
            if (!present.test(i) || fields.text(r, c) == kNoStop)
                continue;
            // Counted before the time is checked, so an invalid time does not also bring on the
            // warning about too few stations.
            ++stopCount;
            if (!isValidTime(fields.text(r, c))) {
                warning(where[i], "time " + shown(fields.text(r, c)) +
                                      " is not a valid HHMM (or 3HMM after midnight)");
                continue;
            }
            if (place[static_cast<std::size_t>(r)]) {
                route.push_back({*place[static_cast<std::size_t>(r)], r});
            }
        }
        const bool down = direction == Direction::Down;
        // Sorts by place, so the station lines may stand in any order in the file. Places 1, 2, 3
        // are run as 3, 2, 1 for Up.
        std::stable_sort(route.begin(), route.end(), [down](const Stop& a, const Stop& b) {
            return down ? a.place < b.place : a.place > b.place;
        });
        for (std::size_t k = 1; k < route.size(); ++k) {
            const std::u16string_view before = fields.text(route[k - 1].row, c);
            const std::u16string_view now = fields.text(route[k].row, c);
            // Comparing as text works because valid times are four digits: "3005", 00:05 of the
            // next day, sorts after "2350". Equal times pass. Only neighbours are compared, so
            // 0900, 0800, 0830 gives one warning, at 0800.
            if (now < before) {
                warning(where[index(route[k].row, c)],
                        "time " + shown(now) + " of " + train + " at " +
                            shown(fields.text(route[k].row, 0)) + " is earlier than " +
                            shown(before) + " at the stop before it (" +
                            shown(fields.text(route[k - 1].row, 0)) + ")");
            }
        }
        if (stopCount < 2) {
            warning(*first, train + " stops at " +
                                (stopCount == 0 ? std::string("no station")
                                                : std::string("only one station")));
        }
    }
}

TimetableChecker::TimetableChecker(int line, Direction direction)
    : state_(std::make_unique<State>(line, direction)) {}

TimetableChecker::~TimetableChecker() = default;

void TimetableChecker::feed(std::string_view bytes) {
    State& s = *state_;
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    // An empty piece leaves the CR waiting. at already stands behind it, so any byte but a line
    // feed goes on to the loop with the right position.
    if (s.pendingCarriageReturn && n > 0) {
        s.pendingCarriageReturn = false;
        if (bytes[0] == '\n') {
            ++i;
            s.character(u'\n', s.carriageReturnAt);
            s.at = {s.at.line + 1, 1};
        } else {
            s.character(u'\r', s.carriageReturnAt);
        }
    }
    // After the "=" nothing is read, but the position still runs on for the end-of-file report.
    while (i < n && !s.done) {
        // Without the cast, bytes from 0x80 up could turn negative, and neither the byte order
        // mark test nor shown would get the value in the file.
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        const Position p = s.at;
        if (byte == '\r') {
            if (i == n) {
                s.pendingCarriageReturn = true;
                s.carriageReturnAt = p;
                ++s.at.column;
                break;
            }
            if (bytes[i] == '\n') {
                ++i;
                s.character(u'\n', p);
                s.at = {s.at.line + 1, 1};
                continue;
            }
        }
        s.character(byte, p);
        if (byte == '\n') {
            s.at = {s.at.line + 1, 1};
        } else {
            ++s.at.column;
        }
    }
}

void TimetableChecker::finish() {
    // A second run of end() would add its reports to the list again.
    if (state_->finished)
        return;
    state_->finished = true;
    state_->end();
}

const std::vector<Problem>& TimetableChecker::problems() const {
    return state_->problems;
}

bool TimetableChecker::hasError() const {
    return std::any_of(state_->problems.begin(), state_->problems.end(),
                       [](const Problem& p) { return p.severity == Severity::Error; });
}

const TimetableGrid& TimetableChecker::fields() const {
    return state_->fields;
}

namespace {

// Lets the unique_ptr in checkFile close the file on every return after it is opened, the early
// ones included.
struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string plural(int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

void print(std::ostream& out, const std::string& file, const Problem& p, FolderResult& result) {
    const bool isError = p.severity == Severity::Error;
    (isError ? result.errors : result.warnings) += 1;
    out << file << ':' << p.line << ':' << p.column << ": " << (isError ? "error" : "warning")
        << ": " << p.message << '\n';
}

// The file's problems, or a single one for a file that cannot be read.
std::vector<Problem> checkFile(const std::filesystem::path& path, int line, Direction direction,
                               bool& read) {
    // Stays false on each early return, so filesRead counts only files read to their end.
    read = false;
    auto whole = [](std::string message) {
        return std::vector<Problem>{{0, 0, Severity::Error, std::move(message)}};
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return whole(std::string("missing: the ") + std::string(directionName(direction)) +
                         " timetable of " + lineTitle(line));
        }
        return whole(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode))
        return whole("a folder stands where the file should be");
    // A pipe or a device could keep the reading waiting for ever.
    if (!S_ISREG(info.st_mode))
        return whole("not a regular file");

    const std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return whole(std::string("cannot be read: ") + std::strerror(errno));
    TimetableChecker checker(line, direction);
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (got > 0)
            checker.feed(std::string_view(buffer.data(), got));
        // A short read is the end of the file or an error; ferror tells which. A file of exactly
        // 128 KiB takes three reads, the last of 0 bytes.
        if (got < buffer.size())
            break;
    }
    // What the checker found so far is dropped: judged on half a file, it could report a missing
    // "=" that stands further on.
    if (std::ferror(file.get()) != 0) {
        return whole(std::string("cannot be read: ") + std::strerror(errno));
    }
    checker.finish();
    read = true;
    // Returned as a copy, since the list belongs to the checker, which ends here.
    return checker.problems();
}

}  // namespace

FolderResult checkFolder(const std::filesystem::path& folder, std::ostream& out) {
    FolderResult result;
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    const std::string shownFolder = folder.string();
    if (!std::filesystem::exists(status)) {
        print(out, shownFolder, {0, 0, Severity::Error, "the timetable folder does not exist"},
              result);
    } else if (!std::filesystem::is_directory(status)) {
        print(out, shownFolder, {0, 0, Severity::Error, "not a folder"}, result);
    } else {
        // timetableFileName decides which numbers have files; the others are skipped without a
        // message. Up is checked before Down for each line.
        for (int line = 0; line < 32; ++line) {
            for (const Direction direction : {Direction::Up, Direction::Down}) {
                const std::optional<std::string> name = timetableFileName(line, direction);
                if (!name)
                    continue;
                const std::filesystem::path path = folder / *name;
                bool read = false;
                for (const Problem& p : checkFile(path, line, direction, read)) {
                    print(out, path.string(), p, result);
                }
                result.filesRead += read ? 1 : 0;
            }
        }
    }
    // Written in every case: a folder that does not exist gives its own message, then a summary
    // with 0 files and "1 error".
    out << "checked " << result.filesRead
        << " of 56 timetable files: " << plural(result.errors, "error") << ", "
        << plural(result.warnings, "warning") << '\n';
    return result;
}

}  // namespace tavimo::check
