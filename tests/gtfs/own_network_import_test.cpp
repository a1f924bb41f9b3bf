// A feed imported as a set with its own network, then checked and looked up as a user would:
// stations the built-in catalogue lacks, a train of a weekday pattern no built-in RunCode says,
// more trains one way than a file holds, and one set replaced by another.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/cli_run.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::CliOutcome;
using testing::listedTrains;
using testing::runCli;
using testing::TempFolder;

// Service D runs every day and WD Monday to Friday. The dates run from a Monday to a Sunday, 51
// whole weeks, so no weekday occurs more often than another.
constexpr std::string_view kCalendar =
    "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
    "D,1,1,1,1,1,1,1,20260105,20261227\n"
    "WD,1,1,1,1,1,0,0,20260105,20261227\n";

// The texts of the GTFS files that differ between tests. The routes are filled in beforehand, so
// trips have to name route K (KTX) or M (무궁화호); the other three start empty and each test sets
// them.
struct Feed {
    std::string stops;
    std::string routes = "route_id,route_type,route_short_name\nK,2,KTX\nM,2,무궁화호\n";
    std::string trips;
    std::string stopTimes;
};

// Puts the five files into a subfolder of the test's folder and returns its path. The calendar is
// the same for every feed, so trips can use only the services D and WD.
std::filesystem::path writeFeed(const TempFolder& work, const std::string& name, const Feed& f) {
    const auto feed = work.path() / name;
    std::filesystem::create_directories(feed);
    TempFolder::writeFile(feed / "stops.txt", f.stops);
    TempFolder::writeFile(feed / "routes.txt", f.routes);
    TempFolder::writeFile(feed / "trips.txt", f.trips);
    TempFolder::writeFile(feed / "stop_times.txt", f.stopTimes);
    TempFolder::writeFile(feed / "calendar.txt", kCalendar);
    return feed;
}

// Turns minutes after midnight into GTFS time. The hour is not wrapped at 24, as GTFS writes a
// time past midnight on the same service day: 1461 gives 24:21:00.
std::string clock(int minutes) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60, minutes % 60);
    return text;
}

// Does not check the exit status itself, so one helper serves both lookups that should list trains
// and one that should fail.
CliOutcome lookUp(const std::string& data, const std::string& from, const std::string& to,
                  const std::string& at) {
    return runCli({"lookup", "--from", from, "--to", to, "--at", at, "--data", data});
}

// Train 501 runs one way on weekdays and 504 the other way daily. That makes one line with a file
// for each direction, and only the weekday pattern needs a RunCode of the set's own.
TEST(OwnNetworkImport, NewStationsAndAWeekdayTrainAreLookedUpUnderTheSetsOwnRunCode) {
    TempFolder work;
    Feed f;
    f.stops = "stop_id,stop_name\nSEO,서울역\nOS,오송\nGJS,광주송정역\n";
    f.trips = "route_id,service_id,trip_id,trip_short_name\nK,WD,T1,501\nK,D,T2,504\n";
    f.stopTimes =
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "T1,08:00:00,08:00:00,SEO,1\nT1,08:40:00,08:41:00,OS,2\nT1,09:50:00,09:50:00,GJS,3\n"
        "T2,10:00:00,10:00:00,GJS,1\nT2,11:10:00,11:11:00,OS,2\nT2,11:50:00,11:50:00,SEO,3\n";
    const auto feed = writeFeed(work, "feed", f);
    const std::string data = (work.path() / "TimeData").string();
    const CliOutcome imported = runCli({"import-gtfs", feed.string(), "--out", data});
    // An assertion that ends the test, since everything below reads the set this import writes.
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Wrote 2 timetable files and Network.txt to " + data + "\n");
    EXPECT_NE(imported.err.find("Network: the feed's own, 3 stations, 1 line, 1 RunCode"),
              std::string::npos)
        << imported.err;

    const std::string network = TempFolder::readFile(work.path() / "TimeData" / "Network.txt");
    // Stations are numbered in feed order, and the closing 역 of 서울역 and 광주송정역 is gone. Lookups
    // therefore use the short names.
    EXPECT_NE(network.find("station 0001 서울\nstation 0002 오송\nstation 0003 광주송정\n"),
              std::string::npos)
        << network;
    std::smatch code;
    // The RunCode's number is left open as any four digits; its label and its days are what must
    // match. The brackets of (K) are escaped because they would otherwise form a group and match a
    // bare K.
    ASSERT_TRUE(std::regex_search(network, code,
                                  std::regex("runcode ([0-9]{4}) KTX \\(K\\)월~금 월화수목금\n")))
        << network;

    const CliOutcome checked = runCli({"check", "--data", data});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;

    // The listing pads the train number to four digits, 501 to 0501, and shows the set's own
    // RunCode label in the last column.
    const CliOutcome down = lookUp(data, "서울", "광주송정", "08:00");
    EXPECT_EQ(listedTrains(down.out),
              std::vector<std::string>{"0501      : 0800   : 0950   : (K)월~금"})
        << down.out << down.err;
    // 오송 is a stop on the way, reached at 11:10 and left at 11:11. The listing shows 1111, the
    // departure.
    const CliOutcome up = lookUp(data, "광주송정", "오송", "09:00");
    EXPECT_EQ(listedTrains(up.out), std::vector<std::string>{"0504      : 1000   : 1111   : KTX"})
        << up.out << up.err;
    // The built-in catalogue's 광주 is no station of this set.
    EXPECT_NE(lookUp(data, "서울", "광주", "08:00").status, 0);
}

