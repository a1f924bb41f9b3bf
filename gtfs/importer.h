#pragma once
// A GTFS feed as a timetable set: every trip that can be written truthfully becomes a train in
// the timetable files, either of a network of the feed's own (its stations, lines derived from
// the trips' stop orders and running days, written beside the files) or of the built-in
// catalogue's lines it runs along; the rest is left out and reported.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gtfs/feed_source.h"
#include "gtfs/feed_stations.h"
#include "gtfs/feed_tables.h"
#include "gtfs/running_days.h"
#include "gtfs/timetable_set.h"

namespace tavimo::gtfs {

// Whose lines the set is written on: the feed's own network, or the built-in catalogue's.
enum class LineSource { BuiltIn, Own };

struct ImportOptions {
    // The command writes the feed's own network unless told; a caller of importFeed says so.
    LineSource lines = LineSource::BuiltIn;
    std::optional<int> date;    // days since 1970-01-01: the trains of that day, as daily
    std::optional<int> weekOf;  // the first of the seven days to read the running days over
    std::vector<StationOverride> stations;
    // The route_type values that are rail, as ranges from-to; empty for 2 and 100 to 117.
    std::vector<std::pair<int, int>> railTypes;
};

// The stop whose name the matching used: the parent station where there is one.
struct UnmatchedStop {
    std::string id;
    std::string name;
    int trips = 0;
};

struct LeftOut {
    std::string trip;
    std::string reason;
};

// A station given another name than the feed's, because two stations share that one.
struct RenamedStation {
    std::string stopId;  // the stop that decides the station
    std::string shared;  // the name another station has
    std::string name;    // as written
};

struct ImportReport {
    int firstDay = 0;
    int days = 0;                        // 7, or 1 for a date
    std::string why;                     // why these days: "the week given by --week-of", ...
    std::vector<std::string> feedNotes;  // about whole files: read leniently, not UTF-8
    int stopsMatched = 0;
    int stationsMatched = 0;               // distinct catalogue stations
    int stopsLeftOut = 0;                  // by the stations file, on purpose
    std::vector<UnmatchedStop> unmatched;  // the stops trains call at; most trips first
    // Each trip is counted once: read = written + merged + left out + not running. A trip of
    // frequencies.txt counts as each of its runs.
    int tripsRead = 0;
    int frequencyRuns = 0;    // of those read, runs of a frequencies.txt trip
    int tripsNotRunning = 0;  // not on any day read; not written and not left out
    int tripsMerged = 0;      // one train with an earlier trip: the same number and times
    int tripsWritten = 0;
    int filesWithTrains = 0;
    std::vector<LeftOut> leftOut;
    std::vector<LeftOut> notes;   // written, with something to say
    std::vector<LeftOut> merged;  // the trip, and the one whose train it runs as
    struct FileCount {
        std::string file;
        int trains;
        int offered;
    };
    std::vector<FileCount> nearLimit;  // 90 trains or more
    // With the feed's own network: what it holds. `unmatched` is empty then.
    bool ownNetwork = false;
    int networkStations = 0;
    int networkLines = 0;
    std::vector<RenamedStation> renamed;
    std::vector<std::string> stationNotes;  // a name cut to fit, a stop named by its id
    std::vector<std::string> runCodes;      // of the set's own: "2000 (무)월~금 월화수목금"
    // When no train would be written: why, in a few words.
    std::string emptyReason;
};

struct ImportResult {
    // The timetable files; with the feed's own network, the network file after them.
    std::vector<TimetableSetBuilder::File> files;
    ImportReport report;
};

inline constexpr int kNearLimit = 90;

// Throws FeedError when the feed cannot be read or its calendar has no day, and
// OutsideCalendar for a date or week that no service of the feed runs in.
ImportResult importFeed(const FeedSource& source, const ImportOptions& options,
                        const Progress& progress = {});

// "2,100-117" as ranges for ImportOptions::railTypes; nullopt when it is not such a list.
std::optional<std::vector<std::pair<int, int>>> parseRouteTypes(std::string_view text);

// The report for a terminal: a screenful at most.
std::string reportSummary(const ImportReport& report);
// The whole report as one JSON object.
std::string reportJson(const ImportReport& report);

}  // namespace tavimo::gtfs
