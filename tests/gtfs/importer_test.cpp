// Each mapping rule of the import on a small hand-written feed: stations, classes, running
// days, lines and directions, times, train numbers and the limit of a file.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "gtfs/csv_table.h"
#include "gtfs/importer.h"
#include "gtfs/stations.h"

namespace tavimo::gtfs {
namespace {

// What every case shares: the stops, the routes of every class and the calendars.
constexpr std::string_view kStops = R"(stop_id,stop_name,parent_station,stop_lat
SEOUL,서울역,,37.55
SEOUL1,서울역 1번 승강장,SEOUL,37.55
YDP, 영등포 ,,
SUWON,수원(경부선),,
GWM,광명,,
CAS,천안아산,,
CA,천안역,,
DJ,대전,,
DDG,동대구,,
MY,밀양,,
MS,마산,,
JJ,진주,,
SC,순천,,
BS,부산,,
GJ,광주,,
NOWHERE,어딘가,,
NOMATCH,천안 아산,,
FAR,먼곳역,,
FAR2,먼곳 2번 승강장,FAR,
)";

// The class is looked for in more than one place: K has it in route_short_name, S in
// route_long_name, N in route_desc. By default types 2 and 100 to 117 are rail, so S with 101
// counts while B with 3 and F with 1 are refused before their names matter. X is rail but names no
// class. In the last RunCode digit M and N give 0, S, IM and IC give 1, K and SR give 2, and T
// gives 3.
constexpr std::string_view kRoutes =
    R"(route_id,route_type,route_short_name,route_long_name,route_desc
K,2,KTX-산천,,
S,101,,ITX-새마을,
M,2,무궁화호,,
N,2,,,누리로
T,2,통근열차,,
B,3,버스,,
X,2,관광열차,,
IM,2,ITX-마음,,
IC,2,,ITX-청춘,
SR,2,SRT,,
F,1,,,무궁화
)";

// 2026-01-05 is a Monday; the feed's first whole week is 2026-01-05 to 2026-01-11.
constexpr std::string_view kCalendar =
    R"(service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date
D,1,1,1,1,1,1,1,20260105,20261227
FRI,0,0,0,0,1,0,0,20260105,20261227
SUN,0,0,0,0,0,0,1,20260105,20261227
WKND,0,0,0,0,0,1,1,20260105,20261227
FS,0,0,0,0,1,0,1,20260105,20261227
WEEKDAYS,1,1,1,1,1,0,0,20260105,20261227
DMINUS,1,1,1,1,1,1,1,20260105,20261227
SAT,0,0,0,0,0,1,0,20260105,20261227
MON,1,0,0,0,0,0,0,20260105,20261227
TUE,0,1,0,0,0,0,0,20260105,20261227
WED,0,0,1,0,0,0,0,20260105,20261227
THU,0,0,0,1,0,0,0,20260105,20261227
)";

// Wednesday 2026-01-07 off for DMINUS; OFRI runs on Friday 2026-01-09 alone.
constexpr std::string_view kCalendarDates = R"(service_id,date,exception_type
DMINUS,20260107,2
OFRI,20260109,1
)";

// Puts the headers on, so a case supplies bare data rows, each ending in a newline. The stops,
// routes and calendars are the shared ones above; a case that needs another calendar or stops file
// swaps it in afterwards through with().
MemoryFeed feedOf(std::string_view trips, std::string_view stopTimes,
                  std::string_view frequencies = {}) {
    MemoryFeed feed;
    feed.add("stops.txt", std::string(kStops));
    feed.add("routes.txt", std::string(kRoutes));
    feed.add("calendar.txt", std::string(kCalendar));
    feed.add("calendar_dates.txt", std::string(kCalendarDates));
    feed.add("trips.txt", "trip_id,route_id,service_id,trip_short_name\n" + std::string(trips));
    // Rows in the cases mostly carry five fields under this header of six. A row shorter than the
    // header is read with the missing field empty, so shape_dist_traveled is written only where a
    // case is about distances.
    feed.add("stop_times.txt",
             "trip_id,stop_sequence,stop_id,arrival_time,departure_time,shape_dist_traveled\n" +
                 std::string(stopTimes));
    // Without rows the file is not added at all, rather than added with a header alone, so the
    // cases without frequencies also show that a feed may lack frequencies.txt.
    if (!frequencies.empty()) {
        feed.add("frequencies.txt", "trip_id,start_time,end_time,headway_secs,exact_times\n" +
                                        std::string(frequencies));
    }
    return feed;
}

// The feed with one file put in (in place of the one of that name, if any).
MemoryFeed with(const MemoryFeed& feed, const std::string& name, std::string bytes) {
    // The result is built from nothing, file by file. Only names in the list below are carried
    // over from the old feed, so a further file added to feedOf() has to be added to this list
    // too, or it silently disappears from the changed feed.
    MemoryFeed out;
    for (const std::string file : {"stops.txt", "routes.txt", "calendar.txt", "calendar_dates.txt",
                                   "trips.txt", "stop_times.txt", "frequencies.txt"}) {
        // Skipping the replaced file here keeps its old bytes out of the result; the new bytes go
        // in after the loop. The has() check matters for frequencies.txt, which feedOf() adds only
        // on request.
        if (file == name || !feed.has(file))
            continue;
        std::string whole;
        // read() hands the bytes to a callback as pieces, so they are appended to one string
        // before the file is added.
        feed.read(file, [&](std::string_view piece) { whole += piece; });
        out.add(file, whole);
    }
    // This stands outside the loop so that the new file goes in whether or not the old feed had
    // one of that name.
    out.add(name, std::move(bytes));
    return out;
}

// The trains of a written file: by train number, "RUNCODE code=cell code=cell ..." over the
// rows where the train's cell is not empty.
std::multimap<std::string, std::string> trainsOf(const std::string& bytes) {
    // Rows come out in the order of the file: row 0 holds the RunCodes, row 1 the train numbers,
    // and each later row one station with its code in field 0. One train is therefore a column,
    // which is why the second half of the function walks columns first.
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    // A row starting with '=' closes the table, and what follows it is not read. The test looks
    // only at the first byte of a row, because "at" is moved from row start to row start.
    while (at < bytes.size() && bytes[at] != '=') {
        // The row's text ends just before the slash. The slash, carriage return and line feed are
        // three bytes, which is the 3 added to "end" below; both have to change together if the
        // terminator does.
        const std::size_t end = bytes.find("/\r\n", at);
        std::vector<std::string> fields;
        std::size_t f = at;
        for (;;) {
            const std::size_t tab = bytes.find('\t', f);
            // The search for a tab is not bounded by the row, so in the last field it finds a tab
            // of the next row or none. Both mean that the field runs up to "end". Empty fields are
            // kept, since a field's position is what ties it to its train.
            if (tab == std::string::npos || tab > end) {
                fields.push_back(bytes.substr(f, end - f));
                break;
            }
            fields.push_back(bytes.substr(f, tab - f));
            f = tab + 1;
        }
        rows.push_back(fields);
        at = end + 3;
    }
    std::multimap<std::string, std::string> trains;
    // Column 0 holds the row labels, so trains begin at 1. The length of the RunCode row sets how
    // many trains are read.
    for (std::size_t c = 1; c < rows[0].size(); ++c) {
        // The RunCode is four digits: Friday, Saturday, Sunday, then the class. A KTX on Friday
        // and Sunday is 1012, a weekend 새마을 0111, and three zeros in front mean daily, as in 0002.
        // Monday to Thursday have no digit, which is why some sets of days cannot be written.
        std::string text = rows[0][c];
        for (std::size_t r = 2; r < rows.size(); ++r) {
            // A cell is HHMM at a stop, 9999 at a station of the line passed between the train's
            // first and last stops, and empty outside that stretch. The time is the departure, or
            // the arrival at the last stop, with seconds dropped. From midnight on the hour is
            // written six higher: 24:06:59 becomes 3006 and 33:59:59 becomes 3959, the latest a
            // cell can hold.
            if (!rows[r][c].empty())
                text += " " + rows[r][0] + "=" + rows[r][c];
        }
        // A multimap is needed because two columns may carry one train number, as with 0007 in the
        // TrainNumbers case. Entries with equal keys keep the order of insertion, so such trains
        // still compare in the order of their columns.
        trains.emplace(rows[1][c], text);
    }
    return trains;
}

