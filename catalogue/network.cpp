#include "catalogue/network.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace tavimo {
namespace {

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kLastSyllable = 0xD7A3;
constexpr int kSyllablesPerInitial = 21 * 28;  // medial vowels times finals

// The picker group of each of the 19 initial consonants in syllable order (ㄱ ㄲ ㄴ ㄷ ㄸ ㄹ ㅁ
// ㅂ ㅃ ㅅ ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ): a doubled consonant stands with its single one.
constexpr std::array<int, 19> kGroupOfInitial = {0, 0, 1, 2, 2, 3,  4,  5,  5, 6,
                                                 6, 7, 8, 8, 9, 10, 11, 12, 13};

// Every name once, ascending; the first row of a name gives its code.
std::vector<StationSummary> summariesOf(std::span<const LineStationRow> rows) {
    std::map<std::u16string_view, StationSummary> byName;
    for (const LineStationRow& row : rows) {
        if (isHeaderRow(row))
            continue;
        auto [it, added] = byName.try_emplace(row.stationName,
                                              StationSummary{row.stationName, row.stationCode, {}});
        std::vector<std::int32_t>& lines = it->second.lines;
        if (std::find(lines.begin(), lines.end(), row.line) == lines.end())
            lines.push_back(row.line);
    }
    std::vector<StationSummary> stations;
    stations.reserve(byName.size());
    for (auto& [name, station] : byName) {
        std::sort(station.lines.begin(), station.lines.end());
        stations.push_back(std::move(station));
    }
    return stations;
}

}  // namespace

int pickerGroupOf(std::u16string_view name) {
    if (name.empty() || name[0] < kFirstSyllable || name[0] > kLastSyllable)
        return -1;
    return kGroupOfInitial[static_cast<std::size_t>((name[0] - kFirstSyllable) /
                                                    kSyllablesPerInitial)];
}

// A set's network keeps its texts in one buffer, which a move of the store never shifts, and
// every table views into it.
struct Network::Store {
    std::vector<char16_t> text;
    std::vector<LineStationRow> rows;
    std::vector<std::uint16_t> rowsByName;  // row positions by name, then table order
    // The stations by name and by code: (name, code) pairs.
    std::vector<StationEntry> byName;
    std::vector<StationEntry> byCode;
    std::vector<StationSummary> summaries;
    std::array<std::vector<StationEntry>, kStationGroupCount> groups;
    std::vector<NetworkRunCode> runCodes;
    std::vector<std::u16string_view> lineNames;  // by line number; empty for no line

    // The summaries of the built-in catalogue, built on first use.
    bool summariesBuilt = false;
};

Network::Network() : store_(std::make_unique<Store>()), builtIn_(true) {
    rows_ = lineStationTable();
    for (const LineStationRow& row : rows_) {
        if (isHeaderRow(row))
            lineNumbers_.push_back(row.line);
    }
}

