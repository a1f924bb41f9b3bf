/*
 * Builds timetable sets over a small network of its own and compares the resulting files and
 * dropped trains with what is expected. Trains are added one at a time, each with the line and
 * direction of its file, and a single build then turns them all into bytes. The files come out
 * line by line, Up before Down, with the network file last, and the tests index them by that
 * order.
 */
#include "gtfs/timetable_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/network_file.h"

namespace tavimo::gtfs {
namespace {

NetworkData smallNetwork() {
    NetworkData network;
    network.stations = {{u"0001", u"서울"}, {u"0002", u"오송"}, {u"0003", u"광주송정"}};
    network.lines = {{0, u"서울–광주송정", {u"0001", u"0002", u"0003"}},
                     {5, u"광주송정–서울", {u"0003", u"0001"}}};
    network.runCodes = {{u"2052", u"(K)월~금", u"KTX", u"월화수목금"}};
    return network;
}

TEST(TimetableSetBuilder, OverAnOwnNetworkEachTrainGoesIntoTheFileItIsGiven) {
    TimetableSetBuilder builder(smallNetwork());
    // A stop is a station's index in the network and a time in minutes after midnight: {2, 9 * 60
    // + 50} becomes 0950 in the row of 0003.
    builder.add({"T1", "2052", "0501", {{0, 8 * 60}, {2, 9 * 60 + 50}}}, {0, Direction::Down});
    builder.add({"T2", "0002", "0504", {{2, 10 * 60}, {1, 11 * 60 + 11}}}, {0, Direction::Up});
    builder.add({"T3", "0000", "0502", {{2, 7 * 60}, {0, 8 * 60 + 30}}}, {5, Direction::Down});
    const TimetableSetBuilder::Built built = builder.build();

    std::vector<std::string> names;
    for (const auto& file : built.files)
        names.push_back(file.name);
    EXPECT_EQ(names, (std::vector<std::string>{"UpData_00.txt", "DownData_00.txt", "UpData_05.txt",
                                               "DownData_05.txt", "Network.txt"}));
    // The rows are the line's stops by the network's codes, the Up file's backwards; row 0
    // carries the set's own RunCode as it does a built-in one.
    EXPECT_EQ(built.files[1].bytes,
              "0000\t2052/\r\n0000\t0501/\r\n0001\t0800/\r\n0002\t9999/\r\n0003\t0950/\r\n=\r\n");
    // T2 ends at 0002, so its cell for 0001 is empty, whereas T1 above has 9999 at 0002, which
    // lies between its two stops.
    EXPECT_EQ(built.files[0].bytes,
              "0000\t0002/\r\n0000\t0504/\r\n0003\t1000/\r\n0002\t1111/\r\n0001\t/\r\n=\r\n");
    // A file that no train was given to is still written, with its header and station rows but no
    // train columns.
    EXPECT_EQ(built.files[2].bytes, "0000/\r\n0000/\r\n0001/\r\n0003/\r\n=\r\n");
    EXPECT_EQ(built.files[3].bytes,
              "0000\t0000/\r\n0000\t0502/\r\n0003\t0700/\r\n0001\t0830/\r\n=\r\n");
    EXPECT_EQ(built.files[4].bytes, writeNetwork(smallNetwork()));
    EXPECT_TRUE(readNetwork(built.files[4].bytes).ok());
    EXPECT_TRUE(built.dropped.empty());
}

TEST(TimetableSetBuilder, AnOwnNetworksFileHoldsNinetyNineTrains) {
    TimetableSetBuilder builder(smallNetwork());
    for (int i = 0; i < 100; ++i) {
        std::string id = "T";
        id += std::to_string(i);
        // Departures rise by a minute from 05:00 (300) to 06:39 (399), so the last train added is
        // also the latest.
        builder.add({id, "0002", std::to_string(1000 + i), {{0, 300 + i}, {1, 400 + i}}},
                    {0, Direction::Down});
    }
    const TimetableSetBuilder::Built built = builder.build();
    EXPECT_EQ(built.files[1].trains, 99);
    EXPECT_EQ(built.files[1].offered, 100);
    // Stops the test here if nothing was dropped, as the next line reads the first element. The
    // train is named by its position in the order of adding, counted from 0.
    ASSERT_EQ(built.dropped.size(), 1U);
    EXPECT_EQ(built.dropped[0].train, 99U);  // the latest
}

}  // namespace
}  // namespace tavimo::gtfs
