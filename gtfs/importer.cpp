#include "gtfs/importer.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/text.h"
#include "gtfs/csv_table.h"
#include "gtfs/stations.h"

namespace tavimo::gtfs {
namespace {

constexpr const char* kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr int kLongestCalendar = 100 * 366;

// The weekdays (bit 0 Monday) on which the service runs among the `days` days from `first`:
// the calendar, then its exceptions, each looked at once.
unsigned runningDays(const Service& s, int first, int days) {
    unsigned mask = 0;
    for (int d = 0; d < days; ++d) {
        const int day = first + d;
        if (s.hasCalendar && day >= s.start && day <= s.end &&
            (s.weekdays >> weekday(day) & 1U) != 0) {
            mask |= 1U << d;
        }
    }
    for (const auto& [date, type] : s.exceptions) {
        if (date < first || date >= first + days)
            continue;
        const unsigned bit = 1U << (date - first);
        mask = type == 1 ? mask | bit : mask & ~bit;
    }
    unsigned weekdays = 0;
    for (int d = 0; d < days; ++d) {
        if ((mask >> d & 1U) != 0)
            weekdays |= 1U << weekday(first + d);
    }
    return weekdays;
}

// The first Monday-to-Sunday week that the calendar covers whole.
std::optional<int> firstWholeWeek(const Feed& feed) {
    int low = 0, high = 0;
    bool any = false;
    auto widen = [&](int a, int b) {
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    };
    for (const Service& s : feed.services) {
        if (s.hasCalendar && s.start <= s.end)
            widen(s.start, s.end);
        for (const auto& [day, type] : s.exceptions) {
            if (type == 1)
                widen(day, day);
        }
    }
    if (!any)
        return std::nullopt;
    high = std::min(high, low + kLongestCalendar);
    // How many calendars begin and end at each day, so that each is looked at once.
    std::vector<int> opened(static_cast<std::size_t>(high - low + 2));
    std::vector<bool> added(static_cast<std::size_t>(high - low + 1));
    for (const Service& s : feed.services) {
        if (s.hasCalendar && s.start <= s.end && s.start <= high) {
            ++opened[static_cast<std::size_t>(s.start - low)];
            --opened[static_cast<std::size_t>(std::min(s.end, high) + 1 - low)];
        }
        for (const auto& [day, type] : s.exceptions) {
            if (type == 1 && day <= high)
                added[static_cast<std::size_t>(day - low)] = true;
        }
    }
    int run = 0;
    int open = 0;
    for (int d = low; d <= high; ++d) {
        open += opened[static_cast<std::size_t>(d - low)];
        const bool covered = open > 0 || added[static_cast<std::size_t>(d - low)];
        run = covered ? run + 1 : 0;
        if (run >= 7 && weekday(d) == 6)
            return d - 6;
    }
    return std::nullopt;
}

bool isRail(int routeType) {
    return routeType == 2 || (routeType >= 100 && routeType <= 117);
}

bool containsAsciiNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < word.size() && same; ++k) {
            char c = text[i + k];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            same = c == word[k];
        }
        if (same)
            return true;
    }
    return false;
}

// The RunCode's last digit: 0 무궁화, 1 새마을, 2 KTX, 3 통일호.
std::optional<char> classDigit(std::string_view text) {
    if (containsAsciiNoCase(text, "KTX"))
        return '2';
    if (text.find("새마을") != std::string_view::npos)
        return '1';
    if (text.find("무궁화") != std::string_view::npos ||
        text.find("누리로") != std::string_view::npos)
        return '0';
    if (text.find("통일호") != std::string_view::npos ||
        text.find("통근열차") != std::string_view::npos) {
        return '3';
    }
    return std::nullopt;
}

// The day letters of a RunCode for the weekdays a train runs, if the codes can say them.
std::optional<std::string> dayLetters(unsigned mask) {
    constexpr unsigned kMon = 1, kFri = 16, kSat = 32, kSun = 64;
    switch (mask) {
        case 127:
            return "000";
        case kFri:
            return "100";
        case kSat:
            return "010";
        case kSun:
            return "001";
        case kMon:
            return "002";
        case kSat | kSun:
            return "011";
        case kFri | kSat | kSun:
            return "111";
        case kFri | kSun:
            return "101";
        default:
            return std::nullopt;
    }
}

