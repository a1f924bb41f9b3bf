/*
 * Generates a full-size synthetic set of timetable files and finds the station pair whose search
 * works through the most of them. The contents come from a generator seeded by line and direction,
 * so they are the same on each run. An index reads the files of a folder once and keeps path, size
 * and readability, from which the files of a pair are worked out without reading them again. A
 * form with preset inputs then runs searches on such a folder and counts the successful reads.
 */
#include "bench/bench_data.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <unordered_set>
#include <utility>

#include "catalogue/line_station_table.h"
#include "search/line_resolution.h"
#include "search/train_search.h"
#include "tests/support/messages.h"
#include "timetable/timetable_files.h"

namespace tavimo::bench {
namespace {

using SilentOwner = testing::SilentMessages;

// Keeps the low byte of each unit, so it is right for ASCII codes only.
std::string narrow(std::u16string_view code) {
    std::string out;
    for (const char16_t ch : code)
        out.push_back(static_cast<char>(ch));
    return out;
}

// Fills from the right and keeps the last four digits: 545 gives "0545" and 12345 gives "2345".
// Expects a value that is not negative.
std::string fourDigits(int value) {
    std::string text(4, '0');
    for (int k = 3, v = value % 10000; k >= 0; --k, v /= 10)
        text[static_cast<std::size_t>(k)] = static_cast<char>('0' + v % 10);
    return text;
}

// 05:30 is "0530"; after midnight the leading 0 becomes 3, so 00:15 of the next day is "3015".
std::string timeCell(int minutes) {
    const int hour = minutes / 60;
    const int minute = minutes % 60;
    // The % 10 keeps the hour to one digit so that the leading 3 survives: 1507 minutes is hour
    // 25, minute 7, giving 3000 + 100 + 7 = "3107".
    if (hour >= 24)
        return fourDigits(3000 + (hour - 24) % 10 * 100 + minute);
    return fourDigits(hour * 100 + minute);
}

constexpr std::array<const char*, 26> kRunCodes = {
    "0000", "0001", "0002", "0003", "0020", "1000", "0100", "0010", "0110",
    "1110", "1010", "0021", "1001", "0101", "0011", "0111", "1111", "1011",
    "0022", "1002", "0102", "0012", "0112", "1112", "1012", "1100"};

constexpr int kStationRows = 98;
constexpr int kTrains = 99;

std::string fullFile(const std::vector<std::string>& stationCodes, int line, Direction direction) {
    std::vector<std::string> codes = stationCodes;
    // Reversed before the padding, so filler rows come last in both directions.
    if (direction == Direction::Up)
        std::reverse(codes.begin(), codes.end());
    for (int pad = 0; codes.size() < kStationRows; ++pad)
        codes.push_back(fourDigits(8000 + pad));  // no station has an 8xxx code
    // Cuts a line with more codes than rows; together with the padding it gives each file the same
    // number of rows.
    codes.resize(kStationRows);

    std::uint32_t seed =
        2463534242u + static_cast<std::uint32_t>(line * 2 + (direction == Direction::Up));
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };

    std::string out;
    auto endRow = [&out] { out += "/\r\n"; };
    out += "0000";
    for (int t = 1; t <= kTrains; ++t) {
        out += '\t';
        // 7 and 26 share no factor, so 26 trains in a row use each code once: t = 1 takes index 7,
        // t = 4 takes 28 % 26 = 2.
        out += kRunCodes[static_cast<std::size_t>(t * 7 % 26)];
    }
    endRow();
    out += "0000";
    for (int t = 1; t <= kTrains; ++t) {
        out += '\t';
        out += fourDigits(100 + line * 200 + t * 2 + (direction == Direction::Up));
    }
    endRow();
    for (int s = 0; s < kStationRows; ++s) {
        out += codes[static_cast<std::size_t>(s)];
        for (int t = 1; t <= kTrains; ++t) {
            out += '\t';
            // One draw decides the cell: 0 to 9 leaves it empty after its tab, 10 to 13 writes
            // "9999", the rest a time.
            const std::uint32_t roll = next() % 100;
            if (roll < 10)
                continue;  // empty field
            if (roll < 14) {
                out += "9999";
                continue;
            }
            // Times grow along both rows and columns. The first cell is 311 minutes, "0511"; the
            // last is 300 + 1089 + 388 = 1777 minutes, "3537", so the set also covers times after
            // midnight.
            out += timeCell(5 * 60 + t * 11 + s * 4);
        }
        endRow();
    }
    out += "=\r\n";
    return out;
}

}  // namespace

