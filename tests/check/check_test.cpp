/*
 * Runs TimetableChecker and the check command of tavimo-cli over timetable texts made for the
 * tests and compares the reports, positions included. The first half feeds bytes straight to a
 * checker, calls finish, which brings the findings that need the whole file, and turns the
 * problems into text. The second half fills a temporary folder with a clean file for every line
 * and direction, damages a few of them and runs the command on the folder. Stations and their
 * order come from the catalogue, so a change there can alter the expected texts.
 */
#include "check/check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/line_station_table.h"
#include "cli/cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"
#include "timetable/regular_file.h"
#include "timetable/timetable_files.h"
#include "timetable/timetable_parser.h"

namespace tavimo::check {
namespace {

using tavimo::testing::TempFolder;

// The fixtures list a few of their line's stops; the stops they leave out have a test of their
// own (MissingStopsAreNamed).
std::string problemsText(const TimetableChecker& checker, bool missingStops = false) {
    // The layout is the one the command prints after a file's path, so the expected texts of both
    // halves look alike. Problems of kind MissingStation are dropped unless asked for, because a
    // fixture with two or three rows would otherwise list the stops it leaves out.
    std::string out;
    for (const Problem& p : checker.problems()) {
        if (p.kind == Kind::MissingStation && !missingStops)
            continue;
        out += std::to_string(p.line) + ":" + std::to_string(p.column) + ": " +
               (p.severity == Severity::Error ? "error" : "warning") + ": " + p.message + "\n";
    }
    return out;
}

std::string checkBytes(std::string_view bytes, int line, Direction direction,
                       bool missingStops = false) {
    // A checker is built for one line and direction, since the known stops and the order a train
    // runs depend on them, and its problems are read after finish. Times 0900, 0810 and 0700 at
    // 0090, 0150 and 0152 pass for Up, where the train starts at 0152, but would run backwards for
    // Down.
    TimetableChecker checker(line, direction);
    checker.feed(bytes);
    checker.finish();
    return problemsText(checker, missingStops);
}

struct FileCase {
    // Becomes part of a test's name through the generator below, so it has to be unique and made
    // of letters, digits and underscores, as GoogleTest requires.
    const char* name;
    int line;
    Direction direction;
    std::string bytes;
    std::string problems;  // every problem, in order
};

// Line 13 runs Down 청량리 0090, 성북 0145, 가평 0150, 남춘천 0152.
const std::string kHead = "0000\t0002\t0001/\n0000\t0101\t0102/\n";

const FileCase kFileCases[] = {
    {"Clean", 13, Direction::Down,
     kHead + "0090\t0700\t\t/\n0150\t0810\t0900/\n0152\t0835\t0930/\n=\n", ""},
    {"CleanWithCrLfAndEqualsAfterTheLastField", 13, Direction::Down,
     "0000\t0002/\r\n0000\t0101/\r\n0150\t0810/\r\n0152\t0835=", ""},
    {"EveryTimeAfterMidnightIsValid", 13, Direction::Down,
     kHead + "0150\t2350\t3959/\n0152\t3005\t3959/\n=\n", ""},
    {"ShortAndLongFields", 13, Direction::Down, kHead + "0150\t081\t09000/\n0152\t0835\t0930/\n=\n",
     "1:6: warning: train 0101 stops at only one station\n"
     "1:11: warning: train 0102 stops at only one station\n"
     "3:6: error: field of 3 characters; a field is four characters or empty\n"
     "3:10: error: field of 5 characters; a field is four characters or empty\n"},
    {"EqualsInsideAField", 13, Direction::Down, kHead + "0150\t0810\t09=",
     "1:6: warning: train 0101 stops at only one station\n"
     "1:11: warning: train 0102 stops at no station\n"
     "3:11: error: field of 2 characters; a field is four characters or empty\n"},
    {"ByteOrderMark", 13, Direction::Down,
     "\xEF\xBB\xBF" + kHead + "0150\t0810\t0900/\n0152\t0835\t0930/\n=\n",
     "1:1: error: field of 7 characters; a field is four characters or empty (the file begins "
     "with a UTF-8 byte order mark)\n"},
    {"LineWithoutSlash", 13, Direction::Down, kHead + "0150\t0810\t0900\n0152\t0835\t0930/\n=\n",
     "3:15: error: line does not end with \"/\"; the reader takes this line break as a "
     "character of the field it is in\n"},
    {"EmptyLine", 13, Direction::Down, kHead + "\n0150\t0810\t0900/\n0152\t0835\t0930/\n=\n",
     "3:1: error: empty line; the reader takes its line break as a character of the next "
     "field\n"},
    {"SomethingOtherThanALineBreakAfterSlash", 13, Direction::Down,
     kHead + "0150\t0810\t0900/ \n0152\t0835\t0930/\n=\n",
     "3:16: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it (' ')\n"
     "3:17: error: empty line; the reader takes its line break as a character of the next "
     "field\n"},
    {"LoneCarriageReturnsAsLineBreaks", 13, Direction::Down,
     "0000\t0002/\r0000\t0101/\r0150\t0810/\r0152\t0835/\r=\r",
     "1:11: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it ('\\x0D')\n"
     "1:22: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it ('\\x0D')\n"
     "1:33: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it ('\\x0D')\n"
     "1:44: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it ('\\x0D')\n"},
    {"CarriageReturnInsideAField", 13, Direction::Down,
     kHead + "0150\t0810\t0900\r/\n0152\t0835\t0930/\n=\n",
     "1:11: warning: train 0102 stops at only one station\n"
     "3:11: error: field of 5 characters; a field is four characters or empty\n"},
    {"EqualsRightAfterSlash", 13, Direction::Down,
     kHead + "0150\t0810\t0900/\n0152\t0835\t0930/=\n",
     "4:16: error: \"=\" right after \"/\" is discarded by the reader; put it on a line of its "
     "own\n"
     "4:17: error: empty line; the reader takes its line break as a character of the next "
     "field\n"
     "5:1: error: no \"=\" ends the data; the reader stops at the end of the file\n"},
    {"NoEquals", 13, Direction::Down, kHead + "0150\t0810\t0900/\n0152\t0835\t0930/\n",
     "5:1: error: no \"=\" ends the data; the reader stops at the end of the file\n"},
    {"LastLineCutShort", 13, Direction::Down, kHead + "0150\t0810\t0900/\n0152\t0835\t09",
     "1:11: warning: train 0102 stops at only one station\n"
     "4:11: error: field of 2 characters; a field is four characters or empty\n"
     "4:13: error: the last line does not end with \"/\" or \"=\"\n"
     "4:13: error: no \"=\" ends the data; the reader stops at the end of the file\n"},
    {"Empty", 13, Direction::Down, "",
     "1:1: error: no \"=\" ends the data; the reader stops at the end of the file\n"},
    {"EmptyColumnZero", 13, Direction::Down, kHead + "0150\t0810\t0900/\n\t0835\t0930/\n/\n=\n",
     "4:1: error: empty column 0; the first field of a line holds a station code or, on the "
     "first two lines, four digits\n"
     "5:1: error: empty column 0; the first field of a line holds a station code or, on the "
     "first two lines, four digits\n"},
    {"NonDigitsWhereTheSearchCompares", 13, Direction::Down,
     std::string("0000\t0002\t0001/\nA000\t0101\t01x2/\n01\xED") + "0\t0810\t0900/\n" + "0152\t08" +
         '\0' + "5\t0930/\n=\n",
     "1:6: warning: train 0101 stops at only one station\n"
     "2:1: error: non-digit character 'A' in column 0\n"
     "3:3: error: non-digit character '\\xED' in a station code\n"
     "4:8: error: non-digit character '\\x00' in a time\n"},
    {"UnknownStationAndOneStandingTwice", 13, Direction::Down,
     kHead + "0150\t0810\t0900/\n0003\t0820\t0910/\n0150\t0825\t0920/\n0152\t0835\t0930/\n=\n",
     "4:1: warning: station code 0003 is not a stop of line 13 (경춘선)\n"
     "5:1: warning: station code 0150 stands twice (also on line 3); the search uses this "
     "later one\n"},
    {"RunCodes", 13, Direction::Down,
     "0000\t1100\t\t0003/\n0000\t0101\t0102\t0103/\n0150\t0810\t0900\t1000/\n"
     "0152\t0835\t0930\t1030/\n=\n",
     "1:6: warning: unknown RunCode 1100 of train 0101\n"
     "2:11: warning: train 0102 has no RunCode\n"},
    {"InvalidTimes", 13, Direction::Down, kHead + "0150\t2400\t0860/\n0152\t4005\t3060/\n=\n",
     "3:6: warning: time 2400 is not a valid HHMM (or 3HMM after midnight)\n"
     "3:11: warning: time 0860 is not a valid HHMM (or 3HMM after midnight)\n"
     "4:6: warning: time 4005 is not a valid HHMM (or 3HMM after midnight)\n"
     "4:11: warning: time 3060 is not a valid HHMM (or 3HMM after midnight)\n"},
    // The order a train runs comes from the catalogue, not from the order of the file's lines.
    {"TimesDecreasingAlongADownTrain", 13, Direction::Down,
     kHead + "0152\t0835\t0930/\n0090\t0700\t0800/\n0150\t0810\t0940/\n=\n",
     "3:11: error: time 0930 of train 0102 at 0152 is earlier than 0940 at the stop before "
     "it (0150)\n"},
    {"TimesAlongAnUpTrain", 13, Direction::Up,
     kHead + "0090\t0900\t0800/\n0150\t0810\t0900/\n0152\t0700\t1000/\n=\n",
     "3:11: error: time 0800 of train 0102 at 0090 is earlier than 0900 at the stop before "
     "it (0150)\n"
     "4:11: error: time 0900 of train 0102 at 0150 is earlier than 1000 at the stop before "
     "it (0152)\n"},
    {"TrainsWithFewerThanTwoStops", 13, Direction::Down,
     kHead + "0150\t0810\t0900/\n0152\t\t0930/\n0090\t\t/\n=\n",
     "1:6: warning: train 0101 stops at only one station\n"},
    // ESC [ 2 J would clear the terminal that shows the list.
    {"TrainNumberWithControlBytes", 13, Direction::Down,
     "0000\t0002\t0001/\n0000\t\x1B"
     "[2J\t01\x7F"
     "2/\n0150\t0810\t0900/\n0152\t0835\t0930/\n=\n",
     "2:6: warning: train number \\x1B[2J holds a byte that is not printable text; tavimo-cli "
     "shows it escaped\n"
     "2:11: warning: train number 01\\x7F2 holds a byte that is not printable text; tavimo-cli "
     "shows it escaped\n"},
    // 순천 stands twice in a row on line 29; a file that lists it once is clean.
    {"SuncheonOnceOnLine29", 29, Direction::Down,
     "0000\t0002/\n0000\t0101/\n0089\t1100/\n0051\t1130/\n0052\t1140/\n=\n", ""},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FileCase. A failure then shows the case's name instead of a dump of the object's bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(CheckFile, ReportsEveryProblemWithItsPosition) {
    const FileCase& c = GetParam();
    // Comparing the joined text makes an extra, a missing or a reordered problem fail as well.
    EXPECT_EQ(checkBytes(c.bytes, c.line, c.direction), c.problems);
}

// However the bytes are cut, a CR at the end of a piece included, the report is the same.
TEST_P(CheckFile, PiecesGiveTheSameReport) {
    const FileCase& c = GetParam();
    TimetableChecker checker(c.line, c.direction);
    // The view points at the loop's own copy of the byte, which is gone after the iteration, so
    // the checker has to copy what it needs later. Cutting after each byte splits the fields, the
    // CR LF pairs and the slash from its line break.
    for (const char byte : c.bytes)
        checker.feed(std::string_view(&byte, 1));
    checker.finish();
    EXPECT_EQ(problemsText(checker), c.problems);
}

// The prefix names the suite Check/CheckFile, which keeps these tests apart from the plain
// TEST(CheckFile, ...) ones. GoogleTest wants a single fixture class per suite, and the plain
// tests do not use the class above.
INSTANTIATE_TEST_SUITE_P(Check, CheckFile, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& row) {
                             return std::string(row.param.name);
                         });

// A file without an error reads into exactly the cells its fields show.
TEST(CheckFile, CleanFilesReadAsTheirFields) {
    int clean = 0;
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.name);
        TimetableChecker checker(c.line, c.direction);
        checker.feed(c.bytes);
        checker.finish();
        // Warnings do not exclude a case: a file with an unknown RunCode or a station that stands
        // twice must still read into the cells the checker saw.
        if (checker.hasError())
            continue;
        ++clean;
        // A new grid for each case, so no cell left from the file before can hide a difference.
        auto read = std::make_unique<TimetableGrid>();
        EXPECT_TRUE(readTimetable(c.bytes, *read));
        for (int r = 0; r < kGridRows; ++r) {
            for (int col = 0; col < kGridColumns; ++col) {
                ASSERT_EQ(checker.fields().at(r, col), read->at(r, col)) << r << "," << col;
            }
        }
    }
    // Without this the test would pass even if every case had an error and the loop compared
    // nothing.
    EXPECT_GT(clean, 0);
}

