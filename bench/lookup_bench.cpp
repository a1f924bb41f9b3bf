// tavimo_bench: the look-up against the cost of merely reading its files, the reader per file,
// line resolution over every station pair, the command-line tool as a process, and start-up
// of the desktop application against a minimal Qt window. Prints one table.
//
//   tavimo_bench [--data DIR] [--cli PATH] [--app PATH] [--window PATH] [--harness PATH]
//                [--runs N] [--details] [--skip-processes] [benchmark options]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "bench/bench_data.h"
#include "bench/process_run.h"
#include "catalogue/network.h"
#include "common/text.h"
#include "search/line_resolution.h"
#include "search/train_search.h"
#include "tests/support/messages.h"
#include "timetable/timetable_file.h"
#include "timetable/timetable_files.h"
#include "timetable/timetable_listing.h"
#include "timetable/timetable_parser.h"

namespace tavimo::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::filesystem::path sample = TAVIMO_BENCH_SAMPLE_DIR;
    std::string cli = TAVIMO_BENCH_CLI;
    std::string app = TAVIMO_BENCH_APP;
    std::string window = TAVIMO_BENCH_WINDOW;
    std::string harness = TAVIMO_BENCH_HARNESS;
    std::string cat = "/bin/cat";
    int runs = 20;
    bool details = false;
    bool processes = true;
};

// Per-iteration times of the last run of each case, in nanoseconds.
std::map<std::string, std::vector<double>> gSamples;

template <typename Op>
void timed(benchmark::State& state, std::vector<double>& samples, Op&& op) {
    samples.clear();  // only the final, longest run of a case is kept
    for (auto _ : state) {
        const auto start = Clock::now();
        op();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e9);
    }
}

using SilentOwner = testing::SilentMessages;

// The floor's buffer, which starts a page as the look-up's does: where a buffer from the heap
// falls changes from run to run, and one that starts just past a page's start makes the copy
// into it slower, which flatters the ratio.
class ReadBuffer {
  public:
    ReadBuffer()
        : bytes_(static_cast<char*>(std::aligned_alloc(kReadBufferAlignment, kSize)), &std::free) {}
    char* data() { return bytes_.get(); }
    std::size_t size() const { return kSize; }

  private:
    static constexpr std::size_t kSize = 256 * 1024;
    std::unique_ptr<char, decltype(&std::free)> bytes_;
};

// The floor: the bytes of the files, through the system's plainest calls, into one buffer.
std::size_t readBytes(const std::vector<std::string>& paths, ReadBuffer& buffer) {
    std::size_t total = 0;
    for (const std::string& path : paths) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ssize_t got;
        while ((got = read(fd, buffer.data(), buffer.size())) > 0)
            total += static_cast<std::size_t>(got);
        close(fd);
    }
    return total;
}

// The tight floor: the folder held open for the whole case, each file opened by its name in
// it, read once into the buffer and closed. Nothing less reads the same bytes.
class TightFloor {
  public:
    TightFloor(const std::filesystem::path& folder, const std::vector<WorkedFile>& files)
        : folder_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        for (const WorkedFile& file : files)
            names_.push_back(file.path.filename().string());
    }
    ~TightFloor() {
        if (folder_ >= 0)
            close(folder_);
    }
    TightFloor(const TightFloor&) = delete;
    TightFloor& operator=(const TightFloor&) = delete;

    std::size_t read(ReadBuffer& buffer) const {
        return readEach(buffer, [](const char*, std::size_t got) { return got; });
    }

    // The same reading, each file's bytes handed to `use` once it is closed.
    template <typename Use>
    std::size_t readEach(ReadBuffer& buffer, Use&& use) const {
        std::size_t total = 0;
        for (const std::string& name : names_) {
            const int fd = openat(folder_, name.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            close(fd);
            if (got > 0)
                total += use(buffer.data(), static_cast<std::size_t>(got));
        }
        return total;
    }

  private:
    int folder_;
    std::vector<std::string> names_;
};

// Less than any reader of these files can do: each row's end found by the C library's memchr for
// its "/" (the "=" that ends the data is not looked for, no cell is kept), a row taken for one of
// the two stations' by its first four bytes, and the fields of those rows and of rows 0 and 1
// counted. A look-up must find every row's end to find the stations' rows, so its time over the
// tight floor stays above this reader's on the same machine, unless its search for "/" and "="
// together is faster than memchr's for "/" alone.
class MinimalReader {
  public:
    MinimalReader(std::u16string_view departure, std::u16string_view arrival)
        : departure_(codeBytes(departure)), arrival_(codeBytes(arrival)) {}

