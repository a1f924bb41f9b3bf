#include "timetable/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// What a test puts in the file's place between the look and the open.
std::function<void(const fs::path&)> swapIn;
fs::path swapFolder;  // where a file opened by name alone stands

void swapHook(const fs::path& path) {
    if (swapIn)
        swapIn(path.is_relative() ? swapFolder / path : path);
}

struct OpenCase {
    const char* name;
    std::function<void(const fs::path&)> before;   // makes what stands at the path
    std::function<void(const fs::path&)> between;  // changes it after the look
    OpenOutcome outcome;
    int error;
};

void regular(const fs::path& p) {
    TempFolder::writeFile(p, "0000\t0001/\n=\n");
}
void fifo(const fs::path& p) {
    fs::remove(p);
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
}

const OpenCase kCases[] = {
    {"RegularFile", regular, nullptr, OpenOutcome::Opened, 0},
    {"LinkToARegularFile",
     [](const fs::path& p) {
         regular(p.string() + ".target");
         fs::create_symlink(p.filename().string() + ".target", p);
     },
     nullptr, OpenOutcome::Opened, 0},
    {"Nothing", [](const fs::path&) {}, nullptr, OpenOutcome::Missing, ENOENT},
    {"DanglingLink", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, nullptr,
     OpenOutcome::Missing, ENOENT},
    {"LinkLoop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, nullptr,
     OpenOutcome::Failed, ELOOP},
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }, nullptr, OpenOutcome::Folder, 0},
    {"Pipe", fifo, nullptr, OpenOutcome::NotRegular, 0},
    {"Device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, nullptr,
     OpenOutcome::NotRegular, 0},
    // Swaps between the look and the open are caught on the descriptor; a pipe without a writer
    // would otherwise hold the open up for ever.
    {"SwappedForAPipe", regular, fifo, OpenOutcome::NotRegular, 0},
    {"SwappedForAFolder", regular,
     [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
     },
     OpenOutcome::Folder, 0},
    {"RemovedInBetween", regular, [](const fs::path& p) { fs::remove(p); }, OpenOutcome::Missing,
     ENOENT},
};

// The case's name, so that a test's name reads as the case, not its bytes.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenRegularFile : public ::testing::TestWithParam<OpenCase> {
  protected:
    OpenRegularFile() { setBetweenLookAndOpen(swapHook); }
    ~OpenRegularFile() override {
        setBetweenLookAndOpen(nullptr);
        swapIn = nullptr;
    }

    // Makes the case's file at UpData_00.txt and arms its swap; returns the path.
    fs::path arrange() {
        const OpenCase& c = GetParam();
        const fs::path path = folder.path() / "UpData_00.txt";
        c.before(path);
        swapIn = c.between;
        swapFolder = folder.path();
        return path;
    }
    // Holds the outcome to the case's and closes what was opened.
    void expectOutcome(const OpenedFile& opened) {
        const OpenCase& c = GetParam();
        EXPECT_EQ(opened.outcome, c.outcome);
        EXPECT_EQ(opened.error, c.error);
        EXPECT_EQ(opened.descriptor >= 0, c.outcome == OpenOutcome::Opened);
        if (opened.descriptor >= 0)
            ::close(opened.descriptor);
    }

    TempFolder folder;
};

TEST_P(OpenRegularFile, OpensOnlyARegularFile) {
    const OpenedFile opened = openRegularFile(arrange());
    if (opened.descriptor >= 0) {
        char first = 0;
        EXPECT_EQ(::read(opened.descriptor, &first, 1), 1);
        EXPECT_EQ(first, '0');
    }
    expectOutcome(opened);
}

// The same rules for a file opened by its name in a folder held open.
TEST_P(OpenRegularFile, OpensOnlyARegularFileInAHeldFolder) {
    arrange();
    const int held = openFolder(folder.path());
    ASSERT_GE(held, 0);
    const OpenedFile opened = openRegularFileAt(held, "UpData_00.txt");
    ::close(held);
    expectOutcome(opened);
}

// The same rules when one listing of the folder is the look, and when the listing cannot say
// what an entry is (some file systems leave every kind unknown): then the name is looked at.
TEST_P(OpenRegularFile, OpensOnlyARegularFileFromAListing) {
    arrange();
    const int held = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    int kind = kNotListed;
    ASSERT_TRUE(listFolder(held, [&kind](std::string_view name, int k) {
        if (name == "UpData_00.txt")
            kind = k;
    }));
    const OpenedFile opened = openListedFileAt(held, "UpData_00.txt", kind);
    ::close(held);
    expectOutcome(opened);
}

TEST_P(OpenRegularFile, OpensOnlyARegularFileListedAsUnknown) {
    arrange();
    const int held = openFolder(folder.path());
    ASSERT_GE(held, 0);
    const OpenedFile opened = openListedFileAt(held, "UpData_00.txt", DT_UNKNOWN);
    ::close(held);
    expectOutcome(opened);
}

INSTANTIATE_TEST_SUITE_P(Timetable, OpenRegularFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OpenCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(ListFolder, GivesEachNameItsKind) {
    TempFolder folder;
    TempFolder::writeFile(folder.path() / "DownData_16.txt", "=\n");
    fs::create_directory(folder.path() / "UpData_16.txt");
    ASSERT_EQ(::mkfifo((folder.path() / "UpData_01.txt").c_str(), 0600), 0);
    const int held = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    std::map<std::string, int> listed;
    const auto list = [&listed](std::string_view name, int kind) {
        EXPECT_TRUE(listed.emplace(name, kind).second) << name;
    };
    ASSERT_TRUE(listFolder(held, list));
    // Read again from the start, not from where the first reading ended.
    listed.clear();
    ASSERT_TRUE(listFolder(held, list));
    ::close(held);
    EXPECT_EQ(listed.size(), 5u);  // with . and ..
    for (const char* name : {"DownData_16.txt", "UpData_16.txt", "UpData_01.txt"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((folder.path() / name).c_str(), &info), 0);
        ASSERT_TRUE(listed.contains(name)) << name;
        const int kind = listed[name];
        EXPECT_TRUE(kind == DT_UNKNOWN || kind == static_cast<int>(IFTODT(info.st_mode))) << name;
    }

    const int path = openFolder(folder.path());  // searchable, but not readable
    ASSERT_GE(path, 0);
    EXPECT_FALSE(listFolder(path, [](std::string_view name, int) { ADD_FAILURE() << name; }));
    ::close(path);
}

TEST(ReadableFolder, SaysWhyNot) {
    TempFolder folder;
    TempFolder::writeFile(folder.path() / "file", "x");
    fs::create_symlink("loop", folder.path() / "loop");
    EXPECT_EQ(readableFolderError(folder.path()), 0);
    EXPECT_EQ(readableFolderError(folder.path() / "nowhere"), ENOENT);
    EXPECT_EQ(readableFolderError(folder.path() / "file"), ENOTDIR);
    EXPECT_EQ(readableFolderError(folder.path() / "loop"), ELOOP);
    EXPECT_EQ(readableFolderError(""), ENOENT);
}

}  // namespace
}  // namespace tavimo
