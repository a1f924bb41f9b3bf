/*
 * Checks timetable files against the rules of their reader and of the network, and reports
 * problems by line and column. TimetableChecker::feed passes bytes to State::character, which cuts
 * them into fields and lines; endField checks a field and stores it in the grid with its position;
 * finish then runs checkContent over the grid for the rules that need the whole file, and sorts
 * the problems. The calls therefore go feed, as often as needed, then finish, then the results,
 * with reset before a next file. checkFolder does this for the files of a set, against its own
 * network or the built-in one, and prints a report with totals.
 */
#include "check/check.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <type_traits>

#include "catalogue/line_station_table.h"
#include "catalogue/network_file.h"
#include "common/text.h"
#include "search/run_codes.h"
#include "search/set_network.h"
#include "search/train_search.h"
#include "timetable/regular_file.h"
#include "timetable/timetable_file.h"
#include "timetable/timetable_files.h"

namespace tavimo::check {
namespace {

constexpr int kCellCount = kGridRows * kGridColumns;

// A place in a file. The default 0:0 stands for no place at all and sorts ahead of every real one,
// as lines and columns count from 1.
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
    // Two hex digits are enough because the fields are made of single bytes: 0xEF becomes \xEF.
    // The upper half of a wider unit would not show.
    static constexpr char kHex[] = "0123456789ABCDEF";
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

std::string lineTitle(int line, const Network& network = builtInNetwork()) {
    const std::u16string_view name = network.lineName(line);
    std::string title = "line " + twoDigitLine(line);
    if (!name.empty())
        title += " (" + toUtf8(name) + ")";
    return title;
}

// "HHMM" of the day, or "3HMM" for 0H:MM of the next day.
bool isValidTime(std::u16string_view t) {
    // Needs four digits. "2359" passes with hour 23 and "3015" passes through its leading 3 as
    // 00:15 of the next day; "2400" fails with hour 24 and "2360" with minute 60.
    const int first = (t[0] - u'0') * 10 + (t[1] - u'0');
    const int minutes = (t[2] - u'0') * 10 + (t[3] - u'0');
    if (minutes > 59)
        return false;
    return first <= 23 || t[0] == u'3';
}

// The catalogue's stops of a line, by code: the first row of a code gives its place.
constexpr int kCodeCount = 10000;

// A station code of four digits as a number, for the tables below; -1 for any other text.
int codeNumber(std::u16string_view code) {
    // Leading zeros count towards the length but not the value: "0105" gives 105, while "105" has
    // three digits and gives -1. A result that is not -1 is therefore an index below kCodeCount.
    int n = 0;
    for (const char16_t ch : code) {
        if (!isDigit(ch))
            return -1;
        n = n * 10 + (ch - u'0');
    }
    return code.size() == 4 ? n : -1;
}

// The catalogue's stops of a line, by code number: the place of the code's first row on the
// line, or -1.
const std::vector<std::int16_t>& stopsOf(int line) {
    // The tables of all lines are built once, on the first call, and live until the program ends,
    // so the returned reference stays valid.
    static const auto kStops = [] {
        std::map<int, std::vector<std::int16_t>> all;
        for (const LineStationRow& r : lineStationTable()) {
            if (isHeaderRow(r))
                continue;
            std::vector<std::int16_t>& places = all[r.line];
            // Fills the table with -1 at the line's first row; for the later rows the size is
            // already right and nothing changes.
            places.resize(kCodeCount, -1);
            const int code = codeNumber(r.stationCode);
            // A code that comes again on the line keeps the place of its first row.
            if (code >= 0 && places[static_cast<std::size_t>(code)] < 0)
                places[static_cast<std::size_t>(code)] = static_cast<std::int16_t>(r.position);
        }
        return all;
    }();
    // A line the catalogue lacks gets a full table of -1, so callers can index it with any code
    // number without asking first.
    static const std::vector<std::int16_t> kNone(kCodeCount, -1);
    const auto found = kStops.find(line);
    return found == kStops.end() ? kNone : found->second;
}

// The line's stops in catalogue order, each code once, with every name it has on the line.
struct NamedStop {
    // A view: the table or network whose row it was taken from must outlive the stop.
    std::u16string_view code;
    std::string names;
};

// The same two tables for a line of a set's own network, whose stations have one name each.
void ownStopsOf(const Network& network, int line, std::vector<std::int16_t>& stops,
                std::vector<NamedStop>& named) {
    // Both tables are emptied first, because a reused checker passes in those of its previous
    // line. A row whose code is already placed is skipped, so `named` has each code once as well.
    stops.assign(kCodeCount, -1);
    named.clear();
    for (const LineStationRow& r : network.rows()) {
        if (r.line != line)
            continue;
        const int code = codeNumber(r.stationCode);
        if (code < 0 || stops[static_cast<std::size_t>(code)] >= 0)
            continue;
        stops[static_cast<std::size_t>(code)] = static_cast<std::int16_t>(r.position);
        named.push_back({r.stationCode, toUtf8(r.stationName)});
    }
}

const std::vector<NamedStop>& namedStopsOf(int line) {
    static const auto kStops = [] {
        std::map<int, std::vector<NamedStop>> all;
        for (const LineStationRow& r : lineStationTable()) {
            if (isHeaderRow(r))
                continue;
            std::vector<NamedStop>& stops = all[r.line];
            const auto same = std::find_if(stops.begin(), stops.end(), [&r](const NamedStop& s) {
                return s.code == r.stationCode;
            });
            const std::string name = toUtf8(r.stationName);
            // Slashes at both ends make the test compare whole names: with "AB/C" stored, the name
            // "B" is still added, since "/AB/C/" holds no "/B/".
            if (same == stops.end()) {
                stops.push_back({r.stationCode, name});
            } else if (("/" + same->names + "/").find("/" + name + "/") == std::string::npos) {
                same->names += "/" + name;
            }
        }
        return all;
    }();
    static const std::vector<NamedStop> kNone;
    const auto found = kStops.find(line);
    return found == kStops.end() ? kNone : found->second;
}

// A byte that only lengthens the field it is in.
constexpr std::array<bool, 256> kOrdinary = [] {
    // Every byte that character() or feed treats specially must be false here, because feed runs
    // over ordinary bytes without calling character(). A new separator in the switch of
    // character() needs an entry here too.
    std::array<bool, 256> table{};
    table.fill(true);
    for (const unsigned char special : {'\t', '/', '=', '\n', '\r'})
        table[special] = false;
    return table;
}();

bool ordinary(unsigned char byte) {
    return kOrdinary[byte];
}

Severity severityOf(Kind kind) {
    // Depends on the order in which Kind is declared: a kind put before UnknownStation becomes an
    // error, one put after it a warning unless it is named here as TimeOrder is.
    return kind < Kind::UnknownStation || kind == Kind::TimeOrder ? Severity::Error
                                                                  : Severity::Warning;
}

}  // namespace

// Names a kind without any place or value, for the line that sums up the problems beyond the shown
// ones.
std::string_view kindTitle(Kind kind) {
    switch (kind) {
        case Kind::AfterSlash:
            return "a character after \"/\" other than the line break";
        case Kind::TooManyLines:
            return "more than 100 lines";
        case Kind::LineBreak:
            return "a line break not right after \"/\"";
        case Kind::TooManyFields:
            return "more than 100 fields";
        case Kind::EmptyColumnZero:
            return "empty column 0";
        case Kind::FieldLength:
            return "a field not of four characters";
        case Kind::NonDigit:
            return "a non-digit character in a code or time";
        case Kind::OpenLastLine:
            return "an open last line";
        case Kind::NoEnd:
            return "no \"=\"";
        case Kind::Unreadable:
            return "a file that cannot be read";
        case Kind::NotInNetwork:
            return "a station code the set's network lacks";
        case Kind::UnknownStation:
            return "a station code not of the line";
        case Kind::TwiceStation:
            return "a station code twice";
        case Kind::MissingStation:
            return "a stop of the line without its row";
        case Kind::UnknownRunCode:
            return "an unknown RunCode";
        case Kind::NoRunCode:
            return "a train without RunCode";
        case Kind::UnprintableNumber:
            return "a train number with bytes that are not text";
        case Kind::BadTime:
            return "a time that is not HHMM or 3HMM";
        case Kind::TimeOrder:
            return "a time earlier than the stop before";
        case Kind::FewStops:
            return "a train with fewer than two stops";
    }
    return "other";
}

namespace {

// A train's stop: its place along the line and its row in the file.
struct RouteStop {
    std::uint32_t place;
    int row;
};

}  // namespace

// What the checker knows of the file it is reading: the reader's place, the grid and the problems.
// The network is borrowed, so it must outlive the checker or its next reset.
struct TimetableChecker::State {
    State(int lineNumber, Direction dir, const Network* net) : line(lineNumber), direction(dir) {
        useNetwork(net);
    }

