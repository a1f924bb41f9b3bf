/*
 * Assigns each stop of a feed to a station, either one of the built-in catalogue or one made from
 * the feed itself. Both ways index the overrides by stop and resolve parents first, then let a
 * stop's own override beat its parent's, and that beat the feed's names. For an own network the
 * stops are gathered into groups, the groups are put in order, coded and given unique names, and
 * only then are station numbers written back to the stops. The overrides must have been read for
 * the same kind of network, since one kind relies on the station number and the other on the name.
 */
#include "gtfs/feed_stations.h"

#include <algorithm>
#include <map>
#include <set>

#include "catalogue/network_file.h"
#include "common/text.h"
#include "gtfs/csv_table.h"

namespace tavimo::gtfs {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

using HandMap = std::map<std::string, const StationOverride*, std::less<>>;

// The later of two overrides of one stop holds.
HandMap handMap(const std::vector<StationOverride>& byHand) {
    // The map holds pointers into `byHand`, which must outlive it and stay unchanged.
    HandMap hand;
    for (const StationOverride& o : byHand)
        hand[o.stopId] = &o;
    return hand;
}

const StationOverride* handFor(const HandMap& hand, std::string_view stopId) {
    const auto found = hand.find(stopId);
    return found == hand.end() ? nullptr : found->second;
}

// Each stop's parent station, or kNone.
std::vector<std::size_t> parentsOf(const Feed& feed) {
    std::vector<std::size_t> parent(feed.stops.size(), kNone);
    for (std::size_t i = 0; i < feed.stops.size(); ++i) {
        if (feed.stops[i].parent.empty())
            continue;
        const auto found = feed.stopIndex.find(feed.stops[i].parent);
        // A parent that the feed does not list, or a stop naming itself, counts as no parent. Only
        // one level is resolved; a parent's own parent is not followed.
        if (found != feed.stopIndex.end() && static_cast<std::size_t>(found->second) != i)
            parent[i] = static_cast<std::size_t>(found->second);
    }
    return parent;
}

std::u16string numbered(std::u16string_view name, int k) {
    // The suffix is made first so that the name can give way to it: " (2)" takes 4 units off the
    // length limit and " (10)" takes 5.
    const std::u16string suffix = u" (" + fromUtf8(std::to_string(k)) + u")";
    return cutName(name, kMaxStationNameLength - suffix.size()) + suffix;
}

// One station in the making: the stop that decides its order and name, its name as the feed
// (or the stations file) gives it.
struct Group {
    // The lowest index among the deciding stops of its members; it can fall while the group is
    // gathered.
    std::size_t first;
    std::u16string name;
    bool byId = false;  // the stop has no name
};

}  // namespace

std::u16string ownStationName(std::u16string_view name) {
    std::u16string text(name);
    // Done before trimming, so that control characters at either end go away with the blanks.
    for (char16_t& unit : text) {
        if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0))
            unit = u' ';
    }
    std::u16string_view view = trimmedName(text);
    if (view.size() > 1 && view.back() == u'역') {
        // Trimmed again because a blank may stand before the suffix: "서울 역" also gives 서울.
        const std::u16string_view rest = trimmedName(view.substr(0, view.size() - 1));
        if (rest.size() >= 2)
            view = rest;
    }
    return std::u16string(view);
}

FeedStations catalogueStations(const Feed& feed, const std::vector<StationOverride>& byHand) {
    const HandMap hand = handMap(byHand);
    const std::vector<std::size_t> parent = parentsOf(feed);
    FeedStations match;
    // Copied whole and in catalogue order, so that a catalogue station number is also an index
    // into `stations`.
    for (int k = 0; k < stationCount(); ++k)
        match.stations.push_back({std::u16string(stationCode(k)), std::u16string(stationName(k))});
    match.station.assign(feed.stops.size(), kNoStation);
    match.by.resize(feed.stops.size());
    for (std::size_t i = 0; i < feed.stops.size(); ++i) {
        // `by` starts as the parent, where there is one, and goes back to the stop itself only
        // when the stop has its own override. Without an override the parent's name is matched,
        // not the stop's.
        std::size_t by = parent[i] == kNone ? i : parent[i];
        if (const StationOverride* own = handFor(hand, feed.stops[i].id)) {
            match.station[i] = own->station;
            by = i;
        } else if (const StationOverride* up = handFor(hand, feed.stops[by].id)) {
            match.station[i] = up->station;
        } else {
            match.station[i] = stationByName(normaliseStopName(fromUtf8(feed.stops[by].name)));
        }
        match.by[i] = by;
    }
    return match;
}

