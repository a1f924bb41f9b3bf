#include "gtfs/feed_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <set>

#include "common/text.h"
#include "gtfs/csv_table.h"

namespace tavimo::gtfs {
namespace {

// Reads one table of the feed through `columns`, row by row; a row with one empty field too
// many is noted in `notes`.
// `pieceRead`, where given, is told after each piece the rows so far, the bytes so far and the
// file's size as its source gives it (0 when unknown).
using PieceRead = std::function<void(std::uint64_t rows, std::uint64_t done, std::uint64_t total)>;

// `handler` takes a row, or the rows of a batch (CsvTable::RowsHandler).
template <typename Handler>
void readTable(const FeedSource& source, const std::string& name, std::vector<Column> columns,
               Handler handler, const Progress& progress, std::vector<std::string>& notes,
               const PieceRead& pieceRead = {}) {
    CsvTable table(name, std::move(columns), std::move(handler));
    const std::uint64_t total = source.size(name);
    std::uint64_t done = 0;
    source.read(name, [&](std::string_view bytes) {
        table.feed(bytes);
        done += bytes.size();
        if (pieceRead)
            pieceRead(table.rows(), done, total);
        if (progress)
            progress(name, done, total);
    });
    table.finish();
    if (table.extraFieldLine() > 0) {
        notes.push_back(name +
                        ": rows end with one empty field more than the header names (first "
                        "on line " +
                        std::to_string(table.extraFieldLine()) + "); it is ignored");
    }
}

// Notes the first row of a file whose text is not UTF-8: a feed written in another encoding
// matches no station name, and this is the hint why.
class EncodingCheck {
  public:
    explicit EncodingCheck(std::vector<std::string>& notes) : notes_(notes) {}
    void check(const std::string& file, const Row& row,
               std::initializer_list<std::size_t> columns) {
        if (noted_.count(file) > 0)
            return;
        for (const std::size_t c : columns) {
            if (!isUtf8(row[c])) {
                noted_.insert(file);
                notes_.push_back(file + " is not UTF-8 text (first on line " +
                                 std::to_string(row.line()) +
                                 "), so its names match nothing; convert it, e.g. from CP949");
                return;
            }
        }
    }