Network::Network(const NetworkData& data) : store_(std::make_unique<Store>()) {
    Store& s = *store_;
    std::size_t units = 0;
    for (const auto& station : data.stations)
        units += station.code.size() + station.name.size();
    for (const auto& line : data.lines)
        units += line.name.size();
    for (const auto& code : data.runCodes)
        units += code.code.size() + code.label.size() + code.trainClass.size() + code.days.size();
    s.text.reserve(units);
    const auto keep = [&s](const std::u16string& text) {
        const std::size_t at = s.text.size();
        s.text.insert(s.text.end(), text.begin(), text.end());
        return std::u16string_view(s.text.data() + at, text.size());
    };

    s.byName.reserve(data.stations.size());
    for (const auto& station : data.stations) {
        const std::u16string_view code = keep(station.code);
        s.byName.push_back({keep(station.name), code});
    }
    // The stations' order by name, and each one's place in it (its rank).
    std::vector<std::uint32_t> order(s.byName.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&s](std::uint32_t a, std::uint32_t b) {
        return s.byName[a].stationName < s.byName[b].stationName;
    });
    std::vector<std::uint32_t> rank(order.size());
    std::vector<StationEntry> sorted(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        rank[order[k]] = static_cast<std::uint32_t>(k);
        sorted[k] = s.byName[order[k]];
    }
    s.byCode = s.byName;
    s.byName = std::move(sorted);
    std::sort(s.byCode.begin(), s.byCode.end(), [](const StationEntry& a, const StationEntry& b) {
        return a.stationCode < b.stationCode;
    });
    // A stop's station by its code: four digits index a table, anything else is searched.
    constexpr std::size_t kCodes = 10000;
    std::vector<std::int32_t> rankOfCode(kCodes, -1);
    const auto codeIndex = [](std::u16string_view code) -> std::size_t {
        if (code.size() != 4)
            return kCodes;
        std::size_t n = 0;
        for (const char16_t c : code) {
            if (c < u'0' || c > u'9')
                return kCodes;
            n = n * 10 + static_cast<std::size_t>(c - u'0');
        }
        return n;
    };
    for (std::size_t k = 0; k < s.byName.size(); ++k) {
        const std::size_t n = codeIndex(s.byName[k].stationCode);
        if (n < kCodes && rankOfCode[n] < 0)
            rankOfCode[n] = static_cast<std::int32_t>(k);
    }
    const auto rankOf = [&](std::u16string_view code) -> std::int32_t {
        const std::size_t n = codeIndex(code);
        if (n < kCodes)
            return rankOfCode[n];
        for (std::size_t k = 0; k < s.byName.size(); ++k) {
            if (s.byName[k].stationCode == code)
                return static_cast<std::int32_t>(k);
        }
        return -1;
    };

    s.lineNames.resize(kMaxLines);
    std::size_t stops = 0;
    for (const auto& line : data.lines)
        stops += line.stops.size();
    s.rows.reserve(stops);
    std::vector<std::uint32_t> rowRank;
    rowRank.reserve(stops);
    // Data that breaks the reader's rules loses what it cannot hold, never more: a line out
    // of range, given twice or out of order, a stop that is no station, stops past the 16-bit
    // positions.
    for (const auto& line : data.lines) {
        if (line.number < 0 || line.number >= kMaxLines ||
            (!lineNumbers_.empty() && line.number <= lineNumbers_.back()))
            continue;
        s.lineNames[static_cast<std::size_t>(line.number)] = keep(line.name);
        lineNumbers_.push_back(line.number);
        std::uint32_t position = 0;
        for (const std::u16string& stop : line.stops) {
            const std::int32_t k = rankOf(stop);
            if (k < 0 || s.rows.size() >= std::numeric_limits<std::uint16_t>::max())
                continue;
            const StationEntry& station = s.byName[static_cast<std::size_t>(k)];
            s.rows.push_back({station.stationName, station.stationCode, position++, line.number});
            rowRank.push_back(static_cast<std::uint32_t>(k));
        }
    }
    rows_ = s.rows;

    // The rows by name, in table order within a name: counted out by the stations' ranks.
    std::vector<std::uint32_t> start(s.byName.size() + 1, 0);
    for (const std::uint32_t k : rowRank)
        ++start[k + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    s.rowsByName.resize(s.rows.size());
    for (std::size_t i = 0; i < rowRank.size(); ++i)
        s.rowsByName[start[rowRank[i]]++] = static_cast<std::uint16_t>(i);

    // Every station once, with the lines that stop there, ascending as the rows go.
    s.summaries.reserve(s.byName.size());
    for (const StationEntry& station : s.byName)
        s.summaries.push_back({station.stationName, station.stationCode, {}});
    for (std::size_t i = 0; i < rowRank.size(); ++i) {
        std::vector<std::int32_t>& lines = s.summaries[rowRank[i]].lines;
        if (lines.empty() || lines.back() != s.rows[i].line)
            lines.push_back(s.rows[i].line);
    }
    s.summariesBuilt = true;

    for (const StationEntry& station : s.byName) {
        const int group = pickerGroupOf(station.stationName);
        if (group >= 0)
            s.groups[static_cast<std::size_t>(group)].push_back(station);
    }
    for (auto& group : s.groups) {
        if (group.empty())
            group.push_back(kNoStationEntry);
    }

    for (const auto& code : data.runCodes)
        s.runCodes.push_back(
            {keep(code.code), keep(code.label), keep(code.trainClass), keep(code.days)});
    runCodes_ = s.runCodes;
}

