#include "cli/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/output.h"
#include "tests/support/temp_folder.h"
#include "tests/support/timetable_text.h"

namespace tavimo {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome runCli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = cli::run(args, out, err);
    return {status, out.str(), err.str()};
}

class CliLookup : public ::testing::Test {
  protected:
    CliLookup() {
        // 가평 (0150) to 남춘천 (0152): line 13, Down.
        folder.write("DownData_13.txt", testing::timetableText(R"(
            0000 0000 0002 0001 0000 0000 0000 0000 0000 0000
            0000 1201 0011 1001 1203 1205 1207 1209 1211 1213
            0150 0830 0840 0850 0900 0910 0920 0930 0940 0950
            0152 0900 0910 0920 0930 0940 0950 1000 1010 1020
        )"));
    }
    Outcome lookup(std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "lookup", "--from", "가평", "--to", "남춘천", "--data", folder.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(args);
    }
    testing::TempFolder folder;
};

TEST_F(CliLookup, PrintsTheResultList) {
    const Outcome r = lookup({"--at", "08:40", "--class", "무궁화"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1203      : 0900   : 0930   : 무궁화\n"
              "1205      : 0910   : 0940   : 무궁화\n"
              "1207      : 0920   : 0950   : 무궁화\n"
              "1209      : 0930   : 1000   : 무궁화\n"
              "1211      : 0940   : 1010   : 무궁화\n"
              "1213      : 0950   : 1020   : 무궁화\n"
              "\n");
}

TEST_F(CliLookup, ClassByPositionOrTextAndPaging) {
    EXPECT_EQ(lookup({"--at", "08:00", "--class", "1"}).out,
              lookup({"--at", "08:00", "--class", "KTX"}).out);
    const Outcome all = lookup({"--at", "08:00", "--class", "전체"});
    EXPECT_NE(all.out.find("0011      : 0840   : 0910   : KTX\n"), std::string::npos);
    // The seventh listed train leaves at 0930: 다음 moves to 10:00, where nothing runs.
    const Outcome next = lookup({"--at", "08:00", "--then", "next"});
    EXPECT_EQ(next.status, 1);
    EXPECT_EQ(next.err, "Tavimo: 열차가 없습니다.\n");
    // From 09:00 the first listed train leaves at 0900: 이전 goes back to 05:00.
    const Outcome previous = lookup({"--at", "09:00", "--then", "prev"});
    EXPECT_EQ(previous.status, 0);
    EXPECT_NE(previous.out.find("\n1201      : 0830   : 0900   : 무궁화\n"), std::string::npos);
}

TEST_F(CliLookup, JsonHoldsListMessagesAndTrains) {
    const Outcome r = lookup({"--at", "09:40", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{\"list\": [\"열차번호 : 출발時 : 도착時 :  열차\", "
              "\"=================================\", "
              "\"1211      : 0940   : 1010   : 무궁화\", "
              "\"1213      : 0950   : 1020   : 무궁화\", \"\", \"\", \"\", \"\", \"\"], "
              "\"messages\": [], \"trains\": ["
              "{\"number\": \"1211\", \"departure\": \"0940\", \"arrival\": \"1010\", "
              "\"label\": \"무궁화\", \"departureKey\": \"0940\"}, "
              "{\"number\": \"1213\", \"departure\": \"0950\", \"arrival\": \"1020\", "
              "\"label\": \"무궁화\", \"departureKey\": \"0950\"}]}\n");
}

// "--" ends the options; what stands before it is read as usual.
TEST_F(CliLookup, DoubleDashEndsTheOptions) {
    const Outcome plain = lookup({"--at", "08:00"});
    const Outcome r = lookup({"--at", "08:00", "--"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, plain.out);
}

// A byte of the file that is not printable reaches the terminal as \xNN, never raw.
TEST_F(CliLookup, BytesThatAreNotPrintableAreShownEscaped) {
    folder.write("DownData_13.txt", "0000\t0000/\n0000\t\x1B[2J/\n0150\t0830/\n0152\t0900/\n=\n");
    const Outcome r = lookup({"--at", "08:00"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\\x1B[2J      : 0830   : 0900   : "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
    const Outcome json = lookup({"--at", "08:00", "--json"});
    EXPECT_NE(json.out.find("\"number\": \"\\u001b[2J\""), std::string::npos) << json.out;
}

TEST(CliPlainText, EscapesWhatIsNotPrintable) {
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"0101      : 0830", "0101      : 0830"},
        {u"열차 KTX", "열차 KTX"},
        {u"\x1B[2J", "\\x1B[2J"},
        {std::u16string(u"a\0b", 3), "a\\x00b"},
        {u"\t\r\n\x7F", "\\x09\\x0D\\x0A\\x7F"},
        {u"\x9B"
         u"2J\xA0\xFF",
         "\\x9B2J\u00A0\u00FF"},  // C1 controls too; Latin-1 stays
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(cli::plainText(text), shown);
}

TEST_F(CliLookup, MessagesGoToStandardErrorInOrder) {
    const Outcome r = runCli(
        {"lookup", "--from", "", "--to", "남춘천", "--data", folder.path().string(), "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "Info: 출발역이 없습니다.\nInfo: 열차를 찾을 수 없습니다.\nTavimo: 열차가 없습니다.\n");
    EXPECT_NE(r.out.find("{\"caption\": \"Info\", \"text\": \"출발역이 없습니다.\"}"),
              std::string::npos);

    // A folder without the file the look-up needs.
    std::filesystem::create_directory(folder.path() / "empty");
    const Outcome missing = runCli({"lookup", "--from", "가평", "--to", "남춘천", "--data",
                                    (folder.path() / "empty").string(), "--at", "08:00"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(
        missing.err,
        "Tavimo: Read Data File Error\nInfo: GetTimeTable() Error\nTavimo: 열차가 없습니다.\n");
}

TEST_F(CliLookup, OddStationTextIsJustNotFound) {
    for (std::string text : {std::string("가평 "), std::string("\x01\x7f"),
                             std::string("\xED\xA0\x80"), std::string(1 << 20, 'x')}) {
        const Outcome odd =
            runCli({"lookup", "--from", text, "--to", "남춘천", "--data", folder.path().string()});
        EXPECT_EQ(odd.status, 1);
        EXPECT_EQ(odd.err, "Info: 열차를 찾을 수 없습니다.\nTavimo: 열차가 없습니다.\n");
    }
}

TEST(Cli, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"timetable"},
        {"lookup", "--from", "서울"},
        {"lookup", "--from", "서울", "--to", "대전", "--at", "25:00"},
        {"lookup", "--from", "서울", "--to", "대전", "--at", "08:15"},
        {"lookup", "--from", "서울", "--to", "대전", "--at", "8:00"},
        {"lookup", "--from", "서울", "--to", "대전", "--class", "5"},
        {"lookup", "--from", "서울", "--to", "대전", "--class", "ITX"},
        {"lookup", "--from", "서울", "--to", "대전", "--then", "later"},
        {"lookup", "--from", "서울", "--to", "대전", "--json=yes"},
        {"lookup", "--from", "서울", "--to", "대전", "--color"},
        {"lookup", "--from", "서울", "--to", "대전", "stray"},
        {"lookup", "--from"},
        {"lines", "--from", "서울"},
        {"lookup", "--from", "서울", "--to", "대전", "--", "--json"},
        {"lookup", "--from", "서울", "--to", "대전", "--data", ""},
        {"lookup", "--from", "서울", "--to", "대전", "--data="},
        {"check", "--data", ""},
        {"lines", "--from", "서울", "--to", "대전", "--data", "."},
        {"--version", "junk"},
        {"lookup", "--", "--help"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome r = runCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // One line that says what is wrong, one that says where to look.
        EXPECT_EQ(r.err.rfind("tavimo-cli: ", 0), 0u);
        const std::string tryHelp = "\nTry 'tavimo-cli --help'.\n";
        ASSERT_GE(r.err.size(), tryHelp.size());
        EXPECT_EQ(r.err.substr(r.err.size() - tryHelp.size()), tryHelp);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2);
    }
}

// A --data that is not a folder to read is named with the reason, before any look-up.
TEST(Cli, DataThatIsNotAReadableFolder) {
    testing::TempFolder folder;
    folder.write("file", "x");
    const std::string base = folder.path().string();
    std::filesystem::create_symlink("loop", folder.path() / "loop");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {base + "/nowhere", "No such file or directory"},
        {base + "/file", "Not a directory"},
        {base + "/loop", "Too many levels of symbolic links"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"lookup", "--from", "서울", "--to", "대전", "--data", path},
              std::vector<std::string>{"check", "--data=" + path}}) {
            const Outcome r = runCli(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "tavimo-cli: --data " + path + ": " + reason +
                                 "\nTry 'tavimo-cli --help'.\n");
        }
    }
}

TEST(Cli, HelpAndVersion) {
    for (const char* flag : {"--help", "-h"}) {
        const Outcome r = runCli({flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage:", 0), 0u);
    }
    EXPECT_EQ(runCli({"lookup", "--help"}).status, 0);
    EXPECT_EQ(runCli({"lookup", "--from", "서울", "--help"}).out.rfind("Usage:", 0), 0u);
    const Outcome v = runCli({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("tavimo-cli ", 0), 0u);
}

TEST(CliLines, InTheOrderALookUpWorksThem) {
    Outcome r = runCli({"lines", "--from", "서울", "--to", "대전"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Down 00 경부선\nDown 16 KTXKB\nDown 20 경부경전\nDown 21 경부동해남부\n"
              "Down 22 경부동해남부\nDown 23 경부대구\n");
    r = runCli({"lines", "--from", "순천", "--to", "서광주"});
    EXPECT_EQ(r.out, "Down 04 경전선\nDown 26 경전호남\nUp 29 호남경전전라\n");
    r = runCli({"lines", "--from", "서울", "--to", "여수"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Info: 열차를 찾을 수 없습니다.\n");
}

}  // namespace
}  // namespace tavimo