  private:
    std::vector<std::string>& notes_;
    std::set<std::string> noted_;
};

// Runs of frequencies.txt, which the import holds in memory together: a run a minute for more
// than a day in one row is no timetable, and a million in all is far beyond any feed's.
constexpr int kMostRuns = 2000;
constexpr std::int64_t kMostRunsInAll = 1000000;

void requireFile(const FeedSource& source, const std::string& name) {
    if (!source.has(name))
        throw FeedError(name, 0, 0, "missing from the feed");
}

// A plain decimal of at most nine digits, no sign.
bool parseInt(std::string_view text, int& value) {
    if (text.empty() || text.size() > 9)
        return false;
    int v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// A whole number that may be written as a decimal with zeros after the point ("1.000000000").
// `decimal` tells which it was.
bool parseWholeNumber(std::string_view text, int& value, bool& decimal) {
    const std::size_t point = text.find('.');
    decimal = point != std::string_view::npos;
    if (!decimal)
        return parseInt(text, value);
    const std::string_view fraction = text.substr(point + 1);
    return std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; }) &&
           parseInt(text.substr(0, point), value);
}

std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

// Whether two short texts such as ids are the same, without a call for each comparison: up
// to 16 bytes as two words from each end, which overlap where the text is shorter, so that no
// byte outside the texts is read.
[[gnu::always_inline]] inline bool sameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char* const x = a.data();
    const char* const y = b.data();
    const auto word = [](const char* at, auto zero) {
        decltype(zero) value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (n > 16)
        return std::memcmp(x, y, n) == 0;
    if (n >= 8) {
        return word(x, std::uint64_t{}) == word(y, std::uint64_t{}) &&
               word(x + n - 8, std::uint64_t{}) == word(y + n - 8, std::uint64_t{});
    }
    if (n >= 4) {
        return word(x, std::uint32_t{}) == word(y, std::uint32_t{}) &&
               word(x + n - 4, std::uint32_t{}) == word(y + n - 4, std::uint32_t{});
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// The usual HH:MM:SS at once; false for any other text, which parseTime then reads.
[[gnu::always_inline]] inline bool readUsualTime(std::string_view text, std::int32_t& seconds) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    auto digit = [&](std::size_t i) { return static_cast<unsigned>(text[i] - '0'); };
    const unsigned d[6] = {digit(0), digit(1), digit(3), digit(4), digit(6), digit(7)};
    if (d[0] >= 10 || d[1] >= 10 || d[2] >= 6 || d[3] >= 10 || d[4] >= 6 || d[5] >= 10)
        return false;
    seconds = static_cast<std::int32_t>((d[0] * 10 + d[1]) * 3600 + (d[2] * 10 + d[3]) * 60 +
                                        d[4] * 10 + d[5]);
    return true;
}

int add(IdMap& index, std::string_view id, const Row& row, std::size_t column, int next,
        const char* what) {
    if (id.empty())
        row.fail(column, std::string("empty ") + what);
    const auto [where, fresh] = index.emplace(std::string(id), next);
    if (!fresh)
        row.fail(column, std::string(what) + " " + quoted(id) + " given twice");
    return next;
}

int lookUp(const IdMap& index, std::string_view id, const Row& row, std::size_t column,
           const char* what, const char* file) {
    const auto found = index.find(id);
    if (found == index.end())
        row.fail(column, std::string(what) + " " + quoted(id) + " is not in " + file);
    return found->second;
}

}  // namespace

bool parseDate(std::string_view text, int& day) {
    if (text.size() != 8 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    int y = 0, m = 0, d = 0;
    parseInt(text.substr(0, 4), y);
    parseInt(text.substr(4, 2), m);
    parseInt(text.substr(6, 2), d);
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1])
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap)
        return false;
    // Days from the civil date, after H. Hinnant's algorithm.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    day = era * 146097 + doe - 719468;
    return true;
}

std::string dateText(int day) {
    const int z = day + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp < 10 ? mp + 3 : mp - 9;
    const int y = yoe + era * 400 + (m <= 2);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

int weekday(int day) {
    return ((day % 7) + 7 + 3) % 7;
}

bool parseTime(std::string_view text, std::int32_t& seconds) {
    if (readUsualTime(text, seconds))
        return true;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 6 ||
        text[colon + 3] != ':') {
        return false;
    }
    int h = 0, m = 0, s = 0;
    if (!parseInt(text.substr(0, colon), h) || !parseInt(text.substr(colon + 1, 2), m) ||
        !parseInt(text.substr(colon + 4, 2), s) || h < 0 || m < 0 || m > 59 || s < 0 || s > 59) {
        return false;
    }
    seconds = h * 3600 + m * 60 + s;
    return true;
}