TEST(CheckFile, TooManyLinesAndFieldsAreReportedOnce) {
    std::string bytes = "0000";
    // With the first field this makes 121. A field and its tab take five characters, so field 101
    // begins at column 100 * 5 + 1 = 501, the position the report names.
    for (int i = 0; i < 120; ++i)
        bytes += "\t0002";
    bytes += "/\n0000\t0101/\n";
    for (int i = 0; i < 130; ++i)
        bytes += "0150\t0810/\n";
    bytes += "=\n";
    std::istringstream report(checkBytes(bytes, 13, Direction::Down));
    std::string errors;
    for (std::string line; std::getline(report, line);) {
        if (line.find(": error: ") != std::string::npos)
            errors += line + "\n";
    }
    EXPECT_EQ(errors,
              "1:501: error: more than 100 fields on the line; the reader drops field 101 and "
              "every field after it\n"
              "101:1: error: more than 100 lines; the reader drops line 101 and every line after "
              "it\n");
}

// --- The whole folder, through tavimo-cli ---

// A clean file for every line and direction: a row for each of the line's stops, one train
// from its first stop to its last.
std::string cleanFile(int line, Direction direction) {
    std::vector<std::u16string_view> codes;
    for (const LineStationRow& row : lineStationTable()) {
        if (row.line == line && !isHeaderRow(row) &&
            std::find(codes.begin(), codes.end(), row.stationCode) == codes.end()) {
            codes.push_back(row.stationCode);
        }
    }
    // An Up train runs the table backwards. Without the turn it would leave its first stop at 0900
    // and reach its last at 0800, which is an error.
    if (direction == Direction::Up)
        std::reverse(codes.begin(), codes.end());
    std::string file = "0000\t0002/\n0000\t0101/\n";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char* time = i == 0 ? "\t0800" : i + 1 == codes.size() ? "\t0900" : "";
        // Station codes are digits, so copying their char16_t units one by one into a std::string
        // keeps them intact.
        file += std::string(codes[i].begin(), codes[i].end()) + time + "/\n";
    }
    return file + "=\n";
}

