#include "catalogue/network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/line_station_table.h"
#include "catalogue/network_file.h"
#include "catalogue/station_index.h"
#include "common/text.h"
#include "tests/support/network_set.h"

namespace tavimo {
namespace {

using testing::kSampleNetwork;

Network sampleNetwork() {
    const NetworkReading reading = readNetwork(kSampleNetwork);
    EXPECT_TRUE(reading.ok()) << (reading.faults.empty() ? "" : reading.faults[0].message);
    return Network(reading.data);
}

// The built-in catalogue as a network answers exactly as its two tables and their first-row
// rules: every code and name conversion, the picker's groups and the station list.
TEST(BuiltInNetwork, AnswersAsTheTablesDo) {
    const Network& network = builtInNetwork();
    EXPECT_TRUE(network.builtIn());
    const auto rows = lineStationTable();
    ASSERT_EQ(network.rows().size(), rows.size());
    EXPECT_EQ(network.rows().data(), rows.data());
    for (const LineStationRow& row : rows) {
        // The first row of a name, header rows included, gives its code; the first row of a
        // code its name.
        std::u16string_view code;
        std::u16string_view name;
        for (const LineStationRow& r : rows) {
            if (code.empty() && r.stationName == row.stationName)
                code = r.stationCode;
            if (name.empty() && r.stationCode == row.stationCode)
                name = r.stationName;
        }
        EXPECT_EQ(network.codeOf(row.stationName), code) << toUtf8(row.stationName);
        EXPECT_EQ(network.nameOf(row.stationCode), name) << toUtf8(row.stationCode);
    }
    EXPECT_EQ(network.codeOf(u"천안아산"), u"0005");
    EXPECT_EQ(network.nameOf(u"0005"), u"천안");
    EXPECT_EQ(network.codeOf(u"경부선"), u"0000");
    EXPECT_TRUE(network.codeOf(u"오송").empty());
    EXPECT_TRUE(network.nameOf(u"").empty());
    for (std::size_t k = 0; k < kStationGroupCount; ++k) {
        EXPECT_EQ(network.pickerGroup(k).data(), stationGroup(k).data()) << k;
        EXPECT_EQ(network.pickerGroupIsEmpty(k), stationGroupIsEmpty(k)) << k;
    }
    EXPECT_EQ(network.lines().size(), 28u);
    EXPECT_FALSE(network.hasLine(18));
    EXPECT_TRUE(network.hasLine(29));
    EXPECT_EQ(network.lineName(16), lineName(16));
    EXPECT_TRUE(network.runCodes().empty());
}

TEST(SetNetwork, ResolvesItsOwnStationsAndLines) {
    const Network network = sampleNetwork();
    EXPECT_FALSE(network.builtIn());
    EXPECT_EQ(std::vector<int>(network.lines().begin(), network.lines().end()),
              (std::vector<int>{0, 40, 57, 99}));
    EXPECT_TRUE(network.hasLine(99));
    EXPECT_FALSE(network.hasLine(16));
    EXPECT_EQ(network.lineName(40), u"수서고속선");
    EXPECT_EQ(network.codeOf(u"김천(구미)"), u"0005");
    EXPECT_EQ(network.nameOf(u"0009"), u"광주송정");
    // No header rows: a line's name is no station, and 0000 no code.
    EXPECT_TRUE(network.codeOf(u"경부고속선").empty());
    EXPECT_TRUE(network.nameOf(u"0000").empty());
    EXPECT_TRUE(network.codeOf(u"수원").empty());  // the catalogue's stations are not mixed in
    // 오송 stops on three lines, in table order.
    const auto rows = network.rows();
    std::vector<int> lines;
    for (const std::uint16_t i : network.rowsNamed(u"오송"))
        lines.push_back(rows[i].line);
    EXPECT_EQ(lines, (std::vector<int>{0, 40, 99}));
    ASSERT_NE(network.runCode(u"2002"), nullptr);
    EXPECT_EQ(network.runCode(u"2002")->label, u"(K)월~금");
    EXPECT_EQ(network.runCode(u"2002")->trainClass, u"KTX");
    EXPECT_EQ(network.runCode(u"0002"), nullptr);

    // The station list: every station once, by name, with its lines; 까치산 is on none.
    std::vector<std::string> stations;
    for (const StationSummary& s : network.stations()) {
        std::string line = toUtf8(s.name);
        line += ' ';
        line += toUtf8(s.code);
        for (const int l : s.lines) {
            line += ' ';
            line += std::to_string(l);
        }
        stations.push_back(line);
    }
    EXPECT_EQ(stations, (std::vector<std::string>{
                            "광주송정 0009 99", "김천(구미) 0005 0", "까치산 0013",
                            "대전 0004 0 40", "동대구 0007 0 40 57", "목포 0012 99",
                            "부산 0008 0 40", "서대구 0006 57", "서울 0001 0 99", "수서 0002 40",
                            "쌍룡 0010 57", "오송 0003 0 40 99", "익산 0011 99"}));
}

// Fourteen groups by the first syllable's initial consonant, a doubled one with its single
// one, each in dictionary order; a group without stations holds the placeholder alone.
TEST(SetNetwork, GroupsItsStationsForThePicker) {
    const Network network = sampleNetwork();
    const std::vector<std::vector<std::u16string>> wanted = {
        {u"광주송정", u"김천(구미)", u"까치산"},
        {},
        {u"대전", u"동대구"},
        {},
        {u"목포"},
        {u"부산"},
        {u"서대구", u"서울", u"수서", u"쌍룡"},
        {u"오송", u"익산"},
        {},
        {},
        {},
        {},
        {},
        {}};
    for (std::size_t k = 0; k < kStationGroupCount; ++k) {
        std::vector<std::u16string> names;
        for (const StationEntry& e : network.pickerGroup(k))
            names.emplace_back(e.stationName);
        if (wanted[k].empty()) {
            EXPECT_TRUE(network.pickerGroupIsEmpty(k)) << k;
            EXPECT_EQ(names, std::vector<std::u16string>{u"없음"}) << k;
        } else {
            EXPECT_FALSE(network.pickerGroupIsEmpty(k)) << k;
            EXPECT_EQ(names, wanted[k]) << k;
        }
    }
    EXPECT_TRUE(network.pickerGroup(14).empty());
}

// Data the reader would refuse builds too, holding only what is consistent: the importer
// hands its own data to the type.
TEST(SetNetwork, DropsWhatInconsistentDataCannotHold) {
    NetworkData data;
    data.stations = {{u"0001", u"서울"}, {u"0002", u"부산"}};
    data.lines = {{0, u"경부선", {u"0001", u"0009", u"0002"}},
                  {0, u"다시", {u"0001"}},
                  {150, u"먼선", {u"0001"}},
                  {-1, u"음선", {u"0002"}}};
    const Network network(data);
    EXPECT_EQ(network.lines().size(), 1u);
    ASSERT_EQ(network.rows().size(), 2u);
    EXPECT_EQ(network.rows()[1].stationName, u"부산");
    EXPECT_EQ(network.rows()[1].position, 1u);
    EXPECT_FALSE(network.hasLine(150));
}

TEST(PickerGroup, FollowsTheInitialConsonant) {
    const std::vector<std::pair<std::u16string, int>> cases = {
        {u"가", 0},  {u"까", 0},  {u"깋", 0},   {u"나", 1},  {u"따", 2}, {u"라", 3},  {u"마", 4},
        {u"빠", 5},  {u"싸", 6},  {u"아", 7},   {u"짜", 8},  {u"차", 9}, {u"카", 10}, {u"타", 11},
        {u"파", 12}, {u"힣", 13}, {u"KTX", -1}, {u"ㄱ", -1}, {u"", -1}};
    for (const auto& [name, group] : cases)
        EXPECT_EQ(pickerGroupOf(name), group) << toUtf8(name);
}

}  // namespace
}  // namespace tavimo