// The outcome of one import in a form that compares as plain text. The full report is kept beside
// the two texts for tests that look at counts or at single entries.
struct Imported {
    // The key is the file name without its extension, such as "DownData_16". A file without trains
    // has no entry, so at() on a missing key throws and fails the test.
    std::map<std::string, std::multimap<std::string, std::string>> files;  // only files with trains
    ImportReport report;
    std::string leftOut;  // "trip: reason" per line
    std::string notes;
};

// Runs a whole import in memory and turns its result into text. Most tests here go through it;
// those that need another calendar, a broken file or an expected exception call importFeed()
// directly.
Imported import(std::string_view trips, std::string_view stopTimes, ImportOptions options = {},
                std::string_view frequencies = {}) {
    const MemoryFeed feed = feedOf(trips, stopTimes, frequencies);
    ImportResult result = importFeed(feed, options);
    Imported out;
    // The import hands back all 56 files even when most have no train. This is an EXPECT and not
    // an ASSERT because a fatal assertion returns from the function without a value, which does
    // not compile in a function that returns one.
    EXPECT_EQ(result.files.size(), 56u);
    for (const auto& file : result.files) {
        // Four characters are cut for ".txt". Only files with trains are parsed, so the empty ones
        // do not clutter what written() prints.
        if (file.trains > 0)
            out.files[file.name.substr(0, file.name.size() - 4)] = trainsOf(file.bytes);
    }
    for (const LeftOut& l : result.report.leftOut)
        out.leftOut += l.trip + ": " + l.reason + "\n";
    for (const LeftOut& l : result.report.notes)
        out.notes += l.trip + ": " + l.reason + "\n";
    // The report is moved last, since the loops above still read its leftOut and notes, and a
    // moved-from report could have lost them.
    out.report = std::move(result.report);
    return out;
}

// The files a train was written into, with its column there, one per line.
std::string written(const Imported& imported) {
    // Lines are sorted by file name and then by train number, not by the order of the feed.
    // Expected texts must follow that: in the TrainNumbers case trip c comes first because its
    // number is 0000, although a and b stand before it in trips.txt.
    std::string text;
    for (const auto& [file, trains] : imported.files) {
        for (const auto& [number, column] : trains)
            text += file + " " + number + ": " + column + "\n";
    }
    return text;
}

// One feed and everything the import should make of it. The two defaulted members let a case leave
// them out: empty notes then assert that nothing was noted, and empty frequencies mean that the
// feed has no frequencies.txt.
struct RuleCase {
    const char* name;
    std::string_view trips;
    std::string_view stopTimes;
    std::string_view written;  // as written() gives it
    std::string_view leftOut;
    std::string_view notes = {};
    std::string_view frequencies = {};
};

// GoogleTest finds this overload through the namespace of the parameter's type and uses it in
// failure messages. Without it the struct would be printed as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.name;
}

class ImportRule : public ::testing::TestWithParam<RuleCase> {};

// The three texts are compared whole, so an extra train, file, reason or note fails a case just as
// a missing one does. A new message in the importer can therefore break cases that are about
// something else.
TEST_P(ImportRule, WritesExactlyTheseTrainsAndReportsTheRest) {
    const Imported imported =
        import(GetParam().trips, GetParam().stopTimes, {}, GetParam().frequencies);
    EXPECT_EQ(written(imported), GetParam().written);
    EXPECT_EQ(imported.leftOut, GetParam().leftOut);
    EXPECT_EQ(imported.notes, GetParam().notes);
}