std::string dayList(unsigned mask) {
    std::string text;
    for (int d = 0; d < 7; ++d) {
        if ((mask >> d & 1U) != 0)
            text += (text.empty() ? "" : "+") + std::string(kDayNames[d]);
    }
    return text;
}

bool isShortNumber(std::string_view text) {
    return !text.empty() && text.size() <= 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string padded(std::string_view digits) {
    return std::string(4 - digits.size(), '0') + std::string(digits);
}

// The last run of one to four digits in the text, if any.
std::optional<std::string> lastDigits(std::string_view text) {
    std::optional<std::string> found;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j - i <= 4)
            found = padded(text.substr(i, j - i));
        i = j;
    }
    return found;
}

std::string clock(std::int32_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// Why the trip's stop times [begin, end) cannot be written, or "": a stop_sequence given twice,
// or a time earlier than one before it along the trip (each stop's arrival, then departure).
std::string unsoundStops(const Feed& feed, std::size_t begin, std::size_t end) {
    const auto& times = feed.stopTimes;
    std::int32_t latest = kNoTime;
    std::size_t latestAt = begin;
    for (std::size_t k = begin; k < end; ++k) {
        if (k > begin && times[k].sequence == times[k - 1].sequence)
            return "stop_sequence " + std::to_string(times[k].sequence) + " given twice";
        for (const std::int32_t t : {times[k].arrival, times[k].departure}) {
            if (t == kNoTime)
                continue;
            if (t < latest) {
                const auto& stopOf = [&](std::size_t at) -> const std::string& {
                    return feed.stops[static_cast<std::size_t>(times[at].stop)].id;
                };
                return "times go backwards along the trip (" + clock(t) + " at stop " + stopOf(k) +
                       " after " + clock(latest) + " at stop " + stopOf(latestAt) + ")";
            }
            latest = t;
            latestAt = k;
        }
    }
    return "";
}

// The catalogue station of every stop: by hand first (the stop, or its parent station), then
// by the name of its parent station or its own.
std::vector<int> matchStops(const Feed& feed, const ImportOptions& options) {
    std::map<std::string, int, std::less<>> byHand;
    for (const StationOverride& o : options.stations)
        byHand[o.stopId] = o.station;
    std::vector<int> station(feed.stops.size(), kNoStation);
    for (std::size_t i = 0; i < feed.stops.size(); ++i) {
        const Stop& stop = feed.stops[i];
        const Stop* parent = nullptr;
        if (!stop.parent.empty()) {
            const auto found = feed.stopIndex.find(stop.parent);
            if (found != feed.stopIndex.end())
                parent = &feed.stops[static_cast<std::size_t>(found->second)];
        }
        if (const auto own = byHand.find(stop.id); own != byHand.end()) {
            station[i] = own->second;
        } else if (const auto up = parent ? byHand.find(parent->id) : byHand.end();
                   up != byHand.end()) {
            station[i] = up->second;
        } else {
            station[i] =
                stationByName(normaliseStopName(fromUtf8(parent ? parent->name : stop.name)));
        }
    }
    return station;
}

}  // namespace

