#pragma once
// The network file of a timetable set (Network.txt): a line-oriented UTF-8 text of its
// stations, lines and running-day codes, which docs/timetable-format.md describes. The reader
// names every fault by line and column; the writer gives the same bytes for the same data.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/network.h"

namespace tavimo {

inline constexpr std::string_view kNetworkFileName = "Network.txt";
inline constexpr std::string_view kNetworkFileHead = "tavimo-network 1";
// Larger files are refused before they are read: 100 lines of a thousand stops each, with
// every station named, stay far below it.
inline constexpr std::uint64_t kMaxNetworkFileBytes = 8 * 1024 * 1024;
// Rows of the stops of all lines together; a row is found by a 16-bit position.
inline constexpr std::size_t kMaxNetworkStops = 65535;
inline constexpr std::size_t kMaxLineStops = 1000;
inline constexpr std::size_t kMaxStationNameLength = 40;  // UTF-16 units
inline constexpr std::size_t kMaxRunCodeLabelLength = 7;

struct NetworkFault {
    std::uint64_t line = 0;    // 1-based
    std::uint64_t column = 0;  // 1-based byte column
    std::string message;       // UTF-8
};

// What a reading found. `data` is the network only when there is no fault.
struct NetworkReading {
    NetworkData data;
    std::vector<NetworkFault> faults;  // in order of position, at most kMaxNetworkFaults
    std::uint64_t faultCount = 0;      // every fault, shown or not
    bool ok() const { return faultCount == 0; }
};
inline constexpr std::size_t kMaxNetworkFaults = 200;

// Whether a code is one of the built-in RunCodes, which a network may not define again.
using BuiltInRunCode = bool (*)(std::u16string_view code);

// Reads a network file's bytes. Never throws for any input; the work is linear in its size.
NetworkReading readNetwork(std::string_view bytes, BuiltInRunCode builtInRunCode = nullptr);

// What loading a network file found: the network when there is no fault, else its faults as
// readNetwork gives them.
struct NetworkLoad {
    std::shared_ptr<const Network> network;
    std::vector<NetworkFault> faults;  // in order of position, at most kMaxNetworkFaults
    std::uint64_t faultCount = 0;      // every fault, shown or not
    bool ok() const { return faultCount == 0; }
};

// Reads a network file's bytes straight into a network: the faults of readNetwork, and the
// network Network(readNetwork(bytes).data) would build, without the plain data between.
NetworkLoad loadNetwork(std::string_view bytes, BuiltInRunCode builtInRunCode = nullptr);

// The file's bytes for `data`, which must be as a reading without fault leaves it: stations
// in the given order, then the lines with their stops, then the running-day codes. The same
// data always gives the same bytes, and reading them gives `data` back.
std::string writeNetwork(const NetworkData& data);

// "Network.txt:12:7: message", the form every front end shows a fault in.
std::string faultText(std::string_view fileName, const NetworkFault& fault);

}  // namespace tavimo