// Every test starts from a full set of 56 clean files, so it changes just the files it is about
// and the others add nothing to the report but their count.
class CheckFolder : public ::testing::Test {
  protected:
    CheckFolder() {
        for (const TimetableFileId& file : kTimetableFiles) {
            folder.write(*timetableFileName(file.line, file.direction),
                         cleanFile(file.line, file.direction));
        }
    }
    // Clears both streams first, so a test can call it repeatedly and compare whole outputs. The
    // status is 0 without errors, 1 with errors in the files and 2 for a command line or folder
    // that cannot be used.
    int check(std::vector<std::string> args) {
        out.str("");
        err.str("");
        args.insert(args.begin(), "check");
        return cli::run(args, out, err);
    }
    std::string path(const std::string& name) const { return (folder.path() / name).string(); }

    TempFolder folder;
    std::ostringstream out;
    std::ostringstream err;
};

// A stop without its row is a station that no look-up finds in this file.
TEST(CheckFile, MissingStopsAreNamed) {
    std::string file = cleanFile(13, Direction::Down);
    // In a clean file a stop between the ends is its code, a slash and a line break, six
    // characters in all. 0145 is such a stop, so erasing them removes the row without touching the
    // train's times.
    file.erase(file.find("0145/\n"), 6);
    // The position 0:0 stands for the file as a whole, as a row that is not there has no place of
    // its own.
    EXPECT_EQ(
        checkBytes(file, 13, Direction::Down, true),
        "0:0: warning: no row for 성북 (0145), a stop of line 13 (경춘선); a look-up lists no "
        "train of this file to or from it\n");
    EXPECT_EQ(checkBytes(cleanFile(13, Direction::Down), 13, Direction::Down, true), "");
}