// A train is written into several files when its stops stand in order on several lines, so one
// trip may expect many rows. Blank times are shared out between timed neighbours: trip d1 of
// BlankTimesInterpolated has distances 0, 5.5, 10 and 40 over 60 minutes, giving 8.25 and 15
// minutes, hence 0608 and 0615. Trip p1 has no distances, so its two blank stops take a third and
// two thirds of the hour, 0620 and 0640.
const RuleCase kRules[] = {
    {"KtxOverSharedStationsGoesToTheHighSpeedLineOnly", "k1,K,D,101\n",
     "k1,1,SEOUL1,,06:00:00\nk1,2,GWM,06:15:00,06:16:00\nk1,3,DJ,07:00:00,07:01:00\n"
     "k1,4,DDG,07:50:00,07:51:00\nk1,5,BS,08:40:00,\n",
     "DownData_16 0101: 0002 0001=0600 1000=0616 0005=9999 0010=0701 0012=9999 0013=9999 "
     "0015=0751 0017=9999 0019=9999 0020=0840\n",
     ""},
    {"SameStopsOnTwoLinesGoIntoBoth", "k2,K,D,103\n",
     "k2,1,SEOUL,,06:00:00\nk2,2,DJ,07:00:00,07:01:00\nk2,3,BS,08:40:00,08:40:00\n",
     "DownData_00 0103: 0002 0001=0600 0002=9999 0135=9999 0003=9999 0141=9999 0243=9999 "
     "0004=9999 0248=9999 0005=9999 0142=9999 0006=9999 0007=9999 0008=9999 0009=9999 "
     "0010=0701 0022=9999 0300=9999 0245=9999 0309=9999 0011=9999 0128=9999 0133=9999 "
     "0012=9999 0310=9999 0311=9999 0013=9999 0312=9999 0230=9999 0014=9999 0313=9999 "
     "0223=9999 0023=9999 0015=9999 0024=9999 0317=9999 0016=9999 0272=9999 0017=9999 0018=9999 "
     "0215=9999 0224=9999 0210=9999 0019=9999 0143=9999 0020=0840\n"
     "DownData_16 0103: 0002 0001=0600 1000=9999 0005=9999 0010=0701 0012=9999 0013=9999 "
     "0015=9999 0017=9999 0019=9999 0020=0840\n",
     ""},
    {"ThroughTrainGoesToTheJoinedLine", "m1,M,D,1201\n",
     "m1,1,SEOUL,,07:00:00\nm1,2,DJ,08:30:00,08:31:00\nm1,3,MY,10:40:00,10:41:00\n"
     "m1,4,MS,11:20:00,11:21:00\nm1,5,JJ,12:10:00,12:11:00\nm1,6,SC,13:30:00,\n",
     "DownData_20 1201: 0000 0001=0700 0002=9999 0135=9999 0003=9999 0141=9999 0243=9999 "
     "0004=9999 0248=9999 0005=9999 0142=9999 0006=9999 0007=9999 0008=9999 0009=9999 "
     "0010=0831 0022=9999 0300=9999 0245=9999 0309=9999 0011=9999 0128=9999 0133=9999 "
     "0012=9999 0310=9999 0311=9999 0013=9999 0312=9999 0230=9999 0014=9999 0313=9999 "
     "0223=9999 0023=9999 0015=9999 0024=9999 0317=9999 0016=9999 0272=9999 0017=1041 0129=9999 "
     "0056=9999 0233=9999 0057=9999 0059=1121 0234=9999 0060=9999 0061=9999 0479=9999 "
     "0130=9999 0278=9999 0062=9999 0480=9999 0481=9999 0131=9999 0482=9999 0063=1211 "
     "0484=9999 0064=9999 0486=9999 0136=9999 0065=9999 0066=9999 0067=9999 0068=9999 "
     "0051=1330\n",
     ""},
    {"UpDirectionAndTrimmedParenthesisedNames", "m2,M,D,1202\n",
     "m2,1,SUWON,,09:00:00\nm2,2,YDP,09:20:00,09:21:00\nm2,3,SEOUL,09:30:00,\n",
     "UpData_00 1202: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_20 1202: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_21 1202: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_22 1202: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_23 1202: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_24 1202: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n",
     ""},
    {"RowsOfTripsInAnyOrderAreTakenByTripAndSequence", "m4,M,D,1206\nb1,B,D,1\n",
     "m4,3,SEOUL,09:30:00,\nb1,2,YDP,10:00:00,\nm4,1,SUWON,,09:00:00\nb1,1,SEOUL,,09:50:00\n"
     "m4,2,YDP,09:20:00,09:21:00\n",
     "UpData_00 1206: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_20 1206: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_21 1206: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_22 1206: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_23 1206: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n"
     "UpData_24 1206: 0000 0003=0900 0135=9999 0002=0921 0001=0930\n",
     "b1: not a rail route (route_type 3)\n"},
    {"CheonanIsNotCheonanAsan", "k3,K,D,105\n",
     "k3,1,SEOUL,,06:00:00\nk3,2,CA,06:40:00,06:41:00\nk3,3,NOMATCH,06:45:00,06:46:00\n",
     "DownData_00 0105: 0002 0001=0600 0002=9999 0135=9999 0003=9999 0141=9999 0243=9999 "
     "0004=9999 0248=9999 0005=0641\nDownData_20 0105: 0002 0001=0600 0002=9999 0135=9999 "
     "0003=9999 0141=9999 0243=9999 0004=9999 0248=9999 0005=0641\nDownData_21 0105: 0002 "
     "0001=0600 0002=9999 0135=9999 0003=9999 0141=9999 0243=9999 0004=9999 0248=9999 "
     "0005=0641\nDownData_22 0105: 0002 0001=0600 0002=9999 0135=9999 0003=9999 0141=9999 "
     "0243=9999 0004=9999 0248=9999 0005=0641\nDownData_23 0105: 0002 0001=0600 0002=9999 "
     "0135=9999 0003=9999 0141=9999 0243=9999 0004=9999 0248=9999 0005=0641\nDownData_24 "
     "0105: 0002 0001=0600 0002=9999 0135=9999 0003=9999 0141=9999 0243=9999 0004=9999 "
     "0248=9999 0005=0641\n",
     ""},
    {"TimesPastMidnight", "k4,K,D,107\nk5,K,D,109\n",
     "k4,1,SEOUL,,23:50:00\nk4,2,GWM,24:05:30,24:06:59\nk4,3,CAS,33:59:59,\n"
     "k5,1,SEOUL,,23:50:00\nk5,2,GWM,34:00:00,34:00:00\n",
     // Line 17 has 광명 and 천안아산 too, but not 서울: its part is inside line 16's.
     "DownData_16 0107: 0002 0001=2350 1000=3006 0005=3959\n",
     "k5: a time later than 33:59 (34:00:00 at stop GWM), which no cell can hold\n"},
    // A blank time is interpolated: the train stops there.
    {"StopWithoutTimeIsInterpolated", "k6,K,D,111\n",
     "k6,1,SEOUL,,06:00:00\nk6,2,GWM,,\nk6,3,CAS,06:40:00,\n",
     "DownData_16 0111: 0002 0001=0600 1000=0620 0005=0640\n", "",
     "k6: no time at 1 stop; interpolated between the timed stops around\n"},
    {"UnknownStationIsSkipped", "k7,K,D,113\n",
     "k7,1,SEOUL,,06:00:00\nk7,2,NOWHERE,06:10:00,06:10:00\nk7,3,GWM,06:20:00,\n",
     "DownData_16 0113: 0002 0001=0600 1000=0620\n", ""},
    {"ClassesByName", "s1,S,D,1001\nn1,N,D,1203\nt1,T,D,1801\nx1,X,D,1\nb1,B,D,2\n",
     "s1,1,MY,,10:00:00\ns1,2,MS,10:30:00,\nn1,1,MY,,11:00:00\nn1,2,MS,11:30:00,\n"
     "t1,1,MY,,12:00:00\nt1,2,MS,12:30:00,\nx1,1,MY,,13:00:00\nx1,2,MS,13:30:00,\n"
     "b1,1,MY,,14:00:00\nb1,2,MS,14:30:00,\n",
     "DownData_20 1001: 0001 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 0059=1030\n"
     "DownData_20 1203: 0000 0017=1100 0129=9999 0056=9999 0233=9999 0057=9999 0059=1130\n"
     "DownData_20 1801: 0003 0017=1200 0129=9999 0056=9999 0233=9999 0057=9999 0059=1230\n",
     "x1: the train class cannot be told from the route and trip names\n"
     "b1: not a rail route (route_type 3)\n"},
    {"RunningDaysFromCalendarAndExceptions",
     "f1,M,FRI,1205\nw1,S,WKND,1003\nfs,K,FS,115\no1,M,OFRI,1207\nwd,M,WEEKDAYS,1209\n"
     "dm,M,DMINUS,1211\nts,T,SUN,1803\n",
     "f1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\nw1,1,MY,,10:10:00\nw1,2,MS,10:40:00,\n"
     "fs,1,SEOUL,,10:00:00\nfs,2,GWM,10:15:00,\no1,1,MY,,10:20:00\no1,2,MS,10:50:00,\n"
     "wd,1,MY,,10:30:00\nwd,2,MS,11:00:00,\ndm,1,MY,,10:40:00\ndm,2,MS,11:10:00,\n"
     "ts,1,MY,,10:50:00\nts,2,MS,11:20:00,\n",
     "DownData_16 0115: 1012 0001=1000 1000=1015\n"
     "DownData_20 1003: 0111 0017=1010 0129=9999 0056=9999 0233=9999 0057=9999 0059=1040\n"
     "DownData_20 1205: 1000 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 0059=1030\n"
     "DownData_20 1207: 1000 0017=1020 0129=9999 0056=9999 0233=9999 0057=9999 0059=1050\n",
     "wd: runs Mon+Tue+Wed+Thu+Fri, days no RunCode can say\n"
     "dm: runs Mon+Tue+Thu+Fri+Sat+Sun, days no RunCode can say\n"
     "ts: 통일호 runs only daily in the timetable files; this one runs Sun\n"},
    {"TrainNumbers", "a,K,D,7\nb,K,D,KTX 123\nc,K,D,\nd,K,D,7\n",
     "a,1,SEOUL,,06:00:00\na,2,GWM,06:10:00,\nb,1,SEOUL,,07:00:00\nb,2,GWM,07:10:00,\n"
     "c,1,SEOUL,,08:00:00\nc,2,GWM,08:10:00,\nd,1,SEOUL,,09:00:00\nd,2,GWM,09:10:00,\n",
     "DownData_16 0000: 0002 0001=0800 1000=0810\n"
     "DownData_16 0007: 0002 0001=0600 1000=0610\n"
     "DownData_16 0007: 0002 0001=0900 1000=0910\n"
     "DownData_16 0123: 0002 0001=0700 1000=0710\n",
     "",
     "b: trip_short_name \"KTX 123\" is not one to four digits; train number 0123 from its "
     "trip_short_name\n"
     "c: trip_short_name \"\" is not one to four digits; train number 0000 written\n"
     "d: shares train number 0007 with trip a in DownData_16.txt\n"},
    // One train split into a trip per service day is one column on the days of them all.
    {"TripsOfOneTrainOnTwoServicesAreOneColumn", "sa,M,SAT,1221\nsu,M,SUN,1221\n",
     "sa,1,MY,,10:00:00\nsa,2,MS,10:30:00,\nsu,1,MY,,10:00:00\nsu,2,MS,10:30:00,\n",
     "DownData_20 1221: 0110 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 0059=1030\n", ""},
    {"TripsOfEveryDayAreOneDailyColumn",
     "d1,M,MON,1223\nd2,M,TUE,1223\nd3,M,WED,1223\nd4,M,THU,1223\nd5,M,FRI,1223\n"
     "d6,M,SAT,1223\nd7,M,SUN,1223\n",
     "d1,1,MY,,10:00:00\nd1,2,MS,10:30:00,\nd2,1,MY,,10:00:00\nd2,2,MS,10:30:00,\n"
     "d3,1,MY,,10:00:00\nd3,2,MS,10:30:00,\nd4,1,MY,,10:00:00\nd4,2,MS,10:30:00,\n"
     "d5,1,MY,,10:00:00\nd5,2,MS,10:30:00,\nd6,1,MY,,10:00:00\nd6,2,MS,10:30:00,\n"
     "d7,1,MY,,10:00:00\nd7,2,MS,10:30:00,\n",
     "DownData_20 1223: 0000 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 0059=1030\n", ""},
    // Monday to Friday is no RunCode: the train is left out once, not written as two wrong ones.
    {"TripsOfMondayToFridayAreLeftOutAsOneTrain",
     "d1,M,MON,1225\nd2,M,TUE,1225\nd3,M,WED,1225\nd4,M,THU,1225\nd5,M,FRI,1225\n",
     "d1,1,MY,,10:00:00\nd1,2,MS,10:30:00,\nd2,1,MY,,10:00:00\nd2,2,MS,10:30:00,\n"
     "d3,1,MY,,10:00:00\nd3,2,MS,10:30:00,\nd4,1,MY,,10:00:00\nd4,2,MS,10:30:00,\n"
     "d5,1,MY,,10:00:00\nd5,2,MS,10:30:00,\n",
     "",
     "d1: runs Mon+Tue+Wed+Thu+Fri, days no RunCode can say; one train with 4 more trips of "
     "the same number and stop times\n"},
    // Another time, or another number, is another train.
    {"OtherTimesOrNumbersAreOtherTrains", "sa,M,SAT,1227\nsu,M,SUN,1227\nfr,M,FRI,1229\n",
     "sa,1,MY,,10:00:00\nsa,2,MS,10:30:00,\nsu,1,MY,,10:00:00\nsu,2,MS,10:31:00,\n"
     "fr,1,MY,,10:00:00\nfr,2,MS,10:30:00,\n",
     "DownData_20 1227: 0100 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 0059=1030\n"
     "DownData_20 1227: 0010 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 0059=1031\n"
     "DownData_20 1229: 1000 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 0059=1030\n",
     "", "su: shares train number 1227 with trip sa in DownData_20.txt\n"},
    // Every run from start_time, every headway_secs, while before end_time, exact_times or not.
    {"FrequenciesGiveEveryRun", "f1,K,D,131\nf2,K,D,133\n",
     "f1,1,SEOUL,,06:00:00\nf1,2,GWM,06:15:00,06:16:00\nf1,3,CAS,06:40:00,\n"
     "f2,1,SEOUL,,00:00:00\nf2,2,GWM,00:14:00,\n",
     "DownData_16 0131: 0002 0001=0700 1000=0716 0005=0740\n"
     "DownData_16 0131: 0002 0001=0730 1000=0746 0005=0810\n"
     "DownData_16 0131: 0002 0001=0800 1000=0816 0005=0840\n"
     "DownData_16 0133: 0002 0001=2300 1000=2314\n"
     "DownData_16 0133: 0002 0001=2340 1000=2354\n",
     "", "", "f1,07:00:00,08:30:00,1800,1\nf2,23:00:00,24:00:00,2400,0\n"},
    // By shape_dist_traveled where every stop has it, else by the place in the sequence;
    // rounded down to the minute.
    {"BlankTimesInterpolated", "p1,K,D,141\nd1,K,D,143\n",
     "p1,1,SEOUL,,06:00:00\np1,2,GWM,,\np1,3,CAS,,\np1,4,DJ,07:00:00,\n"
     "d1,1,SEOUL,,06:00:00,0\nd1,2,GWM,,,5.5\nd1,3,CAS,,,10\nd1,4,DJ,07:00:00,,40\n",
     "DownData_16 0141: 0002 0001=0600 1000=0620 0005=0640 0010=0700\n"
     "DownData_16 0143: 0002 0001=0600 1000=0608 0005=0615 0010=0700\n",
     "",
     "p1: no time at 2 stops; interpolated between the timed stops around\n"
     "d1: no time at 2 stops; interpolated between the timed stops around\n"},
    {"NoTimeAtTheFirstOrLastStopIsLeftOut", "e1,K,D,145\ne2,K,D,147\n",
     "e1,1,SEOUL,,\ne1,2,GWM,06:10:00,06:10:00\ne1,3,CAS,06:40:00,\n"
     "e2,1,SEOUL,,06:00:00\ne2,2,GWM,06:10:00,06:10:00\ne2,3,CAS,,\n",
     "",
     "e1: no time at its first or last stop, so its times cannot be told\n"
     "e2: no time at its first or last stop, so its times cannot be told\n"},
    // ITX-마음 and ITX-청춘 run the 새마을 service, SRT the high-speed one.
    {"ClassesOfTodaysNetwork", "i1,IM,D,1011\ni2,IC,D,1013\nr1,SR,D,301\n",
     "i1,1,MY,,10:00:00\ni1,2,MS,10:30:00,\ni2,1,MY,,11:00:00\ni2,2,MS,11:30:00,\n"
     "r1,1,SEOUL,,06:00:00\nr1,2,GWM,06:10:00,\n",
     "DownData_16 0301: 0002 0001=0600 1000=0610\n"
     "DownData_20 1011: 0001 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 0059=1030\n"
     "DownData_20 1013: 0001 0017=1100 0129=9999 0056=9999 0233=9999 0057=9999 0059=1130\n",
     ""},
    // A look-up would list 서울 12:00 to 광명 09:00; an unmatched stop's time counts as well,
    // and so does a departure before the arrival at one stop.
    {"TimesGoingBackwardsAreLeftOut", "b1,K,D,117\nb2,K,D,119\nb3,K,D,121\nb4,K,D,123\n",
     "b1,1,SEOUL,,12:00:00\nb1,2,GWM,09:00:00,\n"
     "b2,1,SEOUL,,06:00:00\nb2,2,NOWHERE,07:00:00,07:00:00\nb2,3,GWM,06:30:00,\n"
     "b3,1,SEOUL,,06:00:00\nb3,2,GWM,06:20:00,06:19:00\nb3,3,CAS,06:40:00,\n"
     "b4,1,SEOUL,,06:00:00\nb4,2,GWM,06:00:00,06:00:00\nb4,3,CAS,06:00:00,\n",
     "DownData_16 0123: 0002 0001=0600 1000=0600 0005=0600\n",
     "b1: times go backwards along the trip (09:00:00 at stop GWM after 12:00:00 at stop "
     "SEOUL)\n"
     "b2: times go backwards along the trip (06:30:00 at stop GWM after 07:00:00 at stop "
     "NOWHERE)\n"
     "b3: times go backwards along the trip (06:19:00 at stop GWM after 06:20:00 at stop "
     "GWM)\n"},
    {"StopSequenceGivenTwice", "d1,K,D,125\n",
     "d1,1,SEOUL,,06:00:00\nd1,2,GWM,06:10:00,\nd1,2,CAS,06:30:00,\n", "",
     "d1: stop_sequence 2 given twice\n"},
    {"NoLineInStopOrder", "z1,M,D,1213\nz2,M,D,1215\n",
     "z1,1,MS,,06:00:00\nz1,2,GJ,09:00:00,\n"
     "z2,1,SEOUL,,06:00:00\nz2,2,NOWHERE,07:00:00,\n",
     "",
     "z1: runs along no catalogue line in stop order\n"
     "z2: calls at fewer than two catalogue stations\n"},
};

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// ASCII letters and digits only. GoogleTest rejects names with spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Feeds, ImportRule, ::testing::ValuesIn(kRules),
                         [](const auto& row) { return std::string(row.param.name); });

