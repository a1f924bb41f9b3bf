// The whole import path: a feed, as for the feed target (its tables one after another, each
// ended by a byte 0x1E, in the order stops, routes, trips, calendar, calendar_dates, stop_times
// and a --stations file), is imported, written as a set into a folder with the set writer (over
// the set of the input before, as --force does), its files checked, and looked up through
// tavimo-cli in that folder.
// The import must refuse the feed with a FeedError or write a set that checks without an
// error, on the catalogue's lines and with the feed's own network; each look-up must end with
// status 0 or 1 and print no control character but the line break.

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/network_file.h"
#include "check/check.h"
#include "cli/cli.h"
#include "common/text.h"
#include "gtfs/csv_table.h"
#include "gtfs/feed_source.h"
#include "gtfs/importer.h"
#include "gtfs/set_writer.h"

namespace {

using namespace tavimo;

constexpr const char* kFiles[] = {"stops.txt",    "routes.txt",         "trips.txt",
                                  "calendar.txt", "calendar_dates.txt", "stop_times.txt"};

// Served by one line, by many, in both directions, and by none.
constexpr const char* kPairs[][2] = {
    {"서울", "부산"}, {"대전", "수원"}, {"용산", "여수"}, {"가평", "남춘천"}, {"순천", "순천"}};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// A folder of this process for the sets, on a memory file system where there is one, since
// the writer syncs every file; removed at exit, and by a later run when a run could not
// (libFuzzer ends a run without the exit handlers).
const std::filesystem::path& setFolder() {
    static const std::filesystem::path kFolder = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec))
            base = std::filesystem::temp_directory_path();
        constexpr std::string_view kPrefix = "tavimo-import-fuzz-";
        for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(kPrefix, 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                std::error_code ignored;
                std::filesystem::remove_all(it->path(), ignored);
            }
        }
        const std::filesystem::path folder =
            base / (std::string(kPrefix) + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return folder;
    }();
    // Registered once the folder's name is made, so that it runs before the name is gone.
    static const bool kRemovedAtExit = std::atexit([] {
                                           std::error_code ignored;
                                           std::filesystem::remove_all(setFolder(), ignored);
                                       }) == 0;
    (void)kRemovedAtExit;
    return kFolder;
}

void expectPlain(const std::string& text, const char* what) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7f)
            fail(std::string("a control character in the look-up's ") + what + ":\n" + text);
    }
}

void lookUp(const std::string& from, const std::string& to, const std::filesystem::path& data) {
    std::ostringstream out, err;
    const std::vector<std::string> args = {"lookup", "--from",      from,     "--to", to,
                                           "--data", data.string(), "--then", "next"};
    const int status = cli::run(args, out, err);
    if (status != 0 && status != 1)
        fail("look-up status " + std::to_string(status) + ": " + err.str());
    expectPlain(out.str(), "list");
    expectPlain(err.str(), "messages");
}

// The same feed as a set with its own network: its network file reads back without a fault,
// `check` passes on the set, and a look-up between two of its stations ends soundly.
void checkOwnNetwork(const gtfs::FeedSource& source, gtfs::ImportOptions options) {
    options.lines = gtfs::LineSource::Own;
    gtfs::ImportResult result;
    try {
        result = gtfs::importFeed(source, options);
    } catch (const gtfs::FeedError& e) {
        if (std::string_view(e.what()).empty())
            fail("a feed error without a message");
        return;
    }
    if (result.files.empty() || result.files.back().name != kNetworkFileName)
        fail("a set of its own network without the network file");
    const NetworkReading network = readNetwork(result.files.back().bytes);
    if (!network.ok())
        fail("the network file written does not read back: " +
             faultText(kNetworkFileName, network.faults.front()));
    const std::filesystem::path target = setFolder() / "Own";
    gtfs::WriteOptions write;
    write.replace = true;
    std::string error;
    if (!gtfs::writeTimetableSet(target, result.files, write, error))
        fail("the set of its own network cannot be written: " + error);
    std::ostringstream out, err;
    const std::vector<std::string> args = {"check", "--data", target.string()};
    if (cli::run(args, out, err) != 0)
        fail("check fails on the set of its own network:\n" + out.str() + err.str());
    const auto& stations = network.data.stations;
    if (stations.size() >= 2)
        lookUp(toUtf8(stations[0].name), toUtf8(stations[1].name), target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    static gtfs::MemoryFeed source;
    source.clear();
    gtfs::ImportOptions options;
    gtfs::ImportResult result;
    try {
        for (std::size_t section = 0; section <= std::size(kFiles) && !input.empty(); ++section) {
            const std::size_t end = input.find('\x1e');
            const std::string_view bytes = input.substr(0, end);
            if (section < std::size(kFiles))
                source.add(kFiles[section], std::string(bytes));
            else
                options.stations = gtfs::readStationsFile("stations.csv", bytes);
            input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        }
        result = gtfs::importFeed(source, options);
    } catch (const gtfs::FeedError& e) {
        if (std::string_view(e.what()).empty())
            fail("a feed error without a message");
        return 0;
    }

    const std::filesystem::path target = setFolder() / "TimeData";
    gtfs::WriteOptions write;
    write.replace = true;
    std::string error;
    if (!gtfs::writeTimetableSet(target, result.files, write, error))
        fail("the set cannot be written: " + error);
    // The files as written (the writer writes their bytes as they are), each through one
    // checker kept from input to input.
    static check::TimetableChecker checker(0, Direction::Down);
    for (const auto& file : result.files) {
        const std::string_view name = file.name;
        const std::size_t digits = name.find('_') + 1;
        const int line = (name[digits] - '0') * 10 + (name[digits + 1] - '0');
        checker.reset(line, name.rfind("Up", 0) == 0 ? Direction::Up : Direction::Down);
        checker.feed(file.bytes);
        checker.finish();
        if (checker.hasError()) {
            const auto& p = checker.problems().front();
            fail(file.name + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " +
                 p.message);
        }
    }

    for (const auto& [from, to] : kPairs)
        lookUp(from, to, target);
    checkOwnNetwork(source, options);
    return 0;
}
