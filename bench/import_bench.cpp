// tavimo_import_bench: the GTFS import of synthetic zipped feeds of 0.1, 1, 4 and 8 million
// stop_times rows, against the floor of merely inflating the feed's files with the same zip
// library on one thread and doing nothing with the bytes; and the import of the bundled
// sample feed by `tavimo-cli import-gtfs`, written durably, as a whole. Each is run in a process
// of its own (this program started again, or the command), so that its peak memory is its own.
// Prints one table, medians of the runs.
//
//   tavimo_import_bench [--runs N] [--rows N] [--sample FOLDER] [--lines own|built-in]
//
// The import writes the feed's own network, as `tavimo-cli import-gtfs` does by default;
// `--lines built-in` maps the trains onto the built-in catalogue's lines instead.
//
// TAVIMO_BENCH_KEEP_FEED=PATH keeps a copy of the zipped feed, for profiling.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gtfs/csv_table.h"
#include "gtfs/feed_source.h"
#include "gtfs/importer.h"
#include "gtfs/set_writer.h"
#include "gtfs/stations.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace tavimo::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::string clockText(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// Trips along every line in turn, each calling at the line's stops with a time at each, in
// both directions, spread over the day; a few stops match no station.
std::vector<std::pair<std::string, std::string>> syntheticFeed(long rows) {
    // Catalogue names with a trailing 역, so that every stop matches.
    std::string stops = "stop_id,stop_name,stop_lat,stop_lon\n";
    for (int s = 0; s < gtfs::stationCount(); ++s) {
        std::string name;
        for (const char16_t unit : gtfs::stationName(s)) {
            // Hangul syllables are three UTF-8 bytes.
            name += static_cast<char>(0xE0 | (unit >> 12));
            name += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            name += static_cast<char>(0x80 | (unit & 0x3F));
        }
        stops +=
            "S" + std::to_string(s) + "," + name + "역,37.5" + std::to_string(s % 10) + ",127.0\n";
    }
    stops += "X1,어딘가,37.0,127.0\n";
    const std::string routes =
        "route_id,agency_id,route_short_name,route_long_name,route_type\n"
        "K,A,KTX,,2\nS,A,ITX-새마을,,2\nM,A,무궁화호,,2\nT,A,통근열차,,2\n";
    const std::string calendar =
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
        "D,1,1,1,1,1,1,1,20260105,20261227\nW,0,0,0,0,0,1,1,20260105,20261227\n";
    std::string trips = "route_id,service_id,trip_id,trip_short_name\n";
    std::string times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    const auto lines = gtfs::catalogueLines();
    long written = 0;
    for (long t = 0; written < rows; ++t) {
        const gtfs::CatalogueLine& line = lines[static_cast<std::size_t>(t) % lines.size()];
        const bool up = (t / static_cast<long>(lines.size())) % 2 == 1;
        const std::string id = "T" + std::to_string(t);
        const char* route = "KSMT" + (line.line == 16 || line.line == 17 ? 0 : 1 + t % 3);
        trips += std::string(1, *route) + "," + (t % 7 == 0 ? "W" : "D") + "," + id + "," +
                 std::to_string(t % 10000) + "\n";
        int seconds = 5 * 3600 + static_cast<int>(t % 997) * 60;
        const std::size_t n = line.stations.size();
        for (std::size_t k = 0; k < n && written < rows; ++k, ++written) {
            const int station = line.stations[up ? n - 1 - k : k];
            const std::string at = clockText(seconds);
            const std::string stop = k == 3 ? "X1" : "S" + std::to_string(station);
            times += id + "," + at + "," + at + "," + stop + "," + std::to_string(k + 1) + "\n";
            seconds += 240;
        }
    }
    return {{"agency.txt",
             "agency_id,agency_name,agency_url,agency_timezone\nA,A,http://a,Asia/Seoul\n"},
            {"stops.txt", stops},
            {"routes.txt", routes},
            {"calendar.txt", calendar},
            {"trips.txt", trips},
            {"stop_times.txt", times}};
}

