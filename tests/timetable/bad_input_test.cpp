// What a look-up makes of a broken timetable folder: each case has one defined outcome (the
// messages and the list), never writes to the folder, and is flagged by tavimo-cli check.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "search/train_search.h"
#include "tests/support/fake_form.h"
#include "tests/support/form_on_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace tavimo {
namespace {

namespace fs = std::filesystem;
using testing::FakeForm;
using testing::TempFolder;
using Lines = std::vector<std::string>;

// 가평 (0150) to 남춘천 (0152) is read from DownData_13.txt alone.
constexpr const char* kFile = "DownData_13.txt";
const std::string kHead = "0000\t0002\t0001/\n0000\t0101\t0102/\n";
const std::string kGood = kHead + "0150\t0810\t0900/\n0152\t0835\t0930/\n=\n";

const std::string kHeader =
    "열차번호 : 출발時 : 도착時 :  열차\n=================================\n";
const std::string kBothTrains = kHeader +
                                "0101      : 0810   : 0835   : KTX\n"
                                "0102      : 0900   : 0930   : 새마을\n"
                                "\n\n\n\n\n";
const Lines kNothingRead = {"Tavimo: Read Data File Error", "Info: GetTimeTable() Error",
                            "Tavimo: 열차가 없습니다."};
const Lines kNoTrains = {"Tavimo: 열차가 없습니다."};

// Every entry of the folder with its type, size, time and bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        const fs::path p = entry.path();
        std::string state = std::to_string(static_cast<int>(entry.symlink_status().type()));
        if (entry.is_regular_file(error) && !entry.is_symlink(error)) {
            state += " " + std::to_string(entry.file_size(error)) + " " +
                     std::to_string(fs::last_write_time(p, error).time_since_epoch().count());
            if (entry.file_size(error) < (1 << 20)) {
                state += " " + TempFolder::readFile(p);
            }
        }
        out[fs::relative(p, folder).string()] = state;
    }
    return out;
}

struct BadCase {
    const char* name;
    std::function<void(const TempFolder&, FakeForm&)> setUp;
    Lines messages;
    std::string list;
    // The errors check reports for the file, as "LINE:COLUMN: error: message".
    std::string checked;
};

