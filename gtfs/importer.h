#pragma once
// A GTFS feed onto the catalogue: every trip that can be written truthfully becomes a train in
// the timetable files of the lines it runs along; the rest is left out and reported.

#include <optional>
#include <string>
#include <vector>

#include "gtfs/feed_source.h"
#include "gtfs/feed_tables.h"
#include "gtfs/timetable_set.h"

namespace tavimo::gtfs {

struct StationOverride {
    std::string stopId;
    int station;
};

struct ImportOptions {
    std::optional<int> date;    // days since 1970-01-01: the trains of that day, as daily
    std::optional<int> weekOf;  // the first of the seven days to read the running days over
    std::vector<StationOverride> stations;
};

struct UnmatchedStop {
    std::string id;
    std::string name;
    int trips = 0;
};

struct LeftOut {
    std::string trip;
    std::string reason;
};

struct ImportReport {
    int firstDay = 0;
    int days = 0;  // 7, or 1 for a date
    int stopsMatched = 0;
    int stationsMatched = 0;               // distinct catalogue stations
    std::vector<UnmatchedStop> unmatched;  // the stops trains call at; most trips first
    int tripsRead = 0;
    int tripsNotRunning = 0;  // not on any day read; not written and not left out
    int tripsWritten = 0;
    int filesWithTrains = 0;
    std::vector<LeftOut> leftOut;
    std::vector<LeftOut> notes;  // written, with something to say
    struct FileCount {
        std::string file;
        int trains;
        int offered;
    };
    std::vector<FileCount> nearLimit;  // 90 trains or more
};

struct ImportResult {
    std::vector<TimetableSetBuilder::File> files;
    ImportReport report;
};

inline constexpr int kNearLimit = 90;

// Throws FeedError when the feed cannot be read, or when its calendar covers no whole week
// and neither a date nor a week is given.
ImportResult importFeed(const FeedSource& source, const ImportOptions& options,
                        const Progress& progress = {});

// The --stations file: a header "stop_id,station", then a catalogue name or station code for
// each stop. Throws FeedError for a station the catalogue does not have.
std::vector<StationOverride> readStationsFile(const std::string& name, std::string_view bytes);

// The report for a terminal: a screenful at most.
std::string reportSummary(const ImportReport& report);
// The whole report as one JSON object.
std::string reportJson(const ImportReport& report);

}  // namespace tavimo::gtfs