    std::size_t operator()(const char* bytes, std::size_t length) const {
        std::size_t fields = 0;
        std::size_t row = 0;
        for (std::size_t at = 0; at < length; ++row) {
            const void* slash = std::memchr(bytes + at, '/', length - at);
            const std::size_t end =
                slash != nullptr ? static_cast<std::size_t>(static_cast<const char*>(slash) - bytes)
                                 : length;
            bool wanted = row < 2;
            if (!wanted && end - at >= 4) {
                std::uint32_t code;
                std::memcpy(&code, bytes + at, sizeof code);
                wanted = code == departure_ || code == arrival_;
            }
            if (wanted)
                fields += static_cast<std::size_t>(std::count(bytes + at, bytes + end, '\t'));
            at = end + 1;
            if (at < length && bytes[at] == '\n')
                ++at;
            else if (length - at >= 2 && bytes[at] == '\r')
                at += 2;
        }
        return fields + row;
    }

  private:
    static std::uint32_t codeBytes(std::u16string_view name) {
        const std::u16string_view code = builtInNetwork().codeOf(name);
        char ascii[4] = {};
        for (std::size_t k = 0; k < code.size() && k < 4; ++k)
            ascii[k] = static_cast<char>(code[k]);
        std::uint32_t word;
        std::memcpy(&word, ascii, sizeof word);
        return word;
    }

    std::uint32_t departure_;
    std::uint32_t arrival_;
};

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A class position, an hour and a minute step of the form.
struct Setting {
    int trainClass = 0;
    int hour = 0;
    int minute = 0;
};

struct DataSet {
    std::string label;  // "sample", "full"
    std::string name;   // "bundled", "full", as the table says it
    std::unique_ptr<DataSetIndex> index;
    StationPair worst;
    Setting setting;                   // the slowest class and start time for `worst`
    std::vector<WorkedFile> readable;  // every file of the set that reads
};

// Every setting reads the same files and visits the same columns of each; they differ in how
// many trains stop at both stations within the time window and so are checked one by one (the
// class, the slots), and in how many of those take a slot and are formatted. That work is
// counted, file by file as the look-up meets it, and the setting with the most is the slowest:
// trains checked first, then trains listed, then the first in the form's order. Counting, not
// timing, so that every run measures the same setting.
class CountingForm : public BenchForm {
  public:
    bool readTimetable(SearchState& state, int line, Direction direction,
                       StationRows& rows) override {
        const bool read = BenchForm::readTimetable(state, line, direction, rows);
        if (read)
            count(state, rows);
        return read;
    }
    void countListed(const SearchState& state) {
        for (const ResultSlot& slot : state.resultSlots)
            trainsListed += slot.holdsTrain();
    }

    std::uint64_t trainsChecked = 0;
    std::uint64_t trainsListed = 0;

  private:
    static int rowOf(const TimetableGrid& cells, int found, std::u16string_view code) {
        if (found >= 0)
            return found;
        for (int r = kGridRows - 1; r >= 0; --r) {
            if (cells.text(r, 0) == code)
                return r;
        }
        return -1;
    }
    // The trains of this file the scan looks at past its first test: stopping at both, from
    // the start time on and before the seventh slot's train as the slots stand before it.
    void count(const SearchState& state, const StationRows& rows) {
        const TimetableGrid& cells = state.grid;
        const int dep = rowOf(cells, rows.departureRow, state.departureCode);
        const int arr = rowOf(cells, rows.arrivalRow, state.arrivalCode);
        if (dep < 0 || arr < 0)
            return;
        const std::u16string from = startText(state.hour, state.minute);
        const std::u16string_view last = state.resultSlots[kResultSlotCount - 1].departureKey;
        const int columns = std::min(cells.filledColumns(dep), cells.filledColumns(arr));
        for (int c = 1; c < columns; ++c) {
            const std::u16string_view d = cells.text(dep, c);
            trainsChecked += d != kNoStop && cells.text(arr, c) != kNoStop &&
                             d.substr(0, from.size()) >= from && d < last;
        }
    }
    static std::u16string startText(int hour, int minute) {
        std::u16string text = {static_cast<char16_t>(u'0' + hour / 10),
                               static_cast<char16_t>(u'0' + hour % 10)};
        text += minute == 0 ? std::u16string(u"00") : std::u16string(1, u'0' + minute);
        return text;
    }
};

