// tavimo-cli lookup on small folders: a file without a station's row, trains at the same
// minute, a train that overtakes, a departure that is not a time, paging after 23:00 and
// several paging steps in a row.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/timetable_text.h"

namespace tavimo {
namespace {

// A lookup that finds no train prints this alone, without the blank lines that fill up a listing.
const std::string kHeader =
    "열차번호 : 출발時 : 도착時 :  열차\n=================================\n";

// One row of the case table. The test compares status, out and err exactly; name ends the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct LookupCase {
    const char* name;
    std::map<std::string, std::string> files;  // file name to rows, as timetableText reads them
    std::vector<std::string> args;             // after --data
    int status;
    std::string out;
    std::string err;
};

// 충주 (0073) to 제천 (0093): Down 12, then Down 24. 가평 (0150) to 남춘천 (0152): Down 13.
const std::vector<std::string> kChungju = {"--from", "충주", "--to", "제천", "--at", "08:00"};
// Has no --at, because the cases that use it add their own time and --then steps through with().
const std::vector<std::string> kGapyeong = {"--from", "가평", "--to", "남춘천"};

// Fourteen trains, one each hour from 06:00 to 19:00, thirty minutes on the way.
const std::map<std::string, std::string> kHourly = {
    {"DownData_13.txt",
     "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000\n"
     "0000 1201 1203 1205 1207 1209 1211 1213 1215 1217 1219 1221 1223 1225 1227\n"
     "0150 0600 0700 0800 0900 1000 1100 1200 1300 1400 1500 1600 1700 1800 1900\n"
     "0152 0630 0730 0830 0930 1030 1130 1230 1330 1430 1530 1630 1730 1830 1930"}};

// Takes args by value, so the shared constant passed in stays unchanged. The order of more is
// kept, which matters for a chain of --then steps.
std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A listing fills seven lines after the header, so one train is followed by six bare newlines.
// Rows go by departure, and equal departures keep the order of files and columns; train 1201, in
// both files, appears once with the 0950 arrival of Down 12. Of the nine trains in the overtaking
// case, 1213 and 1215 no longer fit. A next step starts at the full hour of the last listed
// departure: from 22:00 the seventh train leaves at 2315, so the next list starts at 23:00 and
// repeats three trains.
const LookupCase kCases[] = {
    {"AFileWithoutTheDepartureRowIsSkipped",
     {{"DownData_12.txt", "0000 0000\n0000 1201\n0093 0950"},
      {"DownData_24.txt", "0000 0001\n0000 1002\n0073 0850\n0093 0930"}},
     kChungju,
     0,
     kHeader + "1002      : 0850   : 0930   : 새마을\n\n\n\n\n\n\n",
     ""},
    {"TwoTrainsAtTheSameMinuteAndAThroughTrainOnce",
     {{"DownData_12.txt", "0000 0000 0001\n0000 1201 1001\n0073 0900 0900\n0093 0950 0940"},
      {"DownData_24.txt", "0000 0000 0000\n0000 1201 1203\n0073 0900 0900\n0093 0958 0955"}},
     kChungju,
     0,
     kHeader + "1201      : 0900   : 0950   : 무궁화\n"
               "1001      : 0900   : 0940   : 새마을\n"
               "1203      : 0900   : 0955   : 무궁화\n\n\n\n\n",
     ""},
    {"AnOvertakingTrainInTheNinthColumnIsListed",
     {{"DownData_13.txt",
       "0000 0000 0000 0000 0000 0000 0000 0000 0000 0001\n"
       "0000 1201 1203 1205 1207 1209 1211 1213 1215 1001\n"
       "0150 0900 0910 0920 0930 0940 0950 1000 1010 0850\n"
       "0152 1000 1010 1020 1030 1040 1050 1100 1110 0940"}},
     with(kGapyeong, {"--at", "08:00"}),
     0,
     kHeader + "1001      : 0850   : 0940   : 새마을\n"
               "1201      : 0900   : 1000   : 무궁화\n"
               "1203      : 0910   : 1010   : 무궁화\n"
               "1205      : 0920   : 1020   : 무궁화\n"
               "1207      : 0930   : 1030   : 무궁화\n"
               "1209      : 0940   : 1040   : 무궁화\n"
               "1211      : 0950   : 1050   : 무궁화\n",
     ""},
    {"ADepartureThatIsNoTimeIsNoTrain",
     {{"DownData_13.txt", "0000 0000\n0000 1201\n0150 A000\n0152 A100"}},
     with(kGapyeong, {"--at", "08:00"}),
     1,
     kHeader,
     "Tavimo: 열차가 없습니다.\n"},
    {"NextAfterALastTrainPast2300StaysInHour23",
     {{"DownData_13.txt",
       "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000\n"
       "0000 1201 1203 1205 1207 1209 1211 1213 1215 1217\n"
       "0150 2200 2215 2230 2245 2300 2305 2315 2331 2344\n"
       "0152 2230 2245 2300 2315 2330 2335 2345 2359 3010"}},
     with(kGapyeong, {"--at", "22:00", "--then", "next"}),
     0,
     kHeader + "1209      : 2300   : 2330   : 무궁화\n"
               "1211      : 2305   : 2335   : 무궁화\n"
               "1213      : 2315   : 2345   : 무궁화\n"
               "1215      : 2331   : 2359   : 무궁화\n"
               "1217      : 2344   : 0010   : 무궁화\n\n\n",
     ""},
    // 06:00 lists 0600..1200; 다음 moves to 12:00 (1200..1800), then to 18:00 (1800, 1900).
    {"NextTwice", kHourly, with(kGapyeong, {"--at", "06:00", "--then", "next", "--then", "next"}),
     0,
     kHeader + "1225      : 1800   : 1830   : 무궁화\n"
               "1227      : 1900   : 1930   : 무궁화\n\n\n\n\n\n",
     ""},
    // ... and 이전 from a first train at 1800 goes back to 14:00.
    {"NextNextPrevious", kHourly,
     with(kGapyeong, {"--at", "06:00", "--then", "next", "--then", "next", "--then", "prev"}), 0,
     kHeader + "1217      : 1400   : 1430   : 무궁화\n"
               "1219      : 1500   : 1530   : 무궁화\n"
               "1221      : 1600   : 1630   : 무궁화\n"
               "1223      : 1700   : 1730   : 무궁화\n"
               "1225      : 1800   : 1830   : 무궁화\n"
               "1227      : 1900   : 1930   : 무궁화\n\n",
     ""},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LookupCase. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class LookupRules : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupRules, ListsWhatTheFilesHold) {
    const LookupCase& c = GetParam();
    testing::TempFolder folder;
    for (const auto& [name, rows] : c.files)
        folder.write(name, testing::timetableText(rows));
    // The folder's path is known only at run time, so --data is added here and not in the table.
    std::vector<std::string> args = {"lookup", "--data", folder.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    // Runs first because it fills out and err. EXPECT_EQ does not stop the test, so a wrong status
    // still shows both texts.
    EXPECT_EQ(cli::run(args, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
}

// The lambda names each test after its row, as in
// Cases/LookupRules.ListsWhatTheFilesHold/NextTwice. Without it googletest would use the row's
// index, which changes when rows move.
INSTANTIATE_TEST_SUITE_P(Cases, LookupRules, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tavimo