ImportResult importFeed(const FeedSource& source, const ImportOptions& options,
                        const Progress& progress) {
    const Feed feed = readFeed(source, progress);
    ImportResult result;
    ImportReport& report = result.report;

    if (options.date) {
        report.firstDay = *options.date;
        report.days = 1;
    } else {
        const std::optional<int> week = options.weekOf ? options.weekOf : firstWholeWeek(feed);
        if (!week) {
            throw FeedError("calendar.txt", 0, 0,
                            "the calendar covers no whole week from Monday to Sunday; choose "
                            "the days with --week-of or --date");
        }
        report.firstDay = *week;
        report.days = 7;
    }

    const std::vector<int> stopStation = matchStops(feed, options);
    std::vector<int> stopTrips(feed.stops.size());  // rail trips calling at each stop
    std::vector<int> lastTripAt(feed.stops.size(), -1);

    TimetableSetBuilder builder;
    std::vector<std::size_t> tripOfTrain;
    // Each service's running days, worked out for its first trip.
    std::vector<std::optional<unsigned>> serviceDays(feed.services.size());

    report.tripsRead = static_cast<int>(feed.trips.size());
    std::size_t at = 0;
    const auto& times = feed.stopTimes;
    for (std::size_t t = 0; t < feed.trips.size(); ++t) {
        const Trip& trip = feed.trips[t];
        const std::size_t begin = at;
        while (at < times.size() && times[at].trip == static_cast<std::int32_t>(t))
            ++at;
        const std::size_t end = at;
        const Route& route = feed.routes[static_cast<std::size_t>(trip.route)];
        auto leaveOut = [&](std::string reason) {
            report.leftOut.push_back({trip.id, std::move(reason)});
        };
        if (!isRail(route.type)) {
            leaveOut("not a rail route (route_type " + std::to_string(route.type) + ")");
            continue;
        }
        for (std::size_t k = begin; k < end; ++k) {
            const auto stop = static_cast<std::size_t>(times[k].stop);
            if (lastTripAt[stop] != static_cast<int>(t)) {
                lastTripAt[stop] = static_cast<int>(t);
                ++stopTrips[stop];
            }
        }

        if (const std::string fault = unsoundStops(feed, begin, end); !fault.empty()) {
            leaveOut(fault);
            continue;
        }

        std::optional<char> digit;
        for (const std::string* text :
             {&route.shortName, &route.longName, &trip.shortName, &route.desc}) {
            if (!digit)
                digit = classDigit(*text);
        }
        if (!digit) {
            leaveOut("the train class cannot be told from the route and trip names");
            continue;
        }

        auto& days = serviceDays[static_cast<std::size_t>(trip.service)];
        if (!days) {
            days = runningDays(feed.services[static_cast<std::size_t>(trip.service)],
                               report.firstDay, report.days);
        }
        const unsigned mask = *days;
        if (mask == 0) {
            ++report.tripsNotRunning;
            continue;
        }
        std::string runCode;
        if (options.date) {
            runCode = std::string("000") + *digit;
        } else {
            const std::optional<std::string> letters = dayLetters(mask);
            if (!letters) {
                leaveOut("runs " + dayList(mask) + ", days no RunCode can say");
                continue;
            }
            if (*digit == '3' && *letters != "000") {
                leaveOut("통일호 runs only daily in the timetable files; this one runs " +
                         dayList(mask));
                continue;
            }
            runCode = *letters + *digit;
        }

        Train train;
        train.calls.reserve(end - begin);
        train.id = trip.id;
        train.runCode = runCode;
        std::vector<std::string> notes;
        if (isShortNumber(trip.shortName)) {
            train.number = padded(trip.shortName);
        } else {
            std::optional<std::string> number = lastDigits(trip.shortName);
            std::string from = "trip_short_name";
            if (!number) {
                number = lastDigits(trip.id);
                from = "trip_id";
            }
            train.number = number.value_or("0000");
            notes.push_back("trip_short_name \"" + trip.shortName +
                            "\" is not one to four digits; train number " + train.number +
                            (number ? " from its " + from : " written"));
        }
        std::string late;
        for (std::size_t k = begin; k < end; ++k) {
            const StopTime& st = times[k];
            const int station = stopStation[static_cast<std::size_t>(st.stop)];
            if (station == kNoStation)
                continue;
            const bool last = k + 1 == end;
            std::int32_t seconds = last ? st.arrival : st.departure;
            if (seconds == kNoTime)
                seconds = last ? st.departure : st.arrival;
            const Stop& stop = feed.stops[static_cast<std::size_t>(st.stop)];
            if (seconds == kNoTime) {
                notes.push_back("no time at stop " + stop.id + " (" + stop.name +
                                "); written as not stopping there");
                continue;
            }
            const int minutes = seconds / 60;
            if (minutes > kLatestMinute) {
                late = clock(seconds) + " at stop " + stop.id;
                break;
            }
            train.calls.push_back({station, minutes});
        }
        if (!late.empty()) {
            leaveOut("a time later than 33:59 (" + late + "), which no cell can hold");
            continue;
        }
        const std::size_t calls = train.calls.size();
        if (builder.add(std::move(train)).empty()) {
            leaveOut(calls < 2 ? "calls at fewer than two catalogue stations"
                               : "runs along no catalogue line in stop order");
            continue;
        }
        tripOfTrain.push_back(t);
        for (std::string& note : notes)
            report.notes.push_back({trip.id, std::move(note)});
    }

    TimetableSetBuilder::Built built = builder.build();
    for (const auto& file : built.files) {
        if (file.trains > 0)
            ++report.filesWithTrains;
        if (file.offered >= kNearLimit)
            report.nearLimit.push_back({file.name, file.trains, file.offered});
    }
    std::vector<int> filesDropped(tripOfTrain.size());
    for (const auto& d : built.dropped) {
        ++filesDropped[d.train];
        report.leftOut.push_back({builder.train(d.train).id,
                                  "over the limit of " + std::to_string(kTrainsPerFile) +
                                      " trains in " + d.file + "; the earlier ones are written"});
    }
    for (const auto& s : built.shared) {
        report.notes.push_back(
            {builder.train(s.second).id, "shares train number " + s.number + " with trip " +
                                             builder.train(s.first).id + " in " + s.file});
    }
    // A train is written when at least one of its files kept it.
    for (std::size_t i = 0; i < tripOfTrain.size(); ++i) {
        if (filesDropped[i] < builder.placements(i))
            ++report.tripsWritten;
    }

    for (std::size_t i = 0; i < feed.stops.size(); ++i) {
        if (stopTrips[i] == 0)
            continue;
        if (stopStation[i] == kNoStation) {
            report.unmatched.push_back({feed.stops[i].id, feed.stops[i].name, stopTrips[i]});
        } else {
            ++report.stopsMatched;
        }
    }
    std::set<int> stations;
    for (std::size_t i = 0; i < feed.stops.size(); ++i) {
        if (stopTrips[i] > 0 && stopStation[i] != kNoStation)
            stations.insert(stopStation[i]);
    }
    report.stationsMatched = static_cast<int>(stations.size());
    std::stable_sort(
        report.unmatched.begin(), report.unmatched.end(),
        [](const UnmatchedStop& a, const UnmatchedStop& b) { return a.trips > b.trips; });
    result.files = std::move(built.files);
    return result;
}

