#pragma once
// Stops to stations. A set with its own network takes its stations from the feed: the stops
// rail trips call at, those sharing a parent station (or, without one, a name) being one
// station, named as the feed names them. The mapping onto the built-in catalogue matches each
// stop to a catalogue station by its name. Either way a stations file may say a stop's
// station by hand.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/network.h"
#include "gtfs/feed_tables.h"
#include "gtfs/stations.h"

namespace tavimo::gtfs {

// The station of a stop that the stations file leaves out on purpose ("-").
inline constexpr int kLeftOutStation = -2;
// The station of a stop past the last four-digit code of a network of its own.
inline constexpr int kPastLastStation = -3;
inline constexpr std::size_t kMaxOwnStations = 9999;

struct StationOverride {
    std::string stopId;
    // A catalogue station, or kLeftOutStation; kNoStation where the file was read for a
    // network of the set's own, which names its stations by `name`.
    int station = kNoStation;
    std::u16string name;  // the station as the stations file names it, as a station name
};

// What the stations file's names are: catalogue stations (or codes), or the names of the
// stations of the set's own network.
enum class StationNames { Catalogue, Own };

// The --stations file: a header "stop_id,station", then for each stop its station (a trailing
// 역 may be written), or "-" to leave the stop out. For the catalogue the station is a
// catalogue name or station code, else FeedError; for an own network any name of at most 40
// characters.
std::vector<StationOverride> readStationsFile(const std::string& name, std::string_view bytes,
                                              StationNames names = StationNames::Catalogue);

// A feed's stop name as a station of the set's own network: blanks trimmed, control
// characters as blanks, a trailing 역 dropped where at least two characters remain,
// parenthesised parts kept ("서울역" gives 서울, "김천(구미)" stays). Not cut.
std::u16string ownStationName(std::u16string_view name);

struct FeedStations {
    // The stations: the built-in network's (numbered as gtfs/stations.h does), or the set's own,
    // coded 0001 on in the order their deciding stops stand in stops.txt.
    std::vector<NetworkData::Station> stations;
    // By stop: its station's index in `stations`, or kNoStation (no station of that name, or
    // a stop no rail trip calls at), kLeftOutStation or kPastLastStation.
    std::vector<int> station;
    // By stop: the stop that decided its station for the report: the stop itself, or its
    // parent station when that decided.
    std::vector<std::size_t> by;
    // Stations of an own network whose name an earlier station has: each one's new name.
    struct Renamed {
        std::string stop;  // its deciding stop
        std::u16string shared;
        std::u16string name;
    };
    std::vector<Renamed> renamed;
    // Names longer than a station name may be, cut to kMaxStationNameLength; and a stop
    // without a name, named by its stop_id.
    std::vector<std::string> notes;
};

// The built-in catalogue's station of every stop: by hand first (the stop, or its parent
// station), then by the name of its parent station or its own, as normaliseStopName makes it.
FeedStations catalogueStations(const Feed& feed, const std::vector<StationOverride>& byHand);

// The set's own stations for the stops that `called` marks (by stop): by hand first (the
// stop, or its parent station: stops given one name are one station), then the parent
// station's group, then the stops without a parent that share a name. Two stations of one
// name: the later is "NAME (2)", "NAME (3)" ...
FeedStations ownStations(const Feed& feed, const std::vector<StationOverride>& byHand,
                         const std::vector<bool>& called);

}  // namespace tavimo::gtfs
