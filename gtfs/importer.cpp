#include "gtfs/importer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "catalogue/network.h"
#include "common/text.h"
#include "gtfs/csv_table.h"
#include "gtfs/feed_lines.h"
#include "gtfs/feed_stations.h"
#include "gtfs/running_days.h"
#include "gtfs/stations.h"

namespace tavimo::gtfs {
namespace {

constexpr const char* kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

bool isRail(int routeType, const std::vector<std::pair<int, int>>& railTypes) {
    if (railTypes.empty())
        return routeType == 2 || (routeType >= 100 && routeType <= 117);
    return std::any_of(railTypes.begin(), railTypes.end(), [&](const auto& range) {
        return routeType >= range.first && routeType <= range.second;
    });
}

std::string railTypesText(const std::vector<std::pair<int, int>>& railTypes) {
    if (railTypes.empty())
        return "2, 100-117";
    std::string text;
    for (const auto& [from, to] : railTypes) {
        text += (text.empty() ? "" : ", ") + std::to_string(from);
        if (to != from)
            text += "-" + std::to_string(to);
    }
    return text;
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

// The RunCode's last digit: 0 무궁화, 1 새마을, 2 KTX, 3 통일호. SRT runs the high-speed
// service; ITX-마음 and ITX-청춘 run the 새마을 service.
std::optional<char> classDigit(std::string_view text) {
    if (containsAsciiNoCase(text, "KTX") || containsAsciiNoCase(text, "SRT"))
        return '2';
    if (text.find("새마을") != std::string_view::npos ||
        (containsAsciiNoCase(text, "ITX") && (text.find("마음") != std::string_view::npos ||
                                              text.find("청춘") != std::string_view::npos))) {
        return '1';
    }
    if (text.find("무궁화") != std::string_view::npos ||
        text.find("누리로") != std::string_view::npos)
        return '0';
    if (text.find("통일호") != std::string_view::npos ||
        text.find("통근열차") != std::string_view::npos) {
        return '3';
    }
    return std::nullopt;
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

// Why the trip's `n` stop times from `times` cannot be written, or "": a stop_sequence given
// twice, or a time earlier than one before it along the trip (each stop's arrival, then
// departure; a stop without times is passed over).
std::string unsoundStops(const Feed& feed, const StopTime* times, std::size_t n) {
    std::int32_t latest = kNoTime;
    std::size_t latestAt = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && times[k].sequence == times[k - 1].sequence)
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

bool hasTime(const StopTime& st) {
    return st.arrival != kNoTime || st.departure != kNoTime;
}

// A stop's arrival, or its departure where it has no arrival; and the other way round.
std::int32_t arrivalOf(const StopTime& st) {
    return st.arrival != kNoTime ? st.arrival : st.departure;
}

std::int32_t departureOf(const StopTime& st) {
    return st.departure != kNoTime ? st.departure : st.arrival;
}

// The time of each stop of a trip for its cell: the departure (the arrival where there is none,
// and at the last stop). A stop without either time gets one interpolated between the timed
// stops around it, by shape_dist_traveled where every stop of the trip has it, else by its
// place in the sequence, rounded down. Returns how many stops were interpolated, or -1 when the
// first or last stop has no time.
int cellTimes(const StopTime* rows, std::size_t n, std::vector<std::int32_t>& cells) {
    cells.assign(n, kNoTime);
    auto timed = [&](std::size_t k) { return hasTime(rows[k]); };
    if (n == 0)
        return 0;
    if (!timed(0) || !timed(n - 1))
        return -1;
    auto arrival = [&](std::size_t k) { return arrivalOf(rows[k]); };
    auto departure = [&](std::size_t k) { return departureOf(rows[k]); };
    bool byDistance = true;
    for (std::size_t k = 0; k < n && byDistance; ++k) {
        byDistance =
            rows[k].distance != kNoDistance && (k == 0 || rows[k].distance >= rows[k - 1].distance);
    }
    int interpolated = 0;
    std::size_t before = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!timed(k))
            continue;
        const std::int64_t from = departure(before);
        const std::int64_t span = std::max<std::int64_t>(0, arrival(k) - from);
        const double length = rows[k].distance - rows[before].distance;
        for (std::size_t m = before + 1; m < k; ++m) {
            std::int64_t offset = span * static_cast<std::int64_t>(m - before) /
                                  static_cast<std::int64_t>(k - before);
            if (byDistance && length > 0) {
                const double share = (rows[m].distance - rows[before].distance) / length;
                offset = static_cast<std::int64_t>(static_cast<double>(span) * share + 1e-6);
            }
            cells[m] = static_cast<std::int32_t>(from + offset);
            ++interpolated;
        }
        cells[k] = k + 1 == n ? arrival(k) : departure(k);
        before = k;
    }
    return interpolated;
}

// What cellTimes says of a trip without working out its cells: how many stops it would
// interpolate (-1 when the first or last stop has no time), and the first cell's time.
struct TimesSummary {
    int interpolated = 0;
    std::int32_t first = kNoTime;
};

TimesSummary timesSummary(const StopTime* rows, std::size_t n) {
    if (n == 0)
        return {};
    if (!hasTime(rows[0]) || !hasTime(rows[n - 1]))
        return {-1, kNoTime};
    int untimed = 0;
    for (std::size_t k = 1; k + 1 < n; ++k)
        untimed += hasTime(rows[k]) ? 0 : 1;
    // The first cell is the departure, or the arrival at the last stop.
    return {untimed, n == 1 ? arrivalOf(rows[0]) : departureOf(rows[0])};
}

// Gives the memory of whole pages within [from, to) back to the system; the bytes there read
// as zeros after. The trains are made from the stop times in the order of the table, so the
// rows before the train being made are never read again, and the table's copy and the trains
// are not in memory together.
void giveBack(const void* from, const void* to) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto low = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
    const auto high = reinterpret_cast<std::uintptr_t>(to) / page * page;
    if (high > low)
        madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
}

// One run of a trip: the trip itself, or one run of it from frequencies.txt.
struct Run {
    std::size_t trip;
    std::int32_t shift;  // seconds added to the trip's own times
    std::string id;      // for the report: the trip_id, and a run's first departure
};

// The runs of a trip whose first stop departs at `start` (kNoTime when it has no time): every
// run of its rows of frequencies.txt, else the trip itself.
std::vector<Run> runsOf(const Feed& feed, std::size_t trip, const std::vector<std::size_t>& rows,
                        std::int32_t start) {
    const std::string& id = feed.trips[trip].id;
    if (rows.empty())
        return {{trip, 0, id}};
    std::vector<Run> runs;
    for (const std::size_t r : rows) {
        const Frequency& f = feed.frequencies[r];
        for (std::int32_t at = f.start; at < f.end; at += f.headway)
            runs.push_back({trip, start == kNoTime ? 0 : at - start, id + " " + clock(at)});
    }
    return runs;
}

// A run that runs on some day read, with what its train needs.
struct Candidate {
    Run run;
    const StopTime* rows;  // the trip's stop times
    std::size_t rowCount;
    char digit;
    std::string number;
    unsigned days;  // weekday mask
    std::vector<std::string> notes;
};

// A run's stop times as written: the trip's own, moved by the run's shift.
std::int32_t shifted(std::int32_t time, std::int32_t shift) {
    return time == kNoTime ? kNoTime : time + shift;
}

// Runs of one train number and class with the same stop times are one train; the hash of what
// they share, and the test that they do.
std::uint64_t sameTrainHash(const Candidate& c) {
    std::uint64_t hash =
        std::hash<std::string>()(c.number) * 31U + static_cast<unsigned char>(c.digit);
    // A stop's three values folded into one before they are mixed in: one multiplication a
    // stop in the chain instead of three.
    for (std::size_t k = 0; k < c.rowCount; ++k) {
        const auto stop = static_cast<std::uint32_t>(c.rows[k].stop);
        const auto arrival = static_cast<std::uint32_t>(shifted(c.rows[k].arrival, c.run.shift));
        const auto departure =
            static_cast<std::uint32_t>(shifted(c.rows[k].departure, c.run.shift));
        const std::uint64_t value = (std::uint64_t{stop} << 32 | arrival) ^
                                    std::uint64_t{departure} * 0x9E3779B97F4A7C15ULL;
        hash = (hash ^ value) * 0x100000001B3ULL;
    }
    return hash;
}

bool sameTrain(const Candidate& a, const Candidate& b) {
    if (a.number != b.number || a.digit != b.digit || a.rowCount != b.rowCount)
        return false;
    for (std::size_t k = 0; k < a.rowCount; ++k) {
        const StopTime& x = a.rows[k];
        const StopTime& y = b.rows[k];
        if (x.stop != y.stop ||
            shifted(x.arrival, a.run.shift) != shifted(y.arrival, b.run.shift) ||
            shifted(x.departure, a.run.shift) != shifted(y.departure, b.run.shift)) {
            return false;
        }
    }
    return true;
}

// One train: the first of its runs, the days of them all, and how many runs it is.
struct SameTrain {
    std::size_t first;
    unsigned days;
    int runs;
};

// Runs of one number with the same stop times on different services are one train, running on
// the days of them all; the report lists each run merged into an earlier one.
std::vector<SameTrain> mergeSameTrains(const std::vector<Candidate>& candidates,
                                       ImportReport& report) {
    std::vector<SameTrain> trains;
    std::unordered_multimap<std::uint64_t, std::size_t> byHash;
    byHash.reserve(candidates.size());  // never rehashed as it grows
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        const std::uint64_t hash = sameTrainHash(c);
        std::optional<std::size_t> found;
        for (auto [at, end] = byHash.equal_range(hash); at != end && !found; ++at) {
            if (sameTrain(c, candidates[trains[at->second].first]))
                found = at->second;
        }
        if (!found) {
            byHash.emplace(hash, trains.size());
            trains.push_back({i, c.days, 1});
            continue;
        }
        SameTrain& train = trains[*found];
        train.days |= c.days;
        ++train.runs;
        ++report.tripsMerged;
        report.merged.push_back({c.run.id, "one train with trip " + candidates[train.first].run.id +
                                               ": the same number and stop times"});
    }
    return trains;
}