    // The built-in network is turned into null, so that it uses the shared tables of stopsOf and
    // namedStopsOf instead of copies. Reads `line`, which must therefore be set before this is
    // called.
    void useNetwork(const Network* net) {
        network = net != nullptr && !net->builtIn() ? net : nullptr;
        if (network != nullptr)
            ownStopsOf(*network, line, ownStops, ownNamed);
    }
    const std::vector<std::int16_t>& stops() const {
        return network != nullptr ? ownStops : stopsOf(line);
    }
    const std::vector<NamedStop>& namedStops() const {
        return network != nullptr ? ownNamed : namedStopsOf(line);
    }

    int line;
    Direction direction;
    const Network* network = nullptr;  // a set's own; null for the built-in catalogue
    std::vector<std::int16_t> ownStops;
    std::vector<NamedStop> ownNamed;
    std::vector<Problem> problems;  // at most kShownPerKind of each kind
    // Counts the problems past kShownPerKind too, so totals and hasError() come from here and not
    // from the size of `problems`.
    std::array<std::uint64_t, kKindCount> counts{};
    TimetableGrid fields;
    std::bitset<kCellCount> present;  // a four-character field stands in the cell
    std::vector<Position> where;      // of the present cells, grown as the file goes

    // Where the next byte stands.
    Position at{1, 1};
    // The last chunk ended in a carriage return; whether it belongs to a line break shows only
    // with the next byte.
    bool pendingCarriageReturn = false;
    Position carriageReturnAt;