// Both trips call at NOMATCH and only trip a at NOWHERE, so the expected order differs from the
// order of the calls in trip a and of the rows in stops.txt, where NOWHERE comes first.
TEST(ImportReport, ListsUnmatchedStopsWithTheirTripsMostFirst) {
    const Imported imported =
        import("a,K,D,101\nb,K,D,103\n",
               "a,1,SEOUL,,06:00:00\na,2,NOWHERE,06:05:00,06:05:00\na,3,NOMATCH,06:08:00,"
               "06:08:00\na,4,GWM,06:10:00,\nb,1,SEOUL,,07:00:00\nb,2,NOMATCH,07:05:00,07:05:00\n"
               "b,3,GWM,07:10:00,\n");
    ASSERT_EQ(imported.report.unmatched.size(), 2u);
    EXPECT_EQ(imported.report.unmatched[0].id, "NOMATCH");
    EXPECT_EQ(imported.report.unmatched[0].trips, 2);
    EXPECT_EQ(imported.report.unmatched[1].id, "NOWHERE");
    // Stops are counted once however many trips call at them, and a stop of stops.txt that no trip
    // calls at is not counted, even if its name would match.
    EXPECT_EQ(imported.report.stopsMatched, 2);  // SEOUL and GWM
    const std::string summary = reportSummary(imported.report);
    EXPECT_NE(summary.find("  NOMATCH 천안 아산: 2 trips\n  NOWHERE 어딘가: 1 trip\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Trips: 2 read: would write 2 into 1 files, 0 left out"),
              std::string::npos)
        << summary;
}