// The days to read, and why those: the days asked for, else the busiest week.
void chooseDays(const Feed& feed, const ImportOptions& options, ImportReport& report) {
    std::vector<int> tripsOf(feed.services.size());
    for (const Trip& trip : feed.trips) {
        if (isRail(feed.routes[static_cast<std::size_t>(trip.route)].type, options.railTypes))
            ++tripsOf[static_cast<std::size_t>(trip.service)];
    }
    DaysRead read = chooseDays(feed, options.date, options.weekOf, tripsOf);
    report.firstDay = read.firstDay;
    report.days = read.days;
    report.why = std::move(read.why);
}

// The stops that rail trips call at.
std::vector<bool> railStops(const Feed& feed, const ImportOptions& options) {
    std::vector<bool> called(feed.stops.size());
    // The rows of a trip stand together: its route is looked at once.
    std::int32_t lastTrip = -1;
    bool rail = false;
    for (const StopTime& st : feed.stopTimes) {
        if (st.trip != lastTrip) {
            lastTrip = st.trip;
            const Trip& trip = feed.trips[static_cast<std::size_t>(st.trip)];
            rail =
                isRail(feed.routes[static_cast<std::size_t>(trip.route)].type, options.railTypes);
        }
        if (rail)
            called[static_cast<std::size_t>(st.stop)] = true;
    }
    return called;
}

