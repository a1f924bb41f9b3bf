/*
 * Collects trains into one slot for each line and direction, then renders the slots as
 * tab-separated text. Without a network of its own, the builder matches each train's calls against
 * the catalogue's lines; with one, the caller names the line and stations are numbered by that
 * network. A train is stored once, and slots hold only its index and first minute, so one train
 * can stand in several files. Building sorts and cuts copies of the slots and leaves the builder
 * unchanged, so it covers the trains added up to then.
 */
#include "gtfs/timetable_set.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <tuple>

#include "catalogue/network_file.h"
#include "gtfs/stations.h"
#include "timetable/timetable_files.h"

namespace tavimo::gtfs {
namespace {

// "00" to "99", one after another: a cell's four digits are two of them.
constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The last four decimal digits of `value` (not negative), written from `at` on.
void writeFourDigits(char* at, int value) {
    // The remainder keeps both table offsets in range. 1234 copies "12" from offset 24 and "34"
    // from offset 68; no terminator is written.
    value %= 10000;
    std::memcpy(at, kTwoDigits + 2 * (value / 100), 2);
    std::memcpy(at + 2, kTwoDigits + 2 * (value % 100), 2);
}

std::string fourDigits(int value) {
    std::string text(4, '0');
    writeFourDigits(text.data(), value);
    return text;
}

// The cell of a time, as timeCell gives it.
int cellValue(int minutes) {
    // Times past midnight count their hours from 30: 1439 minutes gives 2359, and 1505 minutes
    // (25:05) leaves 65, which gives 3105.
    if (minutes < 24 * 60)
        return minutes / 60 * 100 + minutes % 60;
    const int next = minutes - 24 * 60;
    return 3000 + next / 60 * 100 + next % 60;
}

// Enough for every station of the catalogue.
using Stations = std::bitset<512>;

// A line the train could run on, in one direction. The covered stops are kept by station number,
// not by position on the line, so that different lines can be compared.
struct Candidate {
    int line;
    Direction direction;
    Stations covered;
    int firstMinutes;
};

}  // namespace

std::string timeCell(int minutes) {
    return fourDigits(cellValue(minutes));
}

// For every station, the catalogue lines (by index) that stop there.
const std::vector<std::vector<int>>& linesOfStations() {
    static const std::vector<std::vector<int>> kLines = [] {
        std::vector<std::vector<int>> lines(static_cast<std::size_t>(stationCount()));
        const auto all = catalogueLines();
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (const int station : all[i].stations)
                lines[static_cast<std::size_t>(station)].push_back(static_cast<int>(i));
        }
        return lines;
    }();
    return kLines;
}

std::vector<Placement> TimetableSetBuilder::add(Train train) {
    const auto lines = catalogueLines();
    const auto& linesOf = linesOfStations();
    // One pass over the calls: each line gets the positions of its stops, in trip order.
    std::uint32_t touched = 0;  // the lines with a stop of the train
    std::array<int, kMaxLines> firstMinutes{};
    for (const Call& call : train.calls) {
        for (const int l : linesOf[static_cast<std::size_t>(call.station)]) {
            auto& positions = positions_[static_cast<std::size_t>(l)];
            // positions_ is kept between calls and still holds an earlier train's stops, so a
            // line's list is cleared when this train first reaches it. The mask has room for line
            // indices 0 to 31.
            if ((touched >> l & 1U) == 0) {
                touched |= 1U << l;
                positions.clear();
                firstMinutes[static_cast<std::size_t>(l)] = call.minutes;
            }
            positions.push_back(lines[static_cast<std::size_t>(l)]
                                    .position[static_cast<std::size_t>(call.station)]);
        }
    }
    std::vector<Candidate> candidates;
    // Each step clears the lowest set bit, so lines come in ascending index: binary 10100 gives 2,
    // then 4.
    for (std::uint32_t rest = touched; rest != 0; rest &= rest - 1) {
        const auto l = static_cast<std::size_t>(std::countr_zero(rest));
        const auto& positions = positions_[l];
        // A single stop shows no direction, and would pass both tests below.
        if (positions.size() < 2)
            continue;
        const CatalogueLine& line = lines[l];
        // Finding no neighbouring pair that fails to rise means the positions rise strictly. 3, 5,
        // 9 is Down, 9, 5, 3 is Up, and 3, 5, 5 is neither, so that line is passed over.
        const bool down = std::adjacent_find(positions.begin(), positions.end(),
                                             std::greater_equal<>()) == positions.end();
        const bool up = std::adjacent_find(positions.begin(), positions.end(),
                                           std::less_equal<>()) == positions.end();
        if (!down && !up)
            continue;
        Stations covered;
        for (const int p : positions)
            covered.set(static_cast<std::size_t>(line.stations[static_cast<std::size_t>(p)]));
        candidates.push_back(
            {line.line, down ? Direction::Down : Direction::Up, covered, firstMinutes[l]});
    }

    std::vector<Placement> placed;
    const std::size_t index = trains_.size();
    for (const Candidate& c : candidates) {
        // A line is dropped when another covers all its stops and more: {1, 2} goes beside {1, 2,
        // 3}. Lines covering equal sets both stay, and the train is placed on each.
        const bool inside = std::any_of(candidates.begin(), candidates.end(), [&](const auto& o) {
            return o.covered != c.covered && (c.covered & ~o.covered).none();
        });
        if (inside)
            continue;
        placed.push_back({c.line, c.direction});
        files_[fileSlot(c.line, c.direction)].push_back({index, c.firstMinutes});
    }
    // Stored even when no line took it, with a count of 0, so that trains_ and placements_ stay
    // parallel and the indices in files_ stay valid.
    trains_.push_back(std::move(train));
    placements_.push_back(static_cast<int>(placed.size()));
    return placed;
}

