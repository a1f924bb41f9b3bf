#include "timetable/timetable_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "common/text.h"
#include "tests/support/messages.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::TempFolder;

using Messages = testing::RecordedMessages;

using testing::ScopedEnv;

TEST(TimetableFolders, TheUsersOwnSetIsReadFirstWhereItExists) {
    TempFolder folder;
    const std::string home = (folder.path() / "home").string();
    const std::string dataHome = (folder.path() / "data").string();
    const std::filesystem::path bundled = bundledTimetableFolder();
    EXPECT_EQ(bundled.filename(), "TimeData");
    EXPECT_TRUE(bundled.is_absolute());

    const ScopedEnv setHome("HOME", home.c_str());
    {
        const ScopedEnv unsetData("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(userTimetableFolder(), folder.path() / "home/.local/share/tavimo/TimeData");
        EXPECT_EQ(defaultTimetableFolder(), bundled);  // it does not exist yet
        std::filesystem::create_directories(userTimetableFolder());
        EXPECT_EQ(defaultTimetableFolder(), userTimetableFolder());
    }
    // XDG_DATA_HOME counts only as an absolute path.
    for (const char* ignored : {"", "relative/data"}) {
        const ScopedEnv relative("XDG_DATA_HOME", ignored);
        EXPECT_EQ(userTimetableFolder(), folder.path() / "home/.local/share/tavimo/TimeData")
            << ignored;
    }
    const ScopedEnv setData("XDG_DATA_HOME", dataHome.c_str());
    EXPECT_EQ(userTimetableFolder(), folder.path() / "data/tavimo/TimeData");
    EXPECT_EQ(defaultTimetableFolder(), bundled);
    // A file in the folder's place is no set.
    std::filesystem::create_directories(folder.path() / "data/tavimo");
    TempFolder::writeFile(folder.path() / "data/tavimo/TimeData", "");
    EXPECT_EQ(defaultTimetableFolder(), bundled);
    std::filesystem::remove(folder.path() / "data/tavimo/TimeData");
    std::filesystem::create_directory(folder.path() / "data/tavimo/TimeData");
    EXPECT_EQ(defaultTimetableFolder(), folder.path() / "data/tavimo/TimeData");

    const ScopedEnv noHome("HOME", nullptr);
    const ScopedEnv noData("XDG_DATA_HOME", nullptr);
    EXPECT_TRUE(userTimetableFolder().empty());
    EXPECT_EQ(defaultTimetableFolder(), bundled);
}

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

TEST(TimetableFileNames, ReadBackFromANameAndNoOther) {
    for (const TimetableFileId& id : kTimetableFiles)
        EXPECT_EQ(timetableFileOfName(*timetableFileName(id.line, id.direction)), id) << id.line;
    for (const char* name :
         {"", ".", "..", "UpData_18.txt", "DownData_31.txt", "UpData_5.txt", "UpData_005.txt",
          "UpData_05.txt.bak", "UpData_05.TXT", "upData_05.txt", "DownData_0x.txt", "UpData_-1.txt",
          "Data_05.txt", "DownData_05.txt\n", "UpData_05"})
        EXPECT_FALSE(timetableFileOfName(name)) << name;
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

// The listing kept from one look-up to the next on the same file (a form's), dated by a clock
// the test sets.
timespec testNow{};
timespec testClock() {
    return testNow;
}

timespec lastChangeOf(const std::filesystem::path& folder) {
    struct stat info {};
    EXPECT_EQ(::stat(folder.c_str(), &info), 0);
    const auto key = [](const timespec& t) { return std::pair(t.tv_sec, t.tv_nsec); };
    return key(info.st_mtim) < key(info.st_ctim) ? info.st_ctim : info.st_mtim;
}

timespec after(timespec time, std::chrono::nanoseconds by) {
    const auto total =
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec) + by;
    const auto seconds = std::chrono::floor<std::chrono::seconds>(total);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((total - seconds).count())};
}