// The train number of a trip: its trip_short_name of one to four digits, else the last such
// digits of it or of its trip_id (noted in `notes`).
std::string trainNumber(const Trip& trip, std::vector<std::string>& notes) {
    if (isShortNumber(trip.shortName))
        return padded(trip.shortName);
    std::optional<std::string> number = lastDigits(trip.shortName);
    std::string from = "trip_short_name";
    if (!number) {
        number = lastDigits(trip.id);
        from = "trip_id";
    }
    const std::string written = number.value_or("0000");
    notes.push_back("trip_short_name \"" + trip.shortName +
                    "\" is not one to four digits; train number " + written +
                    (number ? " from its " + from : " written"));
    return written;
}

// What the trips give before the days are read into RunCodes: every run that runs on a day read
// with a class and times, and what the report counts of the rest.
struct Gathered {
    std::vector<Candidate> candidates;
    std::vector<int> stopTrips;  // rail trips calling, by deciding stop
    bool anyRail = false;
    int runningRail = 0;
};

Gathered gatherCandidates(const Feed& feed, const ImportOptions& options, const FeedStations& match,
                          ImportReport& report) {
    // Where each trip's stop times begin, and its rows of frequencies.txt.
    std::vector<std::size_t> firstRow(feed.trips.size() + 1);
    for (const StopTime& st : feed.stopTimes)
        ++firstRow[static_cast<std::size_t>(st.trip) + 1];
    for (std::size_t t = 0; t < feed.trips.size(); ++t)
        firstRow[t + 1] += firstRow[t];
    std::vector<std::vector<std::size_t>> frequencyRows(
        feed.frequencies.empty() ? 0 : feed.trips.size());
    for (std::size_t f = 0; f < feed.frequencies.size(); ++f)
        frequencyRows[static_cast<std::size_t>(feed.frequencies[f].trip)].push_back(f);
    const std::vector<std::size_t> noFrequencies;

    Gathered g;
    g.stopTrips.assign(feed.stops.size(), 0);
    std::vector<int> lastTripAt(feed.stops.size(), -1);
    const StopTime* const times = feed.stopTimes.data();
    // Each service's running days, worked out for its first trip.
    std::vector<std::optional<unsigned>> serviceDays(feed.services.size());
    for (std::size_t t = 0; t < feed.trips.size(); ++t) {
        const Trip& trip = feed.trips[t];
        const StopTime* rows = times + firstRow[t];
        const std::size_t n = firstRow[t + 1] - firstRow[t];
        const TimesSummary summary = timesSummary(rows, n);
        const int interpolated = summary.interpolated;
        const std::vector<Run> runs =
            runsOf(feed, t, frequencyRows.empty() ? noFrequencies : frequencyRows[t],
                   interpolated < 0 || n == 0 ? kNoTime : summary.first);
        report.tripsRead += static_cast<int>(runs.size());
        if (!frequencyRows.empty() && !frequencyRows[t].empty())
            report.frequencyRuns += static_cast<int>(runs.size());
        auto leaveAllOut = [&](const std::string& reason) {
            for (const Run& run : runs)
                report.leftOut.push_back({run.id, reason});
        };

        const Route& route = feed.routes[static_cast<std::size_t>(trip.route)];
        if (!isRail(route.type, options.railTypes)) {
            leaveAllOut("not a rail route (route_type " + std::to_string(route.type) + ")");
            continue;
        }
        g.anyRail = true;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t by = match.by[static_cast<std::size_t>(rows[k].stop)];
            if (lastTripAt[by] != static_cast<int>(t)) {
                lastTripAt[by] = static_cast<int>(t);
                ++g.stopTrips[by];
            }
        }

        if (const std::string fault = unsoundStops(feed, rows, n); !fault.empty()) {
            leaveAllOut(fault);
            continue;
        }

        auto& serviceDaysOf = serviceDays[static_cast<std::size_t>(trip.service)];
        if (!serviceDaysOf) {
            serviceDaysOf = runningDays(feed.services[static_cast<std::size_t>(trip.service)],
                                        report.firstDay, report.days);
        }
        const unsigned days = *serviceDaysOf;
        if (days == 0) {
            report.tripsNotRunning += static_cast<int>(runs.size());
            continue;
        }
        g.runningRail += static_cast<int>(runs.size());

        std::optional<char> digit;
        for (const std::string* text :
             {&route.shortName, &route.longName, &trip.shortName, &route.desc}) {
            if (!digit)
                digit = classDigit(*text);
        }
        if (!digit) {
            leaveAllOut("the train class cannot be told from the route and trip names");
            continue;
        }
        if (interpolated < 0) {
            leaveAllOut("no time at its first or last stop, so its times cannot be told");
            continue;
        }

        std::vector<std::string> notes;
        std::string number = trainNumber(trip, notes);
        Candidate c{{}, rows, n, *digit, std::move(number), days, std::move(notes)};
        if (interpolated > 0) {
            c.notes.push_back("no time at " + std::to_string(interpolated) +
                              (interpolated == 1 ? " stop" : " stops") +
                              "; interpolated between the timed stops around");
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            c.run = runs[r];
            if (r + 1 < runs.size())
                g.candidates.push_back(c);
            else
                g.candidates.push_back(std::move(c));  // the last run takes its notes along
        }
    }
    return g;
}