// Trains stop at the platforms P1A and P2A, but the names come from their parent stations. 판교 and
// 판교역 both shorten to 판교, so the second becomes 판교 (2) instead of being merged with the first.
TEST(OwnNetworkImport, TwoStationsOfOneNameAreToldApartAndReported) {
    TempFolder work;
    Feed f;
    f.stops =
        "stop_id,stop_name,parent_station\nP1,판교,\nP1A,판교 1번,P1\nP2,판교역,\n"
        "P2A,판교 승강장,P2\nSEO,서울,\n";
    f.trips = "route_id,service_id,trip_id,trip_short_name\nM,D,T1,1301\nM,D,T2,1303\n";
    f.stopTimes =
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "T1,08:00:00,08:00:00,SEO,1\nT1,09:00:00,09:00:00,P1A,2\n"
        "T2,08:10:00,08:10:00,SEO,1\nT2,10:00:00,10:00:00,P2A,2\n";
    const auto feed = writeFeed(work, "feed", f);
    const std::string data = (work.path() / "TimeData").string();
    const std::string json = (work.path() / "report.json").string();
    const CliOutcome imported =
        runCli({"import-gtfs", feed.string(), "--out", data, "--report", json});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.err.find("  판교 (2): the station of stop P2, as another is named 판교\n"),
              std::string::npos)
        << imported.err;
    // The second literal needs the delimiter x because its text holds a bracket followed by a
    // quote, in 판교 (2), which would end a plain raw string early. The line break between the two
    // is an ordinary literal.
    EXPECT_NE(TempFolder::readFile(json).find(
                  R"("renamed": [)"
                  "\n"
                  R"x(    {"stop_id": "P2", "shared_name": "판교", "name": "판교 (2)"})x"),
              std::string::npos)
        << TempFolder::readFile(json);
    // Whole lists are compared here and below: had the two stations been merged, both trains would
    // show up under one name.
    EXPECT_EQ(listedTrains(lookUp(data, "서울", "판교", "08:00").out),
              std::vector<std::string>{"1301      : 0800   : 0900   : 무궁화"});
    EXPECT_EQ(listedTrains(lookUp(data, "서울", "판교 (2)", "08:00").out),
              std::vector<std::string>{"1303      : 0810   : 1000   : 무궁화"});
}