// The floor: every file inflated, the bytes dropped. Into pieces of the size the import reads,
// in one buffer that is never cleared, as the import's are not.
int readFeed(const char* path) {
    int error = 0;
    zip_t* archive = zip_open(path, ZIP_RDONLY, &error);
    if (archive == nullptr)
        return 1;
    constexpr std::size_t kPiece = 1 << 20;
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file == nullptr)
            return 1;
        for (zip_int64_t got; (got = zip_fread(file, piece.get(), kPiece)) > 0;)
            total += static_cast<std::uint64_t>(got);
        zip_fclose(file);
    }
    zip_discard(archive);
    return total > 0 ? 0 : 1;
}

// As `tavimo-cli import-gtfs` does: the feed's own network unless `--lines built-in`.
int importFeed(const char* path, const char* out, gtfs::LineSource lines) {
    try {
        const auto source = gtfs::openFeed(path);
        gtfs::ImportOptions options;
        options.lines = lines;
        const gtfs::ImportResult result = gtfs::importFeed(*source, options);
        std::string error;
        gtfs::WriteOptions writing;
        if (!gtfs::writeTimetableSet(out, result.files, writing, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return result.report.tripsWritten > 0 ? 0 : 1;
    } catch (const gtfs::FeedError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

struct Run {
    double seconds;
    double cpuSeconds;
    long peakKb;
};

// `program` with `args`, its output dropped where `quiet`: its wall time and peak resident
// memory.
Run runProgram(const std::string& program, const std::vector<std::string>& args,
               bool quiet = false) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDOUT_FILENO) < 0)
                _exit(126);
        }
        std::vector<char*> argv;
        std::string name = program;
        argv.push_back(name.data());
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return {seconds, cpu, usage.ru_maxrss};
}

// This program again, with `args`.
Run runChild(const std::vector<std::string>& args) {
    return runProgram("/proc/self/exe", args);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct SizeFigures {
    long rows;
    double unpackedMb;
    double floorWall, floorCpu, floorMb;
    double importWall, importCpu, importMb;
};

// The floor and the import of one synthetic feed, taking turns run by run.
SizeFigures measureSize(long rows, int runs, const std::filesystem::path& folder,
                        const std::string& lines) {
    const std::string zip = (folder / "feed.zip").string();
    const std::string out = (folder / "TimeData").string();
    std::uint64_t unpacked = 0;
    {
        const auto files = syntheticFeed(rows);
        for (const auto& [name, bytes] : files)
            unpacked += bytes.size();
        if (!tavimo::testing::writeZip(zip, files)) {
            std::fprintf(stderr, "cannot write %s\n", zip.c_str());
            std::exit(1);
        }
    }
    if (const char* keep = std::getenv("TAVIMO_BENCH_KEEP_FEED"))
        std::filesystem::copy_file(zip, keep, std::filesystem::copy_options::overwrite_existing);
    std::vector<double> floorTimes, importTimes, floorCpu, importCpu, floorKb, importKb;
    for (int r = 0; r < runs; ++r) {
        const std::string into = out + std::to_string(r);
        const Run f = runChild({"--read-feed", zip});
        const Run i = runChild({"--import", zip, into, lines});
        std::filesystem::remove_all(into);
        floorTimes.push_back(f.seconds);
        importTimes.push_back(i.seconds);
        floorCpu.push_back(f.cpuSeconds);
        importCpu.push_back(i.cpuSeconds);
        floorKb.push_back(static_cast<double>(f.peakKb));
        importKb.push_back(static_cast<double>(i.peakKb));
    }
    std::filesystem::remove(zip);
    return {rows,
            static_cast<double>(unpacked) / (1 << 20),
            median(floorTimes),
            median(floorCpu),
            median(floorKb) / 1024,
            median(importTimes),
            median(importCpu),
            median(importKb) / 1024};
}

std::string rowsText(long rows) {
    char text[32];
    if (rows % 1'000'000 == 0)
        std::snprintf(text, sizeof text, "%ldM", rows / 1'000'000);
    else if (rows >= 100'000 && rows % 100'000 == 0)
        std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(rows) / 1e6);
    else
        std::snprintf(text, sizeof text, "%ld", rows);
    return text;
}

}  // namespace
}  // namespace tavimo::bench