// A train as it is to be written, and the candidate it was made from.
struct MadeTrain {
    Train train;
    std::size_t candidate;
};

// Each merged train with its RunCode and its calls at stations, given to `emit` in order; the
// trains that cannot be written so are left out. Over the built-in catalogue a pattern no
// RunCode says is left out; with the feed's own network it gets a RunCode of the set's own.
void makeTrains(const Feed& feed, const ImportOptions& options,
                const std::vector<Candidate>& candidates, const std::vector<SameTrain>& trains,
                const FeedStations& match, const SetRunCodes& own, ImportReport& report,
                const std::function<void(MadeTrain)>& emit) {
    std::vector<std::int32_t> cells;
    const StopTime* givenBack = feed.stopTimes.data();
    constexpr std::size_t kGiveBackRows = 1 << 16;
    const bool ownLines = options.lines == LineSource::Own;
    for (const SameTrain& same : trains) {
        const Candidate& c = candidates[same.first];
        if (c.rows - givenBack >= static_cast<std::ptrdiff_t>(kGiveBackRows)) {
            giveBack(givenBack, c.rows);
            givenBack = c.rows;
        }
        const unsigned days = same.days;
        const std::string with = same.runs > 1
                                     ? "; one train with " + std::to_string(same.runs - 1) +
                                           " more trips of the same number and stop times"
                                     : "";
        std::string runCode;
        if (options.date) {
            runCode = std::string("000") + c.digit;
        } else {
            const std::optional<std::string> letters = dayLetters(days);
            if (ownLines && (!letters || (c.digit == '3' && *letters != "000"))) {
                runCode = own.of(days, c.digit);
            } else if (!letters) {
                report.leftOut.push_back(
                    {c.run.id, "runs " + dayList(days) + ", days no RunCode can say" + with});
                continue;
            } else if (c.digit == '3' && *letters != "000") {
                report.leftOut.push_back(
                    {c.run.id, "통일호 runs only daily in the timetable files; this one runs " +
                                   dayList(days) + with});
                continue;
            } else {
                runCode = *letters + c.digit;
            }
        }

        const StopTime* rows = c.rows;
        const std::size_t n = c.rowCount;
        cellTimes(rows, n, cells);
        MadeTrain m{{c.run.id, runCode, c.number, {}}, same.first};
        m.train.calls.reserve(n);
        std::string late;
        std::string past;
        for (std::size_t k = 0; k < n && past.empty(); ++k) {
            const int station = match.station[static_cast<std::size_t>(rows[k].stop)];
            if (station == kPastLastStation)
                past = feed.stops[static_cast<std::size_t>(rows[k].stop)].id;
            if (station < 0)
                continue;
            const std::int32_t seconds = cells[k] + c.run.shift;
            const int minutes = seconds / 60;
            if (minutes > kLatestMinute) {
                late = clock(seconds) + " at stop " +
                       feed.stops[static_cast<std::size_t>(rows[k].stop)].id;
                break;
            }
            m.train.calls.push_back({station, minutes});
        }
        if (!late.empty()) {
            report.leftOut.push_back(
                {c.run.id, "a time later than 33:59 (" + late + "), which no cell can hold"});
            continue;
        }
        if (!past.empty()) {
            report.leftOut.push_back({c.run.id, "calls at stop " + past + ", a station past the " +
                                                    std::to_string(kMaxOwnStations) +
                                                    " a network can have"});
            continue;
        }
        emit(std::move(m));
    }
}

