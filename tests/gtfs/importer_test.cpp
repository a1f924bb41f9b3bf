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
)";

constexpr std::string_view kRoutes =
    R"(route_id,route_type,route_short_name,route_long_name,route_desc
K,2,KTX-산천,,
S,101,,ITX-새마을,
M,2,무궁화호,,
N,2,,,누리로
T,2,통근열차,,
B,3,버스,,
X,2,관광열차,,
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
)";

// Wednesday 2026-01-07 off for DMINUS; OFRI runs on Friday 2026-01-09 alone.
constexpr std::string_view kCalendarDates = R"(service_id,date,exception_type
DMINUS,20260107,2
OFRI,20260109,1
)";

MemoryFeed feedOf(std::string_view trips, std::string_view stopTimes) {
    MemoryFeed feed;
    feed.add("stops.txt", std::string(kStops));
    feed.add("routes.txt", std::string(kRoutes));
    feed.add("calendar.txt", std::string(kCalendar));
    feed.add("calendar_dates.txt", std::string(kCalendarDates));
    feed.add("trips.txt", "trip_id,route_id,service_id,trip_short_name\n" + std::string(trips));
    feed.add("stop_times.txt", "trip_id,stop_sequence,stop_id,arrival_time,departure_time\n" +
                                   std::string(stopTimes));
    return feed;
}

// The trains of a written file: by train number, "RUNCODE code=cell code=cell ..." over the
// rows where the train's cell is not empty.
std::multimap<std::string, std::string> trainsOf(const std::string& bytes) {
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] != '=') {
        const std::size_t end = bytes.find("/\r\n", at);
        std::vector<std::string> fields;
        std::size_t f = at;
        for (;;) {
            const std::size_t tab = bytes.find('\t', f);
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
    for (std::size_t c = 1; c < rows[0].size(); ++c) {
        std::string text = rows[0][c];
        for (std::size_t r = 2; r < rows.size(); ++r) {
            if (!rows[r][c].empty())
                text += " " + rows[r][0] + "=" + rows[r][c];
        }
        trains.emplace(rows[1][c], text);
    }
    return trains;
}

struct Imported {
    std::map<std::string, std::multimap<std::string, std::string>> files;  // only files with trains
    ImportReport report;
    std::string leftOut;  // "trip: reason" per line
    std::string notes;
};

Imported import(std::string_view trips, std::string_view stopTimes, ImportOptions options = {}) {
    const MemoryFeed feed = feedOf(trips, stopTimes);
    ImportResult result = importFeed(feed, options);
    Imported out;
    EXPECT_EQ(result.files.size(), 56u);
    for (const auto& file : result.files) {
        if (file.trains > 0)
            out.files[file.name.substr(0, file.name.size() - 4)] = trainsOf(file.bytes);
    }
    for (const LeftOut& l : result.report.leftOut)
        out.leftOut += l.trip + ": " + l.reason + "\n";
    for (const LeftOut& l : result.report.notes)
        out.notes += l.trip + ": " + l.reason + "\n";
    out.report = std::move(result.report);
    return out;
}

// The files a train was written into, with its column there, one per line.
std::string written(const Imported& imported) {
    std::string text;
    for (const auto& [file, trains] : imported.files) {
        for (const auto& [number, column] : trains)
            text += file + " " + number + ": " + column + "\n";
    }
    return text;
}

struct RuleCase {
    const char* name;
    std::string_view trips;
    std::string_view stopTimes;
    std::string_view written;  // as written() gives it
    std::string_view leftOut;
    std::string_view notes = {};
};

void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.name;
}

class ImportRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ImportRule, WritesExactlyTheseTrainsAndReportsTheRest) {
    const Imported imported = import(GetParam().trips, GetParam().stopTimes);
    EXPECT_EQ(written(imported), GetParam().written);
    EXPECT_EQ(imported.leftOut, GetParam().leftOut);
    EXPECT_EQ(imported.notes, GetParam().notes);
}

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
    {"StopWithoutTimeIsNoStop", "k6,K,D,111\n",
     "k6,1,SEOUL,,06:00:00\nk6,2,GWM,,\nk6,3,CAS,06:40:00,\n",
     "DownData_16 0111: 0002 0001=0600 1000=9999 0005=0640\n", "",
     "k6: no time at stop GWM (광명); written as not stopping there\n"},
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
    {"NoLineInStopOrder", "z1,M,D,1213\nz2,M,D,1215\n",
     "z1,1,MS,,06:00:00\nz1,2,GJ,09:00:00,\n"
     "z2,1,SEOUL,,06:00:00\nz2,2,NOWHERE,07:00:00,\n",
     "",
     "z1: runs along no catalogue line in stop order\n"
     "z2: calls at fewer than two catalogue stations\n"},
};

INSTANTIATE_TEST_SUITE_P(Feeds, ImportRule, ::testing::ValuesIn(kRules),
                         [](const auto& row) { return std::string(row.param.name); });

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
    EXPECT_EQ(imported.report.stopsMatched, 2);  // SEOUL and GWM
    const std::string summary = reportSummary(imported.report);
    EXPECT_NE(summary.find("  NOMATCH 천안 아산: 2 trips\n  NOWHERE 어딘가: 1 trip\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Trips: 2 read, 2 written into 1 files, 0 left out"), std::string::npos)
        << summary;
}

