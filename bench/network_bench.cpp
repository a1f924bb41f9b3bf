// tavimo_network_bench: sets with a network of their own. Loading a network file of 1,000
// stations and 100 lines, and the worst-case look-up on a generated set with its own network
// (300 stations, 60 lines) against the floor of merely reading its files, beside the same
// measure on the bundled set, which the built-in catalogue serves. Prints a few lines.
//
//   tavimo_network_bench [--data DIR] [--queries N] [--load-only]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_data.h"
#include "catalogue/network_file.h"
#include "search/line_resolution.h"
#include "search/set_network.h"
#include "search/train_search.h"
#include "timetable/timetable_file.h"

namespace tavimo::bench {
namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

std::u16string code4(int n) {
    std::u16string code = u"0000";
    for (int k = 3; k >= 0; --k, n /= 10)
        code[static_cast<std::size_t>(k)] = static_cast<char16_t>(u'0' + n % 10);
    return code;
}

// Hangul names, distinct for every n below 11,172 squared.
std::u16string stationName(int n) {
    return {static_cast<char16_t>(0xAC00 + (n * 37) % 11172),
            static_cast<char16_t>(0xAC00 + (n / 11172 * 53 + n % 97 * 113) % 11172),
            static_cast<char16_t>(0xC5ED)};  // 역
}

// Lines of `stopsPerLine` stations each, overlapping as real lines do: every line starts a few
// stations on from the one before and takes every first, second or third station.
NetworkData generatedNetwork(int stations, int lines, int stopsPerLine) {
    NetworkData data;
    for (int s = 0; s < stations; ++s)
        data.stations.push_back({code4(s + 1), stationName(s) + code4(s + 1)});
    for (int l = 0; l < lines; ++l) {
        NetworkData::Line line{l, u"시험선" + code4(l), {}};
        const int step = 1 + l % 3;
        for (int k = 0; k < stopsPerLine; ++k)
            line.stops.push_back(code4((l * 5 + k * step) % stations + 1));
        data.lines.push_back(std::move(line));
    }
    data.runCodes.push_back({u"2002", u"(K)월~금", u"KTX", u"월화수목금"});
    return data;
}

std::string narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// A timetable file of a line: its stops in the file's direction by `trains` trains, KTX
// every day and on weekdays only (the set's own RunCode), times rising along each train.
std::string lineFile(const NetworkData::Line& line, Direction direction, int trains) {
    std::vector<std::u16string> stops = line.stops;
    if (direction == Direction::Up)
        std::reverse(stops.begin(), stops.end());
    std::string out = "0000";
    for (int t = 0; t < trains; ++t)
        out += t % 3 == 0 ? "\t2002" : "\t0002";
    out += "/\n0000";
    char cell[8];
    for (int t = 0; t < trains; ++t) {
        std::snprintf(cell, sizeof cell, "\t%04d", 101 + 2 * t + line.number % 50);
        out += cell;
    }
    out += "/\n";
    for (std::size_t s = 0; s < stops.size(); ++s) {
        out += narrow(stops[s]);
        for (int t = 0; t < trains; ++t) {
            const int minutes = 300 + t * 30 + static_cast<int>(s) * 4;
            std::snprintf(cell, sizeof cell, "\t%02d%02d", minutes / 60 % 24, minutes % 60);
            out += (s + static_cast<std::size_t>(t)) % 7 == 3 ? "\t" : cell;
        }
        out += "/\n";
    }
    return out + "=\n";
}

void writeNetworkSet(const std::filesystem::path& folder, const NetworkData& data, int trains) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Network.txt", std::ios::binary) << writeNetwork(data);
    for (const NetworkData::Line& line : data.lines) {
        for (const Direction direction : {Direction::Up, Direction::Down}) {
            std::ofstream(folder / *timetableFileName(line.number, direction, LineNaming::Network),
                          std::ios::binary)
                << lineFile(line, direction, trains);
        }
    }
}

struct Worst {
    std::u16string departure;
    std::u16string arrival;
    std::vector<std::string> paths;
    std::uintmax_t bytes = 0;
};