FeedStations ownStations(const Feed& feed, const std::vector<StationOverride>& byHand,
                         const std::vector<bool>& called) {
    const std::size_t n = feed.stops.size();
    const HandMap hand = handMap(byHand);
    const std::vector<std::size_t> parent = parentsOf(feed);
    // Marks stops that others name as parent, so that such a stop, when called at itself, joins
    // the group of its children.
    std::vector<bool> isParent(n);
    for (const std::size_t p : parent) {
        if (p != kNone)
            isParent[p] = true;
    }
    FeedStations out;
    out.station.assign(n, kNoStation);
    out.by.resize(n);
    std::vector<Group> groups;
    // Two separate indexes: a parent station and a parentless stop of the same name stay two
    // stations, told apart later by a number.
    std::map<std::size_t, std::size_t> groupOfStop;
    std::map<std::u16string, std::size_t> groupOfName;
    std::vector<std::size_t> groupOf(n, kNone);
    // The index maps a key to a position in `groups`. The current size is offered as the position,
    // and a group is appended only if the key was new, so the two stay in step.
    auto join = [&](auto& index, const auto& key, std::size_t by, std::u16string name) {
        const auto [at, fresh] = index.try_emplace(key, groups.size());
        if (fresh)
            groups.push_back({by, std::move(name)});
        // Needed for groups by name: if a parent at index 9 made the group and a stop at index 7
        // joins it, the group is ordered by 7.
        groups[at->second].first = std::min(groups[at->second].first, by);
        return at->second;
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t by = parent[i] == kNone ? i : parent[i];
        out.by[i] = by;
        // Stops beyond the end of `called` count as not called at; they keep kNoStation but have
        // their `by` set.
        if (i >= called.size() || !called[i])
            continue;
        const StationOverride* o = handFor(hand, feed.stops[i].id);
        if (o != nullptr)
            by = i;
        else
            o = handFor(hand, feed.stops[by].id);
        out.by[i] = by;
        if (o != nullptr && o->station == kLeftOutStation) {
            out.station[i] = kLeftOutStation;
            continue;
        }
        std::u16string name =
            o != nullptr ? o->name : ownStationName(fromUtf8(feed.stops[by].name));
        // Grouped by deciding stop rather than by name, so nameless stops are not merged with each
        // other. If the id is blank as well, the position serves: index 6 gives "? 7".
        if (name.empty()) {
            std::u16string id = ownStationName(fromUtf8(feed.stops[by].id));
            if (id.empty())
                id = u"? " + fromUtf8(std::to_string(by + 1));
            groupOf[i] = join(groupOfStop, by, by, std::move(id));
            groups[groupOf[i]].byId = true;
        } else if (o == nullptr && (parent[i] != kNone || isParent[i])) {
            groupOf[i] = join(groupOfStop, by, by, std::move(name));
        } else {
            // Names given by hand share this index with parentless stops. Both went through
            // ownStationName, so equal names meet in one group even if only one was given by hand.
            groupOf[i] = join(groupOfName, name, by, name);
        }
    }

    std::vector<std::size_t> order(groups.size());
    for (std::size_t g = 0; g < order.size(); ++g)
        order[g] = g;
    // Groups were made in the order their first called stop was met. If stop 3 has parent 8 and
    // stop 5 stands alone, the group of 8 was made first but the group of 5 gets the lower code.
    std::stable_sort(order.begin(), order.end(), [&groups](std::size_t a, std::size_t b) {
        return groups[a].first < groups[b].first;
    });
    // Groups beyond kMaxOwnStations are not reached by the loop below and keep this value, which
    // then passes to their stops.
    std::vector<int> stationOf(groups.size(), kPastLastStation);
    std::set<std::u16string> used;
    std::map<std::u16string, int> nextCopy;  // by shared name: the number its next copy gets
    for (std::size_t k = 0; k < order.size() && k < kMaxOwnStations; ++k) {
        const Group& g = groups[order[k]];
        const std::string& stop = feed.stops[g.first].id;
        if (g.byId) {
            out.notes.push_back("stop " + stop +
                                " has no name; its station is named by its stop_id");
        }
        // Cut before the check for duplicates, since two long names can become equal by the cut.
        std::u16string name = cutName(g.name, kMaxStationNameLength);
        if (name.size() < g.name.size()) {
            out.notes.push_back("stop " + stop + ": the station name \"" + toUtf8(g.name) +
                                "\" is cut to " + std::to_string(kMaxStationNameLength) +
                                " characters");
        }
        // Numbered names enter `used` too. Three stations named A become "A", "A (2)" and "A (3)";
        // if an earlier station is already called "A (2)", the second A moves on to "A (3)".
        if (!used.insert(name).second) {
            int& copy = nextCopy.try_emplace(name, 2).first->second;
            std::u16string other = numbered(name, copy++);
            while (!used.insert(other).second)
                other = numbered(name, copy++);
            out.renamed.push_back({stop, name, other});
            name = std::move(other);
        }
        std::u16string code = fromUtf8(std::to_string(k + 1));
        // Pads to four digits, 7 to "0007". The loop's limit of 9999 keeps the subtraction from
        // wrapping.
        code.insert(0, 4 - code.size(), u'0');
        stationOf[order[k]] = static_cast<int>(k);
        out.stations.push_back({std::move(code), std::move(name)});
    }
    // Stops without a group keep what the first pass gave them: kNoStation or kLeftOutStation.
    for (std::size_t i = 0; i < n; ++i) {
        if (groupOf[i] != kNone)
            out.station[i] = stationOf[groupOf[i]];
    }
    return out;
}