void write(const TempFolder& folder, const std::string& bytes) {
    folder.write(kFile, bytes);
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Fillers are station rows of codes no look-up asks for.
std::string fillerRows(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "0146\t\t/\n";
    return out;
}

const BadCase kCases[] = {
    {"MissingFolder",
     [](const TempFolder& folder, FakeForm& form) {
         form.timetableFolder = folder.path() / "nowhere";
     },
     kNothingRead, kHeader,
     "0:0: error: the timetable folder cannot be read: No such file or directory\n"},
    {"MissingFile", [](const TempFolder&, FakeForm&) {}, kNothingRead, kHeader,
     "0:0: error: missing: the Down timetable of line 13 (경춘선)\n"},
    {"FolderWhereTheFileShouldBe",
     [](const TempFolder& folder, FakeForm&) { fs::create_directory(folder.path() / kFile); },
     kNothingRead, kHeader, "0:0: error: a folder stands where the file should be\n"},
    // Reading fails at once: the file opens but every read of it is an I/O error.
    {"ReadError",
     [](const TempFolder& folder, FakeForm&) {
         fs::create_symlink("/proc/self/mem", folder.path() / kFile);
     },
     kNothingRead, kHeader, "0:0: error: cannot be read: Input/output error\n"},
    {"EmptyFile", [](const TempFolder& folder, FakeForm&) { write(folder, ""); }, kNoTrains,
     kHeader, "1:1: error: no \"=\" ends the data; the reader stops at the end of the file\n"},
    {"NoEquals",
     [](const TempFolder& folder, FakeForm&) {
         write(folder, kHead + "0150\t0810\t0900/\n0152\t0835\t0930/\n");
     },
     {},
     kBothTrains,
     "5:1: error: no \"=\" ends the data; the reader stops at the end of the file\n"},
    {"CrLf",
     [](const TempFolder& folder, FakeForm&) {
         write(folder,
               "0000\t0002\t0001/\r\n0000\t0101\t0102/\r\n0150\t0810\t0900/\r\n0152\t0835\t0930/"
               "\r\n=\r\n");
     },
     {},
     kBothTrains,
     ""},
    // The reader discards the character after "/", so a lone CR there passes for a line break.
    {"LoneCr",
     [](const TempFolder& folder, FakeForm&) {
         write(folder,
               "0000\t0002\t0001/\r0000\t0101\t0102/\r0150\t0810\t0900/\r0152\t0835\t0930/\r=\r");
     },
     {},
     kBothTrains,
     "1:16: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it ('\\x0D')\n"
     "1:32: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it ('\\x0D')\n"
     "1:48: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it ('\\x0D')\n"
     "1:64: error: \"/\" is not followed by a line break; the reader discards the character "
     "after it ('\\x0D')\n"},
    // Lines 1..100 fill rows 0..99; the 101st line and every later one are dropped.
    {"StationOnLine100",
     [](const TempFolder& folder, FakeForm&) {
         write(folder, kHead + "0150\t0810\t0900/\n" + fillerRows(96) + "0152\t0835\t0930/\n=\n");
     },
     {},
     kBothTrains,
     ""},
    {"StationOnLine101",
     [](const TempFolder& folder, FakeForm&) {
         write(folder, kHead + "0150\t0810\t0900/\n" + fillerRows(97) + "0152\t0835\t0930/\n=\n");
     },
     kNoTrains, kHeader,
     "101:1: error: more than 100 lines; the reader drops line 101 and every line after it\n"},
    // Field 100 is train 99, the last the grid holds; train 100 is dropped.
    {"MoreThan100Fields",
     [](const TempFolder& folder, FakeForm&) {
         std::string numbers = "0000";
         for (int c = 1; c <= 100; ++c) {
             numbers += '\t';
             numbers += std::to_string(1000 + c);
         }
         const std::string gap = repeat("\t", 98);
         write(folder, "0000" + repeat("\t0002", 100) + "/\n" + numbers + "/\n0150\t" + gap +
                           "0810\t0805/\n0152\t" + gap + "0835\t0830/\n=\n");
     },
     {},
     kHeader + "1099      : 0810   : 0835   : KTX\n\n\n\n\n\n\n",
     "1:501: error: more than 100 fields on the line; the reader drops field 101 and every "
     "field after it\n"
     "2:501: error: more than 100 fields on the line; the reader drops field 101 and every "
     "field after it\n"
     "3:109: error: more than 100 fields on the line; the reader drops field 101 and every "
     "field after it\n"
     "4:109: error: more than 100 fields on the line; the reader drops field 101 and every "
     "field after it\n"},
    // A short field runs on into the next cell; an empty field after it adds "9999" to it.
    {"ShortFields",
     [](const TempFolder& folder, FakeForm&) {
         write(folder, kHead + "0150\t08\t\t0900/\n0152\t0835\t0930/\n=\n");
     },
     {},
     kHeader + "0101      : 0899   : 0835   : KTX\n"
               "0102      : 0909   : 0930   : 새마을\n"
               "\n\n\n\n\n",
     "3:6: error: field of 2 characters; a field is four characters or empty\n"},
    // A long field spills its fifth character into the next cell.
    {"LongField",
     [](const TempFolder& folder, FakeForm&) {
         write(folder, kHead + "0150\t08100\t0900/\n0152\t0835\t0930/\n=\n");
     },
     {},
     kHeader + "0101      : 0810   : 0835   : KTX\n\n\n\n\n\n\n",
     "3:6: error: field of 5 characters; a field is four characters or empty\n"},
    // Bytes are kept by value: NUL and bytes above 127 show as the characters of those values.
    {"NulAndHighBytesInATrainNumber",
     [](const TempFolder& folder, FakeForm&) {
         write(folder, "0000\t0002/\n0000\t\xB1\xE2" + std::string(1, '\0') +
                           "1/\n0150\t0810/\n0152\t0835/\n=\n");
     },
     {},
     kHeader + "\u00B1\u00E2" + std::string(1, '\0') + "1      : 0810   : 0835   : KTX\n" +
         "\n\n\n\n\n\n",
     ""},
    // A departure cell above "9999" passes the filters but sorts after every slot: the train
    // counts as found and no line shows it.
    {"HighByteInADepartureTime",
     [](const TempFolder& folder, FakeForm&) {
         write(folder,
               "0000\t0002/\n0000\t0101/\n0150\t\xFF"
               "810/\n0152\t0835/\n=\n");
     },
     {"Tavimo: 열차가 없습니다."},  // a departure above "9999" is no train
     kHeader,
     "3:6: error: non-digit character '\\xFF' in a time\n"},
};

class BadInput : public ::testing::TestWithParam<BadCase>, protected testing::FormOnFolder {
  protected:
};

TEST_P(BadInput, OneDefinedOutcomeAndNothingWritten) {
    const BadCase& c = GetParam();
    c.setUp(folder, form);
    const auto before = snapshot(folder.path());
    runSearch(form);
    EXPECT_EQ(form.messageTexts(), c.messages);
    EXPECT_EQ(form.listText(), c.list);
    EXPECT_FALSE(form.timetableFile.isOpen());
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_P(BadInput, CheckFlagsItWithLineAndColumn) {
    const BadCase& c = GetParam();
    c.setUp(folder, form);
    std::ostringstream out;
    check::checkFolder(form.timetableFolder, out);
    // Only the folder and the line's own file; the other 55 files are missing here.
    const std::vector<std::string> prefixes = {form.timetableFolder.string() + ":",
                                               (form.timetableFolder / kFile).string() + ":"};
    std::istringstream lines(out.str());
    std::string ours;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(": error: ") == std::string::npos)
            continue;
        for (const std::string& prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0)
                ours += line.substr(prefix.size()) + "\n";
        }
    }
    EXPECT_EQ(ours, c.checked);
}

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Timetable, BadInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& row) {
                             return std::string(row.param.name);
                         });

