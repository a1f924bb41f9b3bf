/*
 * Works out from a feed's raw files which trains a station look-up should list, and checks a
 * printed list against that. The files' bytes, keyed by file name, go through modelFeed into
 * numbered stations and merged trains; PairIndex spreads these into sorted rows for station pairs,
 * expectedPage picks a page of up to seven, and comparePage tells the differences as text. Three
 * encodings are shared along the way: a station is its index in model.stations, running days are
 * bits with Monday lowest, and a time is a four-character cell that sorts as text. A missing file
 * or column reads as empty, while a malformed date or time throws.
 */
#include "tests/support/feed_model.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace tavimo::testing {
namespace {

// A table of the feed: the header's names and the rows' fields, read by plain CSV rules (a
// quoted field may hold commas and doubled quotes; CR LF or LF ends a row).
struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;  // the line of each row, from 2

    // The name must match the header exactly, without trimming. Callers can pass the -1 of a
    // missing column straight to field, which is how optional columns work without a check of
    // their own.
    int column(std::string_view name) const {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name)
                return static_cast<int>(i);
        }
        return -1;
    }
    // The field of a row, empty where the column or the field is missing.
    std::string field(std::size_t row, int col) const {
        // Rows shorter than the header are legal here and read as empty at the end. Only the
        // column is checked; the row index must be valid.
        if (col < 0 || static_cast<std::size_t>(col) >= rows[row].size())
            return {};
        return rows[row][static_cast<std::size_t>(col)];
    }
};

// One pass over the bytes with two flags as its state. A quote switches quoting on wherever it
// stands in a field, and commas and line breaks inside quotes are plain text.
Table parseTable(std::string_view text) {
    // A byte order mark left in place would become part of the first header name, and that column
    // would then never be found.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string fieldText;
    // `any` tells a blank line from a row whose only field is empty: it is set by a quote, a comma
    // or a character, so a line holding just \"\" still makes a row.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote has to be tested before the closing one, or the first of the pair
            // would end the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                fieldText += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fieldText += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            record.push_back(std::move(fieldText));
            fieldText.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            // Blank lines add no record. After \"a,b,\" the last comma has left `any` set, so the
            // empty third field is still pushed.
            if (any || !fieldText.empty()) {
                record.push_back(std::move(fieldText));
                records.push_back(std::move(record));
            }
            // The strings and the record may just have been moved from, so they are cleared to a
            // known state before the next row uses them.
            record.clear();
            fieldText.clear();
            any = false;
        } else {
            fieldText += c;
            any = true;
        }
    }
    // The last row may end without a line break.
    if (any || !fieldText.empty()) {
        record.push_back(std::move(fieldText));
        records.push_back(std::move(record));
    }
    Table table;
    if (records.empty())
        return table;
    table.header = std::move(records.front());
    for (std::size_t i = 1; i < records.size(); ++i) {
        table.rows.push_back(std::move(records[i]));
        table.lines.push_back(static_cast<int>(i) + 1);
    }
    return table;
}