    // The reader's state, as far as the rules need it.
    bool done = false;
    bool afterSlash = false;
    // Counted from 0 and held at kGridRows once the grid is full, which is what beyondRows()
    // tests.
    int row = 0;
    // The tabs seen on this line. It is not capped; endField compares it with kGridColumns.
    int field = 0;
    std::uint64_t length = 0;  // characters of the current field
    // The first four characters of the field. It is not cleared between fields, so what lies
    // beyond `length` is left over from an earlier one.
    std::array<char16_t, 4> buffer{};
    Position fieldAt;
    bool lineReported = false;  // the line already has its "more than 100 fields"
    bool rowsReported = false;  // "more than 100 lines" is reported once per file
    bool finished = false;
    std::vector<RouteStop> routeOfColumn;  // kept for its memory
    int rowsWritten = 0;                   // rows of `fields` that hold a cell of the file
    int columnsWritten = 0;                // and the columns
    // The first row of each station code; -1 outside checkContent.
    std::array<std::int8_t, kCodeCount> firstRowOf = [] {
        std::array<std::int8_t, kCodeCount> rows{};
        rows.fill(-1);
        return rows;
    }();

    // Counts a problem; only the first of each kind are kept, and only their message is made.
    template <typename Message>
    void report(Position p, Kind kind, Message&& message) {
        std::uint64_t& n = counts[static_cast<std::size_t>(kind)];
        // Counting comes before the cut, so the count stays exact when the problem itself is not
        // kept.
        if (++n > kShownPerKind)
            return;
        std::string text;
        // A message is a text or a callable. A callable runs here, before report returns, so it
        // may capture the caller's locals by reference.
        if constexpr (std::is_invocable_v<Message>) {
            text = message();
        } else {
            text = std::forward<Message>(message);
        }
        problems.push_back({p.line, p.column, severityOf(kind), std::move(text), kind});
    }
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

// One step of the reader. A tab, slash, equals sign or line feed can end the current field, other
// characters go into it; row, field, length and afterSlash carry the place from call to call.
// After the equals sign each call returns at once.
void TimetableChecker::State::character(char16_t ch, Position p) {
    if (done)
        return;
    // Whatever follows the slash is used up here: a line feed silently, any other character with a
    // report while the grid still has rows. An equals sign in this place therefore does not set
    // `done`, and the reading goes on.
    if (afterSlash) {
        afterSlash = false;
        if (ch == u'\n')
            return;
        if (!beyondRows()) {
            if (ch == u'=') {
                report(p, Kind::AfterSlash,
                       "\"=\" right after \"/\" is discarded by the reader; put it on a line of "
                       "its own");
            } else {
                report(p, Kind::AfterSlash, [ch] {
                    return "\"/\" is not followed by a line break; the reader discards the "
                           "character after it ('" +
                           shown(ch) + "')";
                });
            }
        }
        return;
    }
    // The first character of a line past the grid is the moment to report. An equals sign is
    // exempt, since 100 full lines may be followed by the "=" on a line of its own.
    if (field == 0 && length == 0 && ch != u'=' && beyondRows() && !rowsReported) {
        rowsReported = true;
        report(p, Kind::TooManyLines,
               "more than 100 lines; the reader drops line 101 and every line after it");
    }
    switch (ch) {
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
            // Worked out before endField, which sets length to 0. An empty line uses up no row, so
            // the lines after it keep theirs.
            const bool empty = field == 0 && length == 0;
            if (!beyondRows()) {
                report(p, Kind::LineBreak,
                       empty ? "empty line; the reader takes its line break as a character of "
                               "the next field"
                             : "line does not end with \"/\"; the reader takes this line break "
                               "as a character of the field it is in");
            }
            if (!empty)
                endField(ch, p);
            // Go on as if the line had ended, so that one missing "/" gives one problem.
            if (!empty)
                endLine(false);
            return;
        }
        default:
            // Everything else belongs to the field, a lone carriage return too. Characters past
            // the fourth are counted for the message but not kept.
            if (length == 0)
                fieldAt = p;
            if (length < 4)
                buffer[length] = ch;
            ++length;
            return;
    }
}

// `ending` is the tab, "/", "=", line feed or end of file (0) that ends the field.
void TimetableChecker::State::endField(char16_t ending, Position p) {
    // The length is set back before the first return, so that the next field starts at 0 whichever
    // way this one ends. A field that fails a check is not stored, except for an unprintable train
    // number, which is reported and kept.
    const std::uint64_t n = length;
    length = 0;
    if (beyondRows())
        return;
    const bool trailing = n == 0 && field > 0 && ending != u'\t';
    if (trailing)
        return;  // a tab before "/" only ends the field before it
    if (field >= kGridColumns) {
        if (!lineReported) {
            lineReported = true;
            // An empty field has no first character, and fieldAt would still point to an earlier
            // field, so the place of the ending character is taken instead.
            report(n > 0 ? fieldAt : p, Kind::TooManyFields,
                   "more than 100 fields on the line; the reader drops field 101 and every "
                   "field after it");
        }
        return;
    }
    if (n == 0) {
        // An equals sign alone on its line also arrives here with an empty column 0; it ends the
        // data and is no problem.
        if (field == 0 && ending != u'=') {
            report(p, Kind::EmptyColumnZero,
                   "empty column 0; the first field of a line holds a station code or, on the "
                   "first two lines, four digits");
        }
        return;  // an empty field reads as "9999"
    }
    if (n != 4) {
        report(fieldAt, Kind::FieldLength, [&] {
            std::string message = "field of " + std::to_string(n) + " character" +
                                  (n == 1 ? "" : "s") + "; a field is four characters or empty";
            // Editors that save "UTF-8 with BOM" put three bytes before the first field.
            const bool byteOrderMark = fieldAt.line == 1 && fieldAt.column == 1 && n >= 3 &&
                                       buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF;
            // The mark counts as part of the field: "0101" behind it makes 3 + 4 = 7 characters.
            // The test for n >= 3 above is needed because a shorter field would leave old bytes in
            // the buffer.
            if (byteOrderMark)
                message += " (the file begins with a UTF-8 byte order mark)";
            return message;
        });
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
                // k moves the column to the character at fault: "01x5" beginning at column 6 is
                // reported at column 8. The first one ends the check and the cell stays out of the
                // grid, so checkContent can count on digits in column 0 and in the times.
                report(Position{fieldAt.line, fieldAt.column + k}, Kind::NonDigit,
                       "non-digit character '" + shown(buffer[k]) + "' in " + what);
                return;
            }
        }
    }
    // The second line holds train numbers, which need not be digits. Control characters, 0x7F and
    // the bytes 0x80 to 0x9F count as unprintable.
    if (row == 1 && field > 0) {
        const bool printable = std::all_of(buffer.begin(), buffer.end(), [](char16_t ch) {
            return (ch >= 0x20 && ch < 0x7f) || ch >= 0xa0;
        });
        if (!printable) {
            report(fieldAt, Kind::UnprintableNumber, [&] {
                return "train number " + shown(std::u16string_view(buffer.data(), 4)) +
                       " holds a byte that is not printable text; tavimo-cli shows it escaped";
            });
        }
    }
    const std::size_t i = index(row, field);
    rowsWritten = std::max(rowsWritten, row + 1);
    columnsWritten = std::max(columnsWritten, field + 1);
    fields.set(row, field, Cell{{buffer[0], buffer[1], buffer[2], buffer[3]}});
    present.set(i);
    // Cells skipped by the growth keep the position 0:0, so `where` may be read only for a cell
    // that is set in `present`; beyond the last stored cell it has no entry at all.
    if (where.size() <= i)
        where.resize(i + 1);
    where[i] = fieldAt;
}

