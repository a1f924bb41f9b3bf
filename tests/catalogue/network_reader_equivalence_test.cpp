// The network file's reader, which writes straight into a network's tables, against the
// reference copy of the reader as it was before, which read into plain data: for every input
// of the fuzz corpus, a few large generated files and random edits of them all from a fixed
// seed, both must give the same faults (line, column and message, in order, and their count)
// and the same data, and the network loaded straight from the bytes must answer every question
// as the plain data says it should.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue/network.h"
#include "catalogue/network_file.h"
#include "common/text.h"
#include "search/run_codes.h"
#include "tests/support/network_set.h"
#include "tests/support/reference_network_reader.h"

namespace tavimo {
namespace {

// Handed to all three readings in sameReading, so that they refuse the same codes; with different
// predicates their faults would differ for reasons that have nothing to do with reading.
bool builtInCode(std::u16string_view code) {
    return runCodeLabel(code).has_value();
}

// Takes list and count apart, so that the results of readNetwork and loadNetwork can share it. The
// count goes into the text because the list is bounded: two readings can keep the same faults and
// still have counted a different number.
std::string faultsOf(const std::vector<NetworkFault>& faults, std::uint64_t count) {
    std::string out = std::to_string(count) + " faults\n";
    for (const NetworkFault& f : faults)
        out += faultText("Network.txt", f) + "\n";
    return out;
}

std::string text(std::u16string_view t) {
    return toUtf8(t);
}

// Everything a network answers, asked for the stations and lines of `data`, as one text.
std::string answers(const Network& network, const NetworkData& data) {
    // The sections, their order and their separators must match expectedAnswers byte for byte,
    // since the two texts are compared whole. A question added here needs its answer added there.
    std::string out = "rows\n";
    for (const LineStationRow& row : network.rows())
        out += std::to_string(row.line) + " " + std::to_string(row.position) + " " +
               text(row.stationCode) + " " + text(row.stationName) + "\n";
    out += "lines\n";
    for (const int line : network.lines())
        out += std::to_string(line) + " ";
    // Also asks for -1 and for kMaxLines itself. expectedAnswers writes just the lines of the
    // data, so a number wrongly taken for a line adds text and shows as a difference.
    for (int line = -1; line <= kMaxLines; ++line) {
        if (network.hasLine(line))
            (((out += '\n') += std::to_string(line)) += ' ') += text(network.lineName(line));
    }
    out += "\nstations\n";
    for (const NetworkData::Station& station : data.stations) {
        out += text(station.code) + " -> " + text(network.nameOf(station.code)) + "; " +
               text(station.name) + " -> " + text(network.codeOf(station.name)) + "; rows";
        // These are indices into rows(), counted over the whole network and not within a line.
        for (const std::uint16_t row : network.rowsNamed(station.name))
            (out += ' ') += std::to_string(row);
        out += "\n";
    }
    // Both lookups must give empty text, because expectedAnswers goes straight on to "list". The
    // code has five digits, so no station can hold it.
    out += text(network.nameOf(u"99999")) + text(network.codeOf(u"없는역")) + "list\n";
    for (const StationSummary& s : network.stations()) {
        out += text(s.name) + " " + text(s.code);
        for (const std::int32_t line : s.lines)
            (out += ' ') += std::to_string(line);
        out += "\n";
    }
    for (std::size_t k = 0; k < kStationGroupCount; ++k) {
        out += "group " + std::to_string(k) + (network.pickerGroupIsEmpty(k) ? " empty:" : ":");
        for (const StationEntry& e : network.pickerGroup(k))
            (((out += ' ') += text(e.stationName)) += '/') += text(e.stationCode);
        out += "\n";
    }
    // runCode must return a pointer to the very element of runCodes(), not to an equal copy;
    // otherwise " not found" appears, which expectedAnswers never writes.
    for (const NetworkRunCode& code : network.runCodes()) {
        out += "runcode " + text(code.code) + " " + text(code.trainClass) + " " + text(code.label) +
               " " + text(code.days) +
               (network.runCode(code.code) == &code ? "\n" : " not found\n");
    }
    return out;
}

// The same answers, worked out from the plain data by the rules the network keeps.
std::string expectedAnswers(const NetworkData& data) {
    // Called only with data read without faults, where every stop has its station. For an unknown
    // code, operator[] below would quietly add an empty name.
    std::map<std::u16string, std::u16string> nameOf;
    for (const NetworkData::Station& station : data.stations)
        nameOf[station.code] = station.name;
    struct Row {
        int line;
        std::uint32_t position;
        std::u16string code;
        std::u16string name;
    };
    std::vector<Row> rows;
    for (const NetworkData::Line& line : data.lines) {
        for (std::size_t i = 0; i < line.stops.size(); ++i)
            rows.push_back(
                {line.number, static_cast<std::uint32_t>(i), line.stops[i], nameOf[line.stops[i]]});
    }
    std::string out = "rows\n";
    for (const Row& row : rows)
        out += std::to_string(row.line) + " " + std::to_string(row.position) + " " +
               text(row.code) + " " + text(row.name) + "\n";
    out += "lines\n";
    for (const NetworkData::Line& line : data.lines)
        out += std::to_string(line.number) + " ";
    for (const NetworkData::Line& line : data.lines)
        (((out += '\n') += std::to_string(line.number)) += ' ') += text(line.name);
    out += "\nstations\n";
    for (const NetworkData::Station& station : data.stations) {
        out += text(station.code) + " -> " + text(station.name) + "; " + text(station.name) +
               " -> " + text(station.code) + "; rows";
        // A line that calls at a station twice has two rows for it, and both are listed, in
        // ascending index.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].name == station.name)
                (out += ' ') += std::to_string(i);
        }
        out += "\n";
    }
    out += "list\n";
    std::vector<NetworkData::Station> byName = data.stations;
    // Compares UTF-16 units, not any language's collation. Station names are unique, so there are
    // no ties for the unstable sort to reorder.
    std::sort(byName.begin(), byName.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const NetworkData::Station& station : byName) {
        out += text(station.name) + " " + text(station.code);
        // The set gives each line once and in ascending number, however many of its stops are at
        // the station.
        std::set<int> lines;
        for (const Row& row : rows) {
            if (row.code == station.code)
                lines.insert(row.line);
        }
        for (const int line : lines)
            (out += ' ') += std::to_string(line);
        out += "\n";
    }
    for (std::size_t k = 0; k < kStationGroupCount; ++k) {
        // Collected from byName, so the members of a group are expected in name order as well.
        std::string members;
        for (const NetworkData::Station& station : byName) {
            if (pickerGroupOf(station.name) == static_cast<int>(k))
                (((members += ' ') += text(station.name)) += '/') += text(station.code);
        }
        const bool empty = members.empty();
        // A group without stations is not expected to be an empty list: it holds the single entry
        // kNoStationEntry, and pickerGroupIsEmpty is what tells it apart.
        if (empty)
            members =
                " " + text(kNoStationEntry.stationName) + "/" + text(kNoStationEntry.stationCode);
        out += "group " + std::to_string(k) + (empty ? " empty:" : ":") + members + "\n";
    }
    for (const NetworkData::RunCode& code : data.runCodes)
        out += "runcode " + text(code.code) + " " + text(code.trainClass) + " " + text(code.label) +
               " " + text(code.days) + "\n";
    return out;
}

// Both readers on one input; the loaded network against the plain data. False, with a
// failure reported, where they differ.
bool sameReading(const std::string& bytes, const std::string& what) {
    // The reference's result is the expected one; reading into plain data and loading straight
    // into a network are both held against it.
    const NetworkReading before = testing::referenceReadNetwork(bytes, builtInCode);
    const NetworkReading now = readNetwork(bytes, builtInCode);
    const NetworkLoad load = loadNetwork(bytes, builtInCode);
    const std::string faults = faultsOf(before.faults, before.faultCount);
    EXPECT_EQ(faultsOf(now.faults, now.faultCount), faults) << what;
    EXPECT_EQ(faultsOf(load.faults, load.faultCount), faults) << what;
    // Compared for faulty input too: what a failed reading leaves in its data is part of what must
    // agree.
    EXPECT_TRUE(now.data == before.data) << what;
    EXPECT_EQ(load.network != nullptr, before.ok()) << what;
    // The EXPECT macros report a failure but return nothing, so the comparisons are made once more
    // to give the caller an answer it can count or stop on.
    bool same = faultsOf(now.faults, now.faultCount) == faults &&
                faultsOf(load.faults, load.faultCount) == faults && now.data == before.data &&
                (load.network != nullptr) == before.ok();
    // Both are needed: where the readers disagree the network may be null, and that has been
    // reported above already.
    if (before.ok() && load.network != nullptr) {
        const std::string expected = expectedAnswers(before.data);
        const std::string loaded = answers(*load.network, before.data);
        EXPECT_EQ(loaded, expected) << what;
        // The same questions put to a network built from the plain data, so the constructor and
        // the direct load are held to one set of answers.
        const Network built(before.data);
        EXPECT_EQ(answers(built, before.data), expected) << what;
        same = same && loaded == expected;
    }
    return same;
}

// A directory is listed in no fixed order. Sorting the paths keeps an input's index, which the
// failure messages name, and the random edits it receives the same from run to run.
std::vector<std::string> corpus() {
    std::vector<std::string> inputs;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(TAVIMO_NETWORK_CORPUS))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        // Binary, so that carriage returns and odd bytes reach the readers unchanged on every
        // platform.
        std::ifstream in(path, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return inputs;
}

// Gives the last four decimal digits of n, filled from the right: 7 becomes "0007", while 12345
// would become "2345". Callers keep n from 0 to 9999 where codes must be unique.
std::u16string code4(int n) {
    std::u16string code = u"0000";
    for (int k = 3; k >= 0; --k, n /= 10)
        code[static_cast<std::size_t>(k)] = static_cast<char16_t>(u'0' + n % 10);
    return code;
}

// A large network as the writer gives it: Hangul names of every syllable range (three-byte
// leads from EA to ED), names with spaces, Latin letters and a character outside the Basic
// Multilingual Plane, lines in descending number with shared stations.
std::string generatedNetwork(int stations, int lines, int stopsPerLine) {
    NetworkData data;
    for (int s = 0; s < stations; ++s) {
        // The remainder keeps both characters within the 11172 Hangul syllables from U+AC00. For s
        // = 1 the offsets are 37 and 118.
        std::u16string name = {static_cast<char16_t>(0xAC00 + (s * 37) % 11172),
                               static_cast<char16_t>(0xAC00 + (s * 113 + 5) % 11172)};
        // The endings can meet: station 0 gets all three, and its name is still far below the
        // limit of 40 characters.
        if (s % 7 == 0)
            name += u" 2";
        if (s % 11 == 0)
            name += u"KTX";
        if (s % 13 == 0)
            name += u"\U0001F686";
        // Codes 1, 4, 7 and so on leave gaps between stations. With more than 3333 stations they
        // would pass 9999 and wrap into codes that are no longer in order. The four digits at the
        // end keep names unique even where the syllables repeat.
        data.stations.push_back({code4(s * 3 + 1), name + code4(s)});
    }
    for (int l = lines - 1; l >= 0; --l) {
        NetworkData::Line line{l, u"시험선 " + code4(l), {}};
        for (int k = 0; k < stopsPerLine; ++k)
            line.stops.push_back(
                data.stations[static_cast<std::size_t>((l * 5 + k * (1 + l % 3)) % stations)].code);
        data.lines.push_back(std::move(line));
    }
    std::sort(data.lines.begin(), data.lines.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
    data.runCodes.push_back({u"2002", u"(K)월~금", u"KTX", u"월화수목금"});
    return writeNetwork(data);
}

// Each piece keeps its line break, so joining the pieces gives back the exact bytes: "a\n\nb"
// becomes "a\n", "\n" and "b". The last piece may have no break, and empty input gives no pieces.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t next = bytes.find('\n', at);
        // npos has to be caught before the addition, as npos + 1 is 0 and the loop would never
        // move on.
        const std::size_t end = next == std::string::npos ? bytes.size() : next + 1;
        lines.push_back(bytes.substr(at, end - at));
        at = end;
    }
    return lines;
}

