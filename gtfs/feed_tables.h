#pragma once
// The tables of a feed that the import uses, each read by its own reader from the feed's
// bytes: only the columns named here are looked at, found by their header names.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gtfs/feed_source.h"

namespace tavimo::gtfs {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>()(text);
    }
};
using IdMap = std::unordered_map<std::string, int, StringHash, std::equal_to<>>;

inline constexpr std::int32_t kNoTime = -1;

struct Stop {
    std::string id;
    std::string name;
    std::string parent;  // a parent_station's stop_id, or empty
};

struct Route {
    std::string id;
    std::string shortName;
    std::string longName;
    std::string desc;
    int type = -1;
};

struct Service {
    std::string id;
    bool hasCalendar = false;
    std::uint8_t weekdays = 0;  // bit 0 Monday ... bit 6 Sunday
    int start = 0;              // days since 1970-01-01
    int end = 0;
    std::vector<std::pair<int, int>> exceptions;  // day, exception_type (1 added, 2 removed)
};

struct Trip {
    std::string id;
    int route = 0;
    int service = 0;
    std::string shortName;
};

inline constexpr float kNoDistance = -1;

struct StopTime {
    std::int32_t trip;
    std::int32_t sequence;
    std::int32_t stop;
    std::int32_t arrival;  // seconds after the service day's midnight, or kNoTime
    std::int32_t departure;
    float distance;  // shape_dist_traveled, or kNoDistance
};

// A trip of frequencies.txt run from `start`, every `headway` seconds, while before `end`.
struct Frequency {
    std::int32_t trip;
    std::int32_t start;
    std::int32_t end;
    std::int32_t headway;
};

struct Feed {
    std::vector<Stop> stops;
    IdMap stopIndex;
    std::vector<Route> routes;
    IdMap routeIndex;
    std::vector<Service> services;
    IdMap serviceIndex;
    std::vector<Trip> trips;
    IdMap tripIndex;
    std::vector<StopTime> stopTimes;     // sorted by trip, then stop_sequence
    std::vector<Frequency> frequencies;  // in the order of the file
    // What was read leniently or looks wrong in a whole file, once per file and kind.
    std::vector<std::string> notes;
};

// Called with the file being read and how many of its bytes are done.
using Progress =
    std::function<void(const std::string& file, std::uint64_t done, std::uint64_t total)>;

// Reads stops, routes, trips, calendar, calendar_dates, stop_times and frequencies. Throws
// FeedError for a missing file or column and for a malformed row.
Feed readFeed(const FeedSource& source, const Progress& progress = {});

// YYYYMMDD as days since 1970-01-01; false when it is no date.
bool parseDate(std::string_view text, int& day);
// Days since 1970-01-01 as YYYY-MM-DD.
std::string dateText(int day);
// Monday 0 ... Sunday 6.
int weekday(int day);
// H:MM:SS or HH:MM:SS as seconds; false when it is no time.
bool parseTime(std::string_view text, std::int32_t& seconds);

}  // namespace tavimo::gtfs