// A flood of one problem keeps the first few and counts the rest: the memory of the check
// and the length of its report stay bounded, the summary stays exact.
TEST(CheckFile, EachKindShowsAFewAndCountsEveryOne) {
    constexpr std::uint64_t kLines = 20'000'000;
    TimetableChecker checker(13, Direction::Down);
    // Eleven characters are "0000", a tab, "0002", the slash and the line break. What follows
    // begins right after a finished line, so each further line break counts as one empty line.
    checker.feed(cleanFile(13, Direction::Down).substr(0, 11));  // the first line
    const std::string piece(64 * 1024, '\n');
    // The line breaks come from one 64 KiB buffer, so the test itself needs little memory. 305
    // full pieces make 19,988,480, and the last piece is cut to the remaining 11,520.
    for (std::uint64_t fed = 0; fed < kLines; fed += piece.size()) {
        checker.feed(
            std::string_view(piece).substr(0, std::min<std::uint64_t>(piece.size(), kLines - fed)));
    }
    checker.feed("=\n");
    checker.finish();
    EXPECT_EQ(checker.count(Kind::LineBreak), kLines);
    EXPECT_EQ(std::count_if(checker.problems().begin(), checker.problems().end(),
                            [](const Problem& p) { return p.kind == Kind::LineBreak; }),
              kShownPerKind);
    // Other kinds turn up too, such as the stops without a row. The limit holds for each kind
    // separately, so the product bounds them all together.
    EXPECT_LE(checker.problems().size(), kShownPerKind * kKindCount);
}