int main(int argc, char** argv) {
    using namespace tavimo::bench;
    if (argc == 3 && std::string(argv[1]) == "--read-feed")
        return readFeed(argv[2]);
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--import") {
        const bool builtIn = argc == 5 && std::string(argv[4]) == "built-in";
        return importFeed(
            argv[2], argv[3],
            builtIn ? tavimo::gtfs::LineSource::BuiltIn : tavimo::gtfs::LineSource::Own);
    }

    int runs = 5;
    std::vector<long> sizes = {100'000, 1'000'000, 4'000'000, 8'000'000};
    std::string sample = TAVIMO_BENCH_SAMPLE_GTFS;
    std::string lines = "own";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--rows")
            sizes = {std::max(1L, std::atol(argv[i + 1]))};
        else if (std::string(argv[i]) == "--sample")
            sample = argv[i + 1];
        else if (std::string(argv[i]) == "--lines")
            lines = std::string(argv[i + 1]) == "built-in" ? "built-in" : "own";
    }
    tavimo::testing::TempFolder folder;

    // The bundled sample feed as a whole import, as its user runs it: `tavimo-cli import-gtfs`,
    // from its start until it returns with the set on disk.
    std::vector<double> sampleTimes;
    for (int r = 0; r < runs; ++r) {
        std::string into = (folder.path() / "Sample").string();
        into += std::to_string(r);
        sampleTimes.push_back(runProgram(TAVIMO_BENCH_CLI,
                                         {"import-gtfs", sample, "--out", into, "--lines", lines},
                                         true)
                                  .seconds);
        std::filesystem::remove_all(into);
    }

    std::vector<SizeFigures> figures;
    for (const long rows : sizes)
        figures.push_back(measureSize(rows, runs, folder.path(), lines));

    std::printf(
        "GTFS import (--lines %s): synthetic feeds, median of %d runs each; the floor "
        "inflates the zip on one thread\n",
        lines.c_str(), runs);
    std::printf("%-12s %10s %22s %22s %22s\n", "", "unpacked", "floor wall / cpu / peak",
                "import wall / cpu / peak", "limit (unpacked+64)");
    for (const SizeFigures& f : figures) {
        std::printf("%-12s %7.1f MB %6.0f %6.0f ms %5.1f MB %6.0f %6.0f ms %5.1f MB %16.1f MB\n",
                    (rowsText(f.rows) + " rows").c_str(), f.unpackedMb, f.floorWall * 1e3,
                    f.floorCpu * 1e3, f.floorMb, f.importWall * 1e3, f.importCpu * 1e3, f.importMb,
                    f.unpackedMb + 64);
    }
    std::printf(
        "bundled sample feed, tavimo-cli import-gtfs written durably: %.1f ms (target <= "
        "30 ms)\n",
        median(sampleTimes) * 1e3);
    for (const SizeFigures& f : figures) {
        const std::string rows = rowsText(f.rows) + " rows";
        std::printf("ratio import cpu / one-thread floor, %s: %.2f (target <= 4.0)\n", rows.c_str(),
                    f.importCpu / f.floorCpu);
    }
    for (const SizeFigures& f : figures) {
        const std::string rows = rowsText(f.rows) + " rows";
        std::printf("ratio import wall / one-thread floor, %s: %.2f (for the record)\n",
                    rows.c_str(), f.importWall / f.floorWall);
    }
    for (const SizeFigures& f : figures) {
        const std::string rows = rowsText(f.rows) + " rows";
        std::printf("ratio import peak memory / (unpacked + 64 MB), %s: %.2f (target <= 1.0)\n",
                    rows.c_str(), f.importMb / (f.unpackedMb + 64));
    }
    return 0;
}