// A slash moves on to the next row even when the line holds nothing. The row stops at kGridRows,
// so beyondRows() stays true however many lines follow.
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
    // A carriage return still held back was the last byte of the file. No line feed can join it,
    // so it counts as a character of its own.
    if (pendingCarriageReturn) {
        pendingCarriageReturn = false;
        character(u'\r', carriageReturnAt);
    }
    if (!done) {
        // Text after the last slash is still a field. It is closed with the ending 0, so that its
        // cell takes part in checkContent like the others.
        if ((field > 0 || length > 0) && !afterSlash && !beyondRows()) {
            endField(0, at);
            report(at, Kind::OpenLastLine, "the last line does not end with \"/\" or \"=\"");
        }
        report(at, Kind::NoEnd, "no \"=\" ends the data; the reader stops at the end of the file");
    }
    checkContent();
    // checkContent adds its problems after those of the reading, whatever their place, so the list
    // is sorted only now. Problems at one place keep the order they were reported in, and those at
    // 0:0 come first.
    std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

// The rules that need the whole grid: the station codes of the rows, then the stops without a row,
// then each column as one train. The first step fills `place` and firstRowOf, which the later
// steps read, so their order matters.
void TimetableChecker::State::checkContent() {
    const std::vector<std::int16_t>& stops = this->stops();
    const std::string title = network != nullptr ? lineTitle(line, *network) : lineTitle(line);
    // The line being read when the data ended counts as well: with two lines closed and "=" inside
    // the third, row is 2 and rows is 3.
    const int rows = std::min(row + 1, kGridRows);

    std::array<std::optional<std::uint32_t>, kGridRows> place{};
    std::array<int, kGridRows> codes{};  // the code number of each row, -1 for none
    codes.fill(-1);
    // Rows 0 and 1 hold the RunCodes and the train numbers, so the station rows begin at 2.
    for (int r = 2; r < rows; ++r) {
        if (!present.test(index(r, 0)))
            continue;
        const std::u16string_view code = fields.text(r, 0);
        const int number = codeNumber(code);  // a stored column 0 holds digits only
        const Position p = where[index(r, 0)];
        const std::int16_t stop = stops[static_cast<std::size_t>(number)];
        // A code that the set's network does not know at all is told apart from a station that is
        // merely not on this line. In both cases the row gets no place: its times still count as
        // stops but take no part in the check of their order.
        if (stop < 0 && network != nullptr && network->nameOf(code).empty()) {
            report(p, Kind::NotInNetwork, [&] {
                return "station code " + shown(code) + " is no station of the set's network";
            });
        } else if (stop < 0) {
            report(p, Kind::UnknownStation,
                   [&] { return "station code " + shown(code) + " is not a stop of " + title; });
        } else {
            place[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(stop);
        }
        std::int8_t& seen = firstRowOf[static_cast<std::size_t>(number)];
        // The entry keeps the first row even when a third one comes, so each repeat names that
        // first line. An int8_t can hold the row only while the grid has at most 128 rows.
        if (seen < 0) {
            seen = static_cast<std::int8_t>(r);
            codes[static_cast<std::size_t>(r)] = number;
        } else {
            const Position before = where[index(seen, 0)];
            report(p, Kind::TwiceStation, [&] {
                return "station code " + shown(code) + " stands twice (also on line " +
                       std::to_string(before.line) + "); the search uses this later one";
            });
        }
    }

    // A look-up between such a stop and any other finds no train in this file.
    for (const NamedStop& stop : namedStops()) {
        const int number = codeNumber(stop.code);
        if (number >= 0 && firstRowOf[static_cast<std::size_t>(number)] < 0) {
            // A row that is absent has no place in the file, hence the default position 0:0.
            report(Position{}, Kind::MissingStation, [&] {
                return "no row for " + stop.names + " (" + shown(stop.code) + "), a stop of " +
                       title + "; a look-up lists no train of this file to or from it";
            });
        }
    }

    // Sets back just the entries this file touched, at most one per row, instead of all 10000. It
    // must come after the search for missing stops, which reads them, and reset counts on it
    // because it does not clear the table itself.
    for (const int number : codes) {
        if (number >= 0)
            firstRowOf[static_cast<std::size_t>(number)] = -1;
    }

    for (int c = 1; c < columnsWritten; ++c) {
        // The topmost filled cell of the column, the RunCode row included. Problems that concern
        // the train as a whole and have no cell of their own are reported there.
        std::optional<Position> first;
        for (int r = 0; r < rows && !first; ++r) {
            if (present.test(index(r, c)) && fields.text(r, c) != kNoStop) {
                first = where[index(r, c)];
            }
        }
        if (!first)
            continue;  // no train in this column

        const bool numbered = present.test(index(1, c)) && fields.text(1, c) != kNoStop;
        // Made only for a message that is shown.
        const auto train = [&] {
            // Messages count fields from 1, so a train without a number in column 4 is "the train
            // of field 5".
            return numbered ? "train " + shown(fields.text(1, c))
                            : "the train of field " + std::to_string(c + 1);
        };
        // A cell that holds kNoStop is treated like an absent one: the train has no RunCode.
        if (present.test(index(0, c)) && fields.text(0, c) != kNoStop) {
            const std::u16string_view runCode = fields.text(0, c);
            // The built-in RunCodes hold for every set; a set's own network can add to them but is
            // asked only when there is one.
            if (!runCodeLabel(runCode) &&
                (network == nullptr || network->runCode(runCode) == nullptr)) {
                report(where[index(0, c)], Kind::UnknownRunCode,
                       [&] { return "unknown RunCode " + shown(runCode) + " of " + train(); });
            }
        } else {
            report(*first, Kind::NoRunCode, [&] { return train() + " has no RunCode"; });
        }

        // Its stops in the order the train runs them: Down along the catalogue, Up against it.
        std::vector<RouteStop>& route = routeOfColumn;
        route.clear();
        // Counts each filled time cell, while the route takes just the valid times of rows with a
        // known place. A train with one time at a stop of the line and one at an unknown code has
        // two stops but a route of one, so neither FewStops nor TimeOrder is reported.
        int stopCount = 0;
        for (int r = 2; r < rows; ++r) {
            const std::size_t i = index(r, c);
            if (!present.test(i) || fields.text(r, c) == kNoStop)
                continue;
            ++stopCount;
            if (!isValidTime(fields.text(r, c))) {
                report(where[i], Kind::BadTime, [&] {
                    return "time " + shown(fields.text(r, c)) +
                           " is not a valid HHMM (or 3HMM after midnight)";
                });
                continue;
            }
            if (place[static_cast<std::size_t>(r)]) {
                route.push_back({*place[static_cast<std::size_t>(r)], r});
            }
        }
        const bool down = direction == Direction::Down;
        // A station whose code stands twice gives two entries with the same place; the stable sort
        // leaves them in the order of the file.
        std::stable_sort(route.begin(), route.end(),
                         [down](const RouteStop& a, const RouteStop& b) {
                             return down ? a.place < b.place : a.place > b.place;
                         });
        for (std::size_t k = 1; k < route.size(); ++k) {
            const std::u16string_view before = fields.text(route[k - 1].row, c);
            const std::u16string_view now = fields.text(route[k].row, c);
            // Comparing the texts is enough, as both are four digits. After "2350" the time "3015"
            // is later, so a train may run past midnight; "0015" there would be earlier and is
            // reported. Equal times pass.
            if (now < before) {
                report(where[index(route[k].row, c)], Kind::TimeOrder, [&] {
                    return "time " + shown(now) + " of " + train() + " at " +
                           shown(fields.text(route[k].row, 0)) + " is earlier than " +
                           shown(before) + " at the stop before it (" +
                           shown(fields.text(route[k - 1].row, 0)) + ")";
                });
            }
        }
        if (stopCount < 2) {
            report(*first, Kind::FewStops, [&] {
                return train() + " stops at " +
                       (stopCount == 0 ? "no station" : "only one station");
            });
        }
    }
}

TimetableChecker::TimetableChecker(int line, Direction direction, const Network* network)
    : state_(std::make_unique<State>(line, direction, network)) {}

// Defined here because the unique_ptr can destroy a State only where the whole type is known.
TimetableChecker::~TimetableChecker() = default;

// Brings the checker back to the start of a file while keeping its allocated memory. A new field
// of State that changes during reading needs its line here as well. useNetwork comes last because
// it builds the stops of the line set above.
void TimetableChecker::reset(int line, Direction direction, const Network* network) {
    State& s = *state_;
    s.fields.clear();
    s.rowsWritten = 0;
    s.columnsWritten = 0;
    s.line = line;
    s.direction = direction;
    s.problems.clear();
    s.counts.fill(0);
    s.present.reset();
    s.where.clear();
    s.at = {1, 1};
    s.pendingCarriageReturn = false;
    s.carriageReturnAt = {};
    s.done = false;
    s.afterSlash = false;
    s.row = 0;
    s.field = 0;
    s.length = 0;
    s.buffer = {};
    s.fieldAt = {};
    s.lineReported = false;
    s.rowsReported = false;
    s.finished = false;
    s.useNetwork(network);
}

// Takes the file in chunks cut anywhere; all that must survive the cut is in State. A carriage
// return and line feed together are passed on as one line feed that stands at the place of the
// carriage return.
void TimetableChecker::feed(std::string_view bytes) {
    State& s = *state_;
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    // The held carriage return was already counted in the column by the chunk before, so only a
    // line feed changes the position here. Without one, the carriage return goes into the field
    // first and bytes[0] is then read in the loop as usual.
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
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        const Position p = s.at;
        if (byte == '\r') {
            // At the end of the chunk the next byte is not known yet, so the decision is left to
            // the next feed or, if none comes, to end().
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
            continue;
        }
        ++s.at.column;
        // The rest of a long field in one step, so that a huge file of one field is quick.
        if (s.length > 0 && ordinary(byte)) {
            // Here character() has just taken this byte into the field, as the length above 0
            // shows; a byte dropped after a slash leaves it at 0. The run up to the next special
            // byte can then be added without the other rules.
            std::size_t j = i;
            while (j < n && ordinary(static_cast<unsigned char>(bytes[j])))
                ++j;
            // Does for the run what the default case of character() does for one character. For
            // "0101" the first byte has made length 1; k goes 1, 2, 3 over the next three bytes,
            // and then length and column grow by 3.
            for (std::uint64_t k = s.length; k < 4 && i + (k - s.length) < j; ++k)
                s.buffer[k] = static_cast<unsigned char>(bytes[i + (k - s.length)]);
            s.length += j - i;
            s.at.column += j - i;
            i = j;
        }
    }
}