TEST_F(CheckFolder, AFloodOfProblemsEndsInOneLineThatCountsThem) {
    std::string broken = cleanFile(0, Direction::Down);
    broken.insert(broken.find("\n") + 1, std::string(50'000, '\n'));
    folder.write("DownData_00.txt", broken);
    EXPECT_EQ(check({"--data", folder.path().string()}), 1);
    std::istringstream report(out.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(report, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), kShownPerKind + 2);
    EXPECT_EQ(lines[0], path("DownData_00.txt") +
                            ":2:1: error: empty line; the reader takes its line break as a "
                            "character of the next field");
    EXPECT_EQ(lines[kShownPerKind - 1], path("DownData_00.txt") +
                                            ":21:1: error: empty line; the reader takes its line "
                                            "break as a character of the next field");
    EXPECT_EQ(lines[kShownPerKind],
              path("DownData_00.txt") + ": error: 49980 more: a line break not right after \"/\"");
    EXPECT_EQ(lines.back(), "checked 56 of 56 timetable files: 50000 errors, 0 warnings");
}

// Two gigabytes of holes: read to the end in one pass, one problem for the one huge field.
TEST_F(CheckFolder, ATwoGigabyteFile) {
    std::string head = cleanFile(0, Direction::Down);
    // Takes off the closing "=" and its line break, so the text ends after a complete row and the
    // hole begins on a new line.
    head.resize(head.size() - 2);
    folder.write("DownData_00.txt", head);
#ifdef TAVIMO_SANITIZED_BUILD
    const std::uint64_t size = std::uint64_t{256} << 20;  // the same path, at a sanitizer's pace
#else
    const std::uint64_t size = std::uint64_t{2} << 30;
#endif
    // Growing a file with truncate fills it with null bytes, which need not take up disk space.
    // They contain no tab, slash or "=", so they form one field that runs to the end of the file.
    ASSERT_EQ(::truncate(path("DownData_00.txt").c_str(), static_cast<off_t>(size)), 0);
    const std::string lines = std::to_string(std::count(head.begin(), head.end(), '\n') + 1);
    // The position just after the last byte. With 100 bytes of text in a file of 1000, the field
    // would have 900 characters and the end would be at column 901.
    const std::string column = std::to_string(size - head.size() + 1);
    EXPECT_EQ(check({"--data", folder.path().string()}), 1);
    EXPECT_EQ(out.str(), path("DownData_00.txt") + ":" + lines + ":1: error: field of " +
                             std::to_string(size - head.size()) +
                             " characters; a field is four characters or empty\n" +
                             path("DownData_00.txt") + ":" + lines + ":" + column +
                             ": error: the last line does not end with \"/\" or \"=\"\n" +
                             path("DownData_00.txt") + ":" + lines + ":" + column +
                             ": error: no \"=\" ends the data; the reader stops at the end of "
                             "the file\n"
                             "checked 56 of 56 timetable files: 3 errors, 0 warnings\n");
}

TEST_F(CheckFolder, ACleanFolderPasses) {
    EXPECT_EQ(check({"--data", folder.path().string()}), 0);
    EXPECT_EQ(out.str(), "checked 56 of 56 timetable files: 0 errors, 0 warnings\n");
    EXPECT_EQ(err.str(), "");
}

// Warnings alone pass: those files read as they look, only a look-up would miss a train.
TEST_F(CheckFolder, WarningsWithoutAnErrorPass) {
    const std::pair<int, Direction> files[] = {{13, Direction::Down}, {20, Direction::Up}};
    for (const auto& [line, direction] : files) {
        std::string file = cleanFile(line, direction);
        // Nine characters are "0000", a tab and "0002"; the slash after them stays. The new
        // RunCode begins at column 6, where the warning points.
        file.replace(0, 9, "0000\t1100");  // a RunCode no look-up knows
        folder.write(*timetableFileName(line, direction), file);
    }
    EXPECT_EQ(check({"--data", folder.path().string()}), 0);
    EXPECT_EQ(out.str(),
              path("DownData_13.txt") + ":1:6: warning: unknown RunCode 1100 of train 0101\n" +
                  path("UpData_20.txt") + ":1:6: warning: unknown RunCode 1100 of train 0101\n" +
                  "checked 56 of 56 timetable files: 0 errors, 2 warnings\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(CheckFolder, EveryProblemOnItsOwnLineThenASummary) {
    std::filesystem::remove(folder.path() / "UpData_05.txt");
    std::filesystem::remove(folder.path() / "DownData_13.txt");
    // A folder can carry a timetable file's name, and it has to be told apart from a file that is
    // missing.
    std::filesystem::create_directory(folder.path() / "DownData_13.txt");
    std::string cutShort = cleanFile(20, Direction::Up);
    // Cuts the time at the first stop to two characters. That field becomes an error, and the
    // train is left with its 0900 alone, which brings the one warning.
    cutShort.replace(cutShort.find("\t0800/"), 6, "\t08/");
    folder.write("UpData_20.txt", cutShort);
    std::string open = cleanFile(29, Direction::Down);
    open.resize(open.size() - 2);
    folder.write("DownData_29.txt", open);
    // The text now ends with a line break, so its end lies at column 1 of the line after the last
    // row.
    const std::string endLine = std::to_string(std::count(open.begin(), open.end(), '\n') + 1);
    EXPECT_EQ(check({"--data=" + folder.path().string()}), 1);
    // The missing file and the folder do not count as checked, which leaves 54 of 56, yet each
    // adds an error. The other two errors come from the files that were read.
    EXPECT_EQ(
        out.str(),
        path("UpData_05.txt") + ":0:0: error: missing: the Up timetable of line 05 (대구선)\n" +
            path("DownData_13.txt") + ":0:0: error: a folder stands where the file should be\n" +
            path("UpData_20.txt") + ":1:6: warning: train 0101 stops at only one station\n" +
            path("UpData_20.txt") +
            ":3:6: error: field of 2 characters; a field is four characters or empty\n" +
            path("DownData_29.txt") + ":" + endLine +
            ":1: error: no \"=\" ends the data; the reader stops at the end of the "
            "file\n"
            "checked 54 of 56 timetable files: 4 errors, 1 warning\n");
}

TEST_F(CheckFolder, AFileThatCannotBeOpened) {
    const auto file = folder.path() / "UpData_00.txt";
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    // Root can open a file whatever its mode, so the command runs through runUnprivileged. The
    // lambda joins status and report into one string, which is what comes back to be compared.
    const std::string seen = testing::runUnprivileged([this] {
        const int status = check({"--data", folder.path().string()});
        return std::to_string(status) + out.str();
    });
    EXPECT_EQ(seen, "1" + path("UpData_00.txt") +
                        ":0:0: error: cannot be read: Permission denied\n"
                        "checked 55 of 56 timetable files: 1 error, 0 warnings\n");
}

// A folder that cannot be entered is named with the reason, for every command that reads one.
TEST_F(CheckFolder, AFolderThatCannotBeRead) {
    ASSERT_EQ(chmod(folder.path().c_str(), 0), 0);
    const std::string seen = testing::runUnprivileged([this] {
        std::string text;
        for (const char* command : {"check", "lookup"}) {
            std::vector<std::string> args = {command, "--data", folder.path().string()};
            // A look-up also needs its two stations; with them given, the folder is the one thing
            // left to complain about.
            if (std::string(command) == "lookup")
                args.insert(args.end(), {"--from", "서울", "--to", "대전"});
            std::ostringstream o, e;
            const int status = cli::run(args, o, e);
            text += std::to_string(status) + o.str() + e.str();
        }
        return text;
    });
    // Gives the owner access again, without which the files inside could be neither reached nor
    // removed.
    chmod(folder.path().c_str(), 0700);
    const std::string usage = "tavimo-cli: --data " + folder.path().string() +
                              ": Permission denied\nTry 'tavimo-cli --help'.\n";
    // Both commands end with status 2 and the message alone, whereas one unreadable file inside a
    // readable folder gives status 1 and a report.
    EXPECT_EQ(seen, "2" + usage + "2" + usage);
}

// A pipe would keep a reading waiting for a writer that never comes.
TEST_F(CheckFolder, APipeIsNotOpened) {
    const auto file = folder.path() / "DownData_00.txt";
    // The file has to go first, since mkfifo fails on a name that is already taken.
    std::filesystem::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(check({"--data", folder.path().string()}), 1);
    EXPECT_EQ(out.str(), path("DownData_00.txt") +
                             ":0:0: error: not a regular file\n"
                             "checked 55 of 56 timetable files: 1 error, 0 warnings\n");
}

// A folder whose path is near the system's limit, so that its files' paths are longer than a
// path may be: each file is opened by its name in the folder held open, as a look-up opens it.
TEST_F(CheckFolder, AFolderWhosePathIsNearTheLimit) {
    std::string deep = folder.path().string();
    // Each step adds a slash and at most 200 letters, as file systems commonly limit a single name
    // to 255 bytes. The last step fills the rest: from 4000 it adds a slash and 84 letters and
    // reaches 4085. A step needs room for two characters, so the loop would also end at 4084,
    // which the assertion after it catches.
    while (deep.size() < 4085 - 1) {
        deep += "/" + std::string(std::min<std::size_t>(200, 4085 - deep.size() - 1), 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << deep.size();
    }
    // A slash and a file name of 13 or 15 characters bring the files' paths to 4099 or 4101 bytes.
    // That is over Linux's limit of 4096 with the closing null, while the folder's own path still
    // fits.
    ASSERT_EQ(deep.size(), 4085u);
    // The full paths are too long to create the files by, so they are made by name relative to
    // this descriptor.
    const int held = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    for (const TimetableFileId& file : kTimetableFiles) {
        const std::string name = *timetableFileName(file.line, file.direction);
        const std::string bytes = cleanFile(file.line, file.direction);
        const int fd = ::openat(held, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    ::close(held);
    EXPECT_EQ(check({"--data", deep}), 0) << out.str().substr(0, 300);
    EXPECT_EQ(out.str(), "checked 56 of 56 timetable files: 0 errors, 0 warnings\n");
}

// The same when the pipe takes the file's place after the check looked at it: the open does
// not wait for a writer, and the descriptor shows what was opened.
TEST_F(CheckFolder, AFileSwappedForAPipeAfterTheLook) {
    // Static, because the lambda below captures nothing and could not reach a local variable.
    static std::filesystem::path swapIn;
    swapIn = folder.path();
    setBetweenLookAndOpen([](const std::filesystem::path& name) {
        // Acts on one file and leaves the others as they are. Just the last part of the given path
        // is used, and swapIn supplies the folder.
        if (name.filename() == "DownData_00.txt") {
            const std::filesystem::path p = swapIn / name.filename();
            std::filesystem::remove(p);
            ::mkfifo(p.c_str(), 0600);
        }
    });
    const int status = check({"--data", folder.path().string()});
    // The hook stays set beyond the call, so it is taken out at once; a later check in this
    // process would otherwise run it again.
    setBetweenLookAndOpen(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), path("DownData_00.txt") +
                             ":0:0: error: not a regular file\n"
                             "checked 55 of 56 timetable files: 1 error, 0 warnings\n");
}

TEST_F(CheckFolder, MissingFolderAndAFileInsteadOfAFolder) {
    const std::string missing = (folder.path() / "nowhere").string();
    // Calls checkFolder directly, because the command turns such a folder down as a usage error
    // before any report is written. The failure counts as one error and no file as checked.
    EXPECT_EQ(checkFolder(missing, out).errors, 1u);
    EXPECT_EQ(out.str(), missing +
                             ":0:0: error: the timetable folder cannot be read: No such file or "
                             "directory\n"
                             "checked 0 of 56 timetable files: 1 error, 0 warnings\n");
    // checkFolder adds to the stream it is given, so the first report has to be cleared here, as
    // check() does for the other tests.
    out.str("");
    EXPECT_EQ(checkFolder(path("UpData_00.txt"), out).errors, 1u);
    EXPECT_EQ(out.str(), path("UpData_00.txt") +
                             ":0:0: error: the timetable folder cannot be read: Not a directory\n"
                             "checked 0 of 56 timetable files: 1 error, 0 warnings\n");
}

TEST_F(CheckFolder, UsageErrors) {
    // After a bare "--" the word --data is a plain argument, so the message names it as unexpected
    // instead of looking at its value.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--data"}, "option --data needs a value"},
        {{"--data", ""}, "--data needs a folder"},
        {{"--from", "서울"}, "unknown option --from for check"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--", "--data", "x"}, "unexpected argument '--data'"},
        {{"--data", path("UpData_00.txt")},
         "--data " + path("UpData_00.txt") + ": Not a directory"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(check(args), 2);
        // Wrong usage leaves out empty and writes to err, so whoever reads the report from out
        // does not get a message in its place.
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "tavimo-cli: " + message + "\nTry 'tavimo-cli --help'.\n");
    }
}

}  // namespace
}  // namespace tavimo::check