// One random edit of the kinds that make faults: a byte changed or put in, a line dropped,
// doubled, moved or replaced by another record, the file cut short, line breaks made CR LF.
std::string edited(const std::string& bytes, std::mt19937& random) {
    // Strings and not single bytes, because some entries are longer: replacing one byte with such
    // an entry also shifts everything after it.
    static const std::vector<std::string> kBytes = {
        "\n",   "\r",   " ",    "\t",   "0",    "9",    "#",        "x",           "\x80",
        "\xED", "\xC2", "\xEA", "\xF0", "\x7F", "\x01", "\xC2\x85", "\xED\xA0\x80"};
    // Each ends in a line break, so that a record put in does not run into the one after it.
    // Several differ from a plain record only by a doubled or trailing blank, a tab or one digit
    // too many.
    static const std::vector<std::string> kLines = {"stop 0001\n",
                                                    "stop 0001 서울\n",
                                                    "station 0001 서울\n",
                                                    "station 0002 서울\n",
                                                    "station 0004 딴역\n",
                                                    "line 01 경부선\n",
                                                    "line 02 경부선\n",
                                                    "line 00 다른선\n",
                                                    "end\n",
                                                    "runcode 2001 KTX (K)월 월\n",
                                                    "runcode 0002 KTX x 월\n",
                                                    "stop  0001\n",
                                                    "stop 0001  서울\n",
                                                    "stop 0001 서울 \n",
                                                    "station  0003 역\n",
                                                    "station 0003\t역\n",
                                                    "stop 00010\n",
                                                    "stop 0001 \n",
                                                    "station 0005 \n",
                                                    "  # comment\n",
                                                    "\n"};
    std::string out = bytes;
    // Returns a number from 0 to n - 1, or 0 when n is 0, where n - 1 would wrap round to the
    // largest value. The generator is held by reference so that each draw advances the caller's
    // sequence. How a distribution turns bits into numbers is left to the standard library, so a
    // seed repeats its edits only with the same one.
    const auto pick = [&random](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Three kinds work on bytes and six on lines. The six share the other 6 of 9 draws evenly, so
    // all nine kinds are equally likely.
    switch (pick(9)) {
        case 0:
            if (!out.empty())
                out.replace(pick(out.size()), 1, kBytes[pick(kBytes.size())]);
            break;
        case 1:
            out.insert(pick(out.size() + 1), kBytes[pick(kBytes.size())]);
            break;
        case 2:
            // The length drawn can be the full one, which leaves the input as it was; not every
            // edit changes something.
            out.resize(pick(out.size() + 1));
            break;
        default: {
            std::vector<std::string> lines = linesOf(out);
            // May be one past the last line. That is a valid place to insert a record, but the
            // kinds that need an existing line check for it and then do nothing.
            const std::size_t at = pick(lines.size() + 1);
            switch (pick(6)) {
                case 0:
                    if (at < lines.size())
                        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                case 1:
                    // The element inserted lives in the same vector; insert is required to cope
                    // with that, even when it has to reallocate.
                    if (at < lines.size())
                        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
                    break;
                case 2:
                    if (at < lines.size())
                        std::swap(lines[at], lines[pick(lines.size())]);
                    break;
                case 3:
                    if (at < lines.size())
                        lines[at] = kLines[pick(kLines.size())];
                    break;
                case 4:
                    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                                 kLines[pick(kLines.size())]);
                    break;
                default:
                    // Each line that ends in a break has an even chance of getting the carriage
                    // return, so the file usually ends up with both kinds of break.
                    for (std::string& line : lines) {
                        if (!line.empty() && line.back() == '\n' && pick(2) == 0)
                            line.insert(line.size() - 1, "\r");
                    }
            }
            out.clear();
            for (const std::string& line : lines)
                out += line;
        }
    }
    return out;
}

