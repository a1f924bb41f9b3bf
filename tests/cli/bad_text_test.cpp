// Odd station texts given to tavimo-cli: texts are compared whole and exactly, so each finds no
// line, with the same two messages and a hint where the text holds a name, and nothing breaks
// on the way.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::TempFolder;

// 가평 (0150) to 남춘천 (0152) is read from DownData_13.txt alone.
const std::string kFile = "0000\t0002/\n0000\t0101/\n0150\t0810/\n0152\t0835/\n=\n";
const std::string kHeader =
    "열차번호 : 출발時 : 도착時 :  열차\n=================================\n";

class CliText : public ::testing::Test {
  protected:
    CliText() { folder.write("DownData_13.txt", kFile); }
    int lookup(const std::string& from, const std::string& to, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"lookup", "--from", from,
                                         "--to",   to,       "--at",
                                         "08:00",  "--data", folder.path().string()};
        args.insert(args.end(), more.begin(), more.end());
        out.str("");
        err.str("");
        return cli::run(args, out, err);
    }
    TempFolder folder;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliText, TheNamesThemselvesFindTheTrain) {
    EXPECT_EQ(lookup("가평", "남춘천"), 0);
    EXPECT_EQ(out.str(), kHeader + "0101      : 0810   : 0835   : KTX\n\n\n\n\n\n\n");
    EXPECT_EQ(err.str(), "");
}

std::string pastedNames() {
    std::string pasted;
    while (pasted.size() < (1u << 20))
        pasted += "가평";
    return pasted;
}

// Texts that hold the name get the hint, with control characters shown escaped.
struct OddText {
    const char* name;
    std::string text;
    std::string hint;
};

const std::string kNearName = "'; did you mean 가평?\n";

const OddText kOddTexts[] = {
    {"TrailingBlank", "가평 ", "tavimo-cli: no station named '가평 " + kNearName},
    // Two letters more than 가평, so near it.
    {"ControlCharacters", "가\x01평\x1B",
     "tavimo-cli: no station named '가\\x01평\\x1B" + kNearName},
    {"ControlAndDelete", "\x01\x7f", ""},
    {"LineBreak", "가평\n", "tavimo-cli: no station named '가평\\x0A" + kNearName},
    {"EncodedSurrogate", "\xED\xA0\x80", ""},
    {"StrayByte", "가평\xFF", "tavimo-cli: no station named '가평\uFFFD" + kNearName},
    {"CutSequence", "가평\xEA\xB0", "tavimo-cli: no station named '가평\uFFFD\uFFFD" + kNearName},
    {"PastedMegabyte", pastedNames(), ""},
    {"AsciiMegabyte", std::string(1u << 20, 'x'), ""},
};

void PrintTo(const OddText& c, std::ostream* os) {
    *os << c.name;
}

class CliOddText : public CliText, public ::testing::WithParamInterface<OddText> {};

TEST_P(CliOddText, FindsNoLine) {
    const OddText& c = GetParam();
    EXPECT_EQ(lookup(c.text, "남춘천"), 1);
    EXPECT_EQ(out.str(), kHeader);
    EXPECT_EQ(err.str(), "Info: 열차를 찾을 수 없습니다.\nTavimo: 열차가 없습니다.\n" + c.hint);
    EXPECT_EQ(lookup("가평", c.text, {"--json"}), 1);
    EXPECT_EQ(out.str(),
              "{\"list\": [\"열차번호 : 출발時 : 도착時 :  열차\", "
              "\"=================================\"], \"messages\": [{\"caption\": "
              "\"Info\", \"text\": \"열차를 찾을 수 없습니다.\"}, {\"caption\": \"Tavimo\", "
              "\"text\": \"열차가 없습니다.\"}], \"trains\": []}\n");
}

INSTANTIATE_TEST_SUITE_P(Cli, CliOddText, ::testing::ValuesIn(kOddTexts),
                         [](const ::testing::TestParamInfo<OddText>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(CliText, LinesFindsNoLineForAPastedMegabyte) {
    const std::vector<std::string> args = {"lines", "--from", pastedNames(), "--to", "남춘천"};
    EXPECT_EQ(cli::run(args, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Info: 열차를 찾을 수 없습니다.\n");
}

// A path the system cannot take is a usage error like any other folder that cannot be read.
TEST_F(CliText, AMegabyteFolderPathIsAFolderThatCannotBeRead) {
    const std::string path = folder.path().string() + "/" + std::string(1u << 20, 'd');
    std::vector<std::string> args = {"lookup", "--from", "가평",   "--to", "남춘천",
                                     "--at",   "08:00",  "--data", path};
    EXPECT_EQ(cli::run(args, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(err.str() ==
                "tavimo-cli: --data " + path + ": File name too long\nTry 'tavimo-cli --help'.\n");
}

}  // namespace
}  // namespace tavimo