namespace {

// stops.txt: each stop, its name and its parent station.
void readStops(const FeedSource& source, Feed& feed, EncodingCheck& encoding,
               const Progress& progress) {
    readTable(
        source, "stops.txt", {{"stop_id", true}, {"stop_name", true}, {"parent_station"}},
        [&](const Row& row) {
            encoding.check("stops.txt", row, {0, 1, 2});
            add(feed.stopIndex, row[0], row, 0, static_cast<int>(feed.stops.size()), "stop_id");
            feed.stops.push_back({std::string(row[0]), std::string(row[1]), std::string(row[2])});
        },
        progress, feed.notes);
}

// routes.txt: each route, its type and the names its class is told by.
void readRoutes(const FeedSource& source, Feed& feed, EncodingCheck& encoding,
                const Progress& progress) {
    readTable(
        source, "routes.txt",
        {{"route_id", true},
         {"route_type", true},
         {"route_short_name"},
         {"route_long_name"},
         {"route_desc"}},
        [&](const Row& row) {
            Route route;
            encoding.check("routes.txt", row, {2, 3, 4});
            if (!parseInt(row[1], route.type))
                row.fail(1, "route_type " + quoted(row[1]) + " is not a number");
            add(feed.routeIndex, row[0], row, 0, static_cast<int>(feed.routes.size()), "route_id");
            route.id = row[0];
            route.shortName = row[2];
            route.longName = row[3];
            route.desc = row[4];
            feed.routes.push_back(std::move(route));
        },
        progress, feed.notes);
}

// calendar.txt and calendar_dates.txt, either of which may be missing: each service's
// weekdays, dates and exceptions.
void readCalendars(const FeedSource& source, Feed& feed, const Progress& progress) {
    auto service = [&](std::string_view id, const Row& row) {
        if (id.empty())
            row.fail(0, "empty service_id");
        const auto found = feed.serviceIndex.find(id);
        if (found != feed.serviceIndex.end())
            return found->second;
        const int index = static_cast<int>(feed.services.size());
        feed.serviceIndex.emplace(std::string(id), index);
        feed.services.emplace_back();
        feed.services.back().id = id;
        return index;
    };
    if (source.has("calendar.txt")) {
        static constexpr const char* kDays[] = {"monday", "tuesday",  "wednesday", "thursday",
                                                "friday", "saturday", "sunday"};
        std::vector<Column> columns = {{"service_id", true}};
        for (const char* day : kDays)
            columns.push_back({day, true});
        columns.push_back({"start_date", true});
        columns.push_back({"end_date", true});
        readTable(
            source, "calendar.txt", columns,
            [&](const Row& row) {
                Service& s = feed.services[static_cast<std::size_t>(service(row[0], row))];
                if (s.hasCalendar)
                    row.fail(0, "service_id " + quoted(row[0]) + " given twice");
                s.hasCalendar = true;
                for (std::size_t d = 0; d < 7; ++d) {
                    if (row[d + 1] != "0" && row[d + 1] != "1")
                        row.fail(d + 1, std::string(kDays[d]) + " is neither 0 nor 1");
                    if (row[d + 1] == "1")
                        s.weekdays |= static_cast<std::uint8_t>(1U << d);
                }
                if (!parseDate(row[8], s.start))
                    row.fail(8, "start_date " + quoted(row[8]) + " is no date YYYYMMDD");
                if (!parseDate(row[9], s.end))
                    row.fail(9, "end_date " + quoted(row[9]) + " is no date YYYYMMDD");
            },
            progress, feed.notes);
    }
    if (source.has("calendar_dates.txt")) {
        readTable(
            source, "calendar_dates.txt",
            {{"service_id", true}, {"date", true}, {"exception_type", true}},
            [&](const Row& row) {
                Service& s = feed.services[static_cast<std::size_t>(service(row[0], row))];
                int day = 0;
                if (!parseDate(row[1], day))
                    row.fail(1, "date " + quoted(row[1]) + " is no date YYYYMMDD");
                if (row[2] != "1" && row[2] != "2")
                    row.fail(2, "exception_type " + quoted(row[2]) + " is neither 1 nor 2");
                s.exceptions.emplace_back(day, row[2][0] - '0');
            },
            progress, feed.notes);
    }
}

// trips.txt: each trip, its route, service and short name.
void readTrips(const FeedSource& source, Feed& feed, EncodingCheck& encoding,
               const Progress& progress) {
    readTable(
        source, "trips.txt",
        {{"trip_id", true}, {"route_id", true}, {"service_id", true}, {"trip_short_name"}},
        [&](const Row& row) {
            Trip trip;
            encoding.check("trips.txt", row, {3});
            trip.route = lookUp(feed.routeIndex, row[1], row, 1, "route_id", "routes.txt");
            trip.service =
                lookUp(feed.serviceIndex, row[2], row, 2, "service_id", "the calendar files");
            add(feed.tripIndex, row[0], row, 0, static_cast<int>(feed.trips.size()), "trip_id");
            trip.id = row[0];
            trip.shortName = row[3];
            feed.trips.push_back(std::move(trip));
        },
        progress, feed.notes);
}

// A stop_times row's sequence, distance and times into `st`; the first line whose
// stop_sequence is written as a decimal is kept in `decimalLine`.
[[gnu::always_inline]] inline void readStopTimeValues(const Row& row, StopTime& st,
                                                      std::uint64_t& decimalLine) {
    int sequence = 0;
    bool decimal = false;
    if (!parseWholeNumber(row[4], sequence, decimal))
        row.fail(4, "stop_sequence " + quoted(row[4]) + " is not a whole number");
    if (decimal && decimalLine == 0)
        decimalLine = row.line();
    st.sequence = sequence;
    st.distance = kNoDistance;
    if (!row[5].empty()) {
        char* end = nullptr;
        const std::string text(row[5]);
        const float distance = std::strtof(text.c_str(), &end);
        if (end != text.c_str() + text.size() || !(distance >= 0) || distance > 1e12F) {
            row.fail(5, "shape_dist_traveled " + quoted(row[5]) + " is no distance");
        }
        st.distance = distance;
    }
    for (std::size_t c : {std::size_t{1}, std::size_t{2}}) {
        std::int32_t& time = c == 1 ? st.arrival : st.departure;
        time = kNoTime;
        if (c == 2 && sameText(row[2], row[1])) {
            time = st.arrival;  // most rows give the same time twice
        } else if (!row[c].empty() && !readUsualTime(row[c], time) && !parseTime(row[c], time)) {
            row.fail(c, std::string(c == 1 ? "arrival_time " : "departure_time ") + quoted(row[c]) +
                            " is no time HH:MM:SS");
        }
    }
}

// Room for the rows is taken once, from the rows of the first piece and the file's size, with
// a quarter to spare: growing the table by doubling copied it a dozen times over, and in the
// last copy held it one and a half times. A zip's header may say anything, so this is only a
// guess, capped by the lines a table may have; pages of it that no row reaches are never
// touched, and the table still grows past it should the guess fall short.
void reserveStopTimes(Feed& feed, std::uint64_t rows, std::uint64_t done, std::uint64_t total) {
    if (rows == 0 || done == 0 || total <= done)
        return;
    const double guess =
        static_cast<double>(rows) * static_cast<double>(total) / static_cast<double>(done) * 1.25;
    const double most = static_cast<double>(feedLimits().tableLines);
    try {
        feed.stopTimes.reserve(static_cast<std::size_t>(std::min(guess, most)));
    } catch (const std::bad_alloc&) {
        // The table grows as it must instead.
    }
}

// stop_times.txt, the largest table by far.
void readStopTimes(const FeedSource& source, Feed& feed, const Progress& progress) {
    // The largest table: the trip of the row before is tried first, since feeds write a trip's
    // stop times together, then the trip after it in trips.txt, since most write the trips in
    // the same order in both files.
    int lastTripIndex = -1;
    // The stop last found for a slot chosen by a short hash of its stop_id, tried before the
    // index: the rows name the same few hundred or thousand stops over and over, and this
    // costs a fraction of the index's look-up.
    constexpr std::size_t kStopSlots = 4096;
    std::vector<int> stopBySlot(kStopSlots, -1);
    const auto slotOf = [](std::string_view id) {
        // The bytes gathered eight at a time and mixed once: ids are mostly short, and a
        // multiplication a byte made the look-up wait on its own chain.
        std::uint64_t hash = id.size();
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < id.size(); ++i) {
            word = word << 8 | static_cast<unsigned char>(id[i]);
            if (i % 8 == 7 || i + 1 == id.size()) {
                hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
                word = 0;
            }
        }
        return static_cast<std::size_t>(hash >> 52) % kStopSlots;
    };
    std::uint64_t decimalSequenceLine = 0;
    bool roomTaken = false;
    const auto takeRoom = [&](std::uint64_t rows, std::uint64_t done, std::uint64_t total) {
        if (roomTaken || rows == 0 || done == 0)
            return;
        roomTaken = true;
        reserveStopTimes(feed, rows, done, total);
    };
    readTable(
        source, "stop_times.txt",
        {{"trip_id", true},
         {"arrival_time", true},
         {"departure_time", true},
         {"stop_id", true},
         {"stop_sequence", true},
         {"shape_dist_traveled"}},
        CsvTable::RowsHandler([&](std::span<const Row> rows) {
            for (const Row& row : rows) {
                StopTime st{};
                if (lastTripIndex < 0 ||
                    !sameText(row[0], feed.trips[static_cast<std::size_t>(lastTripIndex)].id)) {
                    const auto next = static_cast<std::size_t>(lastTripIndex + 1);
                    if (next < feed.trips.size() && sameText(feed.trips[next].id, row[0]))
                        lastTripIndex = static_cast<int>(next);
                    else
                        lastTripIndex =
                            lookUp(feed.tripIndex, row[0], row, 0, "trip_id", "trips.txt");
                }
                st.trip = lastTripIndex;
                int& slot = stopBySlot[slotOf(row[3])];
                if (slot < 0 || !sameText(feed.stops[static_cast<std::size_t>(slot)].id, row[3]))
                    slot = lookUp(feed.stopIndex, row[3], row, 3, "stop_id", "stops.txt");
                st.stop = slot;
                readStopTimeValues(row, st, decimalSequenceLine);
                feed.stopTimes.push_back(st);
            }
        }),
        progress, feed.notes, takeRoom);
    if (decimalSequenceLine > 0) {
        feed.notes.push_back("stop_times.txt: stop_sequence written as a decimal (first on line " +
                             std::to_string(decimalSequenceLine) + "); read as a whole number");
    }
}

