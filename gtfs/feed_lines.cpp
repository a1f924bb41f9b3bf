#include "gtfs/feed_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "catalogue/network.h"
#include "gtfs/stations.h"

namespace tavimo::gtfs {
namespace {

// A line being planned, with each station's position on it (-1 off it).
struct Draft {
    std::vector<int> stations;
    std::vector<int> position;

    void place(std::vector<int> stops) {
        for (const int s : stations)
            position[static_cast<std::size_t>(s)] = -1;
        stations = std::move(stops);
        for (std::size_t k = 0; k < stations.size(); ++k)
            position[static_cast<std::size_t>(stations[k])] = static_cast<int>(k);
    }
};

// Whether `sequence` follows the line's order (Down) or reverses it (Up).
bool follows(const Draft& line, std::span<const int> sequence, Direction direction) {
    int last = direction == Direction::Down ? -1 : static_cast<int>(line.stations.size());
    for (const int s : sequence) {
        const int p = line.position[static_cast<std::size_t>(s)];
        if (p < 0 || (direction == Direction::Down ? p <= last : p >= last))
            return false;
        last = p;
    }
    return true;
}

// The line's stops with the sequence's own merged in, when the stations they share (two at
// least) come in the line's order and the whole stays within a file; empty otherwise. Between
// two shared stations the line's stops come first.
std::vector<int> merged(const Draft& line, std::span<const int> sequence) {
    std::size_t shared = 0;
    int last = -1;
    for (const int s : sequence) {
        const int p = line.position[static_cast<std::size_t>(s)];
        if (p < 0)
            continue;
        if (p <= last)
            return {};
        last = p;
        ++shared;
    }
    if (shared < 2 || line.stations.size() + sequence.size() - shared > kLineStops)
        return {};
    std::vector<int> stops;
    std::vector<int> pending;
    std::size_t next = 0;
    for (const int s : sequence) {
        const int p = line.position[static_cast<std::size_t>(s)];
        if (p < 0) {
            pending.push_back(s);
            continue;
        }
        stops.insert(stops.end(), line.stations.begin() + static_cast<std::ptrdiff_t>(next),
                     line.stations.begin() + p);
        stops.insert(stops.end(), pending.begin(), pending.end());
        pending.clear();
        stops.push_back(s);
        next = static_cast<std::size_t>(p) + 1;
    }
    stops.insert(stops.end(), line.stations.begin() + static_cast<std::ptrdiff_t>(next),
                 line.stations.end());
    stops.insert(stops.end(), pending.begin(), pending.end());
    return stops;
}

constexpr int kNoDraft = -1;

struct Placed {
    int draft;  // or kNoDraft
    Direction direction;
};

// The line of each distinct sequence, longest first: one it follows either way, else one it
// extends, else a new one.
std::vector<Placed> placeSequences(const std::vector<std::vector<int>>& sequences,
                                   std::size_t stationCount, std::vector<Draft>& drafts) {
    std::vector<std::size_t> order(sequences.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sequences[a].size() > sequences[b].size();
    });
    std::vector<Placed> placed(sequences.size());
    for (const std::size_t i : order) {
        const std::vector<int>& sequence = sequences[i];
        const std::vector<int> reversed(sequence.rbegin(), sequence.rend());
        std::optional<Placed> found;
        for (std::size_t d = 0; d < drafts.size() && !found; ++d) {
            for (const Direction direction : {Direction::Down, Direction::Up}) {
                if (!found && follows(drafts[d], sequence, direction))
                    found = Placed{static_cast<int>(d), direction};
            }
        }
        for (std::size_t d = 0; d < drafts.size() && !found; ++d) {
            for (const Direction direction : {Direction::Down, Direction::Up}) {
                if (found)
                    continue;
                std::vector<int> stops =
                    merged(drafts[d], direction == Direction::Down ? sequence : reversed);
                if (!stops.empty()) {
                    drafts[d].place(std::move(stops));
                    found = Placed{static_cast<int>(d), direction};
                }
            }
        }
        // Every line a draft starts is numbered after the drafts before it: past kMaxLines
        // drafts a new one could only give lines past the last, so none is started.
        if (!found && drafts.size() >= static_cast<std::size_t>(kMaxLines)) {
            placed[i] = {kNoDraft, Direction::Down};
            continue;
        }
        if (!found) {
            drafts.push_back({{}, std::vector<int>(stationCount, -1)});
            drafts.back().place(sequence);
            found = Placed{static_cast<int>(drafts.size() - 1), Direction::Down};
        }
        placed[i] = *found;
    }
    return placed;
}

// "서울–부산": within a network file's 40 characters with room for the dash and " 100". Where
// the two names are longer, the longer is cut first, neither below half of the room.
std::u16string lineName(std::u16string_view first, std::u16string_view last) {
    constexpr std::size_t kEnds = 35;
    std::size_t forFirst = first.size();
    if (first.size() + last.size() > kEnds) {
        forFirst = std::max(kEnds / 2, kEnds - std::min(last.size(), kEnds));
        forFirst = std::min(forFirst, first.size());
    }
    return cutName(first, forFirst) + u'\u2013' + cutName(last, kEnds - forFirst);
}

// "서울–부산", made unique among `taken` by " 2", " 3" and so on.
std::u16string uniqueName(std::u16string name, std::set<std::u16string>& taken) {
    std::u16string unique = name;
    for (int k = 2; taken.count(unique) != 0; ++k) {
        unique = name + u' ';
        for (const char c : std::to_string(k))
            unique += static_cast<char16_t>(c);
    }
    taken.insert(unique);
    return unique;
}

}  // namespace

