#include "catalogue/network.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <unordered_map>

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

// A text's first four units as one number, the first the highest: texts whose numbers differ
// are in the same order as their numbers, so a sort compares whole texts only on a tie.
std::uint64_t prefixKey(std::u16string_view text) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 4; ++i)
        key = key << 16 | (i < text.size() ? text[i] : 0u);
    return key;
}

// The places 0..n-1 in ascending order of text(place), equal texts by place.
template <typename TextOf>
std::vector<std::uint32_t> sortedPlaces(std::size_t n, TextOf textOf) {
    struct Keyed {
        std::uint64_t key;
        std::uint32_t place;
    };
    std::vector<Keyed> keyed(n);
    for (std::size_t i = 0; i < n; ++i)
        keyed[i] = {prefixKey(textOf(i)), static_cast<std::uint32_t>(i)};
    std::sort(keyed.begin(), keyed.end(), [&textOf](const Keyed& a, const Keyed& b) {
        if (a.key != b.key)
            return a.key < b.key;
        const int order = textOf(a.place).compare(textOf(b.place));
        return order != 0 ? order < 0 : a.place < b.place;
    });
    std::vector<std::uint32_t> places(n);
    for (std::size_t i = 0; i < n; ++i)
        places[i] = keyed[i].place;
    return places;
}

// Plain data as parts. Data that breaks the reader's rules loses what it cannot hold, never
// more: a line out of range, given twice or out of order, a stop that is no station, stops past
// the 16-bit positions. A stop's code names the first station of that code in name order.
NetworkParts partsOf(const NetworkData& data) {
    NetworkParts parts;
    std::size_t units = 0;
    for (const auto& station : data.stations)
        units += station.code.size() + station.name.size();
    for (const auto& line : data.lines)
        units += line.name.size();
    for (const auto& code : data.runCodes)
        units += code.code.size() + code.label.size() + code.trainClass.size() + code.days.size();
    parts.text.reserve(units);
    const auto keep = [&parts](const std::u16string& text) {
        const NetworkParts::Text t{static_cast<std::uint32_t>(parts.text.size()),
                                   static_cast<std::uint32_t>(text.size())};
        parts.text += text;
        return t;
    };
    parts.stations.reserve(data.stations.size());
    std::unordered_map<std::u16string_view, std::uint32_t> stationOfCode;
    for (std::size_t i = 0; i < data.stations.size(); ++i) {
        const auto& station = data.stations[i];
        parts.stations.push_back({keep(station.code), keep(station.name)});
        const auto [it, added] =
            stationOfCode.try_emplace(station.code, static_cast<std::uint32_t>(i));
        if (!added && station.name < data.stations[it->second].name)
            it->second = static_cast<std::uint32_t>(i);
    }
    for (const auto& line : data.lines) {
        if (line.number < 0 || line.number >= kMaxLines ||
            (!parts.lines.empty() && line.number <= parts.lines.back().number))
            continue;
        NetworkParts::Line kept{line.number, keep(line.name),
                                static_cast<std::uint32_t>(parts.stops.size()), 0};
        for (const std::u16string& stop : line.stops) {
            const auto it = stationOfCode.find(stop);
            if (it == stationOfCode.end() ||
                parts.stops.size() >= std::numeric_limits<std::uint16_t>::max())
                continue;
            parts.stops.push_back(it->second);
            ++kept.stopCount;
        }
        parts.lines.push_back(kept);
    }
    for (const auto& code : data.runCodes)
        parts.runCodes.push_back(
            {keep(code.code), keep(code.label), keep(code.trainClass), keep(code.days)});
    return parts;
}

constexpr std::array<StationEntry, 1> kNoStation = {kNoStationEntry};

}  // namespace

int pickerGroupOf(std::u16string_view name) {
    if (name.empty() || name[0] < kFirstSyllable || name[0] > kLastSyllable)
        return -1;
    return kGroupOfInitial[static_cast<std::size_t>((name[0] - kFirstSyllable) /
                                                    kSyllablesPerInitial)];
}

NetworkData NetworkParts::data() const {
    NetworkData data;
    data.stations.reserve(stations.size());
    for (const Station& station : stations)
        data.stations.push_back(
            {std::u16string(view(station.code)), std::u16string(view(station.name))});
    data.lines.reserve(lines.size());
    for (const Line& line : lines) {
        NetworkData::Line out{line.number, std::u16string(view(line.name)), {}};
        out.stops.reserve(line.stopCount);
        for (std::uint32_t i = 0; i < line.stopCount; ++i)
            out.stops.emplace_back(view(stations[stops[line.firstStop + i]].code));
        data.lines.push_back(std::move(out));
    }
    for (const RunCode& code : runCodes)
        data.runCodes.push_back({std::u16string(view(code.code)), std::u16string(view(code.label)),
                                 std::u16string(view(code.trainClass)),
                                 std::u16string(view(code.days))});
    return data;
}

// A set's network keeps its texts in one store, which never moves once the tables view into
// it, and each table in one allocation.
struct Network::Store {
    std::u16string text;
    std::vector<LineStationRow> rows;
    std::vector<std::uint16_t> rowsByName;  // row positions by name, then table order
    // The stations by name and by code: (name, code) pairs.
    std::vector<StationEntry> byName;
    std::vector<std::uint32_t> byCode;  // places in byName, in code order
    std::vector<StationSummary> summaries;
    // Ranges of byName: a name's group follows from its first unit, so each group's stations
    // stand together in name order.
    std::array<std::span<const StationEntry>, kStationGroupCount> groups;
    std::vector<NetworkRunCode> runCodes;
    std::array<std::u16string_view, kMaxLines> lineNames{};  // empty for no line
};

