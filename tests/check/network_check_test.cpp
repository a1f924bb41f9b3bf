// tavimo-cli check on a set with a network of its own: the network file first, every fault by
// line and column, then the timetable files of its lines against it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "check/check.h"
#include "tests/support/network_set.h"
#include "tests/support/temp_folder.h"
#include "tests/support/timetable_text.h"

namespace tavimo::check {
namespace {

using tavimo::testing::TempFolder;
using tavimo::testing::timetableText;

class NetworkCheck : public ::testing::Test {
  protected:
    NetworkCheck() { testing::writeSampleNetworkSet(folder); }

    // The report without the stops that files leave out, which the sample's Up files do.
    std::string report() {
        std::ostringstream out;
        result = checkFolder(folder.path(), out);
        std::istringstream lines(out.str());
        std::string kept;
        std::string line;
        const std::string prefix = folder.path().string() + "/";
        while (std::getline(lines, line)) {
            if (line.find(": no row for ") != std::string::npos)
                continue;
            if (line.rfind(prefix, 0) == 0)
                line = line.substr(prefix.size());
            kept += line + "\n";
        }
        return kept;
    }

    TempFolder folder;
    FolderResult result;
};

TEST_F(NetworkCheck, PassesTheSampleSetWithItsOwnRunCodes) {
    EXPECT_EQ(report(), "checked 8 of 8 timetable files: 0 errors, 14 warnings\n");
    EXPECT_EQ(result.errors, 0u);
    EXPECT_EQ(result.filesRead, 8);
}

// Every fault of the network file, each an error; the timetable files are then not held
// against a network the set does not carry.
TEST_F(NetworkCheck, ReportsEveryFaultOfTheNetworkFile) {
    folder.write("Network.txt",
                 "tavimo-network 1\n"
                 "station 0001 서울\n"
                 "station 0001 부산\n"
                 "station 0002 서울\n"
                 "line 00 경부선\n"
                 "stop 0001\n"
                 "stop 0009\n"
                 "runcode 2002 KTX\n"
                 "end\n");
    EXPECT_EQ(report(),
              "Network.txt:3:9: error: station code 0001 is a station already (line 2)\n"
              "Network.txt:4:14: error: station name \"서울\" is a station already (line 2)\n"
              "Network.txt:7:6: error: stop 0009 is no station of the network\n"
              "Network.txt:8:17: error: RunCode 2002 has no label\n"
              "Network.txt: error: the timetable files are not checked against a network that "
              "cannot be read\n"
              "checked 0 of 0 timetable files: 5 errors, 0 warnings\n");
    EXPECT_EQ(result.errors, 5u);
}

// A code the network lacks is an error; a station of the network that is no stop of the
// file's line, an unknown RunCode and a file of no line of the network are warnings.
TEST_F(NetworkCheck, HoldsTheTimetableFilesAgainstTheNetwork) {
    folder.write("DownData_57.txt", timetableText("0000 2000 1100\n"
                                                  "0000 1601 1603\n"
                                                  "0006 0900 1000\n"
                                                  "0007 0910 1010\n"
                                                  "0777 0920 1020\n"
                                                  "0001 0925 1025\n"
                                                  "0010 0930 1030\n"));
    folder.write("UpData_05.txt", timetableText(""));
    EXPECT_EQ(report(),
              "DownData_57.txt:1:11: warning: unknown RunCode 1100 of train 1603\n"
              "DownData_57.txt:5:1: error: station code 0777 is no station of the set's network\n"
              "DownData_57.txt:6:1: warning: station code 0001 is not a stop of line 57 (대구권)\n"
              "UpData_05.txt: warning: the network has no line 05; a look-up never reads this "
              "file\n"
              "checked 8 of 8 timetable files: 1 error, 17 warnings\n");
}

TEST_F(NetworkCheck, NamesTheMissingFileOfANetworkLine) {
    std::filesystem::remove(folder.path() / "UpData_99.txt");
    EXPECT_EQ(report(),
              "UpData_99.txt:0:0: error: missing: the Up timetable of line 99 (호남고속선)\n"
              "checked 7 of 8 timetable files: 1 error, 9 warnings\n");
}

}  // namespace
}  // namespace tavimo::check