// The trains in the builder, and for each of its entries the made train it is (a train cut
// into pieces stands there once a piece).
struct Placed {
    TimetableSetBuilder builder;
    std::vector<std::size_t> madeOf;
    std::vector<std::string> ids;          // by made train
    std::vector<std::size_t> candidateOf;  // by made train
};

// Over the built-in catalogue: the train into the lines it runs along.
void placeOnCatalogue(MadeTrain made, const std::vector<Candidate>& candidates, Placed& placed,
                      ImportReport& report) {
    const std::size_t calls = made.train.calls.size();
    const std::size_t index = placed.ids.size();
    placed.ids.push_back(made.train.id);
    placed.candidateOf.push_back(made.candidate);
    placed.madeOf.push_back(index);
    const std::string& id = placed.ids.back();
    if (placed.builder.add(std::move(made.train)).empty()) {  // then never counted as written
        report.leftOut.push_back({id, calls < 2 ? "calls at fewer than two catalogue stations"
                                                : "runs along no catalogue line in stop order"});
        return;
    }
    for (const std::string& note : candidates[made.candidate].notes)
        report.notes.push_back({id, note});
}

// With the feed's own network: the lines planned from the trains' station sequences, and
// every train into its one file (a piece of it into each of its files).
NetworkData::Line networkLine(int number, const PlannedLine& line,
                              const std::vector<NetworkData::Station>& stations) {
    NetworkData::Line out{number, line.name, {}};
    for (const int s : line.stations)
        out.stops.push_back(stations[static_cast<std::size_t>(s)].code);
    return out;
}

// Where in `calls` each of the train's stations begins (a station called at twice in a row
// is one station), and the end: one more than the stations. `starts` is reused from train to
// train.
void callStarts(const std::vector<Call>& calls, std::vector<std::size_t>& starts) {
    starts.clear();
    for (std::size_t k = 0; k < calls.size(); ++k) {
        if (k == 0 || calls[k - 1].station != calls[k].station)
            starts.push_back(k);
    }
    starts.push_back(calls.size());
}

// The trains are moved into the builder as they are placed, so that no train is held twice.
void placeOnOwnLines(std::vector<MadeTrain>& made, const std::vector<Candidate>& candidates,
                     NetworkData& network, std::optional<Placed>& placed, ImportReport& report) {
    LinePlan plan;
    {
        // Each train's stations, a station called at twice in a row once.
        std::vector<LineTrain> sequences(made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            const auto& calls = made[i].train.calls;
            LineTrain& sequence = sequences[i];
            sequence.firstMinutes = calls.empty() ? 0 : calls.front().minutes;
            sequence.stations.reserve(calls.size());
            for (const Call& call : calls) {
                if (sequence.stations.empty() || sequence.stations.back() != call.station)
                    sequence.stations.push_back(call.station);
            }
        }
        std::vector<std::u16string> names;
        names.reserve(network.stations.size());
        for (const NetworkData::Station& s : network.stations)
            names.push_back(s.name);
        plan = planLines(sequences, names);
    }
    for (std::size_t l = 0; l < plan.lines.size(); ++l)
        network.lines.push_back(networkLine(static_cast<int>(l), plan.lines[l], network.stations));

    placed.emplace(Placed{TimetableSetBuilder(network), {}, {}, {}});
    placed->builder.reserve(made.size());
    placed->ids.reserve(made.size());
    placed->candidateOf.reserve(made.size());
    placed->madeOf.reserve(made.size());
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < made.size(); ++i) {
        Train& train = made[i].train;
        placed->ids.push_back(train.id);
        placed->candidateOf.push_back(made[i].candidate);
        const std::string& id = placed->ids.back();
        const std::vector<LinePiece>& pieces = plan.pieces[i];
        if (pieces.empty()) {
            report.leftOut.push_back({id, plan.reasons[i]});
            train.calls = {};
            continue;
        }
        callStarts(train.calls, starts);
        if (pieces.size() == 1 && pieces.front().from == 0 &&
            starts.size() == pieces.front().to + 1) {
            // The whole train: one piece from its first station to its last.
            placed->builder.add(std::move(train), {pieces.front().line, pieces.front().direction});
            placed->madeOf.push_back(i);
        } else {
            for (const LinePiece& piece : pieces) {
                Train part{train.id, train.runCode, train.number, {}};
                part.calls.assign(
                    train.calls.begin() + static_cast<std::ptrdiff_t>(starts[piece.from]),
                    train.calls.begin() + static_cast<std::ptrdiff_t>(starts[piece.to]));
                placed->builder.add(std::move(part), {piece.line, piece.direction});
                placed->madeOf.push_back(i);
            }
            train.calls = {};
        }
        for (const std::string& note : candidates[made[i].candidate].notes)
            report.notes.push_back({id, note});
        if (!plan.reasons[i].empty())
            report.notes.push_back({id, plan.reasons[i]});
    }
    made = {};
}