std::vector<StationOverride> readStationsFile(const std::string& name, std::string_view bytes) {
    std::vector<StationOverride> overrides;
    CsvTable table(name, {{"stop_id", true}, {"station", true}}, [&](const Row& row) {
        if (row[0].empty())
            row.fail(0, "empty stop_id");
        const int station = stationByNameOrCode(fromUtf8(row[1]));
        if (station == kNoStation)
            row.fail(1, "\"" + std::string(row[1]) + "\" is no catalogue station name or code");
        overrides.push_back({std::string(row[0]), station});
    });
    table.feed(bytes);
    table.finish();
    return overrides;
}

}  // namespace tavimo::gtfs

namespace tavimo::gtfs {
namespace {

constexpr std::size_t kScreenful = 10;

// Feed text is kept as its bytes; malformed UTF-8 shows as U+FFFD, so the report stays JSON.
void appendJson(std::string& out, std::string_view text) {
    appendJsonString(out, fromUtf8(text));
}

// The reason without its particulars, for counting: up to its first " (" or ",".
std::string reasonKind(const std::string& reason) {
    const std::size_t cut = std::min(reason.find(" ("), reason.find(", "));
    std::string kind = reason.substr(0, cut);
    if (kind.rfind("runs ", 0) == 0 && reason.find("days no RunCode can say") != std::string::npos)
        return "running days no RunCode can say";
    if (kind.rfind("over the limit", 0) == 0)
        return "over the limit of " + std::to_string(kTrainsPerFile) + " trains of a file";
    if (kind.rfind("stop_sequence ", 0) == 0)
        return "stop_sequence given twice";
    if (kind.rfind("통일호", 0) == 0)
        return "통일호 not running daily";
    return kind;
}

}  // namespace

std::string reportSummary(const ImportReport& r) {
    std::string out;
    const std::string period = r.days == 1 ? "the trains of " + dateText(r.firstDay)
                                           : "running days over " + dateText(r.firstDay) + " to " +
                                                 dateText(r.firstDay + r.days - 1);
    out += "Read " + period + ".\n";
    out += "Stops: " + std::to_string(r.stopsMatched) + " matched (" +
           std::to_string(r.stationsMatched) + " stations), " + std::to_string(r.unmatched.size()) +
           " not matched\n";
    for (std::size_t i = 0; i < r.unmatched.size() && i < kScreenful; ++i) {
        const UnmatchedStop& u = r.unmatched[i];
        out += "  " + terminalText(u.id) + " " + terminalText(u.name) + ": " +
               std::to_string(u.trips) + (u.trips == 1 ? " trip\n" : " trips\n");
    }
    if (r.unmatched.size() > kScreenful)
        out += "  and " + std::to_string(r.unmatched.size() - kScreenful) + " more\n";
    out += "Trips: " + std::to_string(r.tripsRead) + " read, " + std::to_string(r.tripsWritten) +
           " written into " + std::to_string(r.filesWithTrains) + " files, " +
           std::to_string(r.leftOut.size()) + " left out, " + std::to_string(r.tripsNotRunning) +
           " not running then\n";
    std::map<std::string, int> kinds;
    for (const LeftOut& l : r.leftOut)
        ++kinds[reasonKind(l.reason)];
    std::vector<std::pair<std::string, int>> sorted(kinds.begin(), kinds.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [kind, count] : sorted)
        out += "  " + std::to_string(count) + " " + kind + "\n";
    if (!r.notes.empty())
        out += "Notes: " + std::to_string(r.notes.size()) + " on written trips\n";
    for (std::size_t i = 0; i < r.nearLimit.size() && i < kScreenful; ++i) {
        const auto& f = r.nearLimit[i];
        out += "File " + f.file + ": " + std::to_string(f.offered) + " trains for " +
               std::to_string(kTrainsPerFile) +
               (f.offered > kTrainsPerFile ? " places, limit hit\n" : " places\n");
    }
    if (r.nearLimit.size() > kScreenful) {
        out += "and " + std::to_string(r.nearLimit.size() - kScreenful) +
               " more files at or near the limit\n";
    }
    return out;
}

std::string reportJson(const ImportReport& r) {
    std::string out = "{\n  \"period\": {\"first\": ";
    appendJson(out, dateText(r.firstDay));
    out += ", \"days\": " + std::to_string(r.days) + "},\n";
    out += "  \"stops\": {\"matched\": " + std::to_string(r.stopsMatched) +
           ", \"stations\": " + std::to_string(r.stationsMatched) + ", \"unmatched\": [";
    for (std::size_t i = 0; i < r.unmatched.size(); ++i) {
        out += i == 0 ? "\n    {\"stop_id\": " : ",\n    {\"stop_id\": ";
        appendJson(out, r.unmatched[i].id);
        out += ", \"name\": ";
        appendJson(out, r.unmatched[i].name);
        out += ", \"trips\": " + std::to_string(r.unmatched[i].trips) + "}";
    }
    out += r.unmatched.empty() ? "]},\n" : "\n  ]},\n";
    out += "  \"trips\": {\"read\": " + std::to_string(r.tripsRead) +
           ", \"written\": " + std::to_string(r.tripsWritten) +
           ", \"files\": " + std::to_string(r.filesWithTrains) +
           ", \"not_running\": " + std::to_string(r.tripsNotRunning) + "},\n";
    auto list = [&](const char* name, const char* says, const std::vector<LeftOut>& items,
                    bool last) {
        out += std::string("  \"") + name + "\": [";
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += i == 0 ? "\n    {\"trip_id\": " : ",\n    {\"trip_id\": ";
            appendJson(out, items[i].trip);
            out += std::string(", \"") + says + "\": ";
            appendJson(out, items[i].reason);
            out += "}";
        }
        out += items.empty() ? "]" : "\n  ]";
        out += last ? "\n" : ",\n";
    };
    list("left_out", "reason", r.leftOut, false);
    list("notes", "note", r.notes, false);
    out += "  \"near_limit\": [";
    for (std::size_t i = 0; i < r.nearLimit.size(); ++i) {
        out += i == 0 ? "\n    {\"file\": " : ",\n    {\"file\": ";
        appendJson(out, r.nearLimit[i].file);
        out += ", \"trains\": " + std::to_string(r.nearLimit[i].trains) +
               ", \"offered\": " + std::to_string(r.nearLimit[i].offered) + "}";
    }
    out += r.nearLimit.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace tavimo::gtfs