Network::Network() : builtIn_(true) {
    rows_ = lineStationTable();
    for (const LineStationRow& row : rows_) {
        if (isHeaderRow(row))
            lineNumbers_.push_back(row.line);
    }
}

Network::Network(const NetworkData& data) : Network(partsOf(data)) {}

Network::Network(NetworkParts parts) : store_(std::make_unique<Store>()) {
    Store& s = *store_;
    s.text = std::move(parts.text);
    const std::u16string_view text = s.text;
    const auto view = [text](NetworkParts::Text t) { return text.substr(t.at, t.size); };
    const std::size_t count = parts.stations.size();

    // The stations in name order, and each one's place in it (its rank).
    const std::vector<std::uint32_t> order =
        sortedPlaces(count, [&](std::size_t i) { return view(parts.stations[i].name); });
    std::vector<std::uint32_t> rank(count);
    s.byName.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const NetworkParts::Station& station = parts.stations[order[k]];
        rank[order[k]] = static_cast<std::uint32_t>(k);
        s.byName.push_back({view(station.name), view(station.code)});
    }
    if (parts.codeOrder.size() == count) {
        s.byCode.reserve(count);
        for (const std::uint32_t place : parts.codeOrder)
            s.byCode.push_back(rank[place]);
    } else {
        s.byCode = sortedPlaces(count, [&](std::size_t k) { return s.byName[k].stationCode; });
    }

    // The rows, and the rank of each one's station; how many lines stop at each station.
    s.rows.reserve(parts.stops.size());
    std::vector<std::uint32_t> rowRank;
    rowRank.reserve(parts.stops.size());
    std::vector<std::uint32_t> lineStart(count + 1, 0);
    std::vector<std::int32_t> lastLine(count, -1);
    lineNumbers_.reserve(parts.lines.size());
    for (const NetworkParts::Line& line : parts.lines) {
        s.lineNames[static_cast<std::size_t>(line.number)] = view(line.name);
        lineNumbers_.push_back(line.number);
        const std::uint32_t* stop = parts.stops.data() + line.firstStop;
        for (std::uint32_t i = 0; i < line.stopCount; ++i) {
            const std::uint32_t k = rank[stop[i]];
            s.rows.push_back({s.byName[k].stationName, s.byName[k].stationCode, i, line.number});
            rowRank.push_back(k);
            if (lastLine[k] != line.number) {
                lastLine[k] = line.number;
                ++lineStart[k + 1];
            }
        }
    }
    rows_ = s.rows;

    // The rows by name, in table order within a name: counted out by the stations' ranks.
    std::vector<std::uint32_t> start(count + 1, 0);
    for (const std::uint32_t k : rowRank)
        ++start[k + 1];
    for (std::size_t k = 1; k <= count; ++k) {
        start[k] += start[k - 1];
        lineStart[k] += lineStart[k - 1];
    }
    s.rowsByName.resize(s.rows.size());
    for (std::size_t i = 0; i < rowRank.size(); ++i)
        s.rowsByName[start[rowRank[i]]++] = static_cast<std::uint16_t>(i);

    // Every station once, with the lines that stop there, ascending as the rows go: each
    // station's list allocated once, at its size.
    s.summaries.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        s.summaries.push_back({s.byName[k].stationName, s.byName[k].stationCode, {}});
        s.summaries.back().lines.reserve(lineStart[k + 1] - lineStart[k]);
    }
    std::fill(lastLine.begin(), lastLine.end(), -1);
    for (std::size_t i = 0; i < rowRank.size(); ++i) {
        const std::uint32_t k = rowRank[i];
        if (lastLine[k] != s.rows[i].line) {
            lastLine[k] = s.rows[i].line;
            s.summaries[k].lines.push_back(s.rows[i].line);
        }
    }

    for (std::size_t k = 0; k < count;) {
        const int group = pickerGroupOf(s.byName[k].stationName);
        std::size_t end = k + 1;
        while (end < count && pickerGroupOf(s.byName[end].stationName) == group)
            ++end;
        if (group >= 0)
            s.groups[static_cast<std::size_t>(group)] =
                std::span<const StationEntry>(s.byName).subspan(k, end - k);
        k = end;
    }
    for (auto& group : s.groups) {
        if (group.empty())
            group = kNoStation;
    }

    s.runCodes.reserve(parts.runCodes.size());
    for (const NetworkParts::RunCode& code : parts.runCodes)
        s.runCodes.push_back(
            {view(code.code), view(code.label), view(code.trainClass), view(code.days)});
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
    const auto& byName = store_->byName;
    const auto& byCode = store_->byCode;
    const auto at = std::lower_bound(byCode.begin(), byCode.end(), code,
                                     [&byName](std::uint32_t k, std::u16string_view wanted) {
                                         return byName[k].stationCode < wanted;
                                     });
    return at != byCode.end() && byName[*at].stationCode == code ? byName[*at].stationName
                                                                 : std::u16string_view{};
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
        for (const std::uint32_t k : store_->byCode)
            data.stations.push_back({std::u16string(store_->byName[k].stationCode),
                                     std::u16string(store_->byName[k].stationName)});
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