TEST(ImportOptions, StationsFileMapsWhatNamesDoNot) {
    ImportOptions options;
    options.stations =
        readStationsFile("stations.csv", "stop_id,station\nNOWHERE,광명\nNOMATCH,0005\n");
    ASSERT_EQ(options.stations.size(), 2u);
    EXPECT_EQ(stationName(options.stations[1].station), u"천안");  // a code names its first row
    const Imported imported =
        import("a,K,D,101\n", "a,1,SEOUL,,06:00:00\na,2,NOWHERE,06:10:00,\n", options);
    EXPECT_EQ(written(imported), "DownData_16 0101: 0002 0001=0600 1000=0610\n");
    EXPECT_TRUE(imported.report.unmatched.empty());

    try {
        readStationsFile("stations.csv", "stop_id,station\nA,서울\nB,천안아산역\n");
        ADD_FAILURE() << "an unknown station was taken";
    } catch (const FeedError& e) {
        EXPECT_STREQ(e.what(),
                     "stations.csv:3:2: \"천안아산역\" is no catalogue station name or code");
    }
}

TEST(ImportOptions, DateWritesThatDaysTrainsAsDaily) {
    ImportOptions options;
    ASSERT_TRUE(parseDate("20260107", *(options.date = 0)));  // a Wednesday
    const Imported imported =
        import("wd,M,WEEKDAYS,1209\nf1,M,FRI,1205\ndm,M,DMINUS,1211\n",
               "wd,1,MY,,10:30:00\nwd,2,MS,11:00:00,\nf1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\n"
               "dm,1,MY,,10:40:00\ndm,2,MS,11:10:00,\n",
               options);
    EXPECT_EQ(written(imported),
              "DownData_20 1209: 0000 0017=1030 0129=9999 0056=9999 0233=9999 0057=9999 "
              "0059=1100\n");
    EXPECT_EQ(imported.leftOut, "");
    EXPECT_EQ(imported.report.tripsNotRunning, 2);
}

TEST(ImportOptions, WeekOfChoosesTheDaysAndACalendarWithoutAWholeWeekIsRefused) {
    ImportOptions options;
    int day = 0;
    ASSERT_TRUE(parseDate("20260109", day));
    options.weekOf = day;  // Friday to Thursday: still every weekday once
    const Imported imported =
        import("f1,M,FRI,1205\n", "f1,1,MY,,10:00:00\nf1,2,MS,10:30:00,\n", options);
    EXPECT_EQ(imported.report.firstDay, day);
    EXPECT_EQ(imported.files.at("DownData_20").find("1205")->second.substr(0, 4), "1000");

    MemoryFeed feed;
    feed.add("stops.txt", std::string(kStops));
    feed.add("routes.txt", std::string(kRoutes));
    feed.add("calendar_dates.txt", std::string(kCalendarDates));
    feed.add("trips.txt", "trip_id,route_id,service_id\n");
    feed.add("stop_times.txt", "trip_id,stop_sequence,stop_id,arrival_time,departure_time\n");
    try {
        importFeed(feed, {});
        ADD_FAILURE() << "a calendar of two days was taken for a week";
    } catch (const FeedError& e) {
        EXPECT_EQ(e.file, "calendar.txt");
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
        char at[32];
        std::snprintf(at, sizeof at, "%02d:%02d:00", minute / 60, minute % 60);
        char arrive[32];
        std::snprintf(arrive, sizeof arrive, "%02d:%02d:00", (minute + 5) / 60, (minute + 5) % 60);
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
    EXPECT_EQ(imported.leftOut,
              "t1: over the limit of 99 trains in DownData_16.txt; the earlier ones are written\n"
              "t0: over the limit of 99 trains in DownData_16.txt; the earlier ones are written\n");
    ASSERT_EQ(imported.report.nearLimit.size(), 1u);
    EXPECT_EQ(imported.report.nearLimit[0].offered, 101);
    EXPECT_EQ(imported.report.tripsWritten, 99);
}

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
    MemoryFeed feed = feedOf("a,K,D,101\n", "a,1,SEOUL,,06:00:00\na,2,GWM,06:10:00,\n");
    MemoryFeed bad;
    for (const char* name : {"stops.txt", "routes.txt", "calendar.txt", "calendar_dates.txt",
                             "trips.txt", "stop_times.txt"}) {
        if (name == GetParam().file) {
            if (!GetParam().bytes.empty())
                bad.add(name, GetParam().bytes);
        } else {
            feed.read(name, [&](std::string_view bytes) { bad.add(name, std::string(bytes)); });
        }
    }
    try {
        importFeed(bad, {});
        ADD_FAILURE() << "the feed was taken";
    } catch (const FeedError& e) {
        EXPECT_STREQ(e.what(), std::string(GetParam().message).c_str());
    }
}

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
};

INSTANTIATE_TEST_SUITE_P(Feeds, BadFeed, ::testing::ValuesIn(kBadFeeds),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tavimo::gtfs
