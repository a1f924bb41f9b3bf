// Every command of tavimo-cli on a set with its own network: the set's stations and lines,
// and a faulty network file named by file, line and column in each of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cli_run.h"
#include "tests/support/network_set.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::runCli;
using testing::TempFolder;

// googletest builds a new fixture for each test, so the network file that one test overwrites does
// not reach the other.
class NetworkCli : public ::testing::Test {
  protected:
    // Members are constructed before this body runs, so folder is ready although it is declared
    // further down.
    NetworkCli() { testing::writeSampleNetworkSet(folder); }
    std::string data() const { return folder.path().string(); }
    TempFolder folder;
};

TEST_F(NetworkCli, EveryCommandReadsTheSetsNetwork) {
    auto r =
        runCli({"lookup", "--from", "서울", "--to", "목포", "--at", "08:00", "--data", data()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1501      : 0900   : 1300   : 무궁화\n"
              "\n\n\n\n\n\n");

    r = runCli({"lines", "--from", "오송", "--to", "부산", "--data", data()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Down 00 경부고속선\nDown 40 수서고속선\n");

    // A lone initial consonant matches a syllable anywhere in the name: 동대구 and 서대구 are found
    // through 구. The doubled ㄲ is a different initial, so 까치산 of the same set is not listed. The
    // rows follow the names, not the codes.
    r = runCli({"stations", "ㄱ", "--data", data()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "광주송정 0009 99 호남고속선\n김천(구미) 0005 00 경부고속선\n"
              "동대구 0007 00 경부고속선, 40 수서고속선, 57 대구권\n서대구 0006 57 대구권\n");
    // Also covers --data=value, an option ahead of the search text, and a station without lines,
    // which gives an empty array.
    r = runCli({"stations", "--data=" + data(), "까치", "--json"});
    EXPECT_EQ(r.out,
              "{\"stations\": [{\"name\": \"까치산\", \"code\": \"0013\", \"lines\": []}]}\n");

    // The hint names the set's stations, not the catalogue's.
    r = runCli({"lookup", "--from", "광주", "--to", "목포", "--data", data()});
    EXPECT_NE(r.err.find("tavimo-cli: no station named '광주'; did you mean 광주송정?"),
              std::string::npos)
        << r.err;
    r = runCli({"lines", "--from", "수원", "--to", "대전", "--data", data()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Info: 열차를 찾을 수 없습니다.\n");

    r = runCli({"check", "--data", data()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("checked 8 of 8 timetable files: 0 errors"), std::string::npos);
}

TEST_F(NetworkCli, EveryCommandNamesTheFaultOfTheNetworkFile) {
    std::string text(testing::kSampleNetwork);
    const std::string stop = "stop 0004 대전";
    // Gives code 0004 a second name. If the sample lost this stop, find would return npos and
    // replace would throw.
    text.replace(text.find(stop), stop.size(), "stop 0004 대구");
    folder.write("Network.txt", text);
    const std::string fault =
        data() + "/Network.txt:20:11: stop 0004 is station \"대전\", not \"대구\"";

    auto r = runCli({"lookup", "--from", "오송", "--to", "부산", "--data", data()});
    EXPECT_EQ(r.status, 1);
    // The form's header as it started; no file was read.
    EXPECT_EQ(r.out, "열차번호 : 출발時 : 도착時 :  열차\n=================================\n");
    EXPECT_EQ(r.err, "Info: " + fault + "\nTavimo: 열차가 없습니다.\n");
    r = runCli({"lines", "--from", "오송", "--to", "부산", "--data", data()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Info: " + fault + "\n");
    r = runCli({"stations", "--data", data()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavimo-cli: " + fault + "\n");
    // Here the fault is part of the report and goes to out; the three commands before it write it
    // to err.
    r = runCli({"check", "--data", data()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(data() + "/Network.txt:20:11: error: stop 0004 is station"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace tavimo