std::vector<std::u16string_view> catalogueStationNames() {
    std::vector<std::u16string_view> names;
    std::unordered_set<std::u16string_view> seen;
    for (const LineStationRow& row : lineStationTable()) {
        // A name found on several lines is kept once, at its first place in the table.
        if (!isHeaderRow(row) && seen.insert(row.stationName).second)
            names.push_back(row.stationName);
    }
    return names;
}

void writeFullSet(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const TimetableFileId& file : kTimetableFiles) {
        std::vector<std::string> codes;
        for (const LineStationRow& row : lineStationTable()) {
            if (!isHeaderRow(row) && row.line == file.line)
                codes.push_back(narrow(row.stationCode));
        }
        // Binary mode keeps the "\r\n" row ends exactly as generated on every platform.
        std::ofstream out(folder / *timetableFileName(file.line, file.direction),
                          std::ios::binary | std::ios::trunc);
        out << fullFile(codes, file.line, file.direction);
    }
}

DataSetIndex::DataSetIndex(std::filesystem::path folder) : folder_(std::move(folder)) {
    SilentOwner silent;
    // One grid serves all the reads; just the success of each read is recorded, not its contents.
    auto grid = std::make_unique<TimetableGrid>();
    files_.resize(kFileSlots);
    for (const TimetableFileId& id : kTimetableFiles) {
        FileInfo& file = files_[fileSlot(id.line, id.direction)];
        TimetableFile open;
        openTimetableFile(open, folder_, id.line, id.direction, silent);
        file.path = folder_ / *timetableFileName(id.line, id.direction);
        if (!readTimetableFile(open, *grid, silent))
            continue;
        file.readable = true;
        std::error_code error;
        file.bytes = std::filesystem::file_size(file.path, error);
    }
}

std::vector<WorkedFile> DataSetIndex::filesWorked(std::u16string_view departure,
                                                  std::u16string_view arrival) const {
    const LineMasks masks = findLines(departure, arrival);
    std::vector<WorkedFile> worked;
    // The callback reports the recorded readability in place of a real read and lists the readable
    // files in the order they are worked.
    workInOrder(ReadingPlan(masks.up, masks.down), [&](const TimetableFileId& id) {
        const FileInfo& file = files_[fileSlot(id.line, id.direction)];
        if (file.readable)
            worked.push_back({id.line, id.direction, file.path, file.bytes});
        return file.readable;
    });
    return worked;
}

std::uintmax_t StationPair::totalBytes() const {
    std::uintmax_t total = 0;
    for (const WorkedFile& file : files)
        total += file.bytes;
    return total;
}

StationPair worstPair(const DataSetIndex& index, const std::vector<std::u16string_view>& names) {
    StationPair best;
    std::uintmax_t bestBytes = 0;
    for (const std::u16string_view departure : names) {
        for (const std::u16string_view arrival : names) {
            StationPair pair = pairOn(index, departure, arrival);
            const std::uintmax_t bytes = pair.totalBytes();
            const bool twoRows = departure != arrival;
            const bool bestTwoRows = best.departure != best.arrival;
            // More files win, then more bytes, then two different stations over the same one
            // twice. On a full tie the earlier pair stays.
            if (pair.files.size() > best.files.size() ||
                (pair.files.size() == best.files.size() &&
                 (bytes > bestBytes || (bytes == bestBytes && twoRows && !bestTwoRows)))) {
                best = std::move(pair);
                bestBytes = bytes;
            }
        }
    }
    return best;
}

StationPair pairOn(const DataSetIndex& index, std::u16string_view departure,
                   std::u16string_view arrival) {
    // The names are copied, so the result does not depend on the caller's views.
    return {std::u16string(departure), std::u16string(arrival),
            index.filesWorked(departure, arrival)};
}

BenchForm::BenchForm() {
    selection = {0, 0, 0};
}

BenchForm::BenchForm(std::filesystem::path folder) : PlainForm(std::move(folder)) {
    selection = {0, 0, 0};
}

bool BenchForm::readTimetable(SearchState& state, int line, Direction direction,
                              StationRows& rows) {
    const bool read = PlainForm::readTimetable(state, line, direction, rows);
    // Adds 1 for a successful read and 0 for a failed one.
    filesRead += read;
    return read;
}

// Call before each measured search: it replaces the inputs and clears the list and both counters,
// so nothing carries over from the previous run.
void BenchForm::prepare(std::u16string_view departure, std::u16string_view arrival,
                        int classPosition, int hourPosition, int minutePosition) {
    departureEdit = departure;
    arrivalEdit = arrival;
    selection = {classPosition, hourPosition, minutePosition};
    list.clear();
    messageCount = 0;
    filesRead = 0;
}

}  // namespace tavimo::bench
