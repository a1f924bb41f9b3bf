/*
 * Checks how planLines shares trains out over lines, each a list of stations with one file of
 * trains per direction. A test builds trains as lists of station numbers with a time, plans them,
 * and passes the result through expectSound before comparing exact lines, names and directions.
 * Station numbers index the list of names, and plan.pieces and plan.reasons are read by a train's
 * place in the input, so the order in which a test adds its trains matters. fittingPieces, which
 * cuts one train without regard to lines, is also checked directly.
 */
#include "gtfs/feed_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

namespace tavimo::gtfs {
namespace {

// Station number i is named "S" and its decimal digits, so a line's name shows which stations it
// runs between. The digits are ASCII, so widening each char to char16_t gives the same character.
std::vector<std::u16string> names(int count) {
    std::vector<std::u16string> all;
    for (int i = 0; i < count; ++i) {
        std::u16string name = u"S";
        for (const char c : std::to_string(i))
            name += static_cast<char16_t>(c);
        all.push_back(name);
    }
    return all;
}

// The stations from `from` up to but not including `to`, so range(0, 60) ends at station 59. `to`
// must not be below `from`, or the size wraps around to a huge number.
std::vector<int> range(int from, int to) {
    std::vector<int> stations(static_cast<std::size_t>(to - from));
    std::iota(stations.begin(), stations.end(), from);
    return stations;
}

// What every plan must keep: each line within a file's rows with no station twice, each piece
// of a train in its line's order (Down) or against it (Up), the pieces of a train together
// covering every step between two of its stations, and no file over its columns.
void expectSound(const LinePlan& plan, const std::vector<LineTrain>& trains) {
    // A failed ASSERT leaves this helper but not the test that called it, whose own checks still
    // run.
    ASSERT_LE(plan.lines.size(), static_cast<std::size_t>(kMaxLines));
    std::set<std::u16string> lineNames;
    for (const PlannedLine& line : plan.lines) {
        EXPECT_LE(line.stations.size(), kLineStops);
        EXPECT_EQ(std::set<int>(line.stations.begin(), line.stations.end()).size(),
                  line.stations.size());
        EXPECT_TRUE(lineNames.insert(line.name).second) << "two lines named alike";
    }
    // Trains are counted by line and direction together, since the Down and Up trains of one line
    // fill separate files.
    std::map<std::pair<int, Direction>, std::size_t> perFile;
    for (std::size_t t = 0; t < trains.size(); ++t) {
        const auto& stations = trains[t].stations;
        std::vector<bool> stepCovered(stations.size(), false);
        for (const LinePiece& piece : plan.pieces[t]) {
            ++perFile[{piece.line, piece.direction}];
            const auto& stops = plan.lines[static_cast<std::size_t>(piece.line)].stations;
            // Starts just outside the line, before its first stop for Down and past its last for
            // Up, so that a piece's first stop passes the order check wherever it lies.
            int last = piece.direction == Direction::Down ? -1 : static_cast<int>(stops.size());
            for (std::size_t k = piece.from; k < piece.to; ++k) {
                const auto at = std::find(stops.begin(), stops.end(), stations[k]);
                ASSERT_NE(at, stops.end()) << "train " << t << " stop " << k << " not on its line";
                const int p = static_cast<int>(at - stops.begin());
                EXPECT_TRUE(piece.direction == Direction::Down ? p > last : p < last)
                    << "train " << t << " out of its line's order at stop " << k;
                last = p;
                // Step k runs from stop k - 1 to stop k, so a piece's first stop covers no step.
                // Two pieces that merely touch, such as 0 to 98 and 98 to 147, would leave step 98
                // uncovered; they have to share a stop.
                if (k > piece.from)
                    stepCovered[k] = true;
            }
        }
        // A train left out has no pieces and nothing to cover; the tests that expect one check its
        // reason themselves.
        if (!plan.pieces[t].empty()) {
            for (std::size_t k = 1; k < stations.size(); ++k)
                EXPECT_TRUE(stepCovered[k]) << "train " << t << " step " << k << " in no piece";
        }
    }
    for (const auto& [file, count] : perFile)
        EXPECT_LE(count, kLineTrains);
}

TEST(FeedLines, TrainsJoinTheLineTheyFollowOrReverseOrExtend) {
    const auto stationNames = names(10);
    const std::vector<LineTrain> trains = {
        {{0, 1, 2, 3}, 600},  // the longest: a line of its own
        {{1, 3}, 610},        // follows it
        {{3, 2, 1}, 620},     // reverses it
        {{2, 3, 4, 5}, 630},  // shares 2 and 3 in order: extends it to 0..5
        {{7, 8}, 640},        // shares nothing: a new line
        {{8, 7, 6}, 650},     // a longer one, planned first: 7, 8 runs it backwards
        {{4}, 660},           // one station: left out
    };
    const LinePlan plan = planLines(trains, stationNames);
    expectSound(plan, trains);
    ASSERT_EQ(plan.lines.size(), 2U);
    EXPECT_EQ(plan.lines[0].stations, range(0, 6));
    EXPECT_EQ(plan.lines[0].name, u"S0\u2013S5");
    EXPECT_EQ(plan.lines[1].stations, (std::vector<int>{8, 7, 6}));
    EXPECT_EQ(plan.lines[1].name, u"S8\u2013S6");
    // Line and direction of the first six trains, in input order; the seventh has no piece to
    // compare and is checked after the loop.
    const std::vector<std::pair<int, Direction>> expected = {
        {0, Direction::Down}, {0, Direction::Down}, {0, Direction::Up},
        {0, Direction::Down}, {1, Direction::Up},   {1, Direction::Down}};
    for (std::size_t t = 0; t < expected.size(); ++t) {
        ASSERT_EQ(plan.pieces[t].size(), 1U) << t;
        EXPECT_EQ(plan.pieces[t][0].line, expected[t].first) << t;
        EXPECT_EQ(plan.pieces[t][0].direction, expected[t].second) << t;
        EXPECT_EQ(plan.reasons[t], "") << t;
    }
    EXPECT_TRUE(plan.pieces[6].empty());
    EXPECT_EQ(plan.reasons[6], "calls at fewer than two stations");
}

TEST(FeedLines, AnExtensionPastAFilesRowsOrAgainstTheOrderMakesANewLine) {
    const auto stationNames = names(120);
    const std::vector<LineTrain> trains = {
        {range(0, 60), 0},
        {range(40, 110), 0},  // shares 20 stations, but the union is 110 stops
        {{0, 2, 1, 59}, 0},   // shares four against the order
    };
    const LinePlan plan = planLines(trains, stationNames);
    expectSound(plan, trains);
    ASSERT_EQ(plan.lines.size(), 3U);
    EXPECT_EQ(plan.lines[0].stations, range(40, 110));
    EXPECT_EQ(plan.lines[1].stations, range(0, 60));
    EXPECT_EQ(plan.lines[2].stations, (std::vector<int>{0, 2, 1, 59}));
    // Two lines between the same stations are told apart.
    EXPECT_EQ(plan.lines[1].name, u"S0\u2013S59");
    EXPECT_EQ(plan.lines[2].name, u"S0\u2013S59 2");
}

TEST(FeedLines, LineNamesOfLongStationNamesStayWithinANetworkFilesForty) {
    const std::vector<std::u16string> stationNames = {std::u16string(30, u'가'),
                                                      std::u16string(30, u'나'), u"다", u"라"};
    std::vector<LineTrain> trains;
    // At 99 trains to a file, 199 trains in one direction fill two lines and put a single train on
    // a third.
    for (int i = 0; i < 2 * 99 + 1; ++i)  // three lines of one name
        trains.push_back({{0, 1}, i});
    trains.push_back({{2, 3}, 0});
    const LinePlan plan = planLines(trains, stationNames);
    expectSound(plan, trains);
    ASSERT_EQ(plan.lines.size(), 4U);
    // 17 + 1 + 18 is 36 characters, which leaves four of the forty for a number such as " 100".
    // Both names are equally long, so they share the 35 characters beside the dash, the odd one
    // going to the last station.
    const std::u16string ends = std::u16string(17, u'가') + u'\u2013' + std::u16string(18, u'나');
    EXPECT_EQ(plan.lines[0].name, ends);
    EXPECT_EQ(plan.lines[2].name, ends + u" 3");
    EXPECT_EQ(plan.lines[3].name, u"다\u2013라");
    for (const PlannedLine& line : plan.lines)
        EXPECT_LE(line.name.size(), 40U);
}

// Two names that fit are kept whole; of two that do not, the longer is cut first, and a cut
// leaves no blank at the end.
TEST(FeedLines, LineNamesAreCutOnlyAsFarAsTheyMustBe) {
    struct Case {
        std::u16string first, last, name;
    };
    // The ends and the dash may take 36 characters. In the second case 22 + 1 + 15 is 38, so the
    // longer name loses two. In the last both are too long: the first is cut to 17, which ends in
    // a blank and so becomes 16, and the second to 18.
    const std::vector<Case> cases = {
        {u"San Francisco Caltrain", u"Gilroy", u"San Francisco Caltrain\u2013Gilroy"},
        {u"San Francisco Caltrain", u"Gilroy Caltrain",
         u"San Francisco Caltra\u2013Gilroy Caltrain"},
        {u"Tamien", u"San Jose Diridon Caltrain Station Platform",
         u"Tamien\u2013San Jose Diridon Caltrain Sta"},
        {u"San Jose Diridon Caltrain", u"San Francisco Caltrain",
         u"San Jose Diridon\u2013San Francisco Calt"},
    };
    for (const Case& c : cases) {
        const std::vector<std::u16string> stationNames = {c.first, c.last};
        const std::vector<LineTrain> trains = {{{0, 1}, 0}};
        const LinePlan plan = planLines(trains, stationNames);
        ASSERT_EQ(plan.lines.size(), 1U);
        EXPECT_EQ(plan.lines[0].name, c.name);
        EXPECT_LE(plan.lines[0].name.size() + 4, 40U);
    }
}

TEST(FeedLines, MoreThanAFilesTrainsRepeatTheLineInOrderOfDeparture) {
    const auto stationNames = names(3);
    std::vector<LineTrain> trains;
    // Train i leaves at 1000 - i, so the 99 earliest are i = 21 to 119 and the other 21 go to the
    // repeated line.
    for (int i = 0; i < 120; ++i)  // Down, given latest first
        trains.push_back({{0, 1, 2}, 1000 - i});
    for (int i = 0; i < 5; ++i)
        trains.push_back({{2, 0}, 500 + i});
    const LinePlan plan = planLines(trains, stationNames);
    expectSound(plan, trains);
    ASSERT_EQ(plan.lines.size(), 2U);
    EXPECT_EQ(plan.lines[0].name, u"S0\u2013S2");
    EXPECT_EQ(plan.lines[1].name, u"S0\u2013S2 2");
    EXPECT_EQ(plan.lines[1].stations, plan.lines[0].stations);
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(plan.pieces[static_cast<std::size_t>(i)].size(), 1U);
        // The 99 earliest fill line 0: those given last.
        EXPECT_EQ(plan.pieces[static_cast<std::size_t>(i)][0].line, i >= 21 ? 0 : 1) << i;
    }
    for (std::size_t t = 120; t < 125; ++t) {
        EXPECT_EQ(plan.pieces[t][0].line, 0);
        EXPECT_EQ(plan.pieces[t][0].direction, Direction::Up);
    }
}

TEST(FeedLines, ATrainThatFitsNoFileIsWrittenInOverlappingPieces) {
    const auto stationNames = names(300);
    struct Case {
        const char* what;
        std::vector<int> stations;
        std::size_t pieces;
    };
    // The second call at station 3 is stop 10, so one piece cannot hold both calls. The next piece
    // has to start after stop 3, the first call, and no later than stop 9, to cover the step from
    // 9 to 10.
    std::vector<int> loop = range(0, 10);
    loop.push_back(3);  // back to a station it called at
    loop.push_back(20);
    // With 98 rows to a file and each new piece starting 49 stops on, 250 stations give pieces
    // from 0, 49, 98, 147 and 196, the last one reaching the end.
    const std::vector<Case> cases = {
        {"just a file's rows", range(0, 98), 1},
        {"one more", range(0, 99), 2},
        {"250 stations", range(0, 250), 5},
        {"a station twice", loop, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LineTrain> trains = {{c.stations, 0}};
        const LinePlan plan = planLines(trains, stationNames);
        expectSound(plan, trains);
        EXPECT_EQ(plan.pieces[0].size(), c.pieces);
        EXPECT_EQ(fittingPieces(c.stations).size(), c.pieces);
        // A reason is also given for a train that is written but cut up, so a reason alone does
        // not mean the train was left out.
        if (c.pieces > 1)
            EXPECT_NE(plan.reasons[0].find("overlapping pieces"), std::string::npos);
        else
            EXPECT_EQ(plan.reasons[0], "");
    }
    // Cut for its length, a piece overlaps the one before by half a file.
    const auto pieces = fittingPieces(range(0, 250));
    ASSERT_GE(pieces.size(), 2U);
    EXPECT_EQ(pieces[0], (std::pair<std::size_t, std::size_t>{0, 98}));
    EXPECT_EQ(pieces[1].first, 49U);
    EXPECT_EQ(pieces.back().second, 250U);
}

TEST(FeedLines, TrainsNeedingALinePastTheHundredthAreLeftOut) {
    const auto stationNames = names(2 * 102);
    std::vector<LineTrain> trains;
    // No two trains share a station, so each needs a line of its own. They tie in length and time,
    // and the first hundred given get the lines.
    for (int i = 0; i < 102; ++i)
        trains.push_back({{2 * i, 2 * i + 1}, 0});
    const LinePlan plan = planLines(trains, stationNames);
    expectSound(plan, trains);
    EXPECT_EQ(plan.lines.size(), 100U);
    for (std::size_t t = 0; t < 100; ++t)
        EXPECT_EQ(plan.pieces[t].size(), 1U);
    for (std::size_t t = 100; t < 102; ++t) {
        EXPECT_TRUE(plan.pieces[t].empty());
        EXPECT_EQ(plan.reasons[t], "needs a line past the 100 lines a set can have");
    }
    // The same trains always give the same plan.
    const LinePlan again = planLines(trains, stationNames);
    for (std::size_t l = 0; l < plan.lines.size(); ++l) {
        EXPECT_EQ(again.lines[l].name, plan.lines[l].name);
        EXPECT_EQ(again.lines[l].stations, plan.lines[l].stations);
    }
}

}  // namespace
}  // namespace tavimo::gtfs
