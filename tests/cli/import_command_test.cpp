// tavimo-cli import-gtfs end to end: what lands in DIR, what stays there when an import fails
// or is broken off, and the exit statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "gtfs/feed_source.h"
#include "gtfs/set_writer.h"
#include "tests/support/cli_run.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace tavimo {
namespace {

using testing::TempFolder;

constexpr std::string_view kStops = "stop_id,stop_name\nA,서울\nB,광명\nC,어딘가\n";
constexpr std::string_view kRoutes = "route_id,route_type,route_short_name\nK,2,KTX\n";
constexpr std::string_view kTrips = "trip_id,route_id,service_id,trip_short_name\nk,K,D,101\n";
constexpr std::string_view kCalendar =
    "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
    "D,1,1,1,1,1,1,1,20260105,20261227\nW,1,1,1,1,1,0,0,20260105,20261227\n";
constexpr std::string_view kStopTimes =
    "trip_id,stop_sequence,stop_id,arrival_time,departure_time\n"
    "k,1,A,,06:00:00\nk,2,C,06:05:00,06:05:00\nk,3,B,06:10:00,\n";

using Result = testing::CliOutcome;

class ImportCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        feed_ = folder_.path() / "feed";
        std::filesystem::create_directories(feed_);
        writeFeed("trips.txt", kTrips);
    }
    void writeFeed(const std::string& name, std::string_view bytes) {
        for (const auto& [file, text] : {std::pair{"stops.txt", kStops},
                                         {"routes.txt", kRoutes},
                                         {"calendar.txt", kCalendar},
                                         {"stop_times.txt", kStopTimes},
                                         {"trips.txt", kTrips}}) {
            if (!std::filesystem::exists(feed_ / file))
                write(feed_ / file, text);
        }
        write(feed_ / name, bytes);
    }
    static void write(const std::filesystem::path& path, std::string_view bytes) {
        TempFolder::writeFile(path, bytes);
    }
    static std::string read(const std::filesystem::path& path) {
        return TempFolder::readFile(path);
    }
    Result run(std::vector<std::string> args) {
        args.insert(args.begin(), "import-gtfs");
        return testing::runCli(args);
    }
    // Everything in the work folder but the feed, one name a line.
    std::string entries() const {
        std::string names;
        std::vector<std::string> sorted;
        for (const auto& e : std::filesystem::directory_iterator(folder_.path())) {
            if (e.path().filename() != "feed")
                sorted.push_back(e.path().filename().string());
        }
        std::sort(sorted.begin(), sorted.end());
        for (const auto& name : sorted)
            names += name + "\n";
        return names;
    }
    std::filesystem::path out() const { return folder_.path() / "TimeData"; }

    TempFolder folder_;
    std::filesystem::path feed_;
};

TEST_F(ImportCommand, WritesTheSetAndTheReport) {
    const std::string json = (folder_.path() / "report.json").string();
    const Result r = run({feed_.string(), "--out", out().string(), "--report", json});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Wrote 56 timetable files to " + out().string() + "\n");
    EXPECT_EQ(r.err,
              "Read running days over 2026-01-05 to 2026-01-11.\n"
              "Stops: 2 matched (2 stations), 1 not matched\n"
              "  C 어딘가: 1 trip\n"
              "Trips: 1 read, 1 written into 1 files, 0 left out, 0 not running then\n");
    EXPECT_EQ(read(out() / "DownData_16.txt").substr(0, 24), "0000\t0002/\r\n0000\t0101/\r\n");
    EXPECT_NE(read(json).find("{\"stop_id\": \"C\", \"name\": \"어딘가\", \"trips\": 1}"),
              std::string::npos);
    EXPECT_EQ(entries(), "TimeData\nreport.json\n");

    // The same feed gives the same bytes.
    const Result again = run({feed_.string(), "--out", out().string() + "2"});
    ASSERT_EQ(again.status, 0) << again.err;
    for (const auto& e : std::filesystem::directory_iterator(out()))
        EXPECT_EQ(read(e.path()), read(out().string() + "2/" + e.path().filename().string()));
}