namespace {

constexpr std::size_t kUnseen = static_cast<std::size_t>(-1);

// fittingPieces with `seenAt` (by station, where it was last met; kUnseen never) kept by the
// caller for the next sequence: a station is in the piece being made when it was last met
// within it, as no station is twice in a piece.
void fittingPieces(std::span<const int> stations, std::vector<std::size_t>& seenAt,
                   std::vector<std::pair<std::size_t, std::size_t>>& pieces) {
    pieces.clear();
    const std::size_t n = stations.size();
    for (const int s : stations) {
        if (static_cast<std::size_t>(s) >= seenAt.size())
            seenAt.resize(static_cast<std::size_t>(s) + 1, kUnseen);
    }
    const auto at = [&](std::size_t k) -> std::size_t& {
        return seenAt[static_cast<std::size_t>(stations[k])];
    };
    std::size_t from = 0;
    while (true) {
        std::size_t to = from;
        while (to < n && to - from < kLineStops) {
            const std::size_t last = at(to);
            if (last != kUnseen && last >= from && last < to)
                break;
            at(to) = to;
            ++to;
        }
        pieces.emplace_back(from, to);
        if (to >= n)
            break;
        // The next piece ends no earlier than `to` with no station twice, and overlaps this one
        // by half a file where it can.
        const std::size_t again = at(to);
        const bool twice = again != kUnseen && again >= from && again < to;
        const std::size_t earliest = twice && to - from < kLineStops ? again + 1 : from + 1;
        from = std::max(earliest, std::min(from + kLineStops / 2, to - 1));
        // What this piece met is met again as the next one is made.
        for (std::size_t k = from; k < to; ++k)
            at(k) = kUnseen;
    }
    for (std::size_t k = 0; k < n; ++k)
        at(k) = kUnseen;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> fittingPieces(std::span<const int> stations) {
    std::vector<std::size_t> seenAt;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    fittingPieces(stations, seenAt, pieces);
    return pieces;
}

namespace {

// A stretch of a train that fits a file, and the distinct sequence of stations it is.
struct Piece {
    std::size_t train;
    std::size_t from;
    std::size_t to;
    std::size_t sequence;
};

struct Pieces {
    std::vector<Piece> pieces;
    std::vector<std::vector<int>> sequences;
};

// The distinct sequences, each found by its stations: open addressing over a table of a
// power of two slots, at most half of them taken.
class SequenceIndex {
  public:
    explicit SequenceIndex(std::vector<std::vector<int>>& sequences) : sequences_(sequences) {}

    // The sequence's index, added at the end of `sequences` when it is new.
    std::size_t of(std::span<const int> stations) {
        if ((sequences_.size() + 1) * 2 > slots_.size())
            grow();
        std::size_t slot = hash(stations) & (slots_.size() - 1);
        for (;; slot = (slot + 1) & (slots_.size() - 1)) {
            const std::size_t taken = slots_[slot];
            if (taken == kFree)
                break;
            const std::vector<int>& known = sequences_[taken];
            if (std::equal(known.begin(), known.end(), stations.begin(), stations.end()))
                return taken;
        }
        slots_[slot] = sequences_.size();
        sequences_.emplace_back(stations.begin(), stations.end());
        return slots_[slot];
    }

  private:
    static constexpr std::size_t kFree = static_cast<std::size_t>(-1);

    static std::size_t hash(std::span<const int> stations) {
        std::uint64_t h = 0xcbf29ce484222325ULL ^ stations.size();
        for (const int s : stations)
            h = (h ^ static_cast<std::uint32_t>(s)) * 0x100000001b3ULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void grow() {
        std::vector<std::size_t> slots(std::max<std::size_t>(64, slots_.size() * 2), kFree);
        for (std::size_t i = 0; i < sequences_.size(); ++i) {
            std::size_t slot = hash(sequences_[i]) & (slots.size() - 1);
            while (slots[slot] != kFree)
                slot = (slot + 1) & (slots.size() - 1);
            slots[slot] = i;
        }
        slots_ = std::move(slots);
    }

    std::vector<std::vector<int>>& sequences_;
    std::vector<std::size_t> slots_;
};

// Every piece of every train, and the distinct sequences among them, numbered in the order
// first met; the reason for a train that has none, the note for one cut into several.
Pieces cutIntoPieces(std::span<const LineTrain> trains, std::vector<std::string>& reasons) {
    Pieces out;
    SequenceIndex sequenceIds(out.sequences);
    std::vector<std::size_t> seenAt;
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    out.pieces.reserve(trains.size());
    for (std::size_t t = 0; t < trains.size(); ++t) {
        const std::vector<int>& stations = trains[t].stations;
        if (stations.size() < 2) {
            reasons[t] = "calls at fewer than two stations";
            continue;
        }
        fittingPieces(stations, seenAt, stretches);
        if (stretches.size() > 1) {
            reasons[t] = "calls at " + std::to_string(stations.size()) +
                         " stations, more than a file's " + std::to_string(kLineStops) +
                         " rows or one station twice: written as " +
                         std::to_string(stretches.size()) +
                         " overlapping pieces, so a look-up between two of its stops that no "
                         "one piece holds does not find it";
        }
        for (const auto& [from, to] : stretches) {
            const std::size_t sequence =
                sequenceIds.of(std::span<const int>(stations).subspan(from, to - from));
            out.pieces.push_back({t, from, to, sequence});
        }
    }
    return out;
}

// The lines of the drafts, each repeated under the next numbers while its trains a direction,
// in order of departure, fill more than a file; the pieces onto them. A train with a piece
// on no line, or on one past the last number, is marked in `leftOut`.
void numberLines(std::span<const LineTrain> trains, std::span<const std::u16string> stationNames,
                 const std::vector<Draft>& drafts, const std::vector<Piece>& pieces,
                 const std::vector<Placed>& placed, LinePlan& plan, std::vector<bool>& leftOut) {
    std::vector<std::array<std::vector<std::size_t>, 2>> onDraft(drafts.size());
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const Placed& where = placed[pieces[p].sequence];
        if (where.draft == kNoDraft) {
            leftOut[pieces[p].train] = true;
            continue;
        }
        onDraft[static_cast<std::size_t>(where.draft)][where.direction == Direction::Down ? 1 : 0]
            .push_back(p);
    }
    std::set<std::u16string> taken;
    for (std::size_t d = 0; d < drafts.size(); ++d) {
        std::size_t repeats = 1;
        for (auto& list : onDraft[d]) {
            std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
                return trains[pieces[a].train].firstMinutes < trains[pieces[b].train].firstMinutes;
            });
            repeats = std::max(repeats, (list.size() + kLineTrains - 1) / kLineTrains);
        }
        const std::vector<int>& stops = drafts[d].stations;
        const std::u16string name = lineName(stationNames[static_cast<std::size_t>(stops.front())],
                                             stationNames[static_cast<std::size_t>(stops.back())]);
        for (std::size_t r = 0; r < repeats; ++r) {
            const bool fits = plan.lines.size() < static_cast<std::size_t>(kMaxLines);
            const int number = static_cast<int>(plan.lines.size());
            if (fits)
                plan.lines.push_back({uniqueName(name, taken), stops});
            for (std::size_t k = 0; k < 2; ++k) {
                const auto& list = onDraft[d][k];
                const std::size_t end = std::min(list.size(), (r + 1) * kLineTrains);
                for (std::size_t i = r * kLineTrains; i < end; ++i) {
                    const Piece& piece = pieces[list[i]];
                    if (!fits) {
                        leftOut[piece.train] = true;
                        continue;
                    }
                    plan.pieces[piece.train].push_back(
                        {number, k == 1 ? Direction::Down : Direction::Up, piece.from, piece.to});
                }
            }
        }
    }
}

}  // namespace

LinePlan planLines(std::span<const LineTrain> trains,
                   std::span<const std::u16string> stationNames) {
    LinePlan plan;
    plan.pieces.resize(trains.size());
    plan.reasons.resize(trains.size());
    const Pieces cut = cutIntoPieces(trains, plan.reasons);
    std::vector<Draft> drafts;
    const std::vector<Placed> placed = placeSequences(cut.sequences, stationNames.size(), drafts);
    std::vector<bool> leftOut(trains.size());
    numberLines(trains, stationNames, drafts, cut.pieces, placed, plan, leftOut);
    for (std::size_t t = 0; t < trains.size(); ++t) {
        auto& own = plan.pieces[t];
        if (leftOut[t]) {
            own.clear();
            plan.reasons[t] =
                "needs a line past the " + std::to_string(kMaxLines) + " lines a set can have";
            continue;
        }
        std::sort(own.begin(), own.end(),
                  [](const LinePiece& a, const LinePiece& b) { return a.from < b.from; });
    }
    return plan;
}

}  // namespace tavimo::gtfs