Setting slowestSetting(const DataSet& set) {
    Setting slowest;
    std::pair<std::uint64_t, std::uint64_t> most{0, 0};
    bool first = true;
    for (int trainClass = 0; trainClass < 5; ++trainClass) {
        for (int hour = 0; hour < 24; ++hour) {
            for (int minute = 0; minute < 6; ++minute) {
                CountingForm form;
                form.timetableFolder = set.index->folder();
                form.prepare(set.worst.departure, set.worst.arrival, trainClass, hour, minute);
                runSearch(form);
                form.countListed(form);
                const std::pair<std::uint64_t, std::uint64_t> work{form.trainsChecked,
                                                                   form.trainsListed};
                if (first || work > most) {
                    most = work;
                    slowest = {trainClass, hour, minute};
                    first = false;
                }
            }
        }
    }
    return slowest;
}

// The bytes this process has had from read() so far, from /proc/self/io; 0 where that cannot
// be read. The reading of the file itself is counted there too, so a difference of two values
// holds the first one's own bytes (returned in `own`).
std::uint64_t bytesRead(std::uint64_t* own = nullptr) {
    char text[512];
    const int fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t length = 0;
    ssize_t got;
    while (length < sizeof text - 1 &&
           (got = read(fd, text + length, sizeof text - 1 - length)) > 0)
        length += static_cast<std::size_t>(got);
    close(fd);
    text[length] = '\0';
    if (own != nullptr)
        *own = length;
    unsigned long long value = 0;
    const char* at = std::strstr(text, "rchar:");
    return at != nullptr && std::sscanf(at, "rchar: %llu", &value) == 1 ? value : 0;
}

// The bytes `op` reads, or nothing where the count is not available.
template <typename Op>
std::optional<std::uint64_t> bytesReadBy(Op&& op) {
    std::uint64_t own = 0;
    const std::uint64_t before = bytesRead(&own);
    op();
    const std::uint64_t after = bytesRead();
    if (before == 0 || after == 0)
        return std::nullopt;
    return after - before - own;
}

// A look-up keeps its folder's listing only once the folder's last change is kListingSettles
// old, as an installed set long has been; the full set is written just now, so the measuring
// waits for that.
void waitUntilSettled(const std::filesystem::path& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return;
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_ctim.tv_sec) +
            std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
    const auto settled = changed + kListingSettles + std::chrono::milliseconds(100);
    const auto now = std::chrono::system_clock::now();
    if (settled > now)
        std::this_thread::sleep_for(settled - now);
}

DataSet loadDataSet(const std::string& label, const std::filesystem::path& folder,
                    const std::vector<std::u16string_view>& names) {
    DataSet set;
    set.label = label;
    set.name = label == "sample" ? "bundled" : label;
    set.index = std::make_unique<DataSetIndex>(folder);
    set.worst = worstPair(*set.index, names);
    set.setting = slowestSetting(set);
    for (const TimetableFileId& file : kTimetableFiles) {
        const std::filesystem::path path = folder / *timetableFileName(file.line, file.direction);
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            set.readable.push_back(
                {file.line, file.direction, path, std::filesystem::file_size(path)});
        }
    }
    return set;
}