// A started form on a fresh folder, for the cases that set their files up by hand.
class BadInputFile : public ::testing::Test, protected testing::FormOnFolder {};

TEST_F(BadInputFile, Unreadable) {
    folder.write(kFile, kGood);
    ASSERT_EQ(chmod((folder.path() / kFile).c_str(), 0), 0);
    const std::string seen = testing::runUnprivileged([this] {
        runSearch(form);
        std::string text;
        for (const std::string& m : form.messageTexts())
            text += m + "\n";
        return text + form.listText();
    });
    std::string expected;
    for (const std::string& m : kNothingRead)
        expected += m + "\n";
    EXPECT_EQ(seen, expected + kHeader);
}

// Every look-up reads the file anew: a changed file gives its new trains and no cell of the
// old one, a removed one the reading failure.
TEST_F(BadInputFile, ChangesBetweenTwoLookUps) {
    folder.write(kFile, kGood);
    runSearch(form);
    EXPECT_EQ(form.listText(), kBothTrains);

    folder.write(kFile, "0000\t0003/\n0000\t0777/\n0150\t1200/\n0152\t1230/\n=\n");
    runSearch(form);
    EXPECT_EQ(form.listText(), kHeader + "0777      : 1200   : 1230   : 통일호\n\n\n\n\n\n\n");
    EXPECT_EQ(form.grid.text(2, 2), kNoStop);

    fs::remove(folder.path() / kFile);
    runSearch(form);
    EXPECT_EQ(form.messageTexts(), kNothingRead);
    // The list keeps what the last look-up that read a file put there.
    EXPECT_EQ(form.listText(), kHeader + "0777      : 1200   : 1230   : 통일호\n\n\n\n\n\n\n");
}

#if defined(__SANITIZE_ADDRESS__)
#define TAVIMO_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIMO_UNDER_SANITIZER 1
#endif
#endif

// A 100 MB file is read to its end, keeps its first 100 lines, and is checked in one pass.
TEST_F(BadInputFile, HundredMegabytes) {
#ifdef TAVIMO_UNDER_SANITIZER
    GTEST_SKIP() << "too slow under the sanitizers; the normal build runs it";
#endif
    {
        std::ofstream out(folder.path() / kFile, std::ios::binary);
        out << kHead << "0150\t0810\t0900/\n0152\t0835\t0930/\n";
        const std::string block = repeat(fillerRows(1), 8192);  // 64 KB
        for (std::size_t written = 0; written < 100u << 20; written += block.size())
            out << block;
        out << "=\n";
    }
    ASSERT_GE(fs::file_size(folder.path() / kFile), 100u << 20);
    runSearch(form);
    EXPECT_EQ(form.messageTexts(), Lines{});
    EXPECT_EQ(form.listText(), kBothTrains);
    EXPECT_EQ(form.grid.text(99, 0), u"0146");

    check::TimetableChecker checker(13, Direction::Down);
    std::ifstream in(folder.path() / kFile, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        checker.feed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    checker.finish();
    std::vector<check::Problem> errors;
    for (const check::Problem& p : checker.problems()) {
        if (p.severity == check::Severity::Error)
            errors.push_back(p);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 101u);
    EXPECT_EQ(errors[0].message,
              "more than 100 lines; the reader drops line 101 and every line after it");
}

}  // namespace
}  // namespace tavimo