#ifdef TAVIMO_SANITIZED_BUILD
// Sanitizers slow each reading down, so fewer edits are tried in such a build.
constexpr int kEditsPerInput = 3;
#else
constexpr int kEditsPerInput = 12;
#endif

TEST(NetworkReaderEquivalence, CorpusAndItsEdits) {
    const std::vector<std::string> inputs = corpus();
    // Without this, a wrong or nearly empty corpus directory would let the test pass having
    // compared next to nothing.
    ASSERT_GT(inputs.size(), 100u);
    // One generator runs through all the inputs, so an edit depends on every draw before it.
    // Adding a corpus file changes the edits of the files sorted after it.
    std::mt19937 random(20261219);
    // Five differing inputs end both loops, since each failure can print whole files.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < inputs.size() && differing < 5; ++i) {
        if (!sameReading(inputs[i], "corpus input " + std::to_string(i)))
            ++differing;
        std::string input = inputs[i];
        for (int e = 0; e < kEditsPerInput && differing < 5; ++e) {
            // Edits pile up on an input now and then, so that some carry several faults.
            input = edited(e % 3 == 0 ? inputs[i] : input, random);
            if (!sameReading(input, "edit " + std::to_string(e) + " of corpus input " +
                                        std::to_string(i) + ":\n" + input))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
}

TEST(NetworkReaderEquivalence, LargeFilesAndTheirEdits) {
    // The third is cut at 200000 bytes, somewhere among its lines, so it has lost "end" and tests
    // a large faulty reading. The last has lines of 300 stops over 40 stations, so stations recur
    // within a line.
    const std::vector<std::string> inputs = {
        std::string(testing::kSampleNetwork), generatedNetwork(1000, 100, 60),
        generatedNetwork(3000, 100, 1000).substr(0, 200000), generatedNetwork(40, 5, 300)};
    std::mt19937 random(1219);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ASSERT_TRUE(sameReading(inputs[i], "large input " + std::to_string(i)));
        for (int e = 0; e < kEditsPerInput; ++e) {
            std::string input = inputs[i];
            // Each round starts from the untouched input and applies one to four edits: one for e
            // = 0, four for e = 3, then one again for e = 4.
            for (int k = 0; k <= e % 4; ++k)
                input = edited(input, random);
            ASSERT_TRUE(sameReading(
                input, "edit " + std::to_string(e) + " of large input " + std::to_string(i)));
        }
    }
}

