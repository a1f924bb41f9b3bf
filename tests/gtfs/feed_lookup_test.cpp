// Feeds as real operators write them, imported and looked up: a train split into one trip per
// service day, a trip run by frequencies.txt, and stops whose times are left blank. Each test
// states the feed's trains as plain facts (number, class, station and minute of each stop) and
// checks that every look-up between their stations lists exactly those trains.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/cli_run.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::listedTrains;
using testing::TempFolder;

// Stops of 경부선 in Down order, all of them in the feeds below.
constexpr const char* kStations[] = {"서울", "영등포", "수원", "천안", "대전"};

constexpr std::string_view kStops =
    "stop_id,stop_name\nSEO,서울역\nYDP,영등포\nSUW,수원\nCHA,천안\nDAJ,대전\n";
constexpr std::string_view kRoutes = "route_id,route_type,route_short_name\nM,2,무궁화호\n";
constexpr std::string_view kCalendarHeader =
    "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n";

// A train as the feed means it: it runs every day and stops at each station at that minute.
struct ModelTrain {
    std::string number;
    std::vector<std::pair<std::string, int>> stops;  // station, minutes after midnight
};

std::string hhmm(int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d", minutes / 60, minutes % 60);
    return text;
}

// The list a look-up gives from `from` to `to` at `hour`: the earliest seven trains that stop
// at both in that order, leaving at or after the hour.
std::vector<std::string> expectedList(const std::vector<ModelTrain>& trains,
                                      const std::string& from, const std::string& to, int hour) {
    std::vector<std::pair<int, std::string>> found;
    for (const ModelTrain& t : trains) {
        const auto a = std::find_if(t.stops.begin(), t.stops.end(),
                                    [&](const auto& s) { return s.first == from; });
        const auto b = std::find_if(t.stops.begin(), t.stops.end(),
                                    [&](const auto& s) { return s.first == to; });
        if (a == t.stops.end() || b == t.stops.end() || b <= a || a->second < hour * 60)
            continue;
        found.emplace_back(a->second, t.number + "      : " + hhmm(a->second) + "   : " +
                                          hhmm(b->second) + "   : 무궁화");
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < found.size() && i < 7; ++i)
        lines.push_back(found[i].second);
    return lines;
}

// Imports the feed (the shared stops and routes, and these files) and checks every look-up
// between two stations of kStations at each of the hours against the model.
void expectLookUpsAsModelled(const std::vector<std::pair<std::string, std::string>>& files,
                             const std::vector<ModelTrain>& model) {
    TempFolder work;
    const auto feed = work.path() / "feed";
    std::filesystem::create_directories(feed);
    TempFolder::writeFile(feed / "stops.txt", kStops);
    TempFolder::writeFile(feed / "routes.txt", kRoutes);
    for (const auto& [name, bytes] : files)
        TempFolder::writeFile(feed / name, bytes);
    const std::string data = (work.path() / "TimeData").string();
    const testing::CliOutcome imported =
        testing::runCli({"import-gtfs", feed.string(), "--lines", "built-in", "--out", data});
    ASSERT_EQ(imported.status, 0) << imported.err;
    for (const char* from : kStations) {
        for (const char* to : kStations) {
            if (std::string(from) == to)
                continue;
            for (const int hour : {0, 6, 7, 9, 10}) {
                const std::vector<std::string> expected = expectedList(model, from, to, hour);
                const std::string at = hhmm(hour * 60);
                const testing::CliOutcome r =
                    testing::runCli({"lookup", "--from", from, "--to", to, "--at",
                                     at.substr(0, 2) + ':' + at.substr(2), "--data", data});
                EXPECT_EQ(r.status, expected.empty() ? 1 : 0) << from << " to " << to;
                EXPECT_EQ(listedTrains(r.out), expected)
                    << from << " to " << to << " at " << hour << ":00\n"
                    << r.out << r.err << imported.err;
            }
        }
    }
}