// Without --out the set becomes the user's own, which a look-up then reads before the set
// beside the program.
TEST_F(ImportCommand, WithoutOutWritesTheUsersOwnSetThatLookUpsRead) {
    const std::string home = (folder_.path() / "home").string();
    const testing::ScopedEnv setHome("HOME", home.c_str());
    const testing::ScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
    const std::vector<std::string> lookup = {"lookup", "--from", "서울", "--to",
                                             "광명",   "--at",   "06:00"};
    EXPECT_EQ(testing::runCli(lookup).out.find("0101"), std::string::npos);

    const std::filesystem::path user = folder_.path() / "home/.local/share/tavimo/TimeData";
    const Result r = run({feed_.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Wrote 56 timetable files to " + user.string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(user / "DownData_16.txt"));
    const Result found = testing::runCli(lookup);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.out.find("0101      : 0600   : 0610   : KTX"), std::string::npos) << found.out;

    // A second import is refused like any full folder, and --force replaces it.
    EXPECT_EQ(run({feed_.string()}).status, 2);
    EXPECT_EQ(run({feed_.string(), "--force"}).status, 0);

    // XDG_DATA_HOME, where set, is where the user's data goes.
    const std::string dataHome = (folder_.path() / "data").string();
    const testing::ScopedEnv setDataHome("XDG_DATA_HOME", dataHome.c_str());
    ASSERT_EQ(run({feed_.string()}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "data/tavimo/TimeData/UpData_00.txt"));

    // Without either, there is nowhere to put it.
    const testing::ScopedEnv noHome("HOME", nullptr);
    const testing::ScopedEnv noData("XDG_DATA_HOME", nullptr);
    const Result nowhere = run({feed_.string()});
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_EQ(nowhere.err.rfind("tavimo-cli: import-gtfs needs --out DIR", 0), 0u) << nowhere.err;
}

TEST_F(ImportCommand, RefusesAFullFolderAndForceReplacesItWhole) {
    std::filesystem::create_directories(out());
    write(out() / "UpData_00.txt", "old");
    write(out() / "notes.txt", "mine");
    const Result refused = run({feed_.string(), "--out", out().string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("a folder that is not empty; --force replaces it"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(read(out() / "UpData_00.txt"), "old");

    const Result forced = run({feed_.string(), "--out", out().string(), "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_FALSE(std::filesystem::exists(out() / "notes.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out()), {}), 56);
    EXPECT_EQ(entries(), "TimeData\n");
}

TEST_F(ImportCommand, ABadFeedSaysWhereAndLeavesTheFolderAsItWas) {
    std::filesystem::create_directories(out());
    write(out() / "UpData_00.txt", "old");
    writeFeed("stop_times.txt",
              "trip_id,stop_sequence,stop_id,arrival_time,departure_time\nk,1,A,,6h\n");
    const Result r = run({feed_.string(), "--out", out().string(), "--force"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavimo-cli: stop_times.txt:2:5: departure_time \"6h\" is no time HH:MM:SS\n");
    EXPECT_EQ(read(out() / "UpData_00.txt"), "old");
    EXPECT_EQ(entries(), "TimeData\n");
}

TEST_F(ImportCommand, StrictRefusesToWriteWhenATripIsLeftOut) {
    writeFeed("trips.txt", "trip_id,route_id,service_id\nk,K,D\nw,K,W\n");
    const Result r = run({feed_.string(), "--out", out().string(), "--strict"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("1 running days no RunCode can say"), std::string::npos) << r.err;
    EXPECT_EQ(entries(), "");
    EXPECT_EQ(run({feed_.string(), "--out", out().string()}).status, 0);
}

TEST_F(ImportCommand, ReadsAZipToo) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(feed_))
        files.emplace_back("feed/" + e.path().filename().string(), read(e.path()));
    std::sort(files.begin(), files.end());
    const std::filesystem::path zip = folder_.path() / "feed.zip";
    ASSERT_TRUE(testing::writeZip(zip, files));
    const Result r = run({zip.string(), "--out", out().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(out() / "DownData_16.txt").substr(0, 24), "0000\t0002/\r\n0000\t0101/\r\n");

    const Result notZip = run({(feed_ / "stops.txt").string(), "--out", out().string() + "2"});
    EXPECT_EQ(notZip.status, 2);
    EXPECT_NE(notZip.err.find("cannot be read as a zip"), std::string::npos) << notZip.err;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string_view message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class ImportUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ImportUsage, IsOneLineAndStatusTwo) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), "import-gtfs");
    std::ostringstream out, err;
    EXPECT_EQ(cli::run(args, out, err), 2);
    EXPECT_EQ(err.str(),
              "tavimo-cli: " + std::string(GetParam().message) + "\nTry 'tavimo-cli --help'.\n");
}

const UsageCase kUsage[] = {
    {"NoFeed", {"--out", "x"}, "import-gtfs needs a FEED (a .zip or a folder)"},
    {"BadDate",
     {"feed", "--out", "x", "--date", "2026-02-30"},
     "--date needs a date YYYY-MM-DD, not '2026-02-30'"},
    {"DateAndWeek",
     {"feed", "--out", "x", "--date", "2026-01-05", "--week-of", "2026-01-05"},
     "--date and --week-of exclude each other"},
    {"UnknownOption", {"feed", "--out", "x", "--fast"}, "unknown option --fast for import-gtfs"},
    {"TwoFeeds", {"feed", "other", "--out", "x"}, "unexpected argument 'other'"},
};

INSTANTIATE_TEST_SUITE_P(Cli, ImportUsage, ::testing::ValuesIn(kUsage),
                         [](const auto& row) { return std::string(row.param.name); });

// An old set of one file in folder/TimeData, and a new set of three files f0..f2 to write there.
struct SetToReplace {
    SetToReplace() : target(folder.path() / "TimeData"), files(3) {
        std::filesystem::create_directories(target);
        std::ofstream(target / "UpData_00.txt") << "old";
        for (std::size_t i = 0; i < files.size(); ++i) {
            files[i].name = "f" + std::to_string(i) + ".txt";
            files[i].bytes = "new";
        }
    }
    TempFolder folder;
    std::filesystem::path target;
    std::vector<gtfs::TimetableSetBuilder::File> files;
};

// A write broken off half-way, as by a full disk or an interrupt: the old set stays whole and
// no new folder is left beside it.
TEST(SetWriter, ABrokenWriteLeavesTheOldSetAndNothingElse) {
    SetToReplace set;
    const TempFolder& folder = set.folder;
    const std::filesystem::path& target = set.target;
    const auto& files = set.files;
    gtfs::WriteOptions options;
    options.replace = true;
    options.beforeFile = [](const std::string& name) { return name != "f2.txt"; };
    std::string error;
    EXPECT_FALSE(gtfs::writeTimetableSet(target, files, options, error));
    EXPECT_EQ(error, target.string() + ": the write was broken off at f2.txt");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    EXPECT_TRUE(std::filesystem::exists(target / "UpData_00.txt"));

    options.beforeFile = nullptr;
    EXPECT_TRUE(gtfs::writeTimetableSet(target, files, options, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(target / "UpData_00.txt"));
    EXPECT_TRUE(std::filesystem::exists(target / "f2.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// An interrupt (Ctrl+C) half-way through the write ends the process, and still nothing but the
// old set is left.
TEST(SetWriter, AnInterruptedWriteLeavesTheOldSetAndNothingElse) {
    SetToReplace set;
    const TempFolder& folder = set.folder;
    const std::filesystem::path& target = set.target;
    const auto& files = set.files;
    EXPECT_EXIT(
        {
            gtfs::removeUnfinishedSetOnSignals();
            gtfs::WriteOptions options;
            options.replace = true;
            options.beforeFile = [](const std::string& name) {
                if (name == "f2.txt")
                    std::raise(SIGINT);
                return true;
            };
            std::string error;
            gtfs::writeTimetableSet(target, files, options, error);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    EXPECT_TRUE(std::filesystem::exists(target / "UpData_00.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 1);
}

}  // namespace
}  // namespace tavimo