// A file the feed lacks gives an empty table, so loops over its rows do nothing. That lets a feed
// carry calendar.txt, calendar_dates.txt or both.
Table tableOf(const FeedFiles& files, const std::string& name) {
    const auto found = files.find(name);
    return found == files.end() ? Table{} : parseTable(found->second);
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// Counts the bytes that do not continue a character: in UTF-8 continuation bytes have the form
// 10xxxxxx, so a Hangul syllable of three bytes counts once.
std::size_t codePoints(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Gives the form under which stops are grouped and compared with other names, so both sides of a
// comparison must be made with the same `names` value.
std::string stationName(std::string_view feedName, StationNames names) {
    std::string name = trimmed(feedName);
    if (names == StationNames::Catalogue) {
        // The catalogue matching drops every parenthesised part.
        std::string kept;
        // Nested parentheses are dropped whole, and one never closed drops the rest of the name. A
        // closing one without an opening one is kept as text.
        int depth = 0;
        for (const char c : name) {
            if (c == '(')
                ++depth;
            else if (c == ')' && depth > 0)
                --depth;
            else if (depth == 0)
                kept += c;
        }
        name = trimmed(kept);
    }
    constexpr std::string_view kStationWord = "역";
    // The station word goes only from names of three characters or more: \"수원역\" becomes \"수원\",
    // while a two-character name ending in it stays whole. The length is counted in characters
    // because bytes would give three per syllable.
    if (name.size() > kStationWord.size() && name.ends_with(kStationWord) && codePoints(name) >= 3)
        name = trimmed(std::string_view(name).substr(0, name.size() - kStationWord.size()));
    return name;
}

// The text is not trimmed, so a date with a blank around it throws. Eight characters that do not
// start with digits throw from std::stoi instead.
int dateOf(const std::string& yyyymmdd) {
    if (yyyymmdd.size() != 8)
        throw std::runtime_error("a date that is not YYYYMMDD: " + yyyymmdd);
    return daysSinceEpoch(std::stoi(yyyymmdd.substr(0, 4)), std::stoi(yyyymmdd.substr(4, 2)),
                          std::stoi(yyyymmdd.substr(6, 2)));
}

int weekdayOf(int day) {  // 0 Monday; 1970-01-01 was a Thursday
    // The remainder of a negative day is negative, so 7 is added before the shift of 3. Day 0
    // gives 3, Thursday; day -1 gives (-1 + 7 + 3) % 7 = 2, Wednesday.
    return ((day % 7) + 7 + 3) % 7;
}

// The days of `days` a service runs on, by calendar.txt and calendar_dates.txt together.
std::map<std::string, std::vector<bool>> serviceDays(const FeedFiles& files, DaysRead days) {
    // Flags are indexed by offset from days.firstDay, not by weekday; modelFeed turns offsets into
    // weekday bits later.
    std::map<std::string, std::vector<bool>> runs;
    const Table calendar = tableOf(files, "calendar.txt");
    static constexpr std::array<const char*, 7> kDayColumns = {
        "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    const int id = calendar.column("service_id");
    const int start = calendar.column("start_date"), end = calendar.column("end_date");
    for (std::size_t r = 0; r < calendar.rows.size(); ++r) {
        auto& on = runs[calendar.field(r, id)];
        // A service with two rows in calendar.txt keeps only the later one's days.
        on.assign(static_cast<std::size_t>(days.count), false);
        const int from = dateOf(calendar.field(r, start)), to = dateOf(calendar.field(r, end));
        for (int k = 0; k < days.count; ++k) {
            const int day = days.firstDay + k;
            const int flag = calendar.column(kDayColumns[static_cast<std::size_t>(weekdayOf(day))]);
            // Both end dates belong to the service's period. A missing weekday column reads as
            // empty and so counts as not running.
            on[static_cast<std::size_t>(k)] =
                day >= from && day <= to && trimmed(calendar.field(r, flag)) == "1";
        }
    }
    // The exceptions must come after the weekly pattern, since they overwrite single days of it.
    const Table dates = tableOf(files, "calendar_dates.txt");
    const int did = dates.column("service_id"), date = dates.column("date"),
              type = dates.column("exception_type");
    for (std::size_t r = 0; r < dates.rows.size(); ++r) {
        auto& on = runs[dates.field(r, did)];
        // For a service already in calendar.txt this changes nothing; one known only from
        // calendar_dates.txt starts with no running days.
        on.resize(static_cast<std::size_t>(days.count), false);
        const int k = dateOf(dates.field(r, date)) - days.firstDay;
        // Type 1 adds the day and any other value takes it away. Dates outside the days read are
        // ignored.
        if (k >= 0 && k < days.count)
            on[static_cast<std::size_t>(k)] = trimmed(dates.field(r, type)) == "1";
    }
    return runs;
}

// The class a route or trip name tells, or empty.
std::string classNamed(std::string_view name) {
    // The tests below run in order and the first hit decides, so a name holding both \"KTX\" and
    // \"새마을\" is a KTX. The match is on bytes and minds upper and lower case.
    const auto has = [name](std::string_view part) {
        return name.find(part) != std::string_view::npos;
    };
    if (has("KTX") || has("SRT"))
        return "KTX";
    if (has("새마을") || has("ITX"))
        return "새마을";
    if (has("무궁화") || has("누리로"))
        return "무궁화";
    if (has("통일") || has("통근"))
        return "통일호";
    return {};
}

// Digits and length are checked first so that std::stoi can neither throw nor overflow. A
// malformed type just means the route, and with it its trips, is left out.
bool isRail(const std::string& routeType) {
    if (routeType.empty() || routeType.size() > 4 ||
        !std::all_of(routeType.begin(), routeType.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int type = std::stoi(routeType);
    return type == 2 || (type >= 100 && type <= 117);
}

// Seconds after midnight of H:MM:SS, or -1 for an empty field.
int secondsOf(const std::string& field) {
    const std::string text = trimmed(field);
    if (text.empty())
        return -1;
    // Hours may pass 24 for a train running after midnight: 25:10:00 gives 90600. They are not
    // wrapped, so later stops keep larger values.
    int h = 0, m = 0, s = 0;
    char c1 = 0, c2 = 0;
    std::istringstream in(text);
    in >> h >> c1 >> m >> c2 >> s;
    if (!in || c1 != ':' || c2 != ':')
        throw std::runtime_error("a time the model does not read: " + text);
    return h * 3600 + m * 60 + s;
}

// Seconds are cut off, not rounded. From 24:00 on the cell is \"3\", one digit for the hour past
// midnight and the minutes: 25:10 becomes \"3110\", which as text sorts after \"2359\".
std::string cellOf(int seconds) {
    const int minutes = seconds / 60;
    int h = minutes / 60;
    const int m = minutes % 60;
    char text[16];
    if (h >= 24) {
        h -= 24;
        // Only one digit is left for the hour, so \"3959\" is the last cell there is.
        if (h > 9)
            throw std::runtime_error("a time past 33:59");
        std::snprintf(text, sizeof text, "3%01d%02d", h, m);
    } else {
        std::snprintf(text, sizeof text, "%02d%02d", h, m);
    }
    return text;
}

// The short name is tried before the trip id, and the result is padded to four digits: \"KTX 101\"
// gives \"0101\". With no usable digits in either, trains share \"0000\".
std::string trainNumber(const std::string& shortName, const std::string& tripId) {
    for (const std::string& text : {trimmed(shortName), tripId}) {
        // The last run of one to four digits.
        std::size_t end = text.size();
        // Scans backwards, one run of digits per turn. A run longer than four is skipped whole
        // rather than cut, so \"12-123456\" gives \"0012\".
        while (end > 0) {
            while (end > 0 && !(text[end - 1] >= '0' && text[end - 1] <= '9'))
                --end;
            std::size_t begin = end;
            while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9')
                --begin;
            if (end > begin && end - begin <= 4)
                return std::string(4 - (end - begin), '0') + text.substr(begin, end - begin);
            end = begin;
        }
    }
    return "0000";
}

std::string classPrefix(const std::string& trainClass) {
    if (trainClass == "KTX")
        return "(K)";
    if (trainClass == "새마을")
        return "(새)";
    if (trainClass == "무궁화")
        return "(무)";
    return "(통)";
}

// Indexed by weekdayOf's numbers, which are also the bit positions in a days mask.
constexpr std::array<const char*, 7> kDaySyllables = {"월", "화", "수", "목", "금", "토", "일"};

}  // namespace

FeedFiles readFeedFolder(const std::filesystem::path& folder) {
    FeedFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt")
            continue;
        // Binary mode keeps byte order marks and CR LF as they are, so a feed read here and
        // written by writeFeedFolder has the same bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    return files;
}

// Files of the same name are replaced; others already in the folder stay, and readFeedFolder would
// pick up those ending in .txt.
void writeFeedFolder(const std::filesystem::path& folder, const FeedFiles& files) {
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// Counts years from March, so the leap day is the last of its year and needs no case of its own.
// For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
// 135080 - 719468 = 0. Month and day are not checked.
int daysSinceEpoch(int year, int month, int day) {
    // The civil-from-days inverse, for the proleptic Gregorian calendar.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The steps depend on each other in this order: routes choose the trips, trips the stop times,
// stop times the stations, and only then can trains name their stops by station index.
FeedModel modelFeed(const FeedFiles& files, DaysRead days, StationNames names) {
    FeedModel model;
    model.dateRead = days.count == 1;

    // Routes: rail ones and the class their names tell.
    const Table routes = tableOf(files, "routes.txt");
    std::map<std::string, std::vector<std::string>> routeNames;  // rail routes only
    for (std::size_t r = 0; r < routes.rows.size(); ++r) {
        if (!isRail(trimmed(routes.field(r, routes.column("route_type")))))
            continue;
        routeNames[routes.field(r, routes.column("route_id"))] = {
            routes.field(r, routes.column("route_short_name")),
            routes.field(r, routes.column("route_long_name")),
            routes.field(r, routes.column("route_desc"))};
    }

    // Trips: their route, service and number.
    const Table trips = tableOf(files, "trips.txt");
    // The sequence stands first in the tuple so that a plain sort puts the stops in travelling
    // order, whatever their order in the file.
    struct Trip {
        std::string id, trainClass, number, service;
        std::vector<std::tuple<int, std::string, int, int>> stops;  // sequence, stop, arr, dep
    };
    // Keyed and therefore walked by trip id, which fixes the order of model.trains and of the trip
    // lists in it, independent of the order in trips.txt.
    std::map<std::string, Trip> railTrips;
    for (std::size_t r = 0; r < trips.rows.size(); ++r) {
        const auto route = routeNames.find(trips.field(r, trips.column("route_id")));
        if (route == routeNames.end())
            continue;
        const std::string shortName = trips.field(r, trips.column("trip_short_name"));
        std::string trainClass;
        // The most specific names come first and the route's description last; the first one that
        // tells a class wins.
        for (const std::string& name :
             {route->second[0], route->second[1], shortName, route->second[2]}) {
            trainClass = classNamed(name);
            if (!trainClass.empty())
                break;
        }
        if (trainClass.empty())
            continue;  // the class cannot be told
        const std::string id = trips.field(r, trips.column("trip_id"));
        railTrips[id] = {id,
                         trainClass,
                         trainNumber(shortName, id),
                         trips.field(r, trips.column("service_id")),
                         {}};
    }

    const Table stopTimes = tableOf(files, "stop_times.txt");
    {
        const int trip = stopTimes.column("trip_id"), stop = stopTimes.column("stop_id"),
                  seq = stopTimes.column("stop_sequence"), arr = stopTimes.column("arrival_time"),
                  dep = stopTimes.column("departure_time");
        for (std::size_t r = 0; r < stopTimes.rows.size(); ++r) {
            const auto found = railTrips.find(stopTimes.field(r, trip));
            // Stop times of trips dropped above are skipped before their numbers and times are
            // parsed, so a malformed time in them does no harm.
            if (found == railTrips.end())
                continue;
            found->second.stops.emplace_back(
                std::stoi(stopTimes.field(r, seq)), stopTimes.field(r, stop),
                secondsOf(stopTimes.field(r, arr)), secondsOf(stopTimes.field(r, dep)));
        }
    }

    // Stations: a stop's parent, else the stops of one name; numbered in the order of their
    // deciding stop in stops.txt, counting only those a rail trip calls at.
    const Table stops = tableOf(files, "stops.txt");
    std::map<std::string, std::size_t> stopRow;
    for (std::size_t r = 0; r < stops.rows.size(); ++r)
        stopRow[stops.field(r, stops.column("stop_id"))] = r;
    const int parentColumn = stops.column("parent_station");
    // Returns the station's key and the row that decides its name and place in the order.
    const auto stationOf = [&](const std::string& stopId) {
        const auto row = stopRow.find(stopId);
        if (row == stopRow.end())
            throw std::runtime_error("a stop that stops.txt lacks: " + stopId);
        const std::string parent = trimmed(stops.field(row->second, parentColumn));
        if (!parent.empty()) {
            const auto parentRow = stopRow.find(parent);
            if (parentRow == stopRow.end())
                throw std::runtime_error("a parent that stops.txt lacks: " + parent);
            // The \"parent \" and \"name \" prefixes keep a parent's id from being taken for a
            // station name spelled the same.
            return std::pair<std::string, std::size_t>("parent " + parent, parentRow->second);
        }
        const std::string name =
            stationName(stops.field(row->second, stops.column("stop_name")), names);
        std::size_t first = row->second;
        // The first parentless stop of the name decides, even if no trip calls there, so all stops
        // of one name reach the same row.
        for (std::size_t r = 0; r < stops.rows.size(); ++r) {
            if (trimmed(stops.field(r, parentColumn)).empty() &&
                stationName(stops.field(r, stops.column("stop_name")), names) == name) {
                first = r;
                break;
            }
        }
        return std::pair<std::string, std::size_t>("name " + name, first);
    };
    std::map<std::string, std::size_t> deciding;  // station key -> deciding row
    std::map<std::string, std::string> stationKeyOfStop;
    // Trips that run on none of the days read still add their stations here, because running is
    // checked only further down.
    for (const auto& [id, trip] : railTrips) {
        for (const auto& s : trip.stops) {
            const std::string& stopId = std::get<1>(s);
            // stationOf may scan the whole of stops.txt, so its answer is kept per stop.
            if (stationKeyOfStop.count(stopId) != 0)
                continue;
            const auto [key, row] = stationOf(stopId);
            stationKeyOfStop[stopId] = key;
            deciding[key] = row;
        }
    }
    std::vector<std::pair<std::size_t, std::string>> order;
    for (const auto& [key, row] : deciding)
        order.emplace_back(row, key);
    // Sorts by row, then key. The key matters when a stop without a parent has the name of a
    // parent station: both keys can then have the parent's row.
    std::sort(order.begin(), order.end());
    std::map<std::string, int> stationIndex;
    for (const auto& [row, key] : order) {
        // The index is the position the station is about to take in model.stations; trains and
        // PairIndex rely on the two being equal.
        stationIndex[key] = static_cast<int>(model.stations.size());
        model.stations.push_back(
            {stationName(stops.field(row, stops.column("stop_name")), names), key});
    }

    // Trains: each trip that runs on a day read, merged with the trips of the same number,
    // class and times.
    const auto runs = serviceDays(files, days);
    std::map<std::tuple<std::string, std::string, std::vector<std::pair<int, std::string>>>,
             std::size_t>
        trainOf;
    for (auto& [id, trip] : railTrips) {
        const auto service = runs.find(trip.service);
        std::uint8_t mask = 0;
        if (service != runs.end()) {
            for (int k = 0; k < days.count; ++k) {
                if (service->second[static_cast<std::size_t>(k)])
                    mask |= static_cast<std::uint8_t>(1u << weekdayOf(days.firstDay + k));
            }
        }
        // A service that neither calendar file knows ends here as well.
        if (mask == 0)
            continue;
        // With a single date the weekday says nothing about other days, so the train gets the full
        // week and later a label without days. This has to follow the test for zero, or trips not
        // running on that date would be listed.
        if (days.count == 1)
            mask = 0x7F;
        std::sort(trip.stops.begin(), trip.stops.end());
        ModelTrain train{trip.number, trip.trainClass, mask, {}, {id}};
        for (std::size_t i = 0; i < trip.stops.size(); ++i) {
            const auto& [seq, stopId, arr, dep] = trip.stops[i];
            const bool last = i + 1 == trip.stops.size();
            // The last stop counts by its arrival and the others by departure, with the other time
            // standing in if the preferred one is empty.
            const int at = last ? (arr >= 0 ? arr : dep) : (dep >= 0 ? dep : arr);
            if (at < 0)
                throw std::runtime_error(
                    "a stop without a time, which the model does not "
                    "interpolate: trip " +
                    id);
            const int station = stationIndex.at(stationKeyOfStop.at(stopId));
            if (!train.stops.empty() && train.stops.back().station == station)
                throw std::runtime_error("two stops of one station in a row: trip " + id);
            train.stops.push_back({station, cellOf(at)});
        }
        // Counts trips before merging, so it can exceed the number of trains.
        ++model.tripsRunning;
        std::vector<std::pair<int, std::string>> times;
        for (const ModelStop& s : train.stops)
            times.emplace_back(s.station, s.cell);
        const auto key = std::make_tuple(train.number, train.trainClass, times);
        const auto found = trainOf.find(key);
        if (found != trainOf.end()) {
            // Trips alike but for their days become one train: one on Mondays (0x01) and one on
            // Fridays (0x10) give days 0x11.
            model.trains[found->second].days |= train.days;
            model.trains[found->second].trips.push_back(id);
        } else {
            // The size is read before the push, so it is the new train's index.
            trainOf[key] = model.trains.size();
            model.trains.push_back(std::move(train));
        }
    }
    return model;
}

// A full week would leave no missing day to name, so runningDaysLabel answers 0x7F before it calls
// this.
std::string ownDaysLabel(const std::string& trainClass, std::uint8_t days) {
    std::string label = classPrefix(trainClass);
    const int count = std::popcount(days);
    // One run of three to five days, Monday to Sunday taken as a ring; six days are told by
    // the one missing.
    if (count >= 3 && count <= 5) {
        for (int start = 0; start < 7; ++start) {
            // A run starts at a running day whose previous day is off, Sunday being the one before
            // Monday. For 0x71 that is Friday; its run of four wraps round to Monday and gives
            // \"금~월\".
            const bool starts = (days >> start & 1) && !(days >> ((start + 6) % 7) & 1);
            if (!starts)
                continue;
            int length = 0;
            while (length < 7 && (days >> ((start + length) % 7) & 1))
                ++length;
            // A run shorter than the count means the days are split: Monday, Tuesday and Thursday
            // fall through to the plain list \"월화목\".
            if (length == count)
                return label + kDaySyllables[static_cast<std::size_t>(start)] + "~" +
                       kDaySyllables[static_cast<std::size_t>((start + count - 1) % 7)];
        }
    }
    if (count <= 4) {
        for (int d = 0; d < 7; ++d) {
            if (days >> d & 1)
                label += kDaySyllables[static_cast<std::size_t>(d)];
        }
        return label;
    }
    // Five split days or six are told by the missing ones: 0x37 lacks Thursday and Sunday and ends
    // in \"목일제외\".
    for (int d = 0; d < 7; ++d) {
        if (!(days >> d & 1))
            label += kDaySyllables[static_cast<std::size_t>(d)];
    }
    return label + "제외";
}

// Daily trains show the bare class name, without a prefix. Otherwise 0x70 reads \"(K)ABC\" for a
// KTX but \"(통)금~일\" for 통일호, which skips the letters; a pattern outside the table, such as 0x30,
// is spelled out for every class.
std::string runningDaysLabel(const std::string& trainClass, std::uint8_t days) {
    if (days == 0x7F)
        return trainClass;
    if (trainClass != "통일호") {
        // A B C D: Friday, Saturday, Sunday, Monday, in the seven built-in patterns.
        static const std::map<std::uint8_t, std::string> kLetters = {
            {0x01, "D"},  {0x10, "A"},   {0x20, "B"}, {0x40, "C"},
            {0x60, "BC"}, {0x70, "ABC"}, {0x50, "AC"}};
        const auto found = kLetters.find(days);
        if (found != kLetters.end())
            return classPrefix(trainClass) + found->second;
    }
    return ownDaysLabel(trainClass, days);
}

// Maps code to name: \"station 0003 수원\" gives \"0003\" and \"수원\". The name is the rest of the
// line, so it may hold blanks. Other lines, and those with nothing after the code, are skipped; a
// repeated code keeps its last name.
std::map<std::string, std::string> networkStations(std::string_view networkFile) {
    std::map<std::string, std::string> stations;
    std::istringstream in{std::string(networkFile)};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.starts_with("station "))
            continue;
        std::size_t at = 8;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const std::size_t codeEnd = line.find_first_of(" \t", at);
        if (codeEnd == std::string::npos)
            continue;
        stations[line.substr(at, codeEnd - at)] = trimmed(line.substr(codeEnd));
    }
    return stations;
}

// The result runs parallel to model.stations, with an empty string where no name of the set can be
// told for a station.
std::vector<std::string> setNames(const FeedModel& model,
                                  const std::map<std::string, std::string>& network) {
    std::map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < model.stations.size(); ++i)
        byName[model.stations[i].name].push_back(i);
    std::set<std::string> inSet;
    for (const auto& [code, name] : network)
        inSet.insert(name);
    std::vector<std::string> result(model.stations.size());
    for (const auto& [name, which] : byName) {
        if (which.size() == 1) {
            if (inSet.count(name) != 0)
                result[which.front()] = name;
            continue;
        }
        // The set's names for a shared name: the name itself and those beginning with it
        // that no other station of the feed has, by code (the codes follow the stations'
        // order).
        std::vector<std::string> names;
        for (const auto& [code, setName] : network) {
            if (setName == name || (setName.starts_with(name) && byName.count(setName) == 0))
                names.push_back(setName);
        }
        // With unequal counts there is no telling which name belongs to which station, so the
        // whole group stays empty. With equal counts the k-th station by index takes the k-th name
        // by code.
        if (names.size() != which.size())
            continue;
        for (std::size_t k = 0; k < which.size(); ++k)
            result[which[k]] = names[k];
    }
    return result;
}

// The pairs form a flat square table, row `from` and column `to`. Its size is taken from
// stations_, which the class must therefore declare before pairs_.
PairIndex::PairIndex(const FeedModel& model)
    : stations_(model.stations.size()), pairs_(stations_ * stations_) {
    for (const ModelTrain& train : model.trains) {
        const std::string label =
            runningDaysLabel(train.trainClass, model.dateRead ? 0x7F : train.days);
        for (std::size_t a = 0; a < train.stops.size(); ++a) {
            // A train is entered under every pair of an earlier and a later stop, so four stops
            // give six rows. One that returns to a station can appear more than once under a pair.
            for (std::size_t b = a + 1; b < train.stops.size(); ++b) {
                const ModelStop& from = train.stops[a];
                const ModelStop& to = train.stops[b];
                const auto show = [](const std::string& cell) {
                    // Only the shown text turns \"3110\" into \"0110\"; the departure stored for
                    // sorting keeps the \"3\", so trains after midnight stay at the end of the
                    // list.
                    return cell >= "3000" ? std::string("0").append(cell, 1) : cell;
                };
                pairs_[static_cast<std::size_t>(from.station) * stations_ +
                       static_cast<std::size_t>(to.station)]
                    .push_back({from.cell,
                                train.number + "      : " + show(from.cell) + "   : " +
                                    show(to.cell) + "   : " + label,
                                train.number, train.trainClass});
            }
        }
    }
    for (auto& list : pairs_) {
        // Four-character cells compare correctly as text. The stable sort keeps trains of one
        // minute in the order of model.trains.
        std::stable_sort(list.begin(), list.end(), [](const PairTrain& x, const PairTrain& y) {
            return x.departure < y.departure;
        });
    }
}

// Both indices must be positions in the model's stations; they are not checked here.
const std::vector<PairTrain>& PairIndex::trains(int from, int to) const {
    return pairs_[static_cast<std::size_t>(from) * stations_ + static_cast<std::size_t>(to)];
}

// Groups the trains by departure minute, since the order within a minute is left open. `trains`
// must be sorted by departure, as PairIndex leaves it, because a group is compared only with the
// last one.
ExpectedPage expectedPage(const std::vector<PairTrain>& trains, int classItem, int hour) {
    char start[8];
    std::snprintf(start, sizeof start, "%02d00", hour);
    ExpectedPage page;
    std::vector<const PairTrain*> keys;
    for (const PairTrain& t : trains) {
        if (t.departure < start)
            continue;
        if (classItem != 0 && t.trainClass != kClassItems[classItem])
            continue;
        // After the seventh line the rest of its minute is still collected, as any of those trains
        // may rightly fill the line. With six listed and three trains at 1205, all three are kept
        // and the next minute ends the page.
        if (page.listed == 7 && t.departure != page.minutes.back().front()->departure)
            break;
        if (page.minutes.empty() || page.minutes.back().front()->departure != t.departure) {
            page.minutes.emplace_back();
            keys.push_back(&t);
        }
        auto& minute = page.minutes.back();
        // The same train met again at the same minute is listed once.
        const bool again = std::any_of(minute.begin(), minute.end(),
                                       [&t](const PairTrain* m) { return m->number == t.number; });
        minute.push_back(&t);
        if (!again && page.listed < 7)
            ++page.listed;
    }
    page.firstKey = page.minutes.empty() ? "9999" : page.minutes.front().front()->departure;
    // \"9999\" stands for no such train; it sorts above any cell, and nextHourAfter and
    // previousHourBefore give no hour for it. The seventh key is set only for a full page.
    page.seventhKey = "9999";
    if (page.listed == 7)
        page.seventhKey = page.minutes.back().front()->departure;
    return page;
}

// Returns an empty string when the list agrees, otherwise a line of text for each difference.
std::string comparePage(const ExpectedPage& page, const std::vector<std::string>& listed) {
    std::ostringstream why;
    std::size_t at = 0;
    for (const auto& minute : page.minutes) {
        std::set<std::string> numbers;
        for (const PairTrain* t : minute)
            numbers.insert(t->number);
        // A minute fills as many lines as it has different numbers, up to what is left of seven.
        // With six lines used and three trains in the minute, one line is checked and any of the
        // three passes. `at` never exceeds 7, so the subtraction cannot wrap.
        const std::size_t need = std::min<std::size_t>(numbers.size(), 7 - at);
        std::set<std::string> seen;
        for (std::size_t k = 0; k < need; ++k, ++at) {
            if (at >= listed.size()) {
                why << "line " << at + 1 << " missing: " << minute.front()->row << "\n";
                continue;
            }
            const auto match = std::find_if(minute.begin(), minute.end(), [&](const PairTrain* t) {
                return t->row == listed[at];
            });
            // The row must belong to this minute and its number must not have been listed in it
            // already. The end test comes first because the insert reads through the match.
            if (match == minute.end() || !seen.insert((*match)->number).second)
                why << "line " << at + 1 << " is '" << listed[at] << "', expected one of:" <<
                    [&minute] {
                        std::string all;
                        for (const PairTrain* t : minute)
                            all += " '" + t->row + "'";
                        return all;
                    }()
                    << "\n";
        }
    }
    for (; at < listed.size(); ++at)
        why << "line " << at + 1 << " is '" << listed[at] << "', expected none\n";
    return why.str();
}

// The key is matched to an hour open below and closed above: \"0815\" gives 9, but \"0800\" gives
// 8, so trains at the full hour are not passed over. \"2310\" is held at 23. \"0000\" and cells
// above \"2400\" give nothing.
std::optional<int> nextHourAfter(const std::string& key) {
    for (int h = 0; h < 24; ++h) {
        char lower[8], upper[8];
        std::snprintf(lower, sizeof lower, "%02d00", h);
        std::snprintf(upper, sizeof upper, "%02d00", h + 1);
        if (key > lower && key <= upper)
            return std::min(h + 1, 23);
    }
    return std::nullopt;
}

// Bands are open below and closed above, so \"1000\" still gives 5 while \"1001\" gives 8. As in
// nextHourAfter, \"0000\" and keys above \"2400\" fall in no band.
std::optional<int> previousHourBefore(const std::string& key) {
    static constexpr std::array<std::tuple<const char*, const char*, int>, 9> kBands = {{
        {"0000", "0100", 0},
        {"0100", "0400", 1},
        {"0400", "0700", 2},
        {"0700", "1000", 5},
        {"1000", "1300", 8},
        {"1300", "1600", 11},
        {"1600", "1900", 14},
        {"1900", "2200", 17},
        {"2200", "2400", 20},
    }};
    for (const auto& [lower, upper, hour] : kBands) {
        if (key > std::string(lower) && key <= std::string(upper))
            return hour;
    }
    return std::nullopt;
}

}  // namespace tavimo::testing