// What the report says of the files built: the trains written, those over a file's limit, the
// train numbers shared within a file.
void reportBuilt(const TimetableSetBuilder::Built& built, const Placed& placed,
                 const std::vector<Candidate>& candidates, ImportReport& report) {
    for (const auto& file : built.files) {
        if (file.trains > 0)
            ++report.filesWithTrains;
        if (file.offered >= kNearLimit)
            report.nearLimit.push_back({file.name, file.trains, file.offered});
    }
    // A train is written when at least one of its files kept it; it is left out, once, when
    // none did.
    const std::size_t count = placed.ids.size();
    std::vector<std::string> filesDropped(count);
    std::vector<std::size_t> droppedOrder;
    std::vector<int> dropCount(count);
    std::vector<int> placements(count);
    for (std::size_t e = 0; e < placed.madeOf.size(); ++e)
        placements[placed.madeOf[e]] += placed.builder.placements(e);
    for (const auto& d : built.dropped) {
        const std::size_t m = placed.madeOf[d.train];
        if (dropCount[m]++ == 0)
            droppedOrder.push_back(m);
        filesDropped[m] += (filesDropped[m].empty() ? "" : ", ") + d.file;
    }
    for (const std::size_t i : droppedOrder) {
        const std::string limit =
            "over the limit of " + std::to_string(kTrainsPerFile) + " trains in " + filesDropped[i];
        if (dropCount[i] < placements[i])
            report.notes.push_back({placed.ids[i], limit + "; written in its other files"});
        else
            report.leftOut.push_back({placed.ids[i], limit + "; the earlier ones are written"});
    }
    for (const auto& s : built.shared) {
        const std::size_t first = placed.madeOf[s.first];
        const std::size_t second = placed.madeOf[s.second];
        // The runs of one trip of frequencies.txt all carry its number.
        if (candidates[placed.candidateOf[first]].run.trip ==
            candidates[placed.candidateOf[second]].run.trip) {
            continue;
        }
        report.notes.push_back({placed.ids[second], "shares train number " + s.number +
                                                        " with trip " + placed.ids[first] + " in " +
                                                        s.file});
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (placements[i] > 0 && dropCount[i] < placements[i])
            ++report.tripsWritten;
    }
}

// What the report says of the stops that rail trips call at.
void reportStops(const Feed& feed, const FeedStations& match, const std::vector<int>& stopTrips,
                 ImportReport& report) {
    std::set<int> stations;
    for (std::size_t i = 0; i < feed.stops.size(); ++i) {
        if (stopTrips[i] == 0)
            continue;
        const int station = match.station[i];
        if (station == kNoStation) {
            report.unmatched.push_back({feed.stops[i].id, feed.stops[i].name, stopTrips[i]});
        } else if (station == kPastLastStation) {
            continue;  // its trips are left out, each with the reason
        } else if (station == kLeftOutStation) {
            ++report.stopsLeftOut;
        } else {
            ++report.stopsMatched;
            stations.insert(station);
        }
    }
    report.stationsMatched = static_cast<int>(stations.size());
    std::stable_sort(
        report.unmatched.begin(), report.unmatched.end(),
        [](const UnmatchedStop& a, const UnmatchedStop& b) { return a.trips > b.trips; });
}

std::string emptyReason(const Gathered& g, const ImportOptions& options,
                        const ImportReport& report) {
    if (!g.anyRail) {
        return "the feed has no trip on a rail route (route_type " +
               railTypesText(options.railTypes) + "; --route-types names others)";
    }
    if (report.stationsMatched == 0) {
        return options.lines == LineSource::Own
                   ? "no stop of its rail trips is a station (the stations file leaves them out)"
                   : "no stop of its rail trips matches a catalogue station (--stations maps "
                     "them by hand)";
    }
    if (g.runningRail == 0)
        return "no rail trip runs on the days read";
    return "every trip that runs on the days read was left out";
}

}  // namespace