// Train 1201 written as one trip per weekday, 1203 as Monday-to-Thursday, Friday and weekend
// trips: each is one train running every day.
TEST(FeedLookUp, ATrainSplitOneTripADayIsOneDailyTrain) {
    std::string calendar(kCalendarHeader);
    std::string trips = "trip_id,route_id,service_id,trip_short_name\n";
    std::string times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    for (int d = 0; d < 7; ++d) {
        std::string flags;
        for (int k = 0; k < 7; ++k)
            flags += k == d ? ",1" : ",0";
        const std::string day = std::string("D") + std::to_string(d);
        calendar += day + flags + ",20260105,20260301\n";
        trips += "a" + day + ",M," + day + ",1201\n";
        times += "a" + day + ",,06:00:00,SEO,1\na" + day + ",06:30:00,06:31:00,SUW,2\n" + "a" +
                 day + ",07:10:00,,DAJ,3\n";
    }
    calendar += "MT,1,1,1,1,0,0,0,20260105,20260301\nWE,0,0,0,0,0,1,1,20260105,20260301\n";
    for (const char* service : {"MT", "D4", "WE"}) {
        const std::string id = std::string("b") + service;
        trips += id + ",M," + service + ",1203\n";
        times += id + ",,09:00:00,YDP,1\n" + id + ",09:40:00,09:41:00,CHA,2\n" + id +
                 ",10:20:00,,DAJ,3\n";
    }
    expectLookUpsAsModelled(
        {{"calendar.txt", calendar}, {"trips.txt", trips}, {"stop_times.txt", times}},
        {{"1201", {{"서울", 6 * 60}, {"수원", 6 * 60 + 31}, {"대전", 7 * 60 + 10}}},
         {"1203", {{"영등포", 9 * 60}, {"천안", 9 * 60 + 41}, {"대전", 10 * 60 + 20}}}});
}

// A template trip run every 20 minutes from 06:00 while before 07:00, and every 45 minutes
// from 09:00 to 10:30 with exact_times 0: five trains, the template's offsets kept.
TEST(FeedLookUp, FrequenciesAreEveryRun) {
    const std::string calendar =
        std::string(kCalendarHeader) + "D,1,1,1,1,1,1,1,20260105,20260301\n";
    const std::string trips =
        "trip_id,route_id,service_id,trip_short_name\nf,M,D,1301\ng,M,D,1303\n";
    const std::string times =
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "f,00:00:00,00:00:00,SEO,1\nf,00:25:00,00:26:00,SUW,2\nf,01:05:00,01:05:00,CHA,3\n"
        "g,10:00:00,10:00:00,YDP,1\ng,10:50:00,10:50:00,DAJ,2\n";
    const std::string frequencies =
        "trip_id,start_time,end_time,headway_secs,exact_times\n"
        "f,06:00:00,07:00:00,1200,1\ng,09:00:00,10:30:00,2700,0\n";
    std::vector<ModelTrain> model;
    for (const int start : {6 * 60, 6 * 60 + 20, 6 * 60 + 40})
        model.push_back({"1301", {{"서울", start}, {"수원", start + 26}, {"천안", start + 65}}});
    for (const int start : {9 * 60, 9 * 60 + 45})
        model.push_back({"1303", {{"영등포", start}, {"대전", start + 50}}});
    expectLookUpsAsModelled({{"calendar.txt", calendar},
                             {"trips.txt", trips},
                             {"stop_times.txt", times},
                             {"frequencies.txt", frequencies}},
                            model);
}

// Stops without times still stop: 영등포 and 수원 between 서울 06:00 and 천안 07:00 by their place
// in the sequence (06:20, 06:40), and by shape_dist_traveled where every stop has it
// (0, 9, 30, 84 and 160 km from 서울 09:00 to 대전 10:20: 09:04, 09:15, 09:42).
TEST(FeedLookUp, BlankTimesAreInterpolated) {
    const std::string calendar =
        std::string(kCalendarHeader) + "D,1,1,1,1,1,1,1,20260105,20260301\n";
    const std::string trips =
        "trip_id,route_id,service_id,trip_short_name\np,M,D,1401\nq,M,D,1403\n";
    const std::string times =
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence,shape_dist_traveled\n"
        "p,06:00:00,06:00:00,SEO,1,\np,,,YDP,2,\np,,,SUW,3,\np,07:00:00,07:00:00,CHA,4,\n"
        "q,09:00:00,09:00:00,SEO,1,0\nq,,,YDP,2,9\nq,,,SUW,3,30\nq,,,CHA,4,84\n"
        "q,10:20:00,10:20:00,DAJ,5,160\n";
    expectLookUpsAsModelled(
        {{"calendar.txt", calendar}, {"trips.txt", trips}, {"stop_times.txt", times}},
        {{"1401",
          {{"서울", 6 * 60}, {"영등포", 6 * 60 + 20}, {"수원", 6 * 60 + 40}, {"천안", 7 * 60}}},
         {"1403",
          {{"서울", 9 * 60},
           {"영등포", 9 * 60 + 4},
           {"수원", 9 * 60 + 15},
           {"천안", 9 * 60 + 42},
           {"대전", 10 * 60 + 20}}}});
}

}  // namespace
}  // namespace tavimo