TimetableSetBuilder::TimetableSetBuilder(NetworkData network)
    : own_(true), network_(std::move(network)) {
    // The keys are views into network_, which already owns the stations here, not into the
    // moved-from argument.
    std::map<std::u16string_view, int> byCode;
    for (std::size_t i = 0; i < network_.stations.size(); ++i)
        byCode.emplace(network_.stations[i].code, static_cast<int>(i));
    int highest = -1;
    for (const NetworkData::Line& line : network_.lines)
        highest = std::max(highest, line.number);
    // Indexed by line number, so unused numbers leave entries without stations, which build skips.
    // With no lines the size is 0.
    ownLines_.resize(static_cast<std::size_t>(highest + 1));
    for (const NetworkData::Line& line : network_.lines) {
        Stops& stops = ownLines_[static_cast<std::size_t>(line.number)];
        stops.line = line.number;
        stops.position.assign(network_.stations.size(), -1);
        for (const std::u16string& code : line.stops) {
            // Throws std::out_of_range if a line names a code that is not among the stations.
            const int station = byCode.at(code);
            stops.position[static_cast<std::size_t>(station)] =
                static_cast<int>(stops.stations.size());
            stops.stations.push_back(station);
        }
    }
}

// The caller's placement is taken as given, without a check of direction. Call stations must be
// indices into the builder's own network; a train without calls sorts as minute 0.
void TimetableSetBuilder::add(Train train, Placement placement) {
    int first = train.calls.empty() ? 0 : train.calls.front().minutes;
    files_[fileSlot(placement.line, placement.direction)].push_back({trains_.size(), first});
    trains_.push_back(std::move(train));
    placements_.push_back(1);
}

void TimetableSetBuilder::reserve(std::size_t trains) {
    trains_.reserve(trains);
    placements_.reserve(trains);
}