ImportResult importFeed(const FeedSource& source, const ImportOptions& options,
                        const Progress& progress) {
    const bool ownLines = options.lines == LineSource::Own;
    const Feed feed = readFeed(source, progress);  // read the tables
    ImportResult result;
    ImportReport& report = result.report;
    report.feedNotes = feed.notes;
    chooseDays(feed, options, report);  // services to days

    NetworkData network;  // stops to stations
    FeedStations match = ownLines ? ownStations(feed, options.stations, railStops(feed, options))
                                  : catalogueStations(feed, options.stations);
    if (ownLines) {
        network.stations = match.stations;
        for (const FeedStations::Renamed& r : match.renamed)
            report.renamed.push_back({r.stop, toUtf8(r.shared), toUtf8(r.name)});
        report.stationNotes = match.notes;
    }
    Gathered gathered = gatherCandidates(feed, options, match, report);
    const std::vector<SameTrain> trains = mergeSameTrains(gathered.candidates, report);
    SetRunCodes runCodes;  // with the feed's own network, for every pattern a train runs on
    if (ownLines && !options.date) {
        std::vector<std::pair<unsigned, char>> patterns;
        for (const SameTrain& same : trains)
            patterns.emplace_back(same.days, gathered.candidates[same.first].digit);
        runCodes = assignRunCodes(patterns);
    }
    std::optional<Placed> placed;  // trips to lines: over the catalogue as they are made
    std::vector<MadeTrain> made;
    if (ownLines)
        made.reserve(trains.size());  // at most one a train, and never copied as it grows
    else
        placed.emplace();
    makeTrains(feed, options, gathered.candidates, trains, match, runCodes, report,
               [&](MadeTrain train) {
                   if (ownLines)
                       made.push_back(std::move(train));
                   else
                       placeOnCatalogue(std::move(train), gathered.candidates, *placed, report);
               });
    if (ownLines) {
        network.runCodes = runCodes.own;
        placeOnOwnLines(made, gathered.candidates, network, placed, report);
    }
    TimetableSetBuilder::Built built = placed->builder.build();  // write

    reportBuilt(built, *placed, gathered.candidates, report);
    reportStops(feed, match, gathered.stopTrips, report);
    if (ownLines) {
        report.ownNetwork = true;
        report.unmatched.clear();
        report.networkStations = static_cast<int>(network.stations.size());
        report.networkLines = static_cast<int>(network.lines.size());
        for (const NetworkData::RunCode& code : network.runCodes) {
            report.runCodes.push_back(toUtf8(code.code) + " " + toUtf8(code.label) + " " +
                                      toUtf8(code.days));
        }
    }
    if (report.tripsWritten == 0)
        report.emptyReason = emptyReason(gathered, options, report);
    result.files = std::move(built.files);
    return result;
}