// One query of the tight floor over the worst case's files, then one of `work`, in turns, so
// that both see the same machine; their times go under `floorKey` and `workKey`. What `work`
// returns is dropped only after its time is taken.
template <typename Work>
void inTurnsWithTightFloor(benchmark::State& s, const DataSet& set, const std::string& floorKey,
                           const std::string& workKey, Work&& work) {
    ReadBuffer buffer;
    const TightFloor tight(set.index->folder(), set.worst.files);
    std::vector<double>& floor = gSamples[floorKey];
    std::vector<double>& worked = gSamples[workKey];
    floor.clear();
    worked.clear();
    for (auto _ : s) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(tight.read(buffer));
        const auto middle = Clock::now();
        auto kept = work(tight, buffer);
        benchmark::DoNotOptimize(kept);
        const auto end = Clock::now();
        floor.push_back(std::chrono::duration<double, std::nano>(middle - start).count());
        worked.push_back(std::chrono::duration<double, std::nano>(end - middle).count());
        s.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void registerDataSetCases(const DataSet& set, const std::u16string_view typicalFrom,
                          const std::u16string_view typicalTo) {
    const std::string suffix = "/" + set.label;
    std::vector<std::string> worstPaths;
    for (const WorkedFile& file : set.worst.files)
        worstPaths.push_back(file.path.string());

    // The floors and the worst-case look-up take turns, one query each, so that all of them
    // see the same machine: their ratios do not drift with whatever else the machine is doing.
    // The old floor opens each file by its path and reads until read() gives 0; it is kept
    // beside the tight one for the record.
    benchmark::RegisterBenchmark(("floor+lookup-worst" + suffix).c_str(), [worstPaths, suffix,
                                                                           &set](
                                                                              benchmark::State& s) {
        ReadBuffer buffer;
        const TightFloor tight(set.index->folder(), set.worst.files);
        auto form = std::make_unique<BenchForm>();
        form->timetableFolder = set.index->folder();
        std::vector<double>& pathFloor = gSamples["floor-path" + suffix];
        std::vector<double>& floor = gSamples["floor" + suffix];
        std::vector<double>& lookup = gSamples["lookup-worst" + suffix];
        pathFloor.clear();
        floor.clear();
        lookup.clear();
        for (auto _ : s) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(readBytes(worstPaths, buffer));
            const auto first = Clock::now();
            benchmark::DoNotOptimize(tight.read(buffer));
            const auto second = Clock::now();
            form->prepare(set.worst.departure, set.worst.arrival, set.setting.trainClass,
                          set.setting.hour, set.setting.minute);
            runSearch(*form);
            const auto end = Clock::now();
            pathFloor.push_back(std::chrono::duration<double, std::nano>(first - start).count());
            floor.push_back(std::chrono::duration<double, std::nano>(second - first).count());
            lookup.push_back(std::chrono::duration<double, std::nano>(end - second).count());
            s.SetIterationTime(std::chrono::duration<double>(end - start).count());
        }
    })->UseManualTime();

    // The minimal reader over the same files, taking turns with the tight floor in the same way.
    benchmark::RegisterBenchmark(
        ("floor+minimal-reader" + suffix).c_str(),
        [suffix, &set](benchmark::State& s) {
            const MinimalReader reader(set.worst.departure, set.worst.arrival);
            inTurnsWithTightFloor(s, set, "floor-minimal" + suffix, "minimal-reader" + suffix,
                                  [&](const TightFloor& tight, ReadBuffer& buffer) {
                                      return tight.readEach(buffer, reader);
                                  });
        })
        ->UseManualTime();

    // The same look-up on a form made for it, as a one-shot tavimo-cli makes one: a new grid,
    // the folder listed anew, the set's network read. The form is made for the set's folder, as
    // a front end told its folder makes one. It takes turns with the tight floor as well.
    benchmark::RegisterBenchmark(
        ("floor+lookup-worst-new-form" + suffix).c_str(),
        [suffix, &set](benchmark::State& s) {
            inTurnsWithTightFloor(
                s, set, "floor-new-form" + suffix, "lookup-worst-new-form" + suffix,
                [&](const TightFloor&, ReadBuffer&) {
                    auto form = std::make_unique<BenchForm>(set.index->folder());
                    form->prepare(set.worst.departure, set.worst.arrival, set.setting.trainClass,
                                  set.setting.hour, set.setting.minute);
                    runSearch(*form);
                    benchmark::DoNotOptimize(form->trainFound);
                    // Dropped untimed: a one-shot process ends instead (its exit is in the
                    // process case).
                    return form;
                });
        })
        ->UseManualTime();

    if (!typicalFrom.empty()) {
        const std::u16string dep(typicalFrom);
        const std::u16string arr(typicalTo);
        const std::string name = "lookup-typical" + suffix;
        const std::filesystem::path folder = set.index->folder();
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
            auto form = std::make_unique<BenchForm>();
            form->timetableFolder = folder;
            timed(s, gSamples[name], [&] {
                form->prepare(dep, arr);
                runSearch(*form);
            });
        })->UseManualTime();
    }

    const std::vector<WorkedFile> files = set.readable;
    if (files.empty())
        return;
    benchmark::RegisterBenchmark(("reader" + suffix).c_str(), [files, suffix](benchmark::State& s) {
        auto grid = std::make_unique<TimetableGrid>();
        SilentOwner silent;
        TimetableFile file;
        const std::filesystem::path folder = files.front().path.parent_path();
        std::size_t next = 0;
        timed(s, gSamples["reader" + suffix], [&] {
            const WorkedFile& f = files[next++ % files.size()];
            openTimetableFile(file, folder, f.line, f.direction, silent);
            benchmark::DoNotOptimize(readTimetableFile(file, *grid, silent));
        });
    })->UseManualTime();

    std::vector<std::string> contents;
    for (const WorkedFile& f : files)
        contents.push_back(fileBytes(f.path));
    benchmark::RegisterBenchmark(("parser" + suffix).c_str(), [contents,
                                                               suffix](benchmark::State& s) {
        auto grid = std::make_unique<TimetableGrid>();
        std::size_t next = 0;
        timed(s, gSamples["parser" + suffix], [&] {
            benchmark::DoNotOptimize(readTimetable(contents[next++ % contents.size()], *grid));
        });
    })->UseManualTime();
}

