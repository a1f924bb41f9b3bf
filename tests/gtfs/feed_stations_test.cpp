// Stops to stations: the set's own stations from a feed's stops (groups, names, codes, the
// stations file), and the mapping onto the built-in catalogue.

#include "gtfs/feed_stations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/network_file.h"
#include "common/text.h"
#include "gtfs/csv_table.h"

namespace tavimo::gtfs {
namespace {

Feed feedOfStops(const std::vector<Stop>& stops) {
    Feed feed;
    feed.stops = stops;
    for (std::size_t i = 0; i < stops.size(); ++i)
        feed.stopIndex.emplace(stops[i].id, static_cast<int>(i));
    return feed;
}

std::vector<bool> allCalled(const Feed& feed) {
    return std::vector<bool>(feed.stops.size(), true);
}

// Each stop as "stop_id=CODE NAME", "stop_id=-" (left out) or "stop_id=none".
std::vector<std::string> stationsOfStops(const Feed& feed, const FeedStations& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < feed.stops.size(); ++i) {
        const int k = s.station[i];
        std::string text = feed.stops[i].id + "=";
        if (k >= 0) {
            const NetworkData::Station& station = s.stations[static_cast<std::size_t>(k)];
            text += toUtf8(station.code) + " " + toUtf8(station.name);
        } else {
            text += k == kLeftOutStation ? "-" : k == kPastLastStation ? "past" : "none";
        }
        out.push_back(text);
    }
    return out;
}

struct NameCase {
    const char* feed;
    const char* station;
};

class OwnStationName : public ::testing::TestWithParam<NameCase> {};

TEST_P(OwnStationName, TrimsDropsATrailingStationWordAndKeepsParentheses) {
    EXPECT_EQ(toUtf8(ownStationName(fromUtf8(GetParam().feed))), GetParam().station);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OwnStationName,
    ::testing::Values(NameCase{"서울역", "서울"}, NameCase{" 오송역\t", "오송"},
                      NameCase{"서울 역", "서울"}, NameCase{"김천(구미)", "김천(구미)"},
                      NameCase{"김천 (구미)", "김천 (구미)"},
                      NameCase{"판교(경기)역", "판교(경기)"},
                      NameCase{"서울역 (경부선)", "서울역 (경부선)"},
                      NameCase{"구역", "구역"},  // one would remain
                      NameCase{"역", "역"}, NameCase{"\xE3\x80\x80대전\xC2\xA0", "대전"},
                      NameCase{"대\x01전\x7F", "대 전"}, NameCase{"", ""}));

// Platforms of one parent station are that station, named by the parent and ordered by where
// the parent stands in stops.txt; stops without a parent are one station per name; a stop no
// rail trip calls at is none. Names as the feed gives them: 김천(구미) is not 김천, and 판교
// (경기) is not 판교.
TEST(OwnStations, GroupsStopsByParentThenByName) {
    const Feed feed = feedOfStops({
        {"gimcheon_gumi", "김천(구미)", ""},
        {"seoul_1", "서울역 1번 승강장", "seoul"},
        {"pangyo_gyeonggi", "판교 (경기)", ""},
        {"osong", "오송", ""},
        {"seoul", "서울역", ""},
        {"gimcheon", "김천역", ""},
        {"pangyo", "판교", ""},
        {"osong_2", " 오송역", ""},
        {"seoul_2", "서울 2", "seoul"},
        {"bus", "오송역 버스", ""},
    });
    std::vector<bool> called = allCalled(feed);
    called[9] = false;
    const FeedStations s = ownStations(feed, {}, called);
    EXPECT_EQ(stationsOfStops(feed, s),
              (std::vector<std::string>{"gimcheon_gumi=0001 김천(구미)", "seoul_1=0004 서울",
                                        "pangyo_gyeonggi=0002 판교 (경기)", "osong=0003 오송",
                                        "seoul=0004 서울", "gimcheon=0005 김천", "pangyo=0006 판교",
                                        "osong_2=0003 오송", "seoul_2=0004 서울", "bus=none"}));
    EXPECT_EQ(s.stations.size(), 6u);
    EXPECT_EQ(s.by[1], 4u);  // the parent decided
    EXPECT_EQ(s.by[7], 7u);
    EXPECT_TRUE(s.renamed.empty());
    EXPECT_TRUE(s.notes.empty());
    // The same feed, the same stations.
    EXPECT_EQ(ownStations(feed, {}, called).stations, s.stations);
}

// Two distinct stations of one name get distinct names, the later ones renamed and reported,
// never a name twice, even where the feed itself has a name like the new one.
TEST(OwnStations, GivesTwoStationsOfOneNameDistinctNames) {
    const Feed feed = feedOfStops({
        {"pangyo_jh", "판교", ""},  // two parent stations named 판교
        {"pangyo_jh_1", "판교 1", "pangyo_jh"},
        {"pangyo_gg", "판교역", ""},
        {"pangyo_gg_1", "판교 승강장", "pangyo_gg"},
        {"pangyo_2", "판교 (2)", ""},
        {"pangyo_x", "판교", ""},  // no parent: one station with the other stops of its name
    });
    const FeedStations s = ownStations(feed, {}, allCalled(feed));
    EXPECT_EQ(stationsOfStops(feed, s),
              (std::vector<std::string>{"pangyo_jh=0001 판교", "pangyo_jh_1=0001 판교",
                                        "pangyo_gg=0002 판교 (2)", "pangyo_gg_1=0002 판교 (2)",
                                        "pangyo_2=0003 판교 (2) (2)", "pangyo_x=0004 판교 (3)"}));
    ASSERT_EQ(s.renamed.size(), 3u);
    EXPECT_EQ(s.renamed[0].stop, "pangyo_gg");
    EXPECT_EQ(s.renamed[0].shared, u"판교");
    EXPECT_EQ(s.renamed[0].name, u"판교 (2)");
    EXPECT_EQ(s.renamed[2].stop, "pangyo_x");
}

// A name past 40 characters is cut, and noted; names equal once cut are told apart within the
// 40; a stop without a name is named by its stop_id. Every network so made reads back.
TEST(OwnStations, CutsLongNamesAndWritesAReadableNetwork) {
    const std::string longName = "아주아주긴이름의정거장" + std::string("가나다라마바사아자차") +
                                 "카타파하가나다라마바" + "사아자차카타파하가나다라마";
    const Feed feed = feedOfStops({
        {"long_1", longName + "일", ""},
        {"long_2", longName + "이", ""},
        {"blank", " \t", ""},
        {"tab", "대\t전", ""},
    });
    const FeedStations s = ownStations(feed, {}, allCalled(feed));
    ASSERT_EQ(s.stations.size(), 4u);
    EXPECT_EQ(s.stations[0].name, fromUtf8(longName).substr(0, 40));
    EXPECT_EQ(s.stations[1].name, fromUtf8(longName).substr(0, 36) + u" (2)");
    EXPECT_EQ(s.stations[2].name, u"blank");
    EXPECT_EQ(s.stations[3].name, u"대 전");
    ASSERT_EQ(s.notes.size(), 3u);
    EXPECT_EQ(s.notes[0].rfind("stop long_1: the station name \"", 0), 0u) << s.notes[0];
    EXPECT_EQ(s.notes[2], "stop blank has no name; its station is named by its stop_id");
    EXPECT_EQ(s.renamed.size(), 1u);

    NetworkData data;
    data.stations = s.stations;
    NetworkData::Line line{0, u"한 줄", {}};
    for (const auto& station : s.stations)
        line.stops.push_back(station.code);
    data.lines.push_back(line);
    const NetworkReading reading = readNetwork(writeNetwork(data));
    ASSERT_TRUE(reading.ok()) << faultText(kNetworkFileName, reading.faults.front());
    EXPECT_EQ(reading.data, data);
}

// Codes are four digits: the stations past 9,999 get none, and their stops are told apart.
TEST(OwnStations, HasAtMostNineThousandNineHundredNinetyNineStations) {
    std::vector<Stop> stops;
    for (int i = 0; i < 10001; ++i)
        stops.push_back({"s" + std::to_string(i), "역" + std::to_string(i), ""});
    const Feed feed = feedOfStops(stops);
    const FeedStations s = ownStations(feed, {}, allCalled(feed));
    ASSERT_EQ(s.stations.size(), kMaxOwnStations);
    EXPECT_EQ(s.stations.front().code, u"0001");
    EXPECT_EQ(s.stations.back().code, u"9999");
    EXPECT_EQ(s.station[9998], 9998);
    EXPECT_EQ(s.station[9999], kPastLastStation);
    EXPECT_EQ(s.station[10000], kPastLastStation);
}

// By hand: stops given one name are one station of that name (with the stops the feed names
// so), a parent's line holds for its platforms, "-" leaves a stop out.
TEST(OwnStations, TakeTheStationsFileFirst) {
    const Feed feed = feedOfStops({
        {"a", "Suseo SRT", ""},
        {"b", "수서역", ""},
        {"p", "Dongtan", ""},
        {"p1", "Dongtan 1", "p"},
        {"c", "Unused", ""},
        {"d", "Jije", ""},
    });
    const std::vector<StationOverride> byHand =
        readStationsFile("stations.csv", "stop_id,station\na,수서역\np,동탄\nc,-\nd, 평택지제 \n",
                         StationNames::Own);
    ASSERT_EQ(byHand.size(), 4u);
    EXPECT_EQ(byHand[0].station, kNoStation);
    EXPECT_EQ(byHand[0].name, u"수서");
    EXPECT_EQ(byHand[2].station, kLeftOutStation);
    const FeedStations s = ownStations(feed, byHand, allCalled(feed));
    EXPECT_EQ(stationsOfStops(feed, s),
              (std::vector<std::string>{"a=0001 수서", "b=0001 수서", "p=0002 동탄", "p1=0002 동탄",
                                        "c=-", "d=0003 평택지제"}));
}

TEST(StationsFile, ForAnOwnNetworkRefusesWhatIsNoName) {
    EXPECT_THROW(readStationsFile("stations.csv", "stop_id,station\na, \n", StationNames::Own),
                 FeedError);
    try {
        readStationsFile("stations.csv",
                         "stop_id,station\na,가나다라마바사아자차카타파하가나다라마바사아자차카타파"
                         "하가나다라마바사아자차카타파하\n",
                         StationNames::Own);
        ADD_FAILURE() << "no FeedError";
    } catch (const FeedError& e) {
        EXPECT_NE(std::string(e.what()).find("is longer than 40 characters"), std::string::npos)
            << e.what();
    }
    // Any name is a station of an own network; the catalogue knows only its own.
    EXPECT_EQ(readStationsFile("s.csv", "stop_id,station\na,오송\n", StationNames::Own)[0].name,
              u"오송");
    EXPECT_THROW(readStationsFile("s.csv", "stop_id,station\na,오송\n"), FeedError);
}

// Onto the built-in catalogue: the stations are the built-in network's, a stop matches by its
// parent's name or its own with any parenthesised part dropped, or by hand.
TEST(CatalogueStations, MatchesStopsToTheBuiltInNetworksStations) {
    const Feed feed = feedOfStops({
        {"seoul", "서울역 (경부선)", ""},
        {"seoul_1", "1번 승강장", "seoul"},
        {"gimcheon_gumi", "김천(구미)", ""},
        {"osong", "오송", ""},
        {"byhand", "어딘가", ""},
        {"out", "수원", ""},
    });
    const std::vector<StationOverride> byHand =
        readStationsFile("stations.csv", "stop_id,station\nbyhand,0005\nout,-\n");
    const FeedStations s = catalogueStations(feed, byHand);
    // Every station of the built-in network once, with its code.
    const auto& builtIn = builtInNetwork().stations();
    ASSERT_EQ(s.stations.size(), builtIn.size());
    for (const NetworkData::Station& station : s.stations)
        ASSERT_EQ(builtInNetwork().codeOf(station.name), station.code) << toUtf8(station.name);
    EXPECT_EQ(stationsOfStops(feed, s),
              (std::vector<std::string>{
                  "seoul=0001 서울", "seoul_1=0001 서울",
                  "gimcheon_gumi=" + toUtf8(builtInNetwork().codeOf(u"김천")) + " 김천",
                  "osong=none", "byhand=0005 천안", "out=-"}));
    EXPECT_EQ(s.by, (std::vector<std::size_t>{0, 0, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace tavimo::gtfs
