// tavimo-cli import-gtfs end to end: what lands in DIR, what stays there when an import fails
// or is broken off, and the exit statuses.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "gtfs/feed_source.h"
#include "gtfs/set_writer.h"
#include "tests/support/cli_run.h"
#include "tests/support/hand_zip.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace tavimo {
namespace {

using testing::TempFolder;

// These five tables make one small feed joined by its ids: trip k runs on route K under service D
// and calls at A, C and B. Stop C has a name the built-in lines do not match, so a plain import
// reports 2 stops matched and 1 not, yet still writes the trip.
constexpr std::string_view kStops = "stop_id,stop_name\nA,서울\nB,광명\nC,어딘가\n";
// Route type 2 counts as rail by default. A test that changes it to 3 leaves the import with no
// train at all.
constexpr std::string_view kRoutes = "route_id,route_type,route_short_name\nK,2,KTX\n";
constexpr std::string_view kTrips = "trip_id,route_id,service_id,trip_short_name\nk,K,D,101\n";
// D runs on all seven days and W from Monday to Friday. The default trips.txt uses D alone; W is
// there for the --strict test, which adds a trip on it.
constexpr std::string_view kCalendar =
    "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
    "D,1,1,1,1,1,1,1,20260105,20261227\nW,1,1,1,1,1,0,0,20260105,20261227\n";
// The first call has no arrival and the last no departure. The trip leaves A at 06:00 and reaches
// B at 06:10, the two times the look-up test expects back as 0600 and 0610.
constexpr std::string_view kStopTimes =
    "trip_id,stop_sequence,stop_id,arrival_time,departure_time\n"
    "k,1,A,,06:00:00\nk,2,C,06:05:00,06:05:00\nk,3,B,06:10:00,\n";

using Result = testing::CliOutcome;

// gtest builds a new fixture object for each test, so a test may spoil its feed or fill out()
// without touching the next one. Environment, working directory and umask belong to the whole
// process instead, so a test that changes one of them has to put it back.
class ImportCommand : public ::testing::Test {
  protected:
    // Writing one table is enough to get a complete feed, because writeFeed fills in the others
    // that are missing.
    void SetUp() override {
        feed_ = folder_.path() / "feed";
        std::filesystem::create_directories(feed_);
        writeFeed("trips.txt", kTrips);
    }
    void writeFeed(const std::string& name, std::string_view bytes) {
        // Only the first entry spells out std::pair; the braced ones after it take their type from
        // that one.
        for (const auto& [file, text] : {std::pair{"stops.txt", kStops},
                                         {"routes.txt", kRoutes},
                                         {"calendar.txt", kCalendar},
                                         {"stop_times.txt", kStopTimes},
                                         {"trips.txt", kTrips}}) {
            // A table already there is kept, so a later call changes only the table it names, and
            // changes from several calls add up. The escaping test relies on this: its altered
            // stops.txt is still in place when it replaces trips.txt.
            if (!std::filesystem::exists(feed_ / file))
                write(feed_ / file, text);
        }
        // This comes after the defaults so that the caller's bytes win even when the loop has just
        // written a default under the same name.
        write(feed_ / name, bytes);
    }
    static void write(const std::filesystem::path& path, std::string_view bytes) {
        TempFolder::writeFile(path, bytes);
    }
    static std::string read(const std::filesystem::path& path) {
        return TempFolder::readFile(path);
    }
    // On the built-in catalogue's lines unless the test says which.
    Result run(std::vector<std::string> args) {
        // The check leaves a test free to choose its own --lines; adding a second one here would
        // override or contradict that choice.
        if (std::find(args.begin(), args.end(), "--lines") == args.end())
            args.insert(args.begin(), {"--lines", "built-in"});
        // Inserted last so that it ends up first: {feed, --out, DIR} becomes import-gtfs --lines
        // built-in feed --out DIR.
        args.insert(args.begin(), "import-gtfs");
        return testing::runCli(args);
    }
    // Everything in the work folder but the feed, one name a line.
    std::string entries() const {
        std::string names;
        std::vector<std::string> sorted;
        // The listing is one level deep and includes names that begin with a dot, so a working
        // folder such as .TimeData.import-... left behind by an import would show up in the tests
        // that compare this string.
        for (const auto& e : std::filesystem::directory_iterator(folder_.path())) {
            if (e.path().filename() != "feed")
                sorted.push_back(e.path().filename().string());
        }
        // A directory is listed in no particular order, so the names are sorted to make the result
        // comparable with a fixed string.
        std::sort(sorted.begin(), sorted.end());
        for (const auto& name : sorted)
            names += name + "\n";
        return names;
    }
    // Only a path: nothing is created here. Tests that need an old set make the folder themselves,
    // and the others rely on its absence.
    std::filesystem::path out() const { return folder_.path() / "TimeData"; }