void TimetableSetBuilder::writeFile(const Stops& line, Direction direction, Built& built) const {
    std::vector<Entry> entries = files_[fileSlot(line.line, direction)];
    // Equal first minutes fall back to the order of adding, which makes the result the same on
    // every build.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.firstMinutes, a.train) < std::tie(b.firstMinutes, b.train);
    });
    File file;
    file.name = *timetableFileName(line.line, direction,
                                   own_ ? LineNaming::Network : LineNaming::Catalogue);
    file.offered = static_cast<int>(entries.size());
    // The cut follows the sort, so the trains that start latest are dropped; `offered` keeps the
    // count from before it.
    if (entries.size() > static_cast<std::size_t>(kTrainsPerFile)) {
        for (std::size_t i = kTrainsPerFile; i < entries.size(); ++i)
            built.dropped.push_back({file.name, entries[i].train});
        entries.resize(kTrainsPerFile);
    }
    file.trains = static_cast<int>(entries.size());

    std::map<std::string, std::size_t> numbers;
    for (const Entry& e : entries) {
        // A number already taken returns its first holder, so trains 5, 8 and 9 sharing one are
        // reported as 5 with 8 and 5 with 9.
        const auto [where, fresh] = numbers.emplace(trains_[e.train].number, e.train);
        if (!fresh)
            built.shared.push_back({file.name, where->first, where->second, e.train});
    }

    // cells[train * n + position]: the cell's four digits as a number, kOutside outside the
    // train's run (an empty cell), 9999 passing through.
    constexpr int kOutside = -1;
    constexpr int kPassing = 9999;
    const std::size_t n = line.stations.size();
    std::vector<int> cells(entries.size() * n, kOutside);
    for (std::size_t t = 0; t < entries.size(); ++t) {
        int* const row = cells.data() + t * n;
        // These starting bounds leave the fill loop below nothing to do when no call lies on this
        // line, so the row stays empty.
        int low = static_cast<int>(n);
        int high = -1;
        for (const Call& call : trains_[entries[t].train].calls) {
            const int p = line.position[static_cast<std::size_t>(call.station)];
            if (p < 0)
                continue;
            row[p] = cellValue(call.minutes);
            low = std::min(low, p);
            high = std::max(high, p);
        }
        // Only gaps between the outermost stops are filled: with calls at positions 2 and 5, 3 and
        // 4 become passing and the rest stay empty.
        for (int p = low; p <= high; ++p) {
            if (row[p] == kOutside)
                row[p] = kPassing;
        }
    }

    std::string& text = file.bytes;
    // Two header rows and n station rows, each with 8 bytes for code and ending plus 5 for each
    // train, then 3 for the closing line.
    text.reserve((n + 2) * (8 + 5 * entries.size()) + 3);
    text = "0000";
    for (const Entry& e : entries) {
        text += '\t';
        text += trains_[e.train].runCode;
    }
    text += "/\r\n0000";
    for (const Entry& e : entries) {
        text += '\t';
        text += trains_[e.train].number;
    }
    text += "/\r\n";
    // The station rows, cell by cell straight into the text: a row is at most its code, five
    // bytes a train and its end.
    for (std::size_t k = 0; k < n; ++k) {
        // Cells are stored by Down position, so an Up file just reads them backwards: four
        // stations give 3, 2, 1, 0.
        const std::size_t p = direction == Direction::Down ? k : n - 1 - k;
        const auto station = static_cast<std::size_t>(line.stations[p]);
        const std::u16string_view code = own_ ? std::u16string_view(network_.stations[station].code)
                                              : stationCode(line.stations[p]);
        const std::size_t start = text.size();
        // Sized for a row with every cell filled. The pointer is taken afterwards, since resizing
        // can move the buffer.
        text.resize(start + code.size() + 5 * entries.size() + 3);
        char* at = text.data() + start;
        for (const char16_t unit : code)
            *at++ = static_cast<char>(unit);
        for (std::size_t t = 0; t < entries.size(); ++t) {
            *at++ = '\t';
            const int cell = cells[t * n + p];
            if (cell != kOutside) {
                writeFourDigits(at, cell);
                at += 4;
            }
        }
        *at++ = '/';
        *at++ = '\r';
        *at++ = '\n';
        // Empty cells wrote only their tab, so the unused end of the row is cut off before the
        // next one starts.
        text.resize(static_cast<std::size_t>(at - text.data()));
    }
    text += "=\r\n";
    built.files.push_back(std::move(file));
}

TimetableSetBuilder::Built TimetableSetBuilder::build() const {
    Built built;
    if (own_) {
        for (const Stops& line : ownLines_) {
            // A number that no line uses, or a line without stops, gets no files.
            if (line.stations.empty())
                continue;
            writeFile(line, Direction::Up, built);
            writeFile(line, Direction::Down, built);
        }
        File network;
        network.name = std::string(kNetworkFileName);
        network.bytes = writeNetwork(network_);
        built.files.push_back(std::move(network));
        return built;
    }
    const std::span<const CatalogueLine> lines = catalogueLines();
    for (const TimetableFileId& id : kTimetableFiles) {
        // The result is used unchecked: every line in kTimetableFiles must also be among the
        // catalogue's lines. A file is written even if no train was placed in it.
        const CatalogueLine& line =
            *std::find_if(lines.begin(), lines.end(),
                          [&id](const CatalogueLine& l) { return l.line == id.line; });
        writeFile({line.line, line.stations, line.position}, id.direction, built);
    }
    return built;
}

}  // namespace tavimo::gtfs