TEST(ImportOptions, StationsFileMapsWhatNamesDoNot) {
    ImportOptions options;
    // One row gives a station by name and the other by its four-digit code, so both ways of naming
    // a catalogue station are read here.
    options.stations =
        readStationsFile("stations.csv", "stop_id,station\nNOWHERE,광명\nNOMATCH,0005\n");
    ASSERT_EQ(options.stations.size(), 2u);
    EXPECT_EQ(stationName(options.stations[1].station), u"천안");  // a code names its first row
    const Imported imported =
        import("a,K,D,101\n", "a,1,SEOUL,,06:00:00\na,2,NOWHERE,06:10:00,\n", options);
    // NOWHERE lands in the row of code 1000, which is 광명. Without the stations file the trip would
    // have one known station left and be left out for calling at fewer than two.
    EXPECT_EQ(written(imported), "DownData_16 0101: 0002 0001=0600 1000=0610\n");
    EXPECT_TRUE(imported.report.unmatched.empty());

    try {
        readStationsFile("stations.csv", "stop_id,station\nA,서울\nB,천안아산역사\n");
        ADD_FAILURE() << "an unknown station was taken";
    } catch (const FeedError& e) {
        EXPECT_STREQ(e.what(),
                     "stations.csv:3:2: \"천안아산역사\" is no catalogue station name or code");
    }
}

TEST(ImportOptions, DateWritesThatDaysTrainsAsDaily) {
    ImportOptions options;
    // Assigning 0 makes the optional hold a value and returns the optional itself, so the
    // dereference gives parseDate() an int to fill in. Dereferencing an empty optional would be
    // undefined.
    ASSERT_TRUE(parseDate("20260107", *(options.date = 0)));  // a Wednesday
    const Imported imported =
        import("wd,M,WEEKDAYS,1209\nf1,M,FRI,1205\ndm,M,DMINUS,1211\n",
               "wd,1,MY,,10:30:00\nwd,2,MS,11:00:00,\nf1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\n"
               "dm,1,MY,,10:40:00\ndm,2,MS,11:10:00,\n",
               options);
    // Only trip wd runs that day: FRI does not run on Wednesdays, and DMINUS has 7 January taken
    // out by calendar_dates.txt. The RunCode is 0000, daily, although the service runs Monday to
    // Friday, which a whole week's reading would have to leave out.
    EXPECT_EQ(written(imported),
              "DownData_20 1209: 0000 0017=1030 0129=9999 0056=9999 0233=9999 0057=9999 "
              "0059=1100\n");
    // A trip that does not run on the date is counted on its own and gets no reason, so leftOut
    // stays empty while tripsNotRunning is 2.
    EXPECT_EQ(imported.leftOut, "");
    EXPECT_EQ(imported.report.tripsNotRunning, 2);
}

TEST(ImportOptions, WeekOfChoosesTheDaysAndACalendarWithoutADayIsRefused) {
    ImportOptions options;
    int day = 0;
    ASSERT_TRUE(parseDate("20260109", day));
    options.weekOf = day;  // Friday to Thursday: still every weekday once
    const Imported imported =
        import("f1,M,FRI,1205\n", "f1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\n", options);
    EXPECT_EQ(imported.report.firstDay, day);
    EXPECT_EQ(imported.report.why, "the week given by --week-of");
    // The first four characters of the column are the RunCode. It still says Friday alone although
    // the week read now begins on a Friday, so the digits follow the weekday of each date and not
    // its place in the week.
    EXPECT_EQ(imported.files.at("DownData_20").find("1205")->second.substr(0, 4), "1000");

    MemoryFeed feed;
    feed.add("stops.txt", std::string(kStops));
    feed.add("routes.txt", std::string(kRoutes));
    // The only entry takes a day away and there is no calendar.txt, so no service has a single
    // running day. With exception_type 1 the same row would give the feed one.
    feed.add("calendar_dates.txt", "service_id,date,exception_type\nX,20260107,2\n");
    feed.add("trips.txt", "trip_id,route_id,service_id\n");
    feed.add("stop_times.txt", "trip_id,stop_sequence,stop_id,arrival_time,departure_time\n");
    try {
        importFeed(feed, {});
        ADD_FAILURE() << "a calendar without a day was taken";
    } catch (const FeedError& e) {
        // The error names calendar.txt although this feed does not contain it; the test checks the
        // file it blames and leaves the wording open.
        EXPECT_EQ(e.file, "calendar.txt");
    }
}