std::optional<std::vector<std::pair<int, int>>> parseRouteTypes(std::string_view text) {
    std::vector<std::pair<int, int>> ranges;
    auto number = [](std::string_view digits, int& value) {
        if (digits.empty() || digits.size() > 6)
            return false;
        value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return true;
    };
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        int from = 0, to = 0;
        if (!number(item.substr(0, dash), from) ||
            !number(dash == std::string_view::npos ? item : item.substr(dash + 1), to) ||
            to < from) {
            return std::nullopt;
        }
        ranges.emplace_back(from, to);
        if (comma == std::string_view::npos)
            return ranges;
        text.remove_prefix(comma + 1);
    }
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
    if (kind.rfind("calls at ", 0) == 0 && reason.find("overlapping pieces") != std::string::npos)
        return "written as overlapping pieces";
    if (kind.rfind("calls at stop ", 0) == 0 &&
        reason.find(" a network can have") != std::string::npos)
        return "calls at a station past the last code a network can have";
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
    out += "Read " + period + ", " + r.why + ".\n";
    for (const std::string& note : r.feedNotes)
        out += "Note: " + note + "\n";
    if (r.ownNetwork) {
        out += "Network: the feed's own, " + std::to_string(r.networkStations) +
               (r.networkStations == 1 ? " station, " : " stations, ") +
               std::to_string(r.networkLines) + (r.networkLines == 1 ? " line, " : " lines, ") +
               std::to_string(r.runCodes.size()) +
               (r.runCodes.size() == 1 ? " RunCode" : " RunCodes") + " of its own\n";
        for (std::size_t i = 0; i < r.renamed.size() && i < kScreenful; ++i) {
            const RenamedStation& n = r.renamed[i];
            out += "  " + terminalText(n.name) + ": the station of stop " + terminalText(n.stopId) +
                   ", as another is named " + terminalText(n.shared) + "\n";
        }
        if (r.renamed.size() > kScreenful)
            out += "  and " + std::to_string(r.renamed.size() - kScreenful) + " more renamed\n";
        for (std::size_t i = 0; i < r.runCodes.size() && i < kScreenful; ++i)
            out += "  RunCode " + r.runCodes[i] + "\n";
        for (std::size_t i = 0; i < r.stationNotes.size() && i < kScreenful; ++i)
            out += "  Note: " + terminalText(r.stationNotes[i]) + "\n";
        if (r.stationNotes.size() > kScreenful)
            out += "  and " + std::to_string(r.stationNotes.size() - kScreenful) + " more notes\n";
        if (r.runCodes.size() > kScreenful)
            out += "  and " + std::to_string(r.runCodes.size() - kScreenful) + " more RunCodes\n";
    }
    // With the feed's own network every stop is a station: there is nothing matched to say.
    if (!r.ownNetwork) {
        out += "Stops: " + std::to_string(r.stopsMatched) + " matched (" +
               std::to_string(r.stationsMatched) + " stations), " +
               std::to_string(r.unmatched.size()) + " not matched";
        if (r.stopsLeftOut > 0)
            out += ", " + std::to_string(r.stopsLeftOut) + " left out by the stations file";
        out += "\n";
    } else if (r.stopsLeftOut > 0) {
        out += "Stops: " + std::to_string(r.stopsLeftOut) + " left out by the stations file\n";
    }
    for (std::size_t i = 0; i < r.unmatched.size() && i < kScreenful; ++i) {
        const UnmatchedStop& u = r.unmatched[i];
        out += "  " + terminalText(u.id) + " " + terminalText(u.name) + ": " +
               std::to_string(u.trips) + (u.trips == 1 ? " trip\n" : " trips\n");
    }
    if (r.unmatched.size() > kScreenful)
        out += "  and " + std::to_string(r.unmatched.size() - kScreenful) + " more\n";
    out += "Trips: " + std::to_string(r.tripsRead) + " read";
    if (r.frequencyRuns > 0)
        out += " (" + std::to_string(r.frequencyRuns) + " of them runs from frequencies.txt)";
    out += ": would write " + std::to_string(r.tripsWritten) + " into " +
           std::to_string(r.filesWithTrains) + " files, ";
    if (r.tripsMerged > 0)
        out += std::to_string(r.tripsMerged) + " merged into the train of another, ";
    out += std::to_string(r.leftOut.size()) + " left out, " + std::to_string(r.tripsNotRunning) +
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
    out += ", \"days\": " + std::to_string(r.days) + ", \"why\": ";
    appendJson(out, r.why);
    out += "},\n  \"feed_notes\": [";
    for (std::size_t i = 0; i < r.feedNotes.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        appendJson(out, r.feedNotes[i]);
    }
    out += r.feedNotes.empty() ? "],\n" : "\n  ],\n";
    if (r.ownNetwork) {
        out += "  \"network\": {\"stations\": " + std::to_string(r.networkStations) +
               ", \"lines\": " + std::to_string(r.networkLines) + ", \"renamed\": [";
        for (std::size_t i = 0; i < r.renamed.size(); ++i) {
            out += i == 0 ? "\n    {\"stop_id\": " : ",\n    {\"stop_id\": ";
            appendJson(out, r.renamed[i].stopId);
            out += ", \"shared_name\": ";
            appendJson(out, r.renamed[i].shared);
            out += ", \"name\": ";
            appendJson(out, r.renamed[i].name);
            out += "}";
        }
        out += r.renamed.empty() ? "], \"run_codes\": [" : "\n  ], \"run_codes\": [";
        for (std::size_t i = 0; i < r.runCodes.size(); ++i) {
            out += i == 0 ? "\n    " : ",\n    ";
            appendJson(out, r.runCodes[i]);
        }
        out += r.runCodes.empty() ? "], \"notes\": [" : "\n  ], \"notes\": [";
        for (std::size_t i = 0; i < r.stationNotes.size(); ++i) {
            out += i == 0 ? "\n    " : ",\n    ";
            appendJson(out, r.stationNotes[i]);
        }
        out += r.stationNotes.empty() ? "]},\n" : "\n  ]},\n";
    }
    out += "  \"stops\": {\"matched\": " + std::to_string(r.stopsMatched) +
           ", \"stations\": " + std::to_string(r.stationsMatched) +
           ", \"left_out\": " + std::to_string(r.stopsLeftOut) + ", \"unmatched\": [";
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
           ", \"from_frequencies\": " + std::to_string(r.frequencyRuns) +
           ", \"merged\": " + std::to_string(r.tripsMerged) +
           ", \"not_running\": " + std::to_string(r.tripsNotRunning) + "},\n";
    if (!r.emptyReason.empty()) {
        out += "  \"nothing_to_write\": ";
        appendJson(out, r.emptyReason);
        out += ",\n";
    }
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
    list("merged", "note", r.merged, false);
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