// Waits until a change to `folder` is sure to get a later timestamp than its last one: the
// times come from the kernel's coarse clock, which moves a tick at a time. The clock the test
// sets says the folder is long settled, so only a later timestamp can show the change.
void untilAChangeIsLater(const std::filesystem::path& folder) {
    const timespec last = lastChangeOf(folder);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (std::pair(now.tv_sec, now.tv_nsec) > std::pair(last.tv_sec, last.tv_nsec))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class KeptListingTest : public TimetableFileTest {
  protected:
    KeptListingTest() { setListingClock(testClock); }
    ~KeptListingTest() override { setListingClock(nullptr); }

    // One look-up's reading of one file in `in`: whether the file was opened, and how many
    // times the folder has been listed by then.
    struct LookUp {
        bool opened;
        std::uint64_t listings;
    };
    LookUp lookUp(const std::filesystem::path& in, int line = 2,
                  Direction direction = Direction::Up) {
        const HeldFolder hold(file, in);
        const TimetableListing* listing = file.heldListing();
        EXPECT_NE(listing, nullptr);
        openTimetableFile(file, in, line, direction, messages);
        const bool opened = file.isOpen();
        readTimetableFile(file, *grid, messages);
        return {opened, listing != nullptr ? listing->reads() : 0};
    }
    LookUp lookUp() { return lookUp(folder.path()); }
    std::filesystem::path path() const { return folder.path() / "UpData_02.txt"; }
};

TEST_F(KeptListingTest, ServesTheNextLookUpsWhileTheFolderIsUnchangedAndSettled) {
    folder.write("UpData_02.txt", "0001\t0830/\n=");
    testNow = after(lastChangeOf(folder.path()), kListingSettles);
    EXPECT_EQ(lookUp().listings, 1u);
    EXPECT_EQ(lookUp().listings, 1u);
    // The files themselves are read anew: only which names are files to open is kept.
    folder.write("UpData_02.txt", "0002\t0900/\n=");
    const LookUp third = lookUp();
    EXPECT_TRUE(third.opened);
    EXPECT_EQ(third.listings, 1u);
    EXPECT_EQ(toUtf8(grid->text(0, 0)), "0002");
    // A new form lists the folder itself.
    file = TimetableFile();
    EXPECT_EQ(lookUp().listings, 1u);
}

TEST_F(KeptListingTest, KeepsOnlyASettledListingWhileTheClockGoesOn) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds first;   // after the folder's last change, for the first look-up
        std::chrono::nanoseconds second;  // and for the second
        std::uint64_t listings;           // by the second
    };
    using std::chrono::nanoseconds;
    const Case cases[] = {
        {"settled", kListingSettles, kListingSettles, 1},
        {"settled, then later", kListingSettles, kListingSettles + std::chrono::hours(1), 1},
        {"a nanosecond short of settled", kListingSettles - nanoseconds(1), kListingSettles, 2},
        {"just changed", nanoseconds(0), nanoseconds(0), 2},
        {"the clock went back", kListingSettles + nanoseconds(1), kListingSettles, 2},
    };
    folder.write("UpData_02.txt", "0001\t0830/\n=");
    const timespec last = lastChangeOf(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = TimetableFile();
        testNow = after(last, c.first);
        ASSERT_EQ(lookUp().listings, 1u);
        testNow = after(last, c.second);
        const LookUp second = lookUp();
        EXPECT_TRUE(second.opened);
        EXPECT_EQ(second.listings, c.listings);
    }
}

struct ChangeCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> before;   // the first look-up's file
    std::function<void(const std::filesystem::path&)> between;  // what then takes its place
    bool opened;                                                // by the second look-up
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

void regularFile(const std::filesystem::path& p) {
    TempFolder::writeFile(p, "0001\t0830/\n=");
}
void nothing(const std::filesystem::path&) {}

// Sets the modification time of the folder of `p`, as a copy that keeps times does.
void setFolderModified(const std::filesystem::path& p, const timespec& time) {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.parent_path().c_str(), times, 0), 0);
}