Network::~Network() = default;

std::span<const std::uint16_t> Network::rowsNamed(std::u16string_view name) const {
    if (builtIn_)
        return tavimo::rowsNamed(name);
    const auto& byName = store_->rowsByName;
    const auto& rows = store_->rows;
    const auto [first, last] =
        std::equal_range(byName.begin(), byName.end(), name, [&rows](const auto& a, const auto& b) {
            const auto text = [&rows](const auto& x) -> std::u16string_view {
                if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::uint16_t>)
                    return rows[x].stationName;
                else
                    return x;
            };
            return text(a) < text(b);
        });
    return {first, last};
}

bool Network::hasLine(int line) const {
    return !lineName(line).empty();
}

std::u16string_view Network::lineName(int line) const {
    if (builtIn_)
        return tavimo::lineName(line);
    if (line < 0 || line >= kMaxLines)
        return {};
    return store_->lineNames[static_cast<std::size_t>(line)];
}

std::u16string_view Network::codeOf(std::u16string_view name) const {
    if (builtIn_) {
        const auto named = rowsNamed(name);
        return named.empty() ? std::u16string_view{} : rows_[named.front()].stationCode;
    }
    const auto& byName = store_->byName;
    const auto at = std::lower_bound(
        byName.begin(), byName.end(), name,
        [](const StationEntry& e, std::u16string_view wanted) { return e.stationName < wanted; });
    return at != byName.end() && at->stationName == name ? at->stationCode : std::u16string_view{};
}

std::u16string_view Network::nameOf(std::u16string_view code) const {
    if (builtIn_) {
        for (const LineStationRow& row : rows_) {
            if (row.stationCode == code)
                return row.stationName;
        }
        return {};
    }
    const auto& byCode = store_->byCode;
    const auto at = std::lower_bound(
        byCode.begin(), byCode.end(), code,
        [](const StationEntry& e, std::u16string_view wanted) { return e.stationCode < wanted; });
    return at != byCode.end() && at->stationCode == code ? at->stationName : std::u16string_view{};
}

const std::vector<StationSummary>& Network::stations() const {
    if (builtIn_) {
        static const std::vector<StationSummary> stations = summariesOf(rows_);
        return stations;
    }
    return store_->summaries;
}

std::span<const StationEntry> Network::pickerGroup(std::size_t k) const {
    if (builtIn_)
        return stationGroup(k);
    if (k >= kStationGroupCount)
        return {};
    return store_->groups[k];
}

bool Network::pickerGroupIsEmpty(std::size_t k) const {
    if (builtIn_)
        return stationGroupIsEmpty(k);
    const auto group = pickerGroup(k);
    return group.size() == 1 && group[0].stationName == kNoStationEntry.stationName &&
           group[0].stationCode == kNoStationEntry.stationCode;
}

const NetworkRunCode* Network::runCode(std::u16string_view code) const {
    for (const NetworkRunCode& own : runCodes_) {
        if (own.code == code)
            return &own;
    }
    return nullptr;
}

NetworkData Network::data() const {
    NetworkData data;
    if (builtIn_) {
        for (const StationSummary& station : stations())
            data.stations.push_back({std::u16string(station.code), std::u16string(station.name)});
    } else {
        // In code order: the writer's output does not depend on how the data was given.
        for (const StationEntry& station : store_->byCode)
            data.stations.push_back(
                {std::u16string(station.stationCode), std::u16string(station.stationName)});
    }
    for (const int number : lineNumbers_) {
        NetworkData::Line line{number, std::u16string(lineName(number)), {}};
        for (const LineStationRow& row : rows_) {
            if (row.line == number && !isHeaderRow(row))
                line.stops.emplace_back(row.stationCode);
        }
        data.lines.push_back(std::move(line));
    }
    for (const NetworkRunCode& code : runCodes_)
        data.runCodes.push_back({std::u16string(code.code), std::u16string(code.label),
                                 std::u16string(code.trainClass), std::u16string(code.days)});
    return data;
}

const Network& builtInNetwork() {
    static const Network network;
    return network;
}

}  // namespace tavimo