void registerResolutionCases(const std::vector<std::u16string_view>& names) {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    for (const auto a : names) {
        for (const auto b : names)
            pairs.emplace_back(a, b);
    }
    benchmark::RegisterBenchmark("findLines/pair", [pairs](benchmark::State& s) {
        std::size_t next = 0;
        timed(s, gSamples["findLines/pair"], [&] {
            const auto& p = pairs[next++ % pairs.size()];
            benchmark::DoNotOptimize(findLines(p.first, p.second));
        });
    })->UseManualTime();
    benchmark::RegisterBenchmark(
        "resolveLines/all-pairs",
        [pairs](benchmark::State& s) {
            auto form = std::make_unique<BenchForm>();  // counts the not-found message
            timed(s, gSamples["resolveLines/all-pairs"], [&] {
                for (const auto& p : pairs) {
                    form->departureName = p.first;
                    form->arrivalName = p.second;
                    resolveLines(*form);
                    benchmark::DoNotOptimize(form->downLineMask);
                }
            });
        })
        ->UseManualTime()
        ->MinTime(2.0);
}

// Silences Google Benchmark's own report unless --details asks for it.
class QuietReporter : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>&) override {}
};

std::string utf8(std::u16string_view text) {
    return toUtf8(text);
}

std::string timeText(double ns) {
    char out[32];
    if (ns >= 1e9)
        std::snprintf(out, sizeof out, "%.2f s", ns / 1e9);
    else if (ns >= 1e6)
        std::snprintf(out, sizeof out, "%.2f ms", ns / 1e6);
    else
        std::snprintf(out, sizeof out, "%.1f us", ns / 1e3);
    return out;
}

void row(const std::string& label, const std::string& key, bool withQ99) {
    const auto found = gSamples.find(key);
    if (found == gSamples.end() || found->second.empty()) {
        std::printf("  %-52s %12s\n", label.c_str(), "not run");
        return;
    }
    const std::vector<double>& s = found->second;
    std::printf("  %-52s %12s", label.c_str(), timeText(quantile(s, 0.5)).c_str());
    if (withQ99)
        std::printf(" %12s", timeText(quantile(s, 0.99)).c_str());
    std::printf("   (%zu runs)\n", s.size());
}

double median(const std::string& key) {
    const auto found = gSamples.find(key);
    return found == gSamples.end() ? 0 : quantile(found->second, 0.5);
}

// One ratio on a line of its own: "ratio WHAT: VALUE (target <= T)", or "(for the record)"
// where there is no target.
void ratioLine(const std::string& what, double value, double target) {
    if (!(value > 0))
        return;
    if (target > 0)
        std::printf("ratio %s: %.2f (target <= %.1f)\n", what.c_str(), value, target);
    else
        std::printf("ratio %s: %.2f (for the record)\n", what.c_str(), value);
}

double ratioOf(const std::string& numerator, const std::string& denominator) {
    const double n = median(numerator);
    const double d = median(denominator);
    return n > 0 && d > 0 ? n / d : 0;
}

