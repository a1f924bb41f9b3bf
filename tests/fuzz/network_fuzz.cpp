// The network file's reader. One input is the bytes of one network file: the reading never
// fails outright, names every fault at a line of the input (or the one after its last) and a
// column within that line, keeps its faults in order and bounded, and a network read without
// fault builds, answers its own stations and lines, and writes bytes that read back as it.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "catalogue/network.h"
#include "catalogue/network_file.h"
#include "search/run_codes.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace tavimo;
using namespace tavimo::fuzz;

bool builtInCode(std::u16string_view code) {
    return runCodeLabel(code).has_value();
}

void checkFaults(std::string_view bytes, const NetworkReading& reading) {
    expect(reading.faults.size() <= kMaxNetworkFaults, "more faults kept than the bound");
    expect(reading.faultCount >= reading.faults.size(), "fewer faults counted than kept");
    expect(reading.faultCount == 0 || !reading.faults.empty(), "faults counted, none kept");
    const std::uint64_t lines =
        static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    for (std::size_t i = 0; i < reading.faults.size(); ++i) {
        const NetworkFault& f = reading.faults[i];
        expect(f.line >= 1 && f.line <= lines + 1, "a fault outside the file's lines");
        expect(f.column >= 1, "a fault without a column");
        expect(!f.message.empty(), "a fault without a message");
        if (i > 0) {
            const NetworkFault& e = reading.faults[i - 1];
            expect(e.line < f.line || (e.line == f.line && e.column <= f.column),
                   "faults out of order");
        }
    }
}

void checkNetwork(const NetworkData& data) {
    const Network network(data);
    for (const NetworkData::Station& station : data.stations) {
        expect(network.codeOf(station.name) == station.code, "a station's code");
        expect(network.nameOf(station.code) == station.name, "a station's name");
    }
    std::size_t stops = 0;
    for (const NetworkData::Line& line : data.lines) {
        expect(network.hasLine(line.number) && network.lineName(line.number) == line.name,
               "a line's name");
        stops += line.stops.size();
    }
    expect(network.rows().size() == stops, "rows for other than the stops");
    for (const LineStationRow& row : network.rows()) {
        const auto named = network.rowsNamed(row.stationName);
        expect(std::find_if(named.begin(), named.end(),
                            [&](std::uint16_t i) { return &network.rows()[i] == &row; }) !=
                   named.end(),
               "a row not found by its name");
    }
    std::size_t grouped = 0;
    for (std::size_t k = 0; k < kStationGroupCount; ++k) {
        if (!network.pickerGroupIsEmpty(k))
            grouped += network.pickerGroup(k).size();
    }
    expect(grouped <= data.stations.size(), "a station in two picker groups");
    expect(network.stations().size() == data.stations.size(), "the station list");

    const std::string bytes = writeNetwork(data);
    const NetworkReading back = readNetwork(bytes, builtInCode);
    expect(back.ok(), "the writer's bytes read with a fault");
    expect(back.data == data, "the writer's bytes read as other data");
    expect(writeNetwork(back.data) == bytes, "the writer gave other bytes for the same data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const NetworkReading reading = readNetwork(bytes, builtInCode);
    checkFaults(bytes, reading);
    if (reading.ok())
        checkNetwork(reading.data);
    return 0;
}