void TimetableChecker::finish() {
    // A second call would add the end-of-file and content problems again, so it does nothing until
    // reset.
    if (state_->finished)
        return;
    state_->finished = true;
    state_->end();
}

// Sorted by place only once finish has run; before that the content problems are not in it either.
const std::vector<Problem>& TimetableChecker::problems() const {
    return state_->problems;
}

std::uint64_t TimetableChecker::count(Kind kind) const {
    return state_->counts[static_cast<std::size_t>(kind)];
}

// Asks the counts, kind by kind, so the answer does not depend on which problems were kept.
bool TimetableChecker::hasError() const {
    for (int k = 0; k < kKindCount; ++k) {
        if (severityOf(static_cast<Kind>(k)) == Severity::Error &&
            state_->counts[static_cast<std::size_t>(k)] > 0) {
            return true;
        }
    }
    return false;
}

// True once the equals sign was read, when a caller can stop feeding; finish is still needed for
// the content rules.
bool TimetableChecker::done() const {
    return state_->done;
}

// Only fields that passed the checks of endField stand in the grid, so a cell can be unset though
// the file has text there.
const TimetableGrid& TimetableChecker::fields() const {
    return state_->fields;
}

namespace {

std::string plural(std::uint64_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

const char* severityText(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

void print(std::ostream& out, const std::string& file, const Problem& p) {
    out << file << ':' << p.line << ':' << p.column << ": " << severityText(p.severity) << ": "
        << p.message << '\n';
}

void printWhole(std::ostream& out, const std::string& file, std::string message,
                FolderResult& result) {
    // Prints the place as 0:0, since the problem concerns the file or folder as a whole, and
    // counts itself; print alone leaves the totals untouched.
    print(out, file, {0, 0, Severity::Error, std::move(message), Kind::Unreadable});
    ++result.errors;
}

std::string cannotBeRead(int error) {
    return std::string("cannot be read: ") + std::strerror(error);
}

// Owns an open descriptor and closes it at the end of the scope. It cannot be copied, as two
// owners would close the same number twice.
struct Descriptor {
    explicit Descriptor(int d) : value(d) {}
    ~Descriptor() { ::close(value); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int value;
};

// Checks one file, `name` in the folder held open as `folder`, against `network`, and writes its
// report under `path`; returns whether it was read.
bool checkFile(int folder, const std::string& name, const std::filesystem::path& path, int line,
               Direction direction, const Network& network, std::ostream& out,
               FolderResult& result) {
    const std::string shownPath = path.string();
    const OpenedFile opened = openRegularFileAt(folder, name.c_str());
    // Every outcome but Opened leaves one error in the totals and no descriptor to close, so these
    // cases can return directly.
    switch (opened.outcome) {
        case OpenOutcome::Opened:
            break;
        case OpenOutcome::Missing:
            printWhole(out, shownPath,
                       std::string("missing: the ") + std::string(directionName(direction)) +
                           " timetable of " + lineTitle(line, network),
                       result);
            return false;
        case OpenOutcome::Folder:
            printWhole(out, shownPath, "a folder stands where the file should be", result);
            return false;
        case OpenOutcome::NotRegular:
            printWhole(out, shownPath, "not a regular file", result);
            return false;
        case OpenOutcome::Failed:
            printWhole(out, shownPath, cannotBeRead(opened.error), result);
            return false;
    }
    // From here on each return closes the file.
    const Descriptor file(opened.descriptor);
    TimetableChecker checker(line, direction, &network);
    alignas(kReadBufferAlignment) std::array<char, 64 * 1024> buffer;
    // Ends with the equals sign or the end of the file; what follows the sign beyond the current
    // chunk is not read.
    while (!checker.done()) {
        const ssize_t got = ::read(file.value, buffer.data(), buffer.size());
        // The call was interrupted by a signal before it read anything, so it is made again.
        if (got < 0 && errno == EINTR)
            continue;
        // A file that fails halfway is reported as unreadable only. The problems found up to then
        // are dropped, since the rest of the file could not be judged.
        if (got < 0) {
            printWhole(out, shownPath, cannotBeRead(errno), result);
            return false;
        }
        if (got == 0)
            break;
        checker.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    checker.finish();
    for (const Problem& p : checker.problems())
        print(out, shownPath, p);
    // The totals take the full count of each kind, not just the printed ones, and the remainder
    // gets one line of its own: count minus kShownPerKind.
    for (int k = 0; k < kKindCount; ++k) {
        const Kind kind = static_cast<Kind>(k);
        const std::uint64_t n = checker.count(kind);
        const Severity severity = severityOf(kind);
        (severity == Severity::Error ? result.errors : result.warnings) += n;
        if (n > kShownPerKind) {
            out << shownPath << ": " << severityText(severity) << ": " << n - kShownPerKind
                << " more: " << kindTitle(kind) << '\n';
        }
    }
    return true;
}

// The network file's faults, each an error; false when the set has no network to check its
// timetable files against.
bool checkNetwork(const SetNetwork& set, const std::filesystem::path& folder, std::ostream& out,
                  FolderResult& result) {
    if (set.usable())
        return true;
    const std::string path = (folder / kNetworkFileName).string();
    for (const NetworkFault& fault : set.faults) {
        out << path;
        if (fault.line != 0)
            out << ':' << fault.line << ':' << fault.column;
        out << ": error: " << fault.message << '\n';
    }
    // The list of faults can be shorter than their number. With 200 kept out of 250 this prints
    // "50 more", and the errors still grow by 250.
    if (set.faultCount > set.faults.size()) {
        out << (folder / kNetworkFileName).string()
            << ": error: " << set.faultCount - set.faults.size()
            << " more: faults of the network file\n";
    }
    result.errors += set.faultCount;
    out << (folder / kNetworkFileName).string()
        << ": error: the timetable files are not checked against a network that cannot be "
           "read\n";
    // One more for the message that the timetable files go unchecked, so a network that is not
    // usable gives at least one error even without a listed fault.
    ++result.errors;
    return false;
}

// A timetable file of a line the set's own network does not have is read by no look-up.
void checkStrayFiles(const std::filesystem::path& folder, const Network& network, std::ostream& out,
                     FolderResult& result) {
    std::error_code error;
    std::vector<std::string> stray;
    // The error_code forms are used, so a folder that fails to open or to advance ends the loop
    // instead of throwing; names gathered before that are still reported.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names that are not those of a timetable file give nothing here and are passed over.
        const auto file = timetableFileOfName(name, LineNaming::Network);
        if (file && !network.hasLine(file->line))
            stray.push_back(name);
    }
    // A directory lists its entries in no set order; sorting gives the same report for the same
    // folder.
    std::sort(stray.begin(), stray.end());
    for (const std::string& name : stray) {
        // The line shown is the two characters after the first underscore of the name.
        out << (folder / name).string() << ": warning: the network has no line "
            << name.substr(name.find('_') + 1, 2) << "; a look-up never reads this file\n";
        ++result.warnings;
    }
}

}  // namespace

// Goes through one chain of cases: folder not readable, not to be opened, network not usable, a
// set with its own network, a set on the built-in one. `held` and `set` are declared in the
// conditions and stay alive through the later branches. The closing line with the totals is
// written in each case.
FolderResult checkFolder(const std::filesystem::path& folder, std::ostream& out) {
    FolderResult result;
    int fileCount = kTimetableFileCount;
    if (const int error = readableFolderError(folder); error != 0) {
        printWhole(out, folder.string(),
                   std::string("the timetable folder cannot be read: ") + std::strerror(error),
                   result);
    } else if (const int held = openFolder(folder); held < 0) {
        printWhole(out, folder.string(),
                   std::string("the timetable folder cannot be read: ") + std::strerror(errno),
                   result);
    } else if (const SetNetwork set = loadSetNetwork(folder);
               !checkNetwork(set, folder, out, result)) {
        // The folder is open by now, but no Descriptor owns it in this branch, so it is closed by
        // hand. Without a network no timetable file is expected, hence the total of 0.
        close(held);
        fileCount = 0;
    } else if (set.hasOwn()) {
        // The files are opened by name in the folder held open, as a look-up opens them, so
        // that a folder whose path is near the system's limit is read whole as well.
        const Descriptor kept(held);
        const Network& network = *set.network();
        // Two files for each line, one for Up and one for Down.
        fileCount = 2 * static_cast<int>(network.lines().size());
        for (const int line : network.lines()) {
            for (const Direction direction : {Direction::Up, Direction::Down}) {
                // Leaves only the inner loop, but once the stream has failed the same test stops
                // each following line before a file is opened.
                if (!out)
                    break;
                const std::string name = *timetableFileName(line, direction, LineNaming::Network);
                result.filesRead += checkFile(kept.value, name, folder / name, line, direction,
                                              network, out, result)
                                        ? 1
                                        : 0;
            }
        }
        // Runs only for a set with its own network, as it needs that network's lines to tell which
        // files belong to none of them.
        checkStrayFiles(folder, network, out, result);
    } else {
        // The files are opened by name in the folder held open, as a look-up opens them, so
        // that a folder whose path is near the system's limit is read whole as well.
        const Descriptor kept(held);
        for (const TimetableFileId& file : kTimetableFiles) {
            if (!out)
                break;  // nobody reads the rest
            const std::string name = *timetableFileName(file.line, file.direction);
            result.filesRead += checkFile(kept.value, name, folder / name, file.line,
                                          file.direction, builtInNetwork(), out, result)
                                    ? 1
                                    : 0;
        }
    }
    out << "checked " << result.filesRead << " of " << fileCount
        << " timetable files: " << plural(result.errors, "error") << ", "
        << plural(result.warnings, "warning") << '\n';
    return result;
}

}  // namespace tavimo::check