// The lines the reader takes by their form, and lines a byte away from that form, which take
// the general way: names at and past the length limit, names with a tab, a character of four
// bytes, the edges of the three-byte ranges, a stop's name that is its station's with more or
// less, a carriage return on its own, the last line without its line break.
TEST(NetworkReaderEquivalence, LinesAtTheEdgesOfTheWritersForm) {
    const std::string head = "tavimo-network 1\n";
    const std::string forty(40, 'A');
    // Forty characters but 120 bytes, so a limit counted in bytes would show against the forty
    // Latin letters.
    std::string fortyHangul;
    for (int i = 0; i < 40; ++i)
        fortyHangul += "가";
    const std::vector<std::string> stations = {
        "station 0002 " + forty + "\n",
        "station 0002 " + forty + "B\n",
        "station 0002 " + fortyHangul + "\n",
        "station 0002 " + fortyHangul + "A\n",
        "station 0002 가\t나\n",
        "station 0002 \xF0\x9F\x9A\x86\n",
        "station 0002 \xE0\xA0\x80\xED\x9F\xBF\n",
        "station 0002 \xE0\x9F\xBF\n",
        "station 0002 \xED\xA0\x80\n",
        "station 0002 \xEF\xBF\xBF~\n",
        "station 0002 a\rb\n",
        "station 0002 서울\r\n",
        "station 0002 서울\r",
        "station 0002 서울",
        "station 0002  서울\n",
        "station 0002 서울 \n",
        "station 00002 서울\n",
        "station 0001 부산\n",
        "station 0002 서울\n",
        "station 0002 \x7F\n",
        "station 0002 \xC2\xA0\n",
    };
    const std::vector<std::string> stops = {
        "stop 0001 서울\n",    "stop 0001 서울역\n", "stop 0001 서\n", "stop 0001 서울 \n",
        "stop 0001 서울\r\n",  "stop 0001\r\n",      "stop 0001\r",    "stop 0001",
        "stop 0001 서울",      "stop 0001 ",         "stop 0002\n",    "stop 0002 x\n",
        "stop 0001 서울\rx\n", "stop 0001\tx\n",     "stop 0001x\n",   "stop 000a\n"};
    for (const std::string& station : stations) {
        for (const std::string& stop : stops) {
            // The extra line break ends those station records that have none of their own; after
            // the others it is just an empty line.
            const std::string body = "station 0001 서울\n" + station + "\nline 01 선\n" + stop;
            const std::string tail = stop.back() == '\n' ? "stop 0001\nend\n" : "\nend\n";
            EXPECT_TRUE(sameReading(head + body + tail, body));
            // The stops before the stations: their names wait for the end.
            EXPECT_TRUE(sameReading(head + "line 01 선\n" + stop +
                                        (stop.back() == '\n' ? "" : "\n") + "station 0001 서울\n" +
                                        station + "\nend\n",
                                    "stops first: " + body));
        }
    }
}