// A --date or --week-of that no service runs in is a typo, not an empty set.
TEST(ImportOptions, DaysOutsideTheCalendarAreRefusedWithItsRange) {
    // The service's range in calendar.txt, 2026-01-05 to 2026-12-27, is the one both messages
    // quote. The dates in calendar_dates.txt lie inside it and do not widen it.
    const MemoryFeed feed = feedOf("f1,M,FRI,1205\n", "f1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\n");
    struct Case {
        const char* date;
        bool week;
        const char* message;
    };
    for (const Case& c :
         {Case{"20620105", true,
               "--week-of 2062-01-05 is outside the feed's calendar, which runs from 2026-01-05 "
               "to 2026-12-27"},
          Case{"20251230", false,
               "--date 2025-12-30 is outside the feed's calendar, which runs from 2026-01-05 to "
               "2026-12-27"}}) {
        ImportOptions options;
        int day = 0;
        ASSERT_TRUE(parseDate(c.date, day));
        (c.week ? options.weekOf : options.date) = day;
        try {
            importFeed(feed, options);
            ADD_FAILURE() << c.date << " was taken";
        } catch (const OutsideCalendar& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A week that reaches into the calendar is read.
    ImportOptions options;
    // 3 January 2026 is a Saturday, so the week read runs to Friday the 9th. Its first two days
    // lie before the calendar begins, but the Friday is inside, and trip f1 runs on it.
    ASSERT_TRUE(parseDate("20260103", *(options.weekOf = 0)));
    EXPECT_EQ(importFeed(feed, options).report.tripsWritten, 1);
}

// The default week is where the trains run, weekday flags and dates together: a weekend
// service that starts early does not make the first week the one read.
TEST(ImportWeek, IsTheFirstWeekWithTheMostTripsRunning) {
    // WK, SA and EXTRA are not in the shared calendars, so this feed is complete only after the
    // two replacements below. It must not be imported before them.
    MemoryFeed feed = feedOf("w1,M,WK,1231\nw2,M,WK,1233\ns1,M,SA,1235\nx1,M,EXTRA,1237\n",
                             "w1,1,MY,,10:00:00\nw1,2,MS,10:30:00,\nw2,1,MY,,11:00:00\n"
                             "w2,2,MS,11:30:00,\ns1,1,MY,,12:00:00\ns1,2,MS,12:30:00,\n"
                             "x1,1,MY,,13:00:00\nx1,2,MS,13:30:00,\n");
    // Saturdays from 2014-03-22 on; the weekday trains only from Wednesday 2014-04-02; one
    // extra run on Thursday 2014-04-17 makes that week the busiest.
    feed = with(feed, "calendar.txt",
                "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,"
                "end_date\nSA,0,0,0,0,0,1,0,20140322,20141227\nWK,1,1,1,1,1,0,0,20140402,"
                "20141226\n");
    // EXTRA is defined by its one added date alone and has no row in calendar.txt. The removed
    // date falls in June and so does not touch the weeks that compete here.
    feed = with(feed, "calendar_dates.txt",
                "service_id,date,exception_type\nEXTRA,20140417,1\nWK,20140602,2\n");
    const ImportResult result = importFeed(feed, {});
    // Two weekday trains on five days make 10 runs, the Saturday train adds 1 and the extra train
    // 1, which is 12. A full week before it, such as the one from 7 April, has 11, and the week
    // from 31 March fewer still, since its weekday trains start on Wednesday.
    EXPECT_EQ(dateText(result.report.firstDay), "2014-04-14");
    const std::string summary = reportSummary(result.report);
    EXPECT_EQ(summary.substr(0, summary.find('\n') + 1),
              "Read running days over 2014-04-14 to 2014-04-20, the first Monday-to-Sunday week "
              "with the most rail trips running (12 runs over its days).\n");
    // The weekday trains run Mon-Fri and the extra one Thursday alone: no RunCode says those.
    EXPECT_EQ(result.report.tripsWritten, 1);
    // Each of the four trips runs on some day of the chosen week, so the three that are not
    // written count as left out and not as idle.
    EXPECT_EQ(result.report.tripsNotRunning, 0);
}

// Each trip once: read = would write + merged + left out + not running, and a train that one
// file cannot take but another does is written.
TEST(ImportReport, CountsEachTripOnce) {
    // One trip for each way of being counted: sa is written, su is merged into it, wd has days
    // that no RunCode can say, and the bus is not rail. The bus needs no stop times, since its
    // route type already decides.
    std::string trips = "sa,M,SAT,1221\nsu,M,SUN,1221\nwd,M,WEEKDAYS,1209\nno,B,D,9\n";
    std::string times =
        "sa,1,MY,,10:00:00\nsa,2,MS,10:30:00,\nsu,1,MY,,10:00:00\n"
        "su,2,MS,10:30:00,\nwd,1,MY,,10:30:00\nwd,2,MS,11:00:00,\n";
    // 99 KTX 서울 - 광명 and, last, one 서울 - 대전 - 부산, which stands in line 16 and 경부선:
    // line 16 has no place left for it, 경부선 has.
    for (int i = 0; i < 100; ++i) {
        const std::string id = std::string("k") + std::to_string(i);
        char at[16];
        std::snprintf(at, sizeof at, "%02d:%02d:00", 5 + i / 10, i % 10 * 5);
        // Numbers run over the odd values from 101 to 299, so no two trips share one and no note
        // about shared numbers appears.
        trips += id + ",K,D," + std::to_string(101 + 2 * i) + "\n";
        times += id + ",1,SEOUL,," + at + "\n" +
                 (i < 99 ? id + ",2,GWM,23:00:00,\n"
                         : id + ",2,DJ,23:00:00,23:00:00\n" + id + ",3,BS,23:50:00,\n");
    }
    const Imported imported = import(trips, times);
    const ImportReport& r = imported.report;
    // The 100 KTX trips and the four listed first make 104. Written are the 100 and sa, merged is
    // su, left out are wd and the bus: 101 + 1 + 2 = 104.
    EXPECT_EQ(r.tripsRead, 104);
    EXPECT_EQ(r.tripsMerged, 1);
    EXPECT_EQ(r.tripsWritten, 101);
    EXPECT_EQ(r.leftOut.size(), 2u);  // wd and the bus
    EXPECT_EQ(r.tripsRead, r.tripsWritten + r.tripsMerged + static_cast<int>(r.leftOut.size()) +
                               r.tripsNotRunning);
    ASSERT_EQ(r.merged.size(), 1u);
    // The trip listed later is the one reported as merged; its days go into the column of the
    // earlier one.
    EXPECT_EQ(r.merged[0].trip, "su");
    EXPECT_EQ(r.merged[0].reason, "one train with trip sa: the same number and stop times");
    // Being over the limit in one file is only a note while another file takes the train. It
    // becomes a left-out reason when no file does, as in the ImportLimit test.
    EXPECT_NE(imported.notes.find("k99: over the limit of 99 trains in DownData_16.txt; written "
                                  "in its other files\n"),
              std::string::npos)
        << imported.notes;
    // The three files are DownData_16 with 99 trains, DownData_00 with k99 and DownData_20 with
    // the merged 무궁화호.
    EXPECT_NE(reportSummary(r).find("Trips: 104 read: would write 101 into 3 files, 1 merged into "
                                    "the train of another, 2 left out, 0 not running then\n"),
              std::string::npos)
        << reportSummary(r);
}

// Where the match went by the parent station, the report names the parent.
TEST(ImportReport, NamesTheParentStationTheMatchingUsed) {
    const Imported imported =
        import("a,K,D,101\nb,K,D,103\n",
               "a,1,SEOUL1,,06:00:00\na,2,FAR2,06:05:00,06:05:00\na,3,GWM,06:10:00,\n"
               "b,1,SEOUL,,07:00:00\nb,2,FAR,07:05:00,07:05:00\nb,3,GWM,07:10:00,\n");
    // Trip a calls at the platform FAR2 and trip b at its parent FAR. Both are counted under the
    // parent, giving one entry with two trips and not two entries with one each.
    ASSERT_EQ(imported.report.unmatched.size(), 1u);
    EXPECT_EQ(imported.report.unmatched[0].id, "FAR");
    EXPECT_EQ(imported.report.unmatched[0].name, "먼곳역");
    EXPECT_EQ(imported.report.unmatched[0].trips, 2);
    EXPECT_EQ(imported.report.stopsMatched, 2);  // 서울 (by its parent) and 광명
}

TEST(ImportOptions, StationsFileTakesATrailingStationWordAndLeavesStopsOut) {
    ImportOptions options;
    // Three kinds of row: a name with the trailing 역, which is dropped before the catalogue is
    // searched, a "-" that takes the stop out on purpose, and a parent station whose row also
    // holds for its platforms.
    options.stations = readStationsFile("stations.csv",
                                        "stop_id,station\nNOWHERE,광명역\nNOMATCH,-\nFAR,대전역\n");
    ASSERT_EQ(options.stations.size(), 3u);
    EXPECT_EQ(stationName(options.stations[0].station), u"광명");
    EXPECT_EQ(options.stations[1].station, kLeftOutStation);
    // FAR2 goes by its parent, FAR.
    const Imported imported = import("a,K,D,101\n",
                                     "a,1,SEOUL,,06:00:00\na,2,NOWHERE,06:10:00,06:10:00\n"
                                     "a,3,NOMATCH,06:20:00,06:20:00\na,4,FAR2,07:00:00,\n",
                                     options);
    // NOMATCH leaves no trace in the column, though the train calls there at 06:20. The 9999 at
    // 0005 is only the station passed between 광명 and 대전.
    EXPECT_EQ(written(imported),
              "DownData_16 0101: 0002 0001=0600 1000=0610 0005=9999 0010=0700\n");
    // A stop left out by hand is settled, so it is counted in stopsLeftOut and not listed among
    // the stops that still want a mapping.
    EXPECT_TRUE(imported.report.unmatched.empty());
    EXPECT_EQ(imported.report.stopsLeftOut, 1);
    EXPECT_NE(reportSummary(imported.report)
                  .find("Stops: 3 matched (3 stations), 0 not matched, 1 left out by the "
                        "stations file\n"),
              std::string::npos)
        << reportSummary(imported.report);
}

TEST(ImportOptions, RouteTypesSayWhichRoutesAreRail) {
    const std::string_view trips = "f1,F,D,1241\n";
    const std::string_view times = "f1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\n";
    EXPECT_EQ(import(trips, times).leftOut, "f1: not a rail route (route_type 1)\n");
    ImportOptions options;
    // The given types replace the default ones. value() throws if the text does not parse, so a
    // mistake in the literal fails the test at once.
    options.railTypes = parseRouteTypes("1,100-117").value();
    EXPECT_EQ(written(import(trips, times, options)),
              "DownData_20 1241: 0000 0017=1000 0129=9999 0056=9999 0233=9999 0057=9999 "
              "0059=1030\n");
    options.railTypes = parseRouteTypes("3").value();
    // The reason quotes the types in force, here 3, and not the defaults, because route F has type
    // 1 and the options now accept only 3.
    EXPECT_EQ(import(trips, times, options).report.emptyReason,
              "the feed has no trip on a rail route (route_type 3; --route-types names others)");

    // Each entry becomes a range with both ends included, so a single number is a range from
    // itself to itself. The refused texts below are an empty list, an empty last entry, a word, a
    // range running backwards, a negative number and a wrong separator.
    EXPECT_EQ(parseRouteTypes("2,100-117"), (std::vector<std::pair<int, int>>{{2, 2}, {100, 117}}));
    for (const char* bad : {"", "2,", "x", "117-100", "-1", "2;3"})
        EXPECT_FALSE(parseRouteTypes(bad)) << bad;
}

// Why nothing would be written, for the error that refuses an empty set.
TEST(ImportReport, SaysWhyNothingWouldBeWritten) {
    // The reasons are tried here from the outside in: no rail trip, no matching stop, no trip
    // running on the days read, and at last trips that ran but were all left out. Each feed gets
    // past the earlier hurdles and fails at the next.
    EXPECT_EQ(import("b1,B,D,1\n", "b1,1,MY,,10:00:00\nb1,2,MS,10:30:00,\n").report.emptyReason,
              "the feed has no trip on a rail route (route_type 2, 100-117; --route-types names "
              "others)");
    EXPECT_EQ(
        import("a,K,D,1\n", "a,1,NOWHERE,,10:00:00\na,2,NOMATCH,10:30:00,\n").report.emptyReason,
        "no stop of its rail trips matches a catalogue station (--stations maps them by "
        "hand)");
    ImportOptions options;
    ASSERT_TRUE(parseDate("20260107", *(options.date = 0)));  // a Wednesday
    EXPECT_EQ(import("f1,M,FRI,1205\n", "f1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\n", options)
                  .report.emptyReason,
              "no rail trip runs on the days read");
    EXPECT_EQ(import("x1,X,D,1\n", "x1,1,MY,,10:00:00\nx1,2,MS,10:30:00,\n").report.emptyReason,
              "every trip that runs on the days read was left out");
    // An import that writes something has an empty reason, so a caller can tell the two outcomes
    // apart by this text alone.
    EXPECT_EQ(
        import("f1,M,FRI,1205\n", "f1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\n").report.emptyReason, "");
}

// Harmless departures from the format are read, and said once for the whole file; a file in
// another encoding than UTF-8 is named with its first such line.
TEST(ImportFeed, ReadsLenientlyAndNotesItOnce) {
    // The stop times are left empty because the next step replaces the file. Its header there has
    // five columns, which makes the trailing comma of each row a sixth, surplus field.
    MemoryFeed feed = feedOf("a,K,D,101\n", "");
    feed = with(feed, "stop_times.txt",
                "trip_id,stop_sequence,stop_id,arrival_time,departure_time\n"
                "a,1.000000000,SEOUL,,06:00:00,\na,2.0,GWM,06:10:00,06:10:00,\n"
                "a,3,CAS,06:40:00,,\n");
    feed = with(feed, "stops.txt",
                std::string(kStops) + "K1,\xBC\xAD\xBF\xEF,,\nK2,\xB4\xEB\xC0\xFC,,\n");
    const ImportResult result = importFeed(feed, {});
    EXPECT_EQ(result.report.tripsWritten, 1);
    // Each departure is noted once with its first line, though two stops and several rows show it.
    // Notes for stops.txt come before those for stop_times.txt, and the comparison depends on that
    // order.
    EXPECT_EQ(result.report.feedNotes,
              (std::vector<std::string>{
                  "stops.txt is not UTF-8 text (first on line 21), so its names match nothing; "
                  "convert it, e.g. from CP949",
                  "stop_times.txt: rows end with one empty field more than the header names "
                  "(first on line 2); it is ignored",
                  "stop_times.txt: stop_sequence written as a decimal (first on line 2); read as "
                  "a whole number"}));
    const std::string summary = reportSummary(result.report);
    EXPECT_NE(summary.find("\nNote: stops.txt is not UTF-8 text (first on line 21)"),
              std::string::npos)
        << summary;

    feed =
        with(feed, "stop_times.txt",
             "trip_id,stop_sequence,stop_id,arrival_time,departure_time\na,1.5,SEOUL,,06:00:00\n");
    try {
        importFeed(feed, {});
        ADD_FAILURE() << "a sequence of 1.5 was taken";
    } catch (const FeedError& e) {
        // A decimal is accepted only when its fraction is zero: 1.000000000 and 2.0 were read
        // above, while 1.5 stops the import with line and column.
        EXPECT_STREQ(e.what(), "stop_times.txt:2:2: stop_sequence \"1.5\" is not a whole number");
    }
    feed =
        with(feed, "stop_times.txt",
             "trip_id,stop_sequence,stop_id,arrival_time,departure_time\na,1,SEOUL,,06:00:00,,\n");
    try {
        importFeed(feed, {});
        ADD_FAILURE() << "two fields too many were taken";
    } catch (const FeedError& e) {
        // One surplus empty field is tolerated, two are not. The column given is 6, the first
        // field beyond the header's five.
        EXPECT_STREQ(e.what(), "stop_times.txt:2:6: a row with 7 fields under a header of 5");
    }
}

// Over 99 trains for one file: the earliest 99 stand in it, each of the others is reported.
TEST(ImportLimit, WritesTheEarliestNinetyNineAndReportsTheRest) {
    std::string trips, times;
    for (int i = 0; i < 101; ++i) {
        std::string id = "t";
        id += std::to_string(i);
        // Listed latest first, so that the order of the file is the import's own.
        const int minute = 5 * 60 + (100 - i) * 10;
        // t0 leaves at 300 + 1000 minutes, which is 21:40, and t100 at 05:00. Hours and minutes
        // are padded to two digits because a time such as "6:0:00" is refused.
        char at[32];
        std::snprintf(at, sizeof at, "%02d:%02d:00", minute / 60, minute % 60);
        char arrive[32];
        std::snprintf(arrive, sizeof arrive, "%02d:%02d:00", (minute + 5) / 60, (minute + 5) % 60);
        // Numbers follow the index and not the time: t0 is 101, t1 is 103, t2 is 105 and t100 is
        // 301. The checks below use these to tell which trips were kept.
        trips += id + ",K,D," + std::to_string(101 + 2 * i) + "\n";
        times += id + ",1,SEOUL,," + at + "\n" + id + ",2,GWM," + arrive + ",\n";
    }
    const Imported imported = import(trips, times);
    const auto& file = imported.files.at("DownData_16");
    EXPECT_EQ(file.size(), 99u);
    EXPECT_EQ(file.count("0301"), 1u);  // t100, the earliest, is in; t0 and t1 are not
    EXPECT_EQ(file.count("0101"), 0u);
    EXPECT_EQ(file.count("0103"), 0u);
    EXPECT_EQ(file.find("0105")->second.substr(0, 4), "0002");
    // The reports come in order of departure, t1 at 21:30 before t0 at 21:40, which is the reverse
    // of their order in the feed.
    EXPECT_EQ(imported.leftOut,
              "t1: over the limit of 99 trains in DownData_16.txt; the earlier ones are written\n"
              "t0: over the limit of 99 trains in DownData_16.txt; the earlier ones are written\n");
    ASSERT_EQ(imported.report.nearLimit.size(), 1u);
    // The count is of trains that wanted a place in the file, taken before the limit cuts it to
    // 99.
    EXPECT_EQ(imported.report.nearLimit[0].offered, 101);
    EXPECT_EQ(imported.report.tripsWritten, 99);
}

// A good feed with one file exchanged, and the exact error it must give. Empty bytes stand for the
// file being absent, not for a file of no length.
struct BadFeedCase {
    const char* name;
    std::string file;
    std::string bytes;
    std::string_view message;
};

void PrintTo(const BadFeedCase& c, std::ostream* out) {
    *out << c.name;
}

class BadFeed : public ::testing::TestWithParam<BadFeedCase> {};

TEST_P(BadFeed, NamesTheFileLineAndColumn) {
    // The base feed imports without an error, so the exchanged file alone accounts for the
    // exception. Its only trip is "a", which is why a row for trip "b" in frequencies.txt is
    // unknown.
    MemoryFeed feed = feedOf("a,K,D,101\n", "a,1,SEOUL,,06:00:00\na,2,GWM,06:10:00,\n");
    MemoryFeed bad;
    for (const char* name : {"stops.txt", "routes.txt", "calendar.txt", "calendar_dates.txt",
                             "trips.txt", "stop_times.txt", "frequencies.txt"}) {
        // One side is a std::string, so this compares text and not pointers. The name is tested
        // before has(), which lets a case bring in frequencies.txt even though the base feed has
        // none.
        if (name == GetParam().file) {
            if (!GetParam().bytes.empty())
                bad.add(name, GetParam().bytes);
        } else if (feed.has(name)) {
            feed.read(name, [&](std::string_view bytes) { bad.add(name, std::string(bytes)); });
        }
    }
    try {
        importFeed(bad, {});
        ADD_FAILURE() << "the feed was taken";
    } catch (const FeedError& e) {
        // EXPECT_STREQ needs text ending in a null character, which a string_view does not
        // promise, so the message is copied into a string first.
        EXPECT_STREQ(e.what(), std::string(GetParam().message).c_str());
    }
}

// Messages give the file, then line and column as far as they apply: a missing file has neither, a
// missing column only the header's line. The column is the field's place in this file's own
// header, so UnknownStop, whose stop_id stands second, reports 2. In TooManyRuns, 48 hours at 60
// seconds would be 2880 runs, over the 2000 allowed.
const BadFeedCase kBadFeeds[] = {
    {"MissingStopTimes", "stop_times.txt", "", "stop_times.txt: missing from the feed"},
    {"MissingColumn", "trips.txt", "trip_id,service_id\na,D\n",
     "trips.txt:1: no column \"route_id\""},
    {"BadTime", "stop_times.txt",
     "trip_id,stop_sequence,stop_id,arrival_time,departure_time\na,1,SEOUL,,6:0:00\n",
     "stop_times.txt:2:5: departure_time \"6:0:00\" is no time HH:MM:SS"},
    {"UnknownStop", "stop_times.txt",
     "trip_id,stop_id,stop_sequence,arrival_time,departure_time\na,SEUL,1,,06:00:00\n",
     "stop_times.txt:2:2: stop_id \"SEUL\" is not in stops.txt"},
    {"BadDate", "calendar.txt",
     "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,"
     "end_date\nD,1,1,1,1,1,1,1,20260230,20261227\n",
     "calendar.txt:2:9: start_date \"20260230\" is no date YYYYMMDD"},
    {"StopGivenTwice", "stops.txt", "stop_id,stop_name\nA,서울\nA,대전\n",
     "stops.txt:3:1: stop_id \"A\" given twice"},
    {"MalformedQuote", "routes.txt", "route_id,route_type\nK,\"2\"x\n",
     "routes.txt:2:6: a quote inside a field that is not quoted, or a quoted field followed by "
     "more text"},
    {"NoHeadway", "frequencies.txt",
     "trip_id,start_time,end_time,headway_secs\na,06:00:00,07:00:00,0\n",
     "frequencies.txt:2:4: headway_secs \"0\" is no positive number"},
    {"TooManyRuns", "frequencies.txt",
     "trip_id,start_time,end_time,headway_secs\na,00:00:00,48:00:00,60\n",
     "frequencies.txt:2:4: headway_secs \"60\" gives more than 2000 runs"},
    {"UnknownFrequencyTrip", "frequencies.txt",
     "trip_id,start_time,end_time,headway_secs\nb,06:00:00,07:00:00,600\n",
     "frequencies.txt:2:1: trip_id \"b\" is not in trips.txt"},
    {"BadDistance", "stop_times.txt",
     "trip_id,stop_sequence,stop_id,arrival_time,departure_time,shape_dist_traveled\n"
     "a,1,SEOUL,,06:00:00,-1\n",
     "stop_times.txt:2:6: shape_dist_traveled \"-1\" is no distance"},
};

// The same naming rule holds as for the import rules. The prefix "Feeds" may be used again because
// the full name also contains the fixture, here BadFeed.
INSTANTIATE_TEST_SUITE_P(Feeds, BadFeed, ::testing::ValuesIn(kBadFeeds),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tavimo::gtfs