const ChangeCase kChanges[] = {
    {"SwappedForAPipe", regularFile,
     [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
     },
     false},
    {"SwappedForAFolder", regularFile,
     [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
     },
     false},
    {"Removed", regularFile, [](const std::filesystem::path& p) { std::filesystem::remove(p); },
     false},
    {"Added", nothing, regularFile, true},
    // Only the folder's change time shows it.
    {"SwappedWithTheFolderTimeSetBack",
     [](const std::filesystem::path& p) {
         regularFile(p);
         setFolderModified(p, {1'000'000'000, 0});
     },
     [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         setFolderModified(p, {1'000'000'000, 0});
     },
     false},
    {"FolderInItsPlaceRemoved",
     [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
     [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         regularFile(p);
     },
     true},
};

class ChangeBetweenLookUps : public KeptListingTest,
                             public ::testing::WithParamInterface<ChangeCase> {};

// Each change to the folder is seen by the next look-up, however settled the folder looked
// before it.
TEST_P(ChangeBetweenLookUps, IsSeenByTheNextLookUp) {
    const ChangeCase& c = GetParam();
    c.before(path());
    testNow = after(lastChangeOf(folder.path()), std::chrono::hours(1));
    const LookUp first = lookUp();
    EXPECT_EQ(first.opened, !c.opened);
    EXPECT_EQ(first.listings, 1u);
    untilAChangeIsLater(folder.path());
    c.between(path());
    const LookUp second = lookUp();
    EXPECT_EQ(second.opened, c.opened);
    EXPECT_EQ(second.listings, 2u);
}

INSTANTIATE_TEST_SUITE_P(Timetable, ChangeBetweenLookUps, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& row) {
                             return std::string(row.param.name);
                         });

// Its change time says when a folder whose modification time was set back last changed.
TEST_F(KeptListingTest, AFolderWithItsTimeSetBackIsSettledByItsChangeTime) {
    regularFile(path());
    setFolderModified(path(), {1'000'000'000, 0});
    testNow = after(lastChangeOf(folder.path()), kListingSettles - std::chrono::nanoseconds(1));
    EXPECT_EQ(lookUp().listings, 1u);
    EXPECT_EQ(lookUp().listings, 2u);
}

TEST_F(KeptListingTest, AnotherFolderAtTheSamePathIsListedAgain) {
    const std::filesystem::path data = folder.path() / "TimeData";
    std::filesystem::create_directory(data);
    regularFile(data / "UpData_02.txt");
    testNow = after(lastChangeOf(data), std::chrono::hours(1));
    ASSERT_TRUE(lookUp(data).opened);
    std::filesystem::rename(data, folder.path() / "old");
    std::filesystem::create_directory(data);
    ASSERT_EQ(::mkfifo((data / "UpData_02.txt").c_str(), 0600), 0);
    const LookUp second = lookUp(data);
    EXPECT_FALSE(second.opened);
    EXPECT_EQ(second.listings, 2u);
    // And back: the first folder, unchanged since, is still another than the one listed last.
    std::filesystem::rename(data, folder.path() / "pipe");
    std::filesystem::rename(folder.path() / "old", data);
    const LookUp third = lookUp(data);
    EXPECT_TRUE(third.opened);
    EXPECT_EQ(third.listings, 3u);
}

// Swaps between the listing and the open, as a racing writer of the folder could make them.
std::function<void(const std::filesystem::path&)> swapIn;
std::filesystem::path swapFolder;
void swapHook(const std::filesystem::path& name) {
    if (swapIn)
        swapIn(swapFolder / name);
}

struct SwapCase {
    const char* name;
    std::function<void(const std::filesystem::path&, int& writer)> swap;
    bool read;  // whether the reading counts what it read
};

void PrintTo(const SwapCase& c, std::ostream* out) {
    *out << c.name;
}

void toPipe(const std::filesystem::path& p) {
    std::filesystem::remove(p);
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
}

const SwapCase kSwaps[] = {
    {"Unchanged", [](const std::filesystem::path&, int&) {}, true},
    {"APipeWithoutAWriter", [](const std::filesystem::path& p, int&) { toPipe(p); }, false},
    // Its bytes come in one short piece that does not end the data: nothing counts before the
    // descriptor is confirmed, and then it is not a file.
    {"APipeWithAWriter",
     [](const std::filesystem::path& p, int& writer) {
         toPipe(p);
         writer = ::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
         ASSERT_GE(writer, 0);
         ASSERT_EQ(::write(writer, "0001\t0830/\n", 11), 11);
     },
     false},
    {"AFolder",
     [](const std::filesystem::path& p, int&) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
     },
     false},
    // Endless bytes without a line's end: the reading must not go on for ever.
    {"ALinkToADevice",
     [](const std::filesystem::path& p, int&) {
         std::filesystem::remove(p);
         std::filesystem::create_symlink("/dev/zero", p);
     },
     false},
    // A link is looked at by its name like any other, and followed to a regular file.
    {"ALinkToAFile",
     [](const std::filesystem::path& p, int&) {
         const std::filesystem::path other = p.parent_path() / "other.txt";
         TempFolder::writeFile(other, "0001\t0830/\n=");
         std::filesystem::remove(p);
         std::filesystem::create_symlink(other, p);
     },
     true},
};

class SwapAfterTheListing : public TimetableFileTest,
                            public ::testing::WithParamInterface<SwapCase> {
  protected:
    SwapAfterTheListing() { setBetweenLookAndOpen(swapHook); }
    ~SwapAfterTheListing() override {
        setBetweenLookAndOpen(nullptr);
        swapIn = nullptr;
        if (writer >= 0)
            ::close(writer);
    }
    int writer = -1;
};

// A file its folder's listing shows as regular is opened on that word; whatever took its place
// since is read no further than one piece and counted only once confirmed a regular file.
TEST_P(SwapAfterTheListing, CountsOnlyARegularFile) {
    const SwapCase& c = GetParam();
    folder.write("UpData_02.txt", "0001\t0830/\n=");
    const HeldFolder hold(file, folder.path());
    ASSERT_NE(file.heldListing(), nullptr);
    swapFolder = folder.path();
    swapIn = [&](const std::filesystem::path& p) { c.swap(p, writer); };
    openTimetableFile(file, folder.path(), 2, Direction::Up, messages);
    EXPECT_EQ(readTimetableFile(file, *grid, messages), c.read);
    EXPECT_FALSE(file.isOpen());
    if (c.read) {
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(toUtf8(grid->text(0, 1)), "0830");
    } else {
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Tavimo: Read Data File Error"});
        EXPECT_TRUE(allNoStop());
    }
}

INSTANTIATE_TEST_SUITE_P(Timetable, SwapAfterTheListing, ::testing::ValuesIn(kSwaps),
                         [](const ::testing::TestParamInfo<SwapCase>& row) {
                             return std::string(row.param.name);
                         });

// A file that does not end its data in a first short piece is confirmed before it counts,
// and read on when it is a regular file.
TEST_F(TimetableFileTest, AListedFileReadInManyPiecesOrWithoutAnEndIsReadWhole) {
    std::string big;
    while (big.size() < 200'000)
        big += "0001\t0830\t0900/\r\n";
    folder.write("UpData_02.txt", big + "=");
    folder.write("UpData_03.txt", "0002\t0930/\n");
    const HeldFolder hold(file, folder.path());
    ASSERT_NE(file.heldListing(), nullptr);
    ASSERT_TRUE(openAndRead(2, Direction::Up));
    EXPECT_EQ(toUtf8(grid->text(kGridRows - 1, 2)), "0900");
    ASSERT_TRUE(openAndRead(3, Direction::Up));
    EXPECT_EQ(toUtf8(grid->text(0, 1)), "0930");
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace tavimo