// The pair whose look-up works the most files of the set, then reads the most bytes, then
// two stations before one: the measure the bundled set's worst case is chosen by.
Worst worstOn(const std::filesystem::path& folder, const Network& network, LineNaming naming) {
    Worst worst;
    std::vector<std::u16string_view> names;
    for (const StationSummary& s : network.stations())
        names.push_back(s.name);
    std::vector<std::uintmax_t> sizes(kFileSlots, 0);
    for (int line = 0; line < kMaxLines; ++line) {
        for (const Direction d : {Direction::Up, Direction::Down}) {
            const auto name = timetableFileName(line, d, naming);
            std::error_code error;
            if (name)
                sizes[fileSlot(line, d)] = std::filesystem::file_size(folder / *name, error);
            if (error)
                sizes[fileSlot(line, d)] = 0;
        }
    }
    std::size_t bestFiles = 0;
    for (const auto from : names) {
        for (const auto to : names) {
            const LineMasks masks = findLines(from, to, network);
            const ReadingPlan plan(masks.up, masks.down);
            std::uintmax_t bytes = 0;
            for (const TimetableFileId& f : plan)
                bytes += sizes[fileSlot(f.line, f.direction)];
            const bool two = from != to;
            if (plan.size() > bestFiles ||
                (plan.size() == bestFiles &&
                 (bytes > worst.bytes ||
                  (bytes == worst.bytes && two && worst.departure == worst.arrival)))) {
                bestFiles = plan.size();
                worst.departure = from;
                worst.arrival = to;
                worst.bytes = bytes;
                worst.paths.clear();
                for (const TimetableFileId& f : plan)
                    worst.paths.push_back(
                        (folder / *timetableFileName(f.line, f.direction, naming)).string());
            }
        }
    }
    return worst;
}

struct ReadBuffer {
    ReadBuffer()
        : bytes(static_cast<char*>(std::aligned_alloc(kReadBufferAlignment, kSize)), &std::free) {}
    static constexpr std::size_t kSize = 256 * 1024;
    std::unique_ptr<char, decltype(&std::free)> bytes;
};

std::size_t readBytes(const std::vector<std::string>& paths, ReadBuffer& buffer) {
    std::size_t total = 0;
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ssize_t got;
        while ((got = ::read(fd, buffer.bytes.get(), ReadBuffer::kSize)) > 0)
            total += static_cast<std::size_t>(got);
        ::close(fd);
    }
    return total;
}

// The worst case's look-up and its floor, taking turns one query each; class "all" at 00:00,
// which passes every train to the slots' filters.
double lookUpAgainstFloor(const char* label, const std::filesystem::path& folder,
                          const Worst& worst, int queries) {
    auto form = std::make_unique<BenchForm>();
    form->timetableFolder = folder;
    ReadBuffer buffer;
    std::vector<double> lookups;
    std::vector<double> floors;
    for (int q = -queries / 10; q < queries; ++q) {
        const auto start = Clock::now();
        readBytes(worst.paths, buffer);
        const auto middle = Clock::now();
        form->prepare(worst.departure, worst.arrival);
        runSearch(*form);
        const auto end = Clock::now();
        if (q < 0)
            continue;  // warming up
        floors.push_back(std::chrono::duration<double, std::micro>(middle - start).count());
        lookups.push_back(std::chrono::duration<double, std::micro>(end - middle).count());
    }
    const double floor = median(floors);
    const double lookup = median(lookups);
    const double ratio = floor > 0 ? lookup / floor : 0.0;
    std::printf("%-44s %2zu files %7ju B  floor %7.1f us  look-up %7.1f us  ratio %.2f\n", label,
                worst.paths.size(), worst.bytes, floor, lookup, ratio);
    return ratio;
}