TEST(OwnNetworkImport, AStationsFileNamesTheStationsOrLeavesStopsOut) {
    TempFolder work;
    Feed f;
    f.stops = "stop_id,stop_name\nA,서울역\nB,오송\nC,청주공항\nD,조치원\n";
    f.trips = "route_id,service_id,trip_id,trip_short_name\nM,D,T1,1401\n";
    f.stopTimes =
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "T1,08:00:00,08:00:00,A,1\nT1,09:00:00,09:00:00,B,2\nT1,09:20:00,09:20:00,C,3\n"
        "T1,09:40:00,09:40:00,D,4\n";
    const auto feed = writeFeed(work, "feed", f);
    const auto stations = work.path() / "stations.csv";
    // B and D are one station by the name given; C is left out.
    TempFolder::writeFile(stations, "stop_id,station\nA,경성\nB,세종역\nC,-\nD,세종\n");
    const std::string data = (work.path() / "TimeData").string();
    const CliOutcome imported =
        runCli({"import-gtfs", feed.string(), "--out", data, "--stations", stations.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string network = TempFolder::readFile(work.path() / "TimeData" / "Network.txt");
    // The blank line after the second station is part of the match, so it also proves that no
    // third station, such as the omitted C, follows.
    EXPECT_NE(network.find("station 0001 경성\nstation 0002 세종\n\n"), std::string::npos)
        << network;
    // The stops at B, 09:00, and D, 09:40, are now at one station, and the time listed for it is
    // D's 0940.
    EXPECT_EQ(listedTrains(lookUp(data, "경성", "세종", "08:00").out),
              std::vector<std::string>{"1401      : 0800   : 0940   : 무궁화"});
    EXPECT_EQ(runCli({"check", "--data", data}).status, 0);
}

// One direction gets 120 trains, which have to be spread over two lines of the same stations. The
// test then collects the trains hour by hour and compares them with the full expected set.
TEST(OwnNetworkImport, MoreTrainsOneWayThanAFileHoldsAreAllListed) {
    TempFolder work;
    Feed f;
    f.stops = "stop_id,stop_name\nA,서울\nB,오송\nC,부산\n";
    f.trips = "route_id,service_id,trip_id,trip_short_name\n";
    f.stopTimes = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    // A set, because the lookups below may return the same train for more than one hour and in
    // another order than the feed's.
    std::set<std::string> expected;
    for (int i = 0; i < 120; ++i) {
        std::string trip = "T";
        trip += std::to_string(i);
        const int start = 4 * 60 + 9 * i;  // at most seven an hour, 04:00 to 21:51
        f.trips += "M,D," + trip + "," + std::to_string(1000 + i) + "\n";
        f.stopTimes += trip + "," + clock(start) + "," + clock(start) + ",A,1\n" + trip + "," +
                       clock(start + 30) + "," + clock(start + 31) + ",B,2\n" + trip + "," +
                       clock(start + 150) + "," + clock(start + 150) + ",C,3\n";
        char line[96];
        // The listing shows clock time, so here the hour does wrap at 24, unlike in the feed. The
        // last train, i = 119, leaves at 21:51 and arrives at minute 1461: 24:21:00 in the feed,
        // 0021 in the listing. Trains from i = 117 on arrive after midnight.
        std::snprintf(line, sizeof line, "%04d      : %02d%02d   : %02d%02d   : 무궁화", 1000 + i,
                      start / 60, start % 60, (start + 150) / 60 % 24, (start + 150) % 60);
        expected.insert(line);
    }
    const auto feed = writeFeed(work, "feed", f);
    const std::string data = (work.path() / "TimeData").string();
    const CliOutcome imported = runCli({"import-gtfs", feed.string(), "--out", data});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.err.find("would write 120 into 2 files, 0 left out"), std::string::npos)
        << imported.err;
    const std::string network = TempFolder::readFile(work.path() / "TimeData" / "Network.txt");
    // The second line has the same end stations, so its name gets a 2 to stay distinct.
    EXPECT_NE(network.find("line 00 서울–부산\n"), std::string::npos) << network;
    EXPECT_NE(network.find("line 01 서울–부산 2\n"), std::string::npos) << network;
    EXPECT_EQ(runCli({"check", "--data", data}).status, 0);

    std::set<std::string> found;
    for (int hour = 0; hour < 24; ++hour) {
        char at[32];
        std::snprintf(at, sizeof at, "%02d:00", hour);
        for (const std::string& line : listedTrains(lookUp(data, "서울", "부산", at).out)) {
            // The departure hour stands at bytes 12 and 13, after the four-digit number, six
            // spaces, a colon and a space. Keeping only trains of the hour asked for means each
            // one must be listed under its own hour, not merely turn up in another hour's list.
            if (std::stoi(line.substr(12, 2)) == hour)
                found.insert(line);
        }
    }
    EXPECT_EQ(found, expected);
}

// Each trip has two stations to itself, so no two can share a line. Numbered from 00, the hundred
// lines reach 99, the last number of two digits.
TEST(OwnNetworkImport, ASetOfAHundredLinesIsWritten) {
    TempFolder work;
    Feed f;
    f.stops = "stop_id,stop_name\n";
    f.trips = "route_id,service_id,trip_id,trip_short_name\n";
    f.stopTimes = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    for (int i = 0; i < 100; ++i) {  // a line of two stations each
        const std::string n = std::to_string(i);
        f.stops += "A" + n + ",가" + n + "\nB" + n + ",나" + n + "\n";
        f.trips += "M,D,T" + n + "," + std::to_string(1000 + i) + "\n";
        f.stopTimes += "T" + n + ",08:00:00,08:00:00,A" + n + ",1\nT" + n + ",09:00:00,09:00:00,B" +
                       n + ",2\n";
    }
    const auto feed = writeFeed(work, "feed", f);
    const std::string data = (work.path() / "TimeData").string();
    const CliOutcome imported = runCli({"import-gtfs", feed.string(), "--out", data});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Two files a line, although each line has a train in one direction only: the empty direction
    // is written too.
    EXPECT_EQ(imported.out, "Wrote 200 timetable files and Network.txt to " + data + "\n");
    EXPECT_EQ(runCli({"check", "--data", data}).status, 0);
    // Looks at the last line, where a numbering that ran out would show.
    EXPECT_EQ(listedTrains(lookUp(data, "가99", "나99", "08:00").out),
              std::vector<std::string>{"1099      : 0800   : 0900   : 무궁화"});
}

// Imports into the same folder four times, switching between networks of the set's own and the
// built-in lines. After each switch nothing of the set before may remain.
TEST(OwnNetworkImport, ForceReplacesASetWithItsNetworkWholly) {
    TempFolder work;
    Feed first;
    first.stops = "stop_id,stop_name\nA,서울\nB,대전\n";
    first.trips = "route_id,service_id,trip_id,trip_short_name\nM,D,T1,1201\n";
    first.stopTimes =
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "T1,08:00:00,08:00:00,A,1\nT1,10:00:00,10:00:00,B,2\n";
    // Differs from the first feed only in the name of stop B, so a leftover network would show as
    // 대전 in place of 오송.
    Feed second = first;
    second.stops = "stop_id,stop_name\nA,서울\nB,오송\n";
    const auto one = writeFeed(work, "one", first);
    const auto two = writeFeed(work, "two", second);
    const auto out = work.path() / "TimeData";
    const std::string data = out.string();
    // Reads the folder anew at each call, so it gives the state after the latest import.
    auto files = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out))
            names.insert(e.path().filename().string());
        return names;
    };

    ASSERT_EQ(runCli({"import-gtfs", one.string(), "--out", data}).status, 0);
    EXPECT_EQ(files(), (std::set<std::string>{"DownData_00.txt", "Network.txt", "UpData_00.txt"}));
    // Another network in its place.
    ASSERT_EQ(runCli({"import-gtfs", two.string(), "--out", data, "--force"}).status, 0);
    EXPECT_NE(TempFolder::readFile(out / "Network.txt").find("station 0002 오송"),
              std::string::npos);
    EXPECT_EQ(listedTrains(lookUp(data, "서울", "오송", "08:00").out).size(), 1u);
    // The catalogue's lines: no network file stays behind to be read against.
    ASSERT_EQ(runCli({"import-gtfs", one.string(), "--out", data, "--force", "--lines", "built-in"})
                  .status,
              0);
    EXPECT_EQ(files().count("Network.txt"), 0u);
    // The feed has a single train, yet the built-in lines bring their full number of files, those
    // without trains included.
    EXPECT_EQ(files().size(), 56u);
    EXPECT_EQ(runCli({"check", "--data", data}).status, 0);
    EXPECT_EQ(listedTrains(lookUp(data, "서울", "대전", "08:00").out).size(), 1u);
    // And back.
    ASSERT_EQ(runCli({"import-gtfs", one.string(), "--out", data, "--force"}).status, 0);
    // Back from 56 files to two timetables and the network, so the surplus files have to be
    // deleted, not just some overwritten.
    EXPECT_EQ(files().size(), 3u);

    // The folder is full and --force is not given, but the error expected is the one about the
    // option's value, with exit status 2.
    const CliOutcome bad = runCli({"import-gtfs", one.string(), "--out", data, "--lines", "mine"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--lines needs own or built-in, not 'mine'"), std::string::npos)
        << bad.err;
}

}  // namespace
}  // namespace tavimo