// frequencies.txt, where there is one.
void readFrequencies(const FeedSource& source, Feed& feed, const Progress& progress) {
    if (source.has("frequencies.txt")) {
        std::int64_t allRuns = 0;
        readTable(
            source, "frequencies.txt",
            {{"trip_id", true}, {"start_time", true}, {"end_time", true}, {"headway_secs", true}},
            [&](const Row& row) {
                Frequency f{};
                f.trip = lookUp(feed.tripIndex, row[0], row, 0, "trip_id", "trips.txt");
                if (!parseTime(row[1], f.start))
                    row.fail(1, "start_time " + quoted(row[1]) + " is no time HH:MM:SS");
                if (!parseTime(row[2], f.end))
                    row.fail(2, "end_time " + quoted(row[2]) + " is no time HH:MM:SS");
                int headway = 0;
                if (!parseInt(row[3], headway) || headway <= 0)
                    row.fail(3, "headway_secs " + quoted(row[3]) + " is no positive number");
                f.headway = headway;
                const std::int64_t runs =
                    f.end > f.start ? (f.end - f.start + f.headway - 1) / f.headway : 0;
                if (runs > kMostRuns) {
                    row.fail(3, "headway_secs " + quoted(row[3]) + " gives more than " +
                                    std::to_string(kMostRuns) + " runs");
                }
                allRuns += runs;
                if (allRuns > kMostRunsInAll) {
                    row.fail(0, "frequencies.txt gives more than " +
                                    std::to_string(kMostRunsInAll) + " runs in all");
                }
                feed.frequencies.push_back(f);
            },
            progress, feed.notes);
    }
}

}  // namespace

Feed readFeed(const FeedSource& source, const Progress& progress) {
    for (const char* name : {"stops.txt", "routes.txt", "trips.txt", "stop_times.txt"})
        requireFile(source, name);
    if (!source.has("calendar.txt") && !source.has("calendar_dates.txt"))
        throw FeedError("calendar.txt", 0, 0,
                        "missing from the feed, and so is calendar_dates.txt");

    Feed feed;
    EncodingCheck encoding(feed.notes);
    readStops(source, feed, encoding, progress);
    readRoutes(source, feed, encoding, progress);
    readCalendars(source, feed, progress);
    readTrips(source, feed, encoding, progress);
    readStopTimes(source, feed, progress);
    readFrequencies(source, feed, progress);
    const auto byTrip = [](const StopTime& a, const StopTime& b) {
        return a.trip != b.trip ? a.trip < b.trip : a.sequence < b.sequence;
    };
    if (!std::is_sorted(feed.stopTimes.begin(), feed.stopTimes.end(), byTrip))
        std::stable_sort(feed.stopTimes.begin(), feed.stopTimes.end(), byTrip);
    return feed;
}

}  // namespace tavimo::gtfs
