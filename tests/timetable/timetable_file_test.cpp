#include "timetable/timetable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "common/text.h"
#include "tests/support/messages.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::TempFolder;

using Messages = testing::RecordedMessages;

TEST(TimetableFileNames, EveryLineWithFilesAndNoOther) {
    EXPECT_EQ(timetableFileName(0, Direction::Up), "UpData_00.txt");
    EXPECT_EQ(timetableFileName(5, Direction::Down), "DownData_05.txt");
    EXPECT_EQ(timetableFileName(17, Direction::Up), "UpData_17.txt");
    EXPECT_EQ(timetableFileName(20, Direction::Down), "DownData_20.txt");
    EXPECT_EQ(timetableFileName(29, Direction::Up), "UpData_29.txt");
    int withFiles = 0;
    for (int n = -3; n < 40; ++n)
        withFiles += timetableFileName(n, Direction::Up).has_value();
    EXPECT_EQ(withFiles, 28);
    for (int n : {-1, 18, 19, 30, 31})
        EXPECT_FALSE(timetableFileName(n, Direction::Down)) << n;
}

class TimetableFileTest : public ::testing::Test {
  protected:
    TempFolder folder;
    Messages messages;
    TimetableFile file;
    std::unique_ptr<TimetableGrid> grid = std::make_unique<TimetableGrid>();

    bool openAndRead(int line, Direction direction) {
        openTimetableFile(file, folder.path(), line, direction, messages);
        return readTimetableFile(file, *grid, messages);
    }
    bool allNoStop() const {
        for (int r = 0; r < kGridRows; ++r) {
            for (int c = 0; c < kGridColumns; ++c) {
                if (grid->text(r, c) != kNoStop)
                    return false;
            }
        }
        return true;
    }
};

TEST_F(TimetableFileTest, ReadsAFileWholeAndClosesIt) {
    std::string bytes;
    for (int r = 0; r < 32; ++r)
        bytes += std::to_string(1000 + r) + "\t0830/\r\n";
    folder.write("DownData_05.txt", bytes + "=\r\n");
    EXPECT_TRUE(openAndRead(5, Direction::Down));
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(toUtf8(grid->text(31, 0)), "1031");
    EXPECT_EQ(toUtf8(grid->text(31, 1)), "0830");
    // Rows the file does not reach hold "9999" in every cell, column 0 included.
    for (int r = 32; r < kGridRows; ++r)
        ASSERT_EQ(grid->text(r, 0), kNoStop) << r;
}

TEST_F(TimetableFileTest, EachReadingStartsFromAnEmptyGrid) {
    folder.write("UpData_01.txt", "0001\t0830\t0900/\n0002\t0930\t1000/\n=");
    folder.write("DownData_01.txt", "0001\t0700/\n=");
    ASSERT_TRUE(openAndRead(1, Direction::Up));
    ASSERT_TRUE(openAndRead(1, Direction::Down));
    EXPECT_EQ(toUtf8(grid->text(0, 1)), "0700");
    EXPECT_EQ(grid->text(0, 2), kNoStop);
    EXPECT_EQ(grid->text(1, 0), kNoStop);
}

TEST_F(TimetableFileTest, FailuresAndTheirMessages) {
    struct Case {
        const char* name;
        int line;
        Direction direction;
        std::vector<std::string> shown;
        bool opened;
    };
    folder.write("UpData_03.txt", "0001\t0830/\n=");
    std::filesystem::create_directory(folder.path() / "DownData_04.txt");
    // A pipe with no writer: opening it for reading the ordinary way would wait for ever.
    ASSERT_EQ(::mkfifo((folder.path() / "UpData_06.txt").c_str(), 0600), 0);
    const Case cases[] = {
        {"no such line, up",
         18,
         Direction::Up,
         {"Info: [UP] 데이터 파일이 없습니다.", "Tavimo: Read Data File Error"},
         false},
        {"no such line, down",
         31,
         Direction::Down,
         {"Info: [DOWN] 데이터 파일이 없습니다.", "Tavimo: Read Data File Error"},
         false},
        {"missing file", 5, Direction::Down, {"Tavimo: Read Data File Error"}, true},
        {"folder in place of the file", 4, Direction::Down, {"Tavimo: Read Data File Error"}, true},
        {"pipe in place of the file", 6, Direction::Up, {"Tavimo: Read Data File Error"}, true},
    };
    // The same by path and by name in the folder held for a look-up.
    for (const bool held : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", folder held" : ""));
            std::optional<HeldFolder> hold;
            if (held)
                hold.emplace(file, folder.path());
            // A grid left over from an earlier reading is cleared by the failing one.
            ASSERT_TRUE(openAndRead(3, Direction::Up));
            messages.shown.clear();
            EXPECT_EQ(openTimetableFile(file, folder.path(), c.line, c.direction, messages),
                      c.opened);
            EXPECT_FALSE(readTimetableFile(file, *grid, messages));
            EXPECT_EQ(messages.shown, c.shown);
            EXPECT_TRUE(allNoStop());
        }
}

TEST_F(TimetableFileTest, AHeldFolderIsReadEvenWhenAnotherTakesItsPlace) {
    const std::filesystem::path data = folder.path() / "TimeData";
    std::filesystem::create_directory(data);
    TempFolder::writeFile(data / "UpData_02.txt", "0001\t0830/\n=");
    {
        const HeldFolder hold(file, data);
        std::filesystem::rename(data, folder.path() / "old");
        std::filesystem::create_directory(data);
        TempFolder::writeFile(data / "UpData_02.txt", "0002\t0900/\n=");
        openTimetableFile(file, data, 2, Direction::Up, messages);
        ASSERT_TRUE(readTimetableFile(file, *grid, messages));
        EXPECT_EQ(toUtf8(grid->text(0, 0)), "0001");
    }
    openTimetableFile(file, data, 2, Direction::Up, messages);
    ASSERT_TRUE(readTimetableFile(file, *grid, messages));
    EXPECT_EQ(toUtf8(grid->text(0, 0)), "0002");
}

TEST_F(TimetableFileTest, MissingFolder) {
    openTimetableFile(file, folder.path() / "nowhere", 0, Direction::Up, messages);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(readTimetableFile(file, *grid, messages));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Tavimo: Read Data File Error"});
}

}  // namespace
}  // namespace tavimo