// More faults than are kept: which ones are kept, from the records and from the check of the
// stops at the end, and their count.
TEST(NetworkReaderEquivalence, MoreFaultsThanAreKept) {
    // Codes 5000 to 5149 belong to no station here, which is certain only at the end of the file.
    // These faults are found last but stand first by position, ahead of those from the records
    // below.
    std::string bytes = "tavimo-network 1\nline 01 시험선\n";
    for (int i = 0; i < 150; ++i)
        bytes += "stop " + text(code4(5000 + i)) + "\n";
    // Each round has a stop whose name is not its station's and a stop with a malformed code. In
    // the first round station 0001 is not yet defined when the stop names it; in later rounds it
    // is. The stations themselves are good, with codes 0001 to 0150.
    for (int i = 0; i < 150; ++i)
        bytes += "stop 0001 다른이름\nstation " + text(code4(i + 1)) + " 역" + text(code4(i)) +
                 "\nstop x\n";
    bytes += "line 01 다시\nend\n";
    EXPECT_TRUE(sameReading(bytes, "many faults"));
    // Drops the four bytes of "end\n", which adds the cut-short fault at the very end to a count
    // that is already high.
    EXPECT_TRUE(sameReading(bytes.substr(0, bytes.size() - 4), "many faults, cut short"));
}

}  // namespace
}  // namespace tavimo
