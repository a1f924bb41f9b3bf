/*
 * Runs the commands of tavimo-cli through the runCli helper and compares exit status, standard
 * output and standard error, mostly as exact text. Look-ups read a timetable written to a
 * temporary folder, or the sample timetables where a test needs real lines. Across the tests
 * status 0 means that something was found or shown, 1 that nothing was, and 2 a usage error, which
 * leaves standard output empty. Where two spellings should mean the same, the output of one run is
 * the expected value of the other.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/output.h"
#include "common/text.h"
#include "tests/support/cli_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/timetable_text.h"

namespace tavimo {
namespace {

using Outcome = testing::CliOutcome;
using testing::runCli;

// A folder with one timetable of nine trains, a column each. The first row holds RunCodes, the
// second train numbers, and the others a station code followed by its times. The third column, for
// example, reads RunCode 0002, train 0011, 가평 at 0840 and 남춘천 at 0910, which the list shows as
// KTX.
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
    // Looks up 가평 to 남춘천 in the fixture's folder. `extra` goes last, so a test can end the
    // arguments with "--"; without --class the list takes trains of all classes.
    Outcome lookup(std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "lookup", "--from", "가평", "--to", "남춘천", "--data", folder.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(args);
    }
    testing::TempFolder folder;
};

// The list has seven rows. From 08:40, 1201 at 0830 is too early, and 0011 and 1001 are of other
// classes, so six trains remain and one blank line fills the seventh row.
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

// A romanized name stands for the one station it names, as if typed in Hangul.
TEST(CliRomanized, NamesTheStationItSpells) {
    const Outcome hangul = runCli({"lookup", "--from", "서울", "--to", "대전", "--at", "08:00",
                                   "--data", TAVIMO_SAMPLE_TIMEDATA});
    // Stop here if the Hangul look-up fails, since the romanized ones would then be compared with
    // a failure.
    ASSERT_EQ(hangul.status, 0);
    // Neither letter case nor a hyphen may change the station found, so the whole list must equal
    // the Hangul one.
    for (const auto& [from, to] : {std::pair{"seoul", "Daejeon"}, std::pair{"SEOUL", "dae-jeon"}}) {
        const Outcome roman = runCli({"lookup", "--from", from, "--to", to, "--at", "08:00",
                                      "--data", TAVIMO_SAMPLE_TIMEDATA});
        EXPECT_EQ(roman.status, 0) << from;
        EXPECT_EQ(roman.out, hangul.out) << from;
        EXPECT_EQ(roman.err, "") << from;
    }
    EXPECT_EQ(runCli({"lines", "--from", "dongdaegu", "--to", "busan"}).out,
              runCli({"lines", "--from", "동대구", "--to", "부산"}).out);
    // cheonan is 천안 only, not 천안아산.
    EXPECT_EQ(runCli({"lines", "--from", "cheonan", "--to", "seoul"}).out,
              runCli({"lines", "--from", "천안", "--to", "서울"}).out);
}

TEST_F(CliLookup, ClassByPositionOrTextAndPaging) {
    // --class takes a position in the class list or the class's text; position 1 is KTX.
    EXPECT_EQ(lookup({"--at", "08:00", "--class", "1"}).out,
              lookup({"--at", "08:00", "--class", "KTX"}).out);
    const Outcome all = lookup({"--at", "08:00", "--class", "전체"});
    EXPECT_NE(all.out.find("0011      : 0840   : 0910   : KTX\n"), std::string::npos);
    // The seventh listed train leaves at 0930: 다음 moves to 10:00, where nothing runs.
    const Outcome next = lookup({"--at", "08:00", "--then", "next"});
    // Counting all classes from 0830, the seventh train is 1207's neighbour 1209 at 0930. The last
    // train leaves at 0950, so the page from 10:00 is empty and the status is that of an empty
    // look-up.
    EXPECT_EQ(next.status, 1);
    EXPECT_EQ(next.err, "Tavimo: 열차가 없습니다.\n");
    // From 09:00 the first listed train leaves at 0900: 이전 goes back to 05:00.
    const Outcome previous = lookup({"--at", "09:00", "--then", "prev"});
    EXPECT_EQ(previous.status, 0);
    // The leading line break ties the match to the start of a row. 1201 at 0830 is listed again
    // although --at was 09:00, which shows that the page went back.
    EXPECT_NE(previous.out.find("\n1201      : 0830   : 0900   : 무궁화\n"), std::string::npos);
}

TEST_F(CliLookup, JsonHoldsListMessagesAndTrains) {
    // From 09:40 two trains remain. "list" mirrors the printed list, heading, rule and seven rows
    // with five of them empty, while "trains" holds the two trains alone. The minutes are counted
    // on the clock: 0940 to 1010 is 30, not the 70 that subtracting the digits would give.
    const Outcome r = lookup({"--at", "09:40", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{\"list\": [\"열차번호 : 출발時 : 도착時 :  열차\", "
              "\"=================================\", "
              "\"1211      : 0940   : 1010   : 무궁화\", "
              "\"1213      : 0950   : 1020   : 무궁화\", \"\", \"\", \"\", \"\", \"\"], "
              "\"messages\": [], \"trains\": ["
              "{\"number\": \"1211\", \"departure\": \"0940\", \"arrival\": \"1010\", "
              "\"label\": \"무궁화\", \"departureKey\": \"0940\", \"minutes\": 30}, "
              "{\"number\": \"1213\", \"departure\": \"0950\", \"arrival\": \"1020\", "
              "\"label\": \"무궁화\", \"departureKey\": \"0950\", \"minutes\": 30}]}\n");
}

// "--" ends the options; what stands before it is read as usual.
TEST_F(CliLookup, DoubleDashEndsTheOptions) {
    const Outcome plain = lookup({"--at", "08:00"});
    // Nothing follows "--" here, so it must leave the look-up as it was; an operand after it would
    // be a usage error.
    const Outcome r = lookup({"--at", "08:00", "--"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, plain.out);
}

// A byte of the file that is not printable reaches the terminal as \xNN, never raw.
TEST_F(CliLookup, BytesThatAreNotPrintableAreShownEscaped) {
    // Replaces the fixture's file by raw text, with a tab after the station code, a slash at the
    // end of a row and "=" as the last line. The train's number is ESC [2J, the sequence that
    // clears a terminal.
    folder.write("DownData_13.txt", "0000\t0000/\n0000\t\x1B[2J/\n0150\t0830/\n0152\t0900/\n=\n");
    const Outcome r = lookup({"--at", "08:00"});
    EXPECT_EQ(r.status, 0);
    // The number column is ten wide and is padded before escaping: ESC, [, 2 and J are four
    // characters, so six blanks follow, even though the escaped number is longer on the screen.
    EXPECT_NE(r.out.find("\\x1B[2J      : 0830   : 0900   : "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
    const Outcome json = lookup({"--at", "08:00", "--json"});
    EXPECT_NE(json.out.find("\"number\": \"\\u001b[2J\""), std::string::npos) << json.out;
}

TEST(CliPlainText, EscapesWhatIsNotPrintable) {
    // Two literals need care. The one with a NUL is given its length, as it would otherwise end
    // after "a". The one with 0x9B is split in two, because the 2 after it is a hex digit and
    // would be read as part of the escape. Tab and line breaks are escaped as well: a text shown
    // on one line must stay on one line.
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
    // An empty --from is not a missing one. It reaches the look-up, which answers with its
    // messages and status 1 instead of a usage error. With --json the messages still go to
    // standard error and stand in the object too.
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
    // The folder exists and can be read, so --data is accepted. The failure comes later, when the
    // timetable is opened, and therefore gives status 1 and not 2.
    const Outcome missing = runCli({"lookup", "--from", "가평", "--to", "남춘천", "--data",
                                    (folder.path() / "empty").string(), "--at", "08:00"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(
        missing.err,
        "Tavimo: Read Data File Error\nInfo: GetTimeTable() Error\nTavimo: 열차가 없습니다.\n");
}

TEST(CliJson, MinutesAcrossMidnightFromTheStoredCells) {
    // After midnight a cell starts with 3 (3010 is 00:10 of the next day); the list shows 0010.
    testing::TempFolder folder;
    // The times run past midnight, where the hour 30 stands for 24. Train 1403 leaves at 2350 and
    // arrives at 3010, that is 24:10, after 20 minutes; 1405 runs from 3005 to 3040 in 35. The
    // columns are not in order of departure: 1407 stands last but leaves at 2210.
    folder.write("DownData_13.txt", testing::timetableText(R"(
        0000 0000 0000 0000 0000
        0000 1401 1403 1405 1407
        0150 2200 2350 3005 2210
        0152 2330 3010 3040 23x0
    )"));
    const Outcome r =
        runCli({"lookup", "--from", "가평", "--to", "남춘천", "--data", folder.path().string(),
                "--at", "22:00", "--class", "무궁화", "--json"});
    EXPECT_EQ(r.status, 0);
    const std::string trains = r.out.substr(r.out.find("\"trains\""));
    // Trains come in order of departureKey, the stored cell: 2200, 2210, 2350, 3005. Sorting by
    // the departure shown would put 1405, at 0005, first. The arrival 23x0 is passed on as it
    // stands, with null for the minutes.
    EXPECT_EQ(trains,
              "\"trains\": ["
              "{\"number\": \"1401\", \"departure\": \"2200\", \"arrival\": \"2330\", "
              "\"label\": \"무궁화\", \"departureKey\": \"2200\", \"minutes\": 90}, "
              // A cell that is not a time has no travel time.
              "{\"number\": \"1407\", \"departure\": \"2210\", \"arrival\": \"23x0\", "
              "\"label\": \"무궁화\", \"departureKey\": \"2210\", \"minutes\": null}, "
              "{\"number\": \"1403\", \"departure\": \"2350\", \"arrival\": \"0010\", "
              "\"label\": \"무궁화\", \"departureKey\": \"2350\", \"minutes\": 20}, "
              "{\"number\": \"1405\", \"departure\": \"0005\", \"arrival\": \"0040\", "
              "\"label\": \"무궁화\", \"departureKey\": \"3005\", \"minutes\": 35}]}\n");
}

// A command whose station text may earn a hint. An empty `hints` means that none may appear.
struct HintCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string hints;  // what follows the form's messages on stderr
};

// The case's name, so that a test's name reads as the case, not its bytes.
void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class CliHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(CliHint, FollowsTheFormsMessages) {
    const HintCase& c = GetParam();
    const Outcome r = runCli(c.args);
    EXPECT_EQ(r.status, c.status);
    // Cuts standard error at the first hint. Without one, find gives npos, which substr would
    // answer with an exception; the minimum turns it into the text's length, and the tail is
    // empty.
    const std::string tail = r.err.substr(std::min(r.err.size(), r.err.find("tavimo-cli: ")));
    EXPECT_EQ(tail, c.hints);
    // The form's own messages stay CAPTION: TEXT lines, before the hints.
    const std::string messages = r.err.substr(0, r.err.size() - tail.size());
    // A hint is added to the form's answer and never replaces it, so this message must be there in
    // each case.
    EXPECT_NE(messages.find("Info: 열차를 찾을 수 없습니다.\n"), std::string::npos);
}

// One case for each way of being near a name. ㅊㅇㅇㅅ are the initial consonants of 천안아산, 서을 is one
// vowel away from 서울, and dongdae is part of dongdaegu. Each unknown end has a line of its own,
// --from first. Where many names are near, as for 대, three are named and "…" stands for the
// others.
const HintCase kHintCases[] = {
    {"PartOfAName",
     {"lookup", "--from", "동대", "--to", "대전", "--at", "08:00"},
     1,
     "tavimo-cli: no station named '동대'; did you mean 동대구?\n"},
    {"NameWithSuffix",
     {"lines", "--from", "서울역", "--to", "대전"},
     1,
     "tavimo-cli: no station named '서울역'; did you mean 서울?\n"},
    {"BothEnds",
     {"lines", "--from", "ㅊㅇㅇㅅ", "--to", "동대구역"},
     1,
     "tavimo-cli: no station named 'ㅊㅇㅇㅅ'; did you mean 천안아산?\n"
     "tavimo-cli: no station named '동대구역'; did you mean 동대구?\n"},
    {"ManyNear",
     {"lines", "--from", "대", "--to", "서울"},
     1,
     "tavimo-cli: no station named '대'; did you mean 대곡, 대광리, 대구, …?\n"},
    {"LettersOff",
     {"lookup", "--from", "서을", "--to", "대전", "--at", "08:00"},
     1,
     "tavimo-cli: no station named '서을'; did you mean 서울?\n"},
    {"PartOfARomanization",
     {"lines", "--from", "dongdae", "--to", "부산"},
     1,
     "tavimo-cli: no station named 'dongdae'; did you mean 동대구?\n"},
    {"NothingNear", {"lookup", "--from", "Qwerty", "--to", "대전", "--at", "08:00"}, 1, ""},
};

INSTANTIATE_TEST_SUITE_P(Cli, CliHint, ::testing::ValuesIn(kHintCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CliStations, ByPartOrInitialConsonants) {
    // ㄷㄷㄱ are the initial consonants of 동대구. A row gives the name, the station code and then the
    // lines by number.
    Outcome r = runCli({"stations", "ㄷㄷㄱ"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "동대구 0015 00 경부선, 05 대구선, 08 영동선, 10 동해남부선, 14 경북선, "
              "15 진해선, 16 KTXKB, 20 경부경전, 21 경부동해남부, 22 경부동해남부, "
              "23 경부대구, 27 영동경북\n");
    // A part of a name is enough, so 천안 finds 천안아산 as well. The two share code 0005 but have
    // different lines, so a code alone does not tell which name is meant.
    r = runCli({"stations", "천안", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{\"stations\": [{\"name\": \"천안\", \"code\": \"0005\", \"lines\": ["
              "{\"number\": 0, \"name\": \"경부선\"}, {\"number\": 1, \"name\": \"호남선\"}, "
              "{\"number\": 2, \"name\": \"전라선\"}, {\"number\": 3, \"name\": \"장항선\"}, "
              "{\"number\": 20, \"name\": \"경부경전\"}, "
              "{\"number\": 21, \"name\": \"경부동해남부\"}, "
              "{\"number\": 22, \"name\": \"경부동해남부\"}, "
              "{\"number\": 23, \"name\": \"경부대구\"}, "
              "{\"number\": 24, \"name\": \"경부충북\"}, "
              "{\"number\": 29, \"name\": \"호남경전전라\"}]}, "
              "{\"name\": \"천안아산\", \"code\": \"0005\", \"lines\": ["
              "{\"number\": 16, \"name\": \"KTXKB\"}, {\"number\": 17, \"name\": \"KTXHN\"}]}]}\n");
    // Without a query, every name of the catalogue once.
    r = runCli({"stations"});
    EXPECT_EQ(r.status, 0);
    // A station takes one line of output, so the line breaks count the names. The number changes
    // with the catalogue.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 319);
}

TEST(CliStations, NothingMatches) {
    Outcome r = runCli({"stations", "없는역"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavimo-cli: no station matches '없는역'\n");
    // With --json an empty result is still a whole object, so a reader can parse it; the status
    // alone says that nothing matched.
    r = runCli({"stations", "없는역", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "{\"stations\": []}\n");
}

TEST(Cli, UsageErrors) {
    // Besides missing and unknown arguments, the cases fix some finer rules. An hour needs two
    // digits, so 8:00 is refused. An empty --data is an error and does not fall back to another
    // folder. --json takes no value. After "--" even --json and --help are operands, which lookup
    // does not accept.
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
        {"stations", "대구", "부산"},
        {"stations", "--all"},
        {"lookup", "--from", "서울", "--to", "대전", "--", "--json"},
        {"lookup", "--from", "서울", "--to", "대전", "--data", ""},
        {"lookup", "--from", "서울", "--to", "대전", "--data="},
        {"check", "--data", ""},
        {"lines", "--from", "서울", "--to", "대전", "--data", ""},
        {"lines", "--from", "서울", "--to", "대전", "--color"},
        {"stations", "--data"},
        {"stations", "대구", "--data", ""},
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
        // The next line subtracts these unsigned sizes. With a shorter text the result would wrap
        // round and substr would throw, so the test stops here instead.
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
    // The link points to its own name, so following it never arrives, and the system gives up with
    // its error for too many links.
    std::filesystem::create_symlink("loop", folder.path() / "loop");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {base + "/nowhere", "No such file or directory"},
        {base + "/file", "Not a directory"},
        {base + "/loop", "Too many levels of symbolic links"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        // Two commands and both spellings of the option, "--data DIR" and "--data=DIR", must give
        // the same message, with the reason in the system's words.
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
    // These two outputs are the expected values of the cases below. The help is checked by its
    // first word, the version as a whole, so a new version number has to be entered here.
    const std::string help = runCli({"--help"}).out;
    EXPECT_EQ(help.rfind("Usage:", 0), 0u);
    const std::string version = runCli({"--version"}).out;
    EXPECT_EQ(version, "tavimo-cli 0.2.1\n");
    // In any order, and -V for --version; help wins.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-h"}, help},
        {{"help"}, help},
        {{"--help", "--version"}, help},
        {{"--version", "--help"}, help},
        {{"-V"}, version},
        {{"-V", "--version"}, version},
    };
    for (const auto& [args, wanted] : cases) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args.back() : ""));
        const Outcome r = runCli(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, wanted);
        EXPECT_EQ(r.err, "");
    }
    // --version may stand beside --help but not beside a command.
    EXPECT_EQ(runCli({"--version", "lookup"}).status, 2);
}

// Each command answers --help with its own synopsis, every option and its exit statuses.
TEST(Cli, EachCommandHasItsOwnHelp) {
    // Options as the help must print them, with their value names. A new option of a command
    // belongs in this table too, since the test cannot notice one that is left out.
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"lookup",
         {"--from NAME", "--to NAME", "--class CLASS", "--at HH:MM", "--data DIR",
          "--then next|prev", "--json", "--help", "--"}},
        {"lines", {"--from NAME", "--to NAME", "--help", "--"}},
        {"check", {"--data DIR", "--help", "--"}},
        {"stations", {"QUERY", "--json", "--help", "--"}},
        {"import-gtfs",
         {"FEED", "--out DIR", "--date YYYY-MM-DD", "--week-of YYYY-MM-DD", "--stations FILE",
          "--lines own|built-in", "--report FILE.json", "--force", "--strict", "--help", "--"}},
    };
    for (const auto& [command, options] : commands) {
        SCOPED_TRACE(command);
        const Outcome r = runCli({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage:\n  tavimo-cli " + command + " ", 0), 0u);
        EXPECT_NE(r.out.find("\nExit status:\n  0  "), std::string::npos);
        EXPECT_NE(r.out.find("\n  2  a usage error"), std::string::npos);
        // An option long enough stands on a line of its own, above its text.
        for (const std::string& option : options) {
            // The blank or line break after the option ends the match. Without it "--" would be
            // found at the start of any long option.
            EXPECT_TRUE(r.out.find("\n  " + option + " ") != std::string::npos ||
                        r.out.find("\n  " + option + "\n") != std::string::npos)
                << option;
        }
        // The same from anywhere before --, and from `help COMMAND`.
        EXPECT_EQ(runCli({command, "--from", "서울", "-h"}).out, r.out);
        EXPECT_EQ(runCli({"help", command}).out, r.out);
        EXPECT_EQ(runCli({"--help", command}).out, r.out);
        // Every line fits a terminal of 80 columns.
        std::istringstream lines(r.out);
        // The width is measured on the decoded text, because a Hangul syllable takes three bytes
        // in UTF-8 and would count three times. The limit of 79 leaves the last column free.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(fromUtf8(line).size(), 79u) << line;
    }
    // The lookup's help says which timetables are read, in which order.
    EXPECT_NE(runCli({"lookup", "--help"}).out.find("$XDG_DATA_HOME/tavimo/TimeData"),
              std::string::npos);
}

// -- ends the options of every command: what follows is an operand.
TEST(Cli, DoubleDashEndsTheOptionsOfEveryCommand) {
    EXPECT_EQ(runCli({"stations", "--", "동대구"}).out, runCli({"stations", "동대구"}).out);
    const Outcome query = runCli({"stations", "--", "--json"});
    EXPECT_EQ(query.status, 1);  // a query, not the option
    EXPECT_EQ(query.err, "tavimo-cli: no station matches '--json'\n");
    // "--" changes what follows it and not what comes before, so this --json is still the option.
    EXPECT_EQ(runCli({"stations", "--json", "--", "동대구"}).out.rfind("{\"stations\"", 0), 0u);
    EXPECT_EQ(runCli({"lookup", "--from", "서울", "--to", "대전", "--at", "08:00", "--data",
                      TAVIMO_SAMPLE_TIMEDATA, "--"})
                  .status,
              0);
    EXPECT_EQ(runCli({"lines", "--from", "서울", "--to", "대전", "--"}).status, 0);
    EXPECT_EQ(runCli({"check", "--data", TAVIMO_SAMPLE_TIMEDATA, "--"}).status, 0);
    // import-gtfs: a FEED after -- may begin with -.
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("tavimo-double-dash-" + std::to_string(getpid())))
                                .string();
    // The process id in the folder's name keeps test runs at the same time apart. The folder must
    // not exist beforehand, as the next check takes its absence as proof that the refused import
    // created nothing.
    const Outcome feed = runCli({"import-gtfs", "--out", out, "--", "--feed"});
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(feed.status, 2);
    // The status would be 2 for an unknown option as well. It is the message that shows --feed was
    // taken as the FEED: it names it but does not call it an option.
    EXPECT_EQ(feed.err.find("unknown option"), std::string::npos) << feed.err;
    EXPECT_NE(feed.err.find("--feed"), std::string::npos) << feed.err;
}

TEST(CliLines, InTheOrderALookUpWorksThem) {
    Outcome r = runCli({"lines", "--from", "서울", "--to", "대전"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Down 00 경부선\nDown 16 KTXKB\nDown 20 경부경전\nDown 21 경부동해남부\n"
              "Down 22 경부동해남부\nDown 23 경부대구\n");
    r = runCli({"lines", "--from", "순천", "--to", "서광주"});
    EXPECT_EQ(r.out, "Down 04 경전선\nDown 26 경전호남\nUp 29 호남경전전라\n");
    // No line has both stations in it, which is an empty result and not a usage error: status 1,
    // and the message goes to standard error.
    r = runCli({"lines", "--from", "서울", "--to", "여수"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Info: 열차를 찾을 수 없습니다.\n");
}

}  // namespace
}  // namespace tavimo