int run(int argc, char** argv) {
    std::filesystem::path sample = TAVIMO_BENCH_SAMPLE_DIR;
    int queries = 4000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--data")
            sample = argv[i + 1];
        else if (option == "--queries")
            queries = std::max(10, std::atoi(argv[i + 1]));
    }
    const bool loadOnly = argc > 1 && std::string(argv[argc - 1]) == "--load-only";
    const std::filesystem::path temp =
        std::filesystem::temp_directory_path() /
        ("tavimo-network-bench-" + std::to_string(std::random_device{}()));

    // Loading: open, read, check and build a network of 1,000 stations and 100 lines.
    {
        const NetworkData data = generatedNetwork(1000, 100, 60);
        const std::filesystem::path folder = temp / "load";
        std::filesystem::create_directories(folder);
        const std::string bytes = writeNetwork(data);
        std::ofstream(folder / "Network.txt", std::ios::binary) << bytes;
        std::vector<double> times;
        for (int k = 0; k < 220; ++k) {
            const auto start = Clock::now();
            const SetNetwork set = loadSetNetwork(folder);
            const auto end = Clock::now();
            if (!set.hasOwn()) {
                std::fprintf(stderr, "the generated network does not read: %s\n",
                             set.faultText().c_str());
                return 1;
            }
            if (k >= 20)
                times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        const double loaded = median(times);
        std::printf("network load, 1000 stations 100 lines: %.2f ms (target <= 1 ms)\n",
                    loaded / 1000);
        // Its parts: the same from the bytes in memory (the file's open and read left out),
        // and the floor of merely walking the bytes once; for the record, reading into plain
        // data and building from it, as the importer's data is built.
        std::vector<double> fromMemory;
        std::vector<double> reads;
        std::vector<double> builds;
        std::vector<double> walks;
        std::size_t seen = 0;
        for (int k = 0; k < 220; ++k) {
            const auto start = Clock::now();
            const NetworkLoad load = loadNetwork(bytes);
            const auto loadedAt = Clock::now();
            seen += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
            const auto walked = Clock::now();
            const NetworkReading reading = readNetwork(bytes);
            const auto middle = Clock::now();
            const Network network(reading.data);
            const auto built = Clock::now();
            if (k < 20)
                continue;
            fromMemory.push_back(
                std::chrono::duration<double, std::micro>(loadedAt - start).count());
            walks.push_back(std::chrono::duration<double, std::micro>(walked - loadedAt).count());
            reads.push_back(std::chrono::duration<double, std::micro>(middle - walked).count());
            builds.push_back(std::chrono::duration<double, std::micro>(built - middle).count());
        }
        std::printf(
            "  of it: from the bytes in memory %.0f us; walking the bytes %.0f us (%zu lines); "
            "for the record, into plain data %.0f us and built from it %.0f us\n",
            median(fromMemory), median(walks), seen / 220, median(reads), median(builds));
    }
    if (loadOnly) {
        std::error_code ignored;
        std::filesystem::remove_all(temp, ignored);
        return 0;
    }

    // The look-up: the bundled set on the built-in catalogue, and a set of its own network.
    {
        const Worst bundled = worstOn(sample, builtInNetwork(), LineNaming::Catalogue);
        const NetworkData data = generatedNetwork(300, 60, 20);
        const std::filesystem::path folder = temp / "set";
        writeNetworkSet(folder, data, 30);
        const SetNetwork set = loadSetNetwork(folder);
        const Worst own = worstOn(folder, *set.network(), LineNaming::Network);
        // A look-up keeps its folder's listing once the folder's last change is settled.
        std::this_thread::sleep_for(kListingSettles + std::chrono::milliseconds(200));
        std::vector<double> catalogue;
        std::vector<double> ownNetwork;
        for (int round = 0; round < 2; ++round) {
            catalogue.push_back(lookUpAgainstFloor("worst-case look-up, bundled set (catalogue)",
                                                   sample, bundled, queries));
            ownNetwork.push_back(lookUpAgainstFloor(
                "worst-case look-up, own network (300 st, 60 l)", folder, own, queries));
        }
        // The better of the two rounds each: the ratio a set's own network keeps against the
        // one the built-in catalogue keeps.
        const double best = *std::min_element(catalogue.begin(), catalogue.end());
        const double bestOwn = *std::min_element(ownNetwork.begin(), ownNetwork.end());
        std::printf(
            "ratio worst-case look-up / floor, own network / catalogue: %.2f "
            "(target <= 1.1)\n",
            best > 0 ? bestOwn / best : 0.0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(temp, ignored);
    return 0;
}

}  // namespace
}  // namespace tavimo::bench

int main(int argc, char** argv) {
    return tavimo::bench::run(argc, argv);
}