void ratioLines(const DataSet& set) {
    const std::string& l = set.label;
    ratioLine("worst-case look-up / tight floor, " + set.name + " set",
              ratioOf("lookup-worst/" + l, "floor/" + l), 1.4);
    ratioLine("one-shot look-up / tight floor, " + set.name + " set",
              ratioOf("lookup-worst-new-form/" + l, "floor-new-form/" + l), 2.0);
    ratioLine(
        "worst-case look-up / old floor (open by path, read to the end), " + set.name + " set",
        ratioOf("lookup-worst/" + l, "floor-path/" + l), 0);
    ratioLine("minimal reader (memchr for each row's end, nothing kept) / tight floor, " +
                  set.name + " set",
              ratioOf("minimal-reader/" + l, "floor-minimal/" + l), 0);
}

void describe(const DataSet& set) {
    std::printf("  %s set: %zu files in %s\n", set.label.c_str(), set.readable.size(),
                set.index->folder().c_str());
    std::printf(
        "    worst-case look-up: %s -> %s, class %s at %02d:%d0 (of every class and start "
        "time the one that checks the most trains), works %zu files, %ju bytes:",
        utf8(set.worst.departure).c_str(), utf8(set.worst.arrival).c_str(),
        utf8(kTrainClassTexts[static_cast<std::size_t>(set.setting.trainClass)]).c_str(),
        set.setting.hour, set.setting.minute, set.worst.files.size(), set.worst.totalBytes());
    for (const WorkedFile& f : set.worst.files)
        std::printf(" %s", f.path.filename().c_str());
    std::printf("\n");

    // The files come from the catalogue and the files' sizes; the look-up itself and the floor
    // must read exactly those, file for file and byte for byte.
    BenchForm form;
    form.timetableFolder = set.index->folder();
    form.prepare(set.worst.departure, set.worst.arrival, set.setting.trainClass, set.setting.hour,
                 set.setting.minute);
    const auto lookupBytes = bytesReadBy([&form] { runSearch(form); });
    if (static_cast<std::size_t>(form.filesRead) != set.worst.files.size()) {
        std::printf("    warning: the look-up itself read %d files\n", form.filesRead);
    }
    std::vector<std::string> paths;
    for (const WorkedFile& f : set.worst.files)
        paths.push_back(f.path.string());
    ReadBuffer buffer;
    const auto floorBytes = bytesReadBy([&] { readBytes(paths, buffer); });
    const TightFloor tight(set.index->folder(), set.worst.files);
    const auto tightBytes = bytesReadBy([&] { tight.read(buffer); });
    if (!lookupBytes || !floorBytes || !tightBytes) {
        std::printf("    warning: the bytes read cannot be counted here\n");
    } else if (*lookupBytes != set.worst.totalBytes() || *floorBytes != *lookupBytes ||
               *tightBytes != *lookupBytes) {
        std::printf(
            "    warning: the look-up read %ju bytes, the floors %ju and %ju, the files hold "
            "%ju\n",
            static_cast<std::uintmax_t>(*lookupBytes), static_cast<std::uintmax_t>(*tightBytes),
            static_cast<std::uintmax_t>(*floorBytes), set.worst.totalBytes());
    } else {
        std::printf("    look-up and both floors each read the %ju bytes of these files\n",
                    static_cast<std::uintmax_t>(*lookupBytes));
    }
}

struct ProcessRow {
    std::string label;
    std::optional<ProcessSummary> summary;
    std::string error;
};

struct ProcessCase {
    std::string label;
    std::vector<std::string> argv;
};