std::vector<StationOverride> readStationsFile(const std::string& name, std::string_view bytes,
                                              StationNames names) {
    std::vector<StationOverride> overrides;
    CsvTable table(name, {{"stop_id", true}, {"station", true}}, [&](const Row& row) {
        if (row[0].empty())
            row.fail(0, "empty stop_id");
        // Tested before the names are looked at, so "-" means the same for both kinds of network.
        if (row[1] == "-") {
            overrides.push_back({std::string(row[0]), kLeftOutStation, {}});
            return;
        }
        const std::u16string text = fromUtf8(row[1]);
        if (names == StationNames::Own) {
            std::u16string own = ownStationName(text);
            if (own.empty())
                row.fail(1, "empty station");
            // A name written by hand is refused when too long, whereas one from the feed is cut
            // with a note.
            if (own.size() > kMaxStationNameLength) {
                row.fail(1, "\"" + std::string(row[1]) + "\" is longer than " +
                                std::to_string(kMaxStationNameLength) + " characters");
            }
            overrides.push_back({std::string(row[0]), kNoStation, std::move(own)});
            return;
        }
        // The text is tried as written first, so a catalogue name that itself ends in 역 is found
        // whole. The second try, without the suffix, matches names but not codes.
        int station = stationByNameOrCode(text);
        if (station == kNoStation && text.size() > 1 && text.back() == u'역')
            station = stationByName(text.substr(0, text.size() - 1));
        if (station == kNoStation)
            row.fail(1, "\"" + std::string(row[1]) + "\" is no catalogue station name or code");
        // Stores the catalogue's own spelling, whether the file gave a name, a code or a name with
        // the suffix.
        overrides.push_back({std::string(row[0]), station, std::u16string(stationName(station))});
    });
    table.feed(bytes);
    table.finish();
    return overrides;
}

}  // namespace tavimo::gtfs