    TempFolder folder_;
    std::filesystem::path feed_;
};

// Checks the two output streams apart: the single line saying what was written goes to standard
// output, while the account of the week, the stops and the trips goes to standard error.
TEST_F(ImportCommand, WritesTheSetAndTheReport) {
    const std::string json = (folder_.path() / "report.json").string();
    const Result r = run({feed_.string(), "--out", out().string(), "--report", json});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Wrote 56 timetable files to " + out().string() + "\n");
    // The 7 runs are the one trip counted on each of the seven days of service D. One file
    // receives the trip, although the set written has 56 files.
    EXPECT_EQ(r.err,
              "Read running days over 2026-01-05 to 2026-01-11, the first Monday-to-Sunday "
              "week with the most rail trips running (7 runs over its days).\n"
              "Stops: 2 matched (2 stations), 1 not matched\n"
              "  C 어딘가: 1 trip\n"
              "Trips: 1 read: would write 1 into 1 files, 0 left out, 0 not running then\n");
    // Each row here is 12 bytes, four digits, a tab, four digits, a slash and CR LF, so 24 bytes
    // cover exactly two rows. The second carries the feed's trip_short_name 101 as 0101.
    EXPECT_EQ(read(out() / "DownData_16.txt").substr(0, 24), "0000\t0002/\r\n0000\t0101/\r\n");
    EXPECT_NE(read(json).find("{\"stop_id\": \"C\", \"name\": \"어딘가\", \"trips\": 1}"),
              std::string::npos);
    // The set and the report are all that may remain, so this also catches a working folder left
    // beside the set.
    EXPECT_EQ(entries(), "TimeData\nreport.json\n");

    // The same feed gives the same bytes.
    const Result again = run({feed_.string(), "--out", out().string() + "2"});
    ASSERT_EQ(again.status, 0) << again.err;
    // The files are paired by name between the two folders, so the order in which the directory is
    // listed does not matter.
    for (const auto& e : std::filesystem::directory_iterator(out()))
        EXPECT_EQ(read(e.path()), read(out().string() + "2/" + e.path().filename().string()));
}

// Without --out the set becomes the user's own, which a look-up then reads before the set
// beside the program.
TEST_F(ImportCommand, WithoutOutWritesTheUsersOwnSetThatLookUpsRead) {
    // HOME points into the work folder, which keeps the test away from the real user's data, and
    // with no XDG_DATA_HOME the set goes to .local/share below it.
    const std::string home = (folder_.path() / "home").string();
    const testing::ScopedEnv setHome("HOME", home.c_str());
    const testing::ScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
    const std::vector<std::string> lookup = {"lookup", "--from", "서울", "--to",
                                             "광명",   "--at",   "06:00"};
    // Train 0101 must be unknown before the import. Otherwise finding it afterwards would not
    // prove that the look-up reads the imported set.
    EXPECT_EQ(testing::runCli(lookup).out.find("0101"), std::string::npos);

    const std::filesystem::path user = folder_.path() / "home/.local/share/tavimo/TimeData";
    const Result r = run({feed_.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Wrote 56 timetable files to " + user.string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(user / "DownData_16.txt"));
    const Result found = testing::runCli(lookup);
    EXPECT_EQ(found.status, 0) << found.err;
    // Departure 0600 at the first stop and arrival 0610 at the last come straight from the feed's
    // stop times, with the route's short name KTX as the train's kind.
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
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the text without searching the rest.
    EXPECT_EQ(nowhere.err.rfind("tavimo-cli: import-gtfs needs --out DIR", 0), 0u) << nowhere.err;
}

// The old set holds DownData_99.txt, a name the new set does not have. Were the files merely
// overwritten one by one, it would survive and the count would be 57 instead of 56.
TEST_F(ImportCommand, RefusesAFullFolderAndForceReplacesAnOldSetWhole) {
    std::filesystem::create_directories(out());
    write(out() / "UpData_00.txt", "old");
    write(out() / "DownData_99.txt", "old");
    const Result refused = run({feed_.string(), "--out", out().string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("a folder that is not empty; --force replaces it"),
              std::string::npos)
        << refused.err;
    // The refusal has to come before anything is touched, so the old contents are compared and not
    // only the status.
    EXPECT_EQ(read(out() / "UpData_00.txt"), "old");

    const Result forced = run({feed_.string(), "--out", out().string(), "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_FALSE(std::filesystem::exists(out() / "DownData_99.txt"));
    // The empty braces become a default directory_iterator, which is the end iterator, so the
    // distance is the number of entries in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out()), {}), 56);
    EXPECT_EQ(entries(), "TimeData\n");
}

// --force replaces a timetable set, never a folder of anything else: the user's files, a
// folder inside, a link, and the feed itself (or a folder holding it) are left as they were.
TEST_F(ImportCommand, ForceReplacesOnlyAFolderOfTimetableFiles) {
    // The same feed is packed as a zip beside the folder, so that both kinds of feed can be tried
    // as their own target further down.
    const std::filesystem::path zip = folder_.path() / "feed.zip";
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(feed_))
        files.emplace_back(e.path().filename().string(), read(e.path()));
    ASSERT_TRUE(testing::writeZip(zip, files));
    struct Case {
        const char* in;     // what the folder holds besides UpData_00.txt
        std::string error;  // after "tavimo-cli: OUT: "
    };
    // Each case adds one thing to an otherwise valid old set. UpData_00.txt.bak shows that the
    // whole name must fit and not just its beginning, and the name with an escape character must
    // be shown as \x1B in the message.
    const Case cases[] = {
        {"notes.txt",
         "holds notes.txt, not of a timetable set; --force replaces only a folder "
         "of timetable files"},
        {"sub/",
         "holds sub/, not of a timetable set; --force replaces only a folder of "
         "timetable files"},
        {"UpData_00.txt.bak",
         "holds UpData_00.txt.bak, not of a timetable set; --force replaces "
         "only a folder of timetable files"},
        {"a\x1b[2Jb",
         "holds a\\x1B[2Jb, not of a timetable set; --force replaces only a folder "
         "of timetable files"},
        {"link",
         "holds link, not of a timetable set; --force replaces only a folder of "
         "timetable files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::filesystem::path dir = folder_.path() / "TimeData";
        // Starting afresh keeps each case at exactly two entries. remove_all deletes a symbolic
        // link and not what it points to, so the zip survives the link case.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        write(dir / "UpData_00.txt", "old");
        const std::string in = c.in;
        // A trailing slash in the case marks a folder, and the name link marks a symbolic link;
        // anything else becomes a plain file. The folder gets a subfolder so that it is not empty.
        if (in.back() == '/')
            std::filesystem::create_directories(dir / in / "deep");
        else if (in == "link")
            std::filesystem::create_symlink(zip, dir / in);
        else
            write(dir / in, "mine");
        const Result r = run({zip.string(), "--out", dir.string(), "--force"});
        EXPECT_EQ(r.status, 2);
        // Anything printed before the error message is cut off, and the rest must match to the
        // end. If the message were missing, find would return npos and substr would throw, which
        // gtest reports as a failure.
        EXPECT_EQ(r.err.substr(r.err.find("tavimo-cli:")),
                  "tavimo-cli: " + dir.string() + ": " + c.error + "\n");
        EXPECT_EQ(read(dir / "UpData_00.txt"), "old");
        // Both entries must still be there: UpData_00.txt and the foreign one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
    }
    std::filesystem::remove_all(folder_.path() / "TimeData");

    // The feed, a zip or a folder, and a folder that holds it.
    for (const std::filesystem::path& feed : {zip, feed_}) {
        // With the two feeds this gives four runs: each feed as its own target, and each with the
        // work folder that contains it. --force must not help in any of them.
        for (const std::filesystem::path& target : {feed, folder_.path()}) {
            SCOPED_TRACE(feed.string() + " into " + target.string());
            const Result r = run({feed.string(), "--out", target.string(), "--force"});
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find(": holds the feed " + feed.string() +
                                 "; the set must go "
                                 "elsewhere\n"),
                      std::string::npos)
                << r.err;
        }
    }
    // The loop's TimeData folder was removed above and entries() leaves out the feed folder, so
    // only the zip remains.
    EXPECT_EQ(entries(), "feed.zip\n");
    EXPECT_EQ(read(feed_ / "stops.txt"), kStops);
    // The working directory is shared by the whole process, so it is put back right after the run
    // and before any check. The relative names feed.zip and . show that the two are compared by
    // where they lead, while the message keeps them as they were typed.
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(folder_.path());
    const Result dot = run({"feed.zip", "--out", ".", "--force"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(dot.status, 2);
    EXPECT_NE(dot.err.find(".: holds the feed feed.zip"), std::string::npos) << dot.err;
    EXPECT_EQ(entries(), "feed.zip\n");
}

// --out a symbolic link: the set goes where it leads, and the link stays.
TEST_F(ImportCommand, AnOutThatIsALinkKeepsTheLink) {
    // The real folder sits in a parent of its own, sets, so that anything left beside it can be
    // told apart from things left beside the link.
    const std::filesystem::path real = folder_.path() / "sets" / "today";
    std::filesystem::create_directories(real);
    write(real / "UpData_00.txt", "old");
    std::filesystem::create_symlink(real, out());
    const Result r = run({feed_.string(), "--out", out().string(), "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(out()));
    // Reading the link back shows that it was neither replaced by a folder nor pointed elsewhere.
    EXPECT_EQ(std::filesystem::read_symlink(out()), real);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real), {}), 56);
    EXPECT_EQ(read(real / "DownData_16.txt").substr(0, 24), "0000\t0002/\r\n0000\t0101/\r\n");
    // Only today may be in sets: neither the folder used for writing nor the old set remains
    // beside the real one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path() / "sets"), {}), 1);
}

// A folder a killed import left beside the set (its pid in the name) goes with the next
// import there; one of a process that still runs, or one holding anything else, stays.
TEST_F(ImportCommand, AFolderLeftByAKilledImportIsRemovedByTheNext) {
    // A child that ends at once supplies a process id that was real and is now free. Waiting for
    // it matters, since an ended child that nobody has waited for still holds its id and would
    // look alive.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    // The parent of the test process is still running, so its id stands for an import at work.
    const std::string alive = std::to_string(getppid());
    const auto left = folder_.path() / (".TimeData.import-" + dead + "-a1b2c3");
    const auto running = folder_.path() / (".TimeData.import-" + alive + "-d4e5f6");
    // This one has the same dead id as the first folder but also gets a file that is no timetable,
    // and that alone must save it.
    const auto mixed = folder_.path() / (".TimeData.import-" + dead + "-g7h8i9");
    for (const auto& dir : {left, running, mixed}) {
        std::filesystem::create_directories(dir);
        write(dir / "UpData_00.txt", "half");
        write(dir / "DownData_16.txt", "half");
    }
    write(mixed / "mine.txt", "mine");
    const Result r = run({feed_.string(), "--out", out().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The two names sort by their pids' digits, which either may have more of.
    std::vector<std::string> kept = {".TimeData.import-" + alive + "-d4e5f6",
                                     ".TimeData.import-" + dead + "-g7h8i9"};
    // The names are compared as text, so process id 1000 sorts before 999. TimeData always follows
    // them, because a dot sorts before a capital T.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(), kept[0] + "\n" + kept[1] + "\nTimeData\n");
    EXPECT_TRUE(std::filesystem::exists(running / "UpData_00.txt"));
    EXPECT_TRUE(std::filesystem::exists(mixed / "mine.txt"));
}

// A last name of 241 to 255 bytes leaves no room for the folder's own suffix: the folder being
// written takes a shorter name, and the set lands under the name given.
TEST_F(ImportCommand, ALongLastNameOfOut) {
    // The closing syllable takes 3 bytes in UTF-8, so the name has exactly the wanted length: for
    // 255 that is 252 times x plus 3. 255 bytes is the usual limit for one name on Linux file
    // systems, which leaves no byte for a suffix.
    for (const std::size_t length : {241, 255}) {
        const auto target = folder_.path() / (std::string(length - 3, 'x') + "세");
        const Result r = run({feed_.string(), "--out", target.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 56);
        // The target is removed so that the final check finds an empty work folder, unless an
        // import left its shortened working folder behind.
        std::filesystem::remove_all(target);
    }
    EXPECT_EQ(entries(), "");
}

// A pipe or a device for --stations or --report would keep the import waiting or reading for
// ever.
TEST_F(ImportCommand, StationsAndReportMustBeRegularFiles) {
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
    // The kind of file must therefore be found out before opening it, or this test would hang.
    const std::filesystem::path pipe = folder_.path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--stations", pipe.string()}, "tavimo-cli: " + pipe.string() + ": not a regular file\n"},
        {{"--stations", "/dev/zero"}, "tavimo-cli: /dev/zero: not a regular file\n"},
        {{"--stations", folder_.path().string()},
         "tavimo-cli: " + folder_.path().string() + ": not a regular file\n"},
        {{"--report", pipe.string()},
         "tavimo-cli: " + pipe.string() + ": the report cannot be written: not a regular file\n"},
        {{"--report", "/dev/zero"},
         "tavimo-cli: /dev/zero: the report cannot be written: not a regular file\n"},
    };
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(message);
        std::vector<std::string> args = {feed_.string(), "--out", out().string()};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(r.err.find("tavimo-cli:")), message);
        // No set may exist after a bad option, even though the feed itself is good.
        EXPECT_FALSE(std::filesystem::exists(out()));
    }
}

// Names and ids from the feed reach the terminal as the look-up shows a timetable's bytes:
// control characters and malformed UTF-8 as \xNN.
TEST_F(ImportCommand, FeedTextIsEscapedOnTheTerminal) {
    writeFeed("stops.txt",
              "stop_id,stop_name\nA,서울\nB,광명\nC,\x1b]0;title\x07 \xff\xc3 \xc2\x9b 역\n");
    const Result r = run({feed_.string(), "--out", out().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The byte \xC3 starts a two-byte character but a space follows, so it is malformed and shown
    // as a byte. \xC2\x9B is well formed, yet it encodes the control character U+009B and appears
    // as the single \x9B. The Korean syllable passes unchanged.
    EXPECT_NE(r.err.find("  C \\x1B]0;title\\x07 \\xFF\\xC3 \\x9B 역: 1 trip\n"), std::string::npos)
        << r.err;
    writeFeed("trips.txt", "trip_id,route_id,service_id\nk,\x1b[2J\xfe,D\n");
    const Result bad = run({feed_.string(), "--out", out().string() + "2"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err,
              "tavimo-cli: trips.txt:2:2: route_id \"\\x1B[2J\\xFE\" is not in "
              "routes.txt\n");
}

// Even with --force the feed has to be read and accepted before the old set is touched. The
// position 2:5 is the fifth field of the first row after the header, where 6h stands.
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

// Trip w runs from Monday to Friday, which the timetable format cannot express, so it is left out.
// With --strict that ends the import with status 1 and no folder; without it the other trip is
// written and the status is 0.
TEST_F(ImportCommand, StrictRefusesToWriteWhenATripIsLeftOut) {
    writeFeed("trips.txt", "trip_id,route_id,service_id\nk,K,D\nw,K,W\n");
    const Result r = run({feed_.string(), "--out", out().string(), "--strict"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("1 running days no RunCode can say"), std::string::npos) << r.err;
    EXPECT_EQ(entries(), "");
    EXPECT_EQ(run({feed_.string(), "--out", out().string()}).status, 0);
}

// An import that would write no train is an error, and never takes the place of a set.
TEST_F(ImportCommand, NothingToWriteIsAnErrorAndNeverReplacesASet) {
    // Type 3 is outside both 2 and 100-117, so the one route and its trip drop out and nothing
    // remains to write.
    writeFeed("routes.txt", "route_id,route_type,route_short_name\nK,3,KTX\n");
    const std::string why =
        "no train to write: the feed has no trip on a rail route (route_type 2, 100-117; "
        "--route-types names others)";
    const Result refused = run({feed_.string(), "--out", out().string()});
    // Status 1 marks a feed that could be read but whose result is not written, as with --strict.
    // The unreadable feeds and bad options in these tests end with 2.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("tavimo-cli: " + why +
                               "; nothing written (--allow-empty writes the empty set)\n"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(entries(), "");

    std::filesystem::create_directories(out());
    write(out() / "UpData_00.txt", "old");
    // Neither --force alone nor --force with --allow-empty may swap an empty set in for an old
    // one. --allow-empty only permits an empty set where there is none to lose.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--force"},
          std::vector<std::string>{"--force", "--allow-empty"}}) {
        std::vector<std::string> args = {feed_.string(), "--out", out().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(read(out() / "UpData_00.txt"), "old");
        EXPECT_EQ(entries(), "TimeData\n");
    }
    EXPECT_NE(run({feed_.string(), "--out", out().string(), "--force", "--allow-empty"})
                  .err.find("is not replaced by an empty set"),
              std::string::npos);

    const Result allowed = run({feed_.string(), "--out", out().string() + "2", "--allow-empty"});
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    // An empty set still has its 56 files, so only the number of files is compared here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out().string() + "2"), {}), 56);
}

// The set is for everyone the umask lets read it, also when --force swaps it in.
TEST_F(ImportCommand, TheSetTakesTheModesOfTheUmask) {
    namespace fs = std::filesystem;
    // Gives the folder's mode followed by each distinct mode among its files. A single number
    // after the first thus proves that the files all agree.
    auto modes = [](const fs::path& folder) {
        std::string text = std::to_string(static_cast<int>(fs::status(folder).permissions()));
        std::set<int> files;
        for (const auto& e : fs::directory_iterator(folder))
            files.insert(static_cast<int>(e.status().permissions()));
        for (const int m : files)
            text += " " + std::to_string(m);
        return text;
    };
    // The modes are what the umask leaves of 0777 for the folder and 0666 for files: 022 gives
    // 0755 and 0644. Both sides of the comparison print them in decimal, as 493 and 420.
    const mode_t before = umask(022);
    const Result first = run({feed_.string(), "--out", out().string()});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(modes(out()), std::to_string(0755) + " " + std::to_string(0644));
    const Result forced = run({feed_.string(), "--out", out().string(), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(modes(out()), std::to_string(0755) + " " + std::to_string(0644));
    // A stricter umask, 027, must give 0750 and 0640, which shows that the modes are not simply
    // fixed values.
    umask(027);
    const Result group = run({feed_.string(), "--out", out().string() + "2"});
    EXPECT_EQ(group.status, 0) << group.err;
    EXPECT_EQ(modes(out().string() + "2"), std::to_string(0750) + " " + std::to_string(0640));
    // The umask belongs to the process. The checks above are EXPECT and not ASSERT, so a failing
    // one does not return early and skip this line.
    umask(before);
}

// --out, --report and --stations are checked before the feed is read: the feed here is broken,
// and the message is about the option.
TEST_F(ImportCommand, ChecksItsOutputsBeforeTheFeed) {
    // Had the feed been read first, the runs below would complain about stop_times.txt:2:5 instead
    // of the option.
    writeFeed("stop_times.txt",
              "trip_id,stop_sequence,stop_id,arrival_time,departure_time\nk,1,A,,6h\n");
    std::filesystem::create_directories(out());
    write(out() / "UpData_00.txt", "old");
    const Result full = run({feed_.string(), "--out", out().string()});
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "tavimo-cli: " + out().string() +
                            ": a folder that is not empty; --force replaces it\n");

    // The folder named no does not exist, so the report could not be created; this has to be
    // noticed before the import does its work.
    const std::string report = (folder_.path() / "no" / "report.json").string();
    const Result noReport =
        run({feed_.string(), "--out", out().string() + "2", "--report", report});
    EXPECT_EQ(noReport.status, 2);
    EXPECT_EQ(noReport.err,
              "tavimo-cli: " + report +
                  ": the report cannot be written there: No such file or directory\n");

    const std::string stations = (folder_.path() / "stations.csv").string();
    const Result noStations =
        run({feed_.string(), "--out", out().string() + "2", "--stations", stations});
    EXPECT_EQ(noStations.status, 2);
    EXPECT_EQ(noStations.err,
              "tavimo-cli: " + stations + ": cannot be read: No such file or directory\n");
    // The old set is still the only entry, so neither of the later runs began a folder at the
    // second target.
    EXPECT_EQ(entries(), "TimeData\n");
}

// The range in the message comes from the feed's calendar: the start and end dates its two
// services share.
TEST_F(ImportCommand, AWeekOutsideTheCalendarIsAnError) {
    const Result r = run({feed_.string(), "--out", out().string(), "--week-of", "2062-01-05"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "tavimo-cli: --week-of 2062-01-05 is outside the feed's calendar, which runs from "
              "2026-01-05 to 2026-12-27\n");
    EXPECT_EQ(entries(), "");
}

TEST_F(ImportCommand, ReadsAZipToo) {
    std::vector<std::pair<std::string, std::string>> files;
    // The tables are stored below a feed/ prefix, so this also covers a zip that keeps them inside
    // a folder.
    for (const auto& e : std::filesystem::directory_iterator(feed_))
        files.emplace_back("feed/" + e.path().filename().string(), read(e.path()));
    std::sort(files.begin(), files.end());
    const std::filesystem::path zip = folder_.path() / "feed.zip";
    ASSERT_TRUE(testing::writeZip(zip, files));
    const Result r = run({zip.string(), "--out", out().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(out() / "DownData_16.txt").substr(0, 24), "0000\t0002/\r\n0000\t0101/\r\n");

    // A feed that is a plain file and not a folder is opened as a zip, so a table given by itself
    // fails with that message.
    const Result notZip = run({(feed_ / "stops.txt").string(), "--out", out().string() + "2"});
    EXPECT_EQ(notZip.status, 2);
    EXPECT_NE(notZip.err.find("cannot be read as a zip"), std::string::npos) << notZip.err;
}

// Hostile feeds end the import with status 2 and a message that says where: never an abort,
// never memory or time out of proportion to what the import keeps.
TEST_F(ImportCommand, ALyingZipHeaderIsNoReasonToTakeMemory) {
    std::vector<testing::HandZipEntry> zipped;
    for (const auto& e : std::filesystem::directory_iterator(feed_))
        zipped.push_back({e.path().filename().string(), read(e.path())});
    std::sort(zipped.begin(), zipped.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    const std::filesystem::path zip = folder_.path() / "feed.zip";
    testing::writeHandZip(zip, zipped);
    // The honest zip is imported first to give the output that the zip with the false size must
    // reproduce.
    const Result honest = run({zip.string(), "--out", out().string()});
    ASSERT_EQ(honest.status, 0) << honest.err;
    std::filesystem::remove_all(out());

    // Only the size stated for stop_times.txt is made false. The import must still succeed, which
    // it could not do if it set aside 1 TiB on the strength of that number.
    for (auto& e : zipped) {
        if (e.name == "stop_times.txt")
            e.declared = std::uint64_t{1} << 40;  // 1 TiB
    }
    testing::writeHandZip(zip, zipped);
    const Result lying = run({zip.string(), "--out", out().string()});
    EXPECT_EQ(lying.status, 0) << lying.err;
    EXPECT_EQ(lying.out, honest.out);
    // The folder is full again after a successful run, and without --force the next import would
    // be refused for that reason.
    std::filesystem::remove_all(out());

    for (auto& e : zipped) {
        e.declared = 0;
        if (e.name == "stops.txt")
            e.method = 97;
    }
    testing::writeHandZip(zip, zipped);
    const Result method = run({zip.string(), "--out", out().string()});
    EXPECT_EQ(method.status, 2);
    EXPECT_EQ(method.err,
              "tavimo-cli: stops.txt: compressed by method 97, which cannot be unpacked here\n");
    EXPECT_EQ(entries(), "feed.zip\n");
}

#if !defined(TAVIMO_SANITIZED_BUILD)
// tavimo-cli with the address space bounded to 64 MB more than it is now; its messages go
// to stderr.
int runWithin64MoreMegabytes(const std::vector<std::string>& args) {
    // The first number in statm is the size of the address space in pages. With 4096-byte pages,
    // 50,000 pages give 204,800,000 bytes, and adding 67,108,864 sets the limit at 271,908,864.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64 << 20);
    struct rlimit bound {};
    // Lowering the hard limit as well means an ordinary process cannot raise it again, so this may
    // only be called in a child process that ends afterwards.
    bound.rlim_cur = limit;
    bound.rlim_max = limit;
    setrlimit(RLIMIT_AS, &bound);
    std::ostringstream o, e;
    const int status = cli::run(args, o, e);
    // The death test can match only what the child writes to its real standard error, so the
    // collected messages are passed on there.
    std::fputs(e.str().c_str(), stderr);
    return status;
}
#endif

// Memory running out on the way is a failure like any other: status 2 and a message, never an
// abort. The import runs with its address space bounded to 64 MB more than it has at the start,
// on a feed whose four million stop times would take more.
TEST_F(ImportCommand, MemoryRunningOutEndsTheImportWithAMessage) {
#if defined(TAVIMO_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
    // Only the header line is taken from the normal table. Each row added below is 16 bytes long,
    // so four million of them make 64,000,000 bytes of text before anything is parsed.
    std::string times = std::string(kStopTimes.substr(0, kStopTimes.find('\n') + 1));
    for (int i = 0; i < 4'000'000; ++i)
        times += "k,1,A,,06:00:00\n";
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(feed_)) {
        const std::string name = e.path().filename().string();
        files.emplace_back(name, name == "stop_times.txt" ? times : read(e.path()));
    }
    times = std::string();
    const std::filesystem::path zip = folder_.path() / "feed.zip";
    ASSERT_TRUE(testing::writeZip(zip, files));
    // The zip is on disk now, so the copies of the tables go before the child is started and
    // measures its own size.
    files.clear();
    const std::vector<std::string> args = {"import-gtfs", zip.string(), "--out", out().string()};
    // The statement runs in a child process, which keeps the memory limit away from the remaining
    // tests. _Exit passes the status on at once without running exit handlers.
    EXPECT_EXIT(std::_Exit(runWithin64MoreMegabytes(args)), ::testing::ExitedWithCode(2),
                "tavimo-cli: out of memory reading the feed\n");
    EXPECT_EQ(entries(), "feed.zip\n");
#endif
}

// A sparse stop_times.txt of 1 TiB: its size is no reason to take memory, and its first field,
// longer than a field may be, ends the reading at once.
TEST_F(ImportCommand, AHugeSparseTableIsRefusedAtItsFirstLine) {
    const std::filesystem::path times = feed_ / "stop_times.txt";
    std::filesystem::remove(times);
    { std::ofstream(times) << ""; }
    std::error_code ec;
    // Growing an empty file allocates no blocks on a file system with sparse files, and the gap
    // reads as zero bytes. With no comma or line end among them, the first field passes 65536
    // bytes and reading stops. Where such a size is refused, the test is skipped.
    std::filesystem::resize_file(times, std::uint64_t{1} << 40, ec);
    if (ec)
        GTEST_SKIP() << "no sparse file of 1 TiB here: " << ec.message();
    const Result r = run({feed_.string(), "--out", out().string()});
    // The huge file is removed before the checks, so it is gone whatever they find.
    std::filesystem::remove(times);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavimo-cli: stop_times.txt:1: a field longer than 65536 bytes\n");
    EXPECT_EQ(entries(), "");
}

// The name becomes part of the test's name, where gtest accepts only letters, digits and
// underscores, and it has to be unique within the table.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string_view message;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as
// UsageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class ImportUsage : public ::testing::TestWithParam<UsageCase> {};

// This calls cli::run directly and not through the fixture, so no --lines is added and the
// arguments are exactly those in the table. The whole of standard error is compared: one message
// and the hint about --help.
TEST_P(ImportUsage, IsOneLineAndStatusTwo) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), "import-gtfs");
    std::ostringstream out, err;
    EXPECT_EQ(cli::run(args, out, err), 2);
    EXPECT_EQ(err.str(),
              "tavimo-cli: " + std::string(GetParam().message) + "\nTry 'tavimo-cli --help'.\n");
}

// Each row has one mistake. 2026-02-30 has the right shape but is no day of the calendar, and 2,x
// begins with a valid number, so both must be checked to the end.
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
    {"RouteTypes",
     {"feed", "--out", "x", "--route-types", "2,x"},
     "--route-types needs numbers and ranges such as 2,100-117, not '2,x'"},
    {"AllowEmptyTakesNoValue",
     {"feed", "--out", "x", "--allow-empty=yes"},
     "option --allow-empty takes no value"},
};

// The last argument names each case after its row, so a failure reads as NoFeed or BadDate and not
// as a number.
INSTANTIATE_TEST_SUITE_P(Cli, ImportUsage, ::testing::ValuesIn(kUsage),
                         [](const auto& row) { return std::string(row.param.name); });

// An old set of one file in folder/TimeData, and a new set of three files f0..f2 to write there.
struct SetToReplace {
    // target is built from folder, which works because members are initialised in the order they
    // are declared; folder has to stay above it.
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
    // Returning false stops the write before that file. f2.txt is the last of three, so f0.txt and
    // f1.txt have already been written and there is something to clean up.
    options.beforeFile = [](const std::string& name) { return name != "f2.txt"; };
    std::string error;
    EXPECT_FALSE(gtfs::writeTimetableSet(target, files, options, error));
    EXPECT_EQ(error, target.string() + ": the write was broken off at f2.txt");
    // The single entry is TimeData itself, so the half-written folder is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    EXPECT_TRUE(std::filesystem::exists(target / "UpData_00.txt"));

    // The same call without the callback must now succeed, which shows that the broken attempt
    // left nothing that stands in the way of the next.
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
    // The signal is raised in a child process, while the folders on disk are shared with the
    // parent, which looks at them afterwards. The exit with 0 is reached only if the signal did
    // not end the child, and then the expectation fails.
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
    // Exactly one file shows that none of the new files had been put among the old.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 1);
}

// An interrupt right after the swap waits until the old set is gone: the new set stands
// whole in its place and nothing else is left beside it.
TEST(SetWriter, AnInterruptAtTheSwapLeavesTheNewSetAndNothingElse) {
    SetToReplace set;
    const TempFolder& folder = set.folder;
    const std::filesystem::path& target = set.target;
    const auto& files = set.files;
    // Both signals have to behave alike, and the process must still end by the very signal it
    // received, only later.
    for (const int signal : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(
            {
                gtfs::removeUnfinishedSetOnSignals();
                gtfs::WriteOptions options;
                options.replace = true;
                options.afterSwap = [signal] { std::raise(signal); };
                std::string error;
                gtfs::writeTimetableSet(target, files, options, error);
                std::exit(0);
            },
            ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
        // The three files are f0.txt to f2.txt. The old UpData_00.txt would make a fourth.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 3);
        EXPECT_TRUE(std::filesystem::exists(target / "f2.txt"));
        // The first round leaves the new set in place, so the old one is set up again for the
        // second signal.
        std::filesystem::remove_all(target);
        std::filesystem::create_directories(target);
        std::ofstream(target / "UpData_00.txt") << "old";
    }
}

}  // namespace
}  // namespace tavimo