// Through the harness, a small process of its own, so that this big one sets no floor under
// the children's peak memory. Cases measured together take turns run by run.
std::vector<ProcessRow> measure(const Options& options, const std::vector<ProcessCase>& cases,
                                int runs = 0) {
    runs = runs > 0 ? runs : options.runs;
    std::vector<ProcessRow> rows;
    for (const ProcessCase& c : cases)
        rows.push_back({c.label, std::nullopt, {}});
    std::vector<std::string> command = {options.harness, "--machine", "--runs",
                                        std::to_string(runs), "--"};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (k > 0)
            command.push_back("--versus");
        command.insert(command.end(), cases[k].argv.begin(), cases[k].argv.end());
    }
    std::string error;
    const std::optional<std::string> out =
        captureOutput(command, 60.0 * runs * static_cast<double>(cases.size()), error);
    std::size_t at = 0;
    for (ProcessRow& r : rows) {
        const std::size_t end = out ? out->find('\n', at) : std::string::npos;
        ProcessSummary s;
        char failure[64] = {};
        if (!out || end == std::string::npos ||
            std::sscanf(out->substr(at, end - at).c_str(),
                        "runs=%d failures=%d median_ms=%lf q99_ms=%lf rss_median_kb=%ld "
                        "rss_max_kb=%ld first_failure=%63s",
                        &s.runs, &s.failures, &s.medianWallMs, &s.q99WallMs, &s.medianPeakRssKb,
                        &s.maxPeakRssKb, failure) != 7) {
            r.error = error.empty() ? "the harness gave no figures" : error;
            continue;
        }
        at = end + 1;
        if (std::string_view(failure) != "-")
            s.firstFailure = failure;
        r.summary = s;
    }
    return rows;
}

void processLine(const ProcessRow& r) {
    if (!r.summary) {
        std::printf("  %-52s %12s   (%s)\n", r.label.c_str(), "not run", r.error.c_str());
        return;
    }
    const ProcessSummary& s = *r.summary;
    std::printf("  %-52s %12s %12s   peak RSS %.1f MiB  (%d runs", r.label.c_str(),
                timeText(s.medianWallMs * 1e6).c_str(), timeText(s.q99WallMs * 1e6).c_str(),
                static_cast<double>(s.medianPeakRssKb) / 1024.0, s.runs);
    if (s.failures > 0)
        std::printf(", %d failed: %s", s.failures, s.firstFailure.c_str());
    std::printf(")\n");
}

int run(int argc, char** argv) {
    Options options;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tavimo_bench: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--data")
            options.sample = value("--data");
        else if (arg == "--cli")
            options.cli = value("--cli");
        else if (arg == "--app")
            options.app = value("--app");
        else if (arg == "--window")
            options.window = value("--window");
        else if (arg == "--harness")
            options.harness = value("--harness");
        else if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value("--runs").c_str()));
        else if (arg == "--details")
            options.details = true;
        else if (arg == "--skip-processes")
            options.processes = false;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;

    const auto names = catalogueStationNames();
    char pattern[] = "/tmp/tavimo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("tavimo_bench: temporary folder");
        return 1;
    }
    const std::filesystem::path fullFolder = pattern;
    writeFullSet(fullFolder);
    waitUntilSettled(fullFolder);

    const DataSet sample = loadDataSet("sample", options.sample, names);
    const DataSet full = loadDataSet("full", fullFolder, names);

    registerDataSetCases(sample, u"수원", u"대전");
    registerDataSetCases(full, {}, {});
    registerResolutionCases(names);

    if (options.details) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        QuietReporter quiet;
        benchmark::RunSpecifiedBenchmarks(&quiet);
    }

    // tavimo-cli for one look-up against cat of the files that look-up reads, taking turns,
    // for the typical pair and for the worst case (its pair, class and start time); at least
    // 100 runs each, since a process's time moves more than a look-up's.
    std::vector<ProcessRow> processes;
    std::vector<ProcessRow> cliVersusCat;
    if (options.processes) {
        const auto cliCase = [&](const std::string& label, std::u16string_view from,
                                 std::u16string_view to, const Setting& setting) {
            char at[8];
            std::snprintf(at, sizeof at, "%02d:%d0", setting.hour, setting.minute);
            return ProcessCase{label,
                               {options.cli, "lookup", "--from", utf8(from), "--to", utf8(to),
                                "--class", std::to_string(setting.trainClass), "--at", at, "--data",
                                options.sample.string()}};
        };
        const auto catCase = [&](const std::string& label, const std::vector<WorkedFile>& files) {
            ProcessCase c{label, {options.cat}};
            for (const WorkedFile& f : files)
                c.argv.push_back(f.path.string());
            return c;
        };
        const int cliRuns = std::max(100, options.runs);
        const Setting typicalAt{0, 8, 0};
        for (ProcessRow& r : measure(
                 options,
                 {cliCase("tavimo-cli lookup, typical pair (bundled)", u"수원", u"대전", typicalAt),
                  catCase("cat of the typical pair's files",
                          sample.index->filesWorked(u"수원", u"대전")),
                  cliCase("tavimo-cli lookup, worst pair (bundled)", sample.worst.departure,
                          sample.worst.arrival, sample.setting),
                  catCase("cat of the worst pair's files", sample.worst.files)},
                 cliRuns))
            cliVersusCat.push_back(std::move(r));
        const ProcessCase window{"start-up: minimal Qt window", {options.window}};
        const ProcessCase app{"start-up: tavimo --self-test", {options.app, "--self-test"}};
        if (access(options.app.c_str(), X_OK) == 0) {
            for (ProcessRow& r : measure(options, {window, app}))
                processes.push_back(std::move(r));
        } else {
            processes.push_back(measure(options, {window}).front());
            processes.push_back({app.label, std::nullopt, options.app + " is not built"});
        }
    }

    std::printf("\nTavimo benchmarks\n");
    describe(sample);
    describe(full);
    std::printf("    typical look-up: 수원 -> 대전, works %zu files\n",
                sample.index->filesWorked(u"수원", u"대전").size());
    std::printf("  station names: %zu, pairs: %zu\n\n", names.size(), names.size() * names.size());
    std::printf("  %-52s %12s %12s\n", "case", "median", "q99");
    for (const DataSet* set : {&sample, &full}) {
        const std::string& l = set->label;
        row("old floor: open by path, read to the end (" + set->name + ")", "floor-path/" + l,
            true);
        row("tight floor: read the worst case's files (" + set->name + ")", "floor/" + l, true);
        row("worst-case look-up (" + set->name + ")", "lookup-worst/" + l, true);
        row("tight floor, beside the one-shot (" + set->name + ")", "floor-new-form/" + l, true);
        row("one-shot look-up, a new form (" + set->name + ")", "lookup-worst-new-form/" + l, true);
        row("tight floor, beside the minimal reader (" + set->name + ")", "floor-minimal/" + l,
            true);
        row("minimal reader of the same files (" + set->name + ")", "minimal-reader/" + l, true);
        if (set == &sample)
            row("typical look-up (" + set->name + ")", "lookup-typical/" + l, true);
        row("reader: open and read one file (" + set->name + ")", "reader/" + l, true);
        row("parser: one file's bytes in memory (" + set->name + ")", "parser/" + l, true);
    }
    row("findLines, one pair", "findLines/pair", true);
    row("resolveLines, every pair of names", "resolveLines/all-pairs", false);
    for (const ProcessRow& p : cliVersusCat)
        processLine(p);
    std::printf("\n");
    for (const DataSet* set : {&sample, &full})
        ratioLines(*set);
    const auto wallRatio = [&](std::size_t k) {
        return k + 1 < cliVersusCat.size() && cliVersusCat[k].summary &&
                       cliVersusCat[k + 1].summary && cliVersusCat[k + 1].summary->medianWallMs > 0
                   ? cliVersusCat[k].summary->medianWallMs /
                         cliVersusCat[k + 1].summary->medianWallMs
                   : 0.0;
    };
    ratioLine("tavimo-cli lookup process / cat, typical pair", wallRatio(0), 2.0);
    ratioLine("tavimo-cli lookup process / cat, worst pair", wallRatio(2), 2.0);

    std::printf("\n");
    for (const ProcessRow& p : processes) {
        if (p.label.rfind("start-up", 0) == 0)
            processLine(p);
    }
    const auto summary = [&](std::size_t k) {
        return k < processes.size() ? processes[k].summary : std::nullopt;
    };
    const auto window = summary(0);
    const auto app = summary(1);
    if (window && app && window->medianWallMs > 0 && window->medianPeakRssKb > 0) {
        std::printf("ratio start-up tavimo / minimal window: %.2f  (first paint)\n",
                    app->medianWallMs / window->medianWallMs);
        std::printf("ratio peak RSS tavimo / minimal window: %.2f\n",
                    static_cast<double>(app->medianPeakRssKb) /
                        static_cast<double>(window->medianPeakRssKb));
    }

    std::error_code ignored;
    std::filesystem::remove_all(fullFolder, ignored);
    return 0;
}

}  // namespace
}  // namespace tavimo::bench

int main(int argc, char** argv) {
    return tavimo::bench::run(argc, argv);
}
