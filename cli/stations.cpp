/*
 * Serves the stations command in two steps, and separately suggests names for a mistyped station.
 * readStationsArgs() turns the arguments into a request or an error text; printStations() loads
 * the network of the chosen folder, searches it and prints the matches as lines or JSON. Names
 * from the network are escaped on the way out, by plainText() in lines and by jsonString() in
 * JSON.
 */
#include "cli/stations.h"

#include <algorithm>
#include <vector>

#include "catalogue/station_finder.h"
#include "cli/output.h"
#include "common/text.h"
#include "search/set_network.h"
#include "timetable/timetable_file.h"

namespace tavimo::cli {
namespace {

// A set's own network may name its stations with any printable text.
std::string jsonString(std::u16string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

std::string stationLine(const StationSummary& station, const Network& network) {
    std::string line = plainText(station.name) + ' ' + toUtf8(station.code);
    for (std::size_t i = 0; i < station.lines.size(); ++i) {
        line += i > 0 ? ", " : " ";
        line += toUtf8(twoDigits(station.lines[i])) + ' ' +
                plainText(network.lineName(station.lines[i]));
    }
    return line;
}

// Separators are written before each element but the first, so an empty list still gives valid
// JSON: {"stations": []} and a line feed.
std::string stationsJson(const std::vector<const StationSummary*>& stations,
                         const Network& network) {
    std::string out = "{\"stations\": [";
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const StationSummary& station = *stations[s];
        if (s > 0)
            out += ", ";
        out += "{\"name\": " + jsonString(station.name) +
               ", \"code\": " + jsonString(station.code) + ", \"lines\": [";
        for (std::size_t i = 0; i < station.lines.size(); ++i) {
            if (i > 0)
                out += ", ";
            out += "{\"number\": " + std::to_string(station.lines[i]) +
                   ", \"name\": " + jsonString(network.lineName(station.lines[i])) + "}";
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

}  // namespace

// The first error ends the reading and is returned as text. A repeated --data is no error: the
// last one wins.
std::variant<StationsRequest, std::string> readStationsArgs(std::span<const std::string> args) {
    StationsRequest request;
    bool optionsEnded = false;
    bool takesData = false;
    for (const std::string& arg : args) {
        // Tested before anything else, so the argument after --data is its value whatever it looks
        // like: "--data --json" names a folder called "--json". After "--" the option tests fail,
        // and a word starting with dashes can be the query.
        if (takesData) {
            request.data = arg;
            takesData = false;
        } else if (arg == "--" && !optionsEnded) {
            optionsEnded = true;
        } else if (arg == "--json" && !optionsEnded) {
            request.json = true;
        } else if (arg == "--data" && !optionsEnded) {
            takesData = true;
        } else if (arg.rfind("--data=", 0) == 0 && !optionsEnded) {
            // 7 is the length of "--data=". With nothing after it the value is an empty path,
            // which still counts as given, so the default folder is not used.
            request.data = arg.substr(7);
        } else if (arg.rfind("--", 0) == 0 && !optionsEnded) {
            return "unknown option " + arg + " for stations";
        } else if (request.query) {
            return "stations takes one QUERY, not also '" + arg + "'";
        } else {
            request.query = arg;
        }
    }
    if (takesData)
        return std::string("--data needs a value");
    return request;
}

int printStations(const StationsRequest& request, std::ostream& out, std::ostream& err) {
    const SetNetwork set = loadSetNetwork(request.data ? std::filesystem::path(*request.data)
                                                       : defaultTimetableFolder());
    const Network* network = set.network();
    if (network == nullptr) {
        err << "tavimo-cli: " << plainText(fromUtf8(set.faultText())) << '\n';
        return 1;
    }
    const std::u16string query = fromUtf8(request.query.value_or(""));
    const std::vector<const StationSummary*> found = findStations(query, *network);
    if (request.json) {
        out << stationsJson(found, *network);
    } else {
        for (const StationSummary* station : found)
            out << stationLine(*station, *network) << '\n';
    }
    // Comes after the output, so a JSON reader still gets an empty list along with the message and
    // status 1.
    if (found.empty()) {
        err << "tavimo-cli: no station matches '" << plainText(query) << "'\n";
        return 1;
    }
    return 0;
}

void hintUnknownStation(std::string_view text, std::ostream& err, const Network& network) {
    const std::u16string name = fromUtf8(text);
    if (name.empty() || stationOfTypedName(name, network))
        return;
    const std::vector<const StationSummary*> near = nearStations(name, network);
    if (near.empty())
        return;
    // A short query can match dozens; the first few in name order say enough.
    constexpr std::size_t kMostNamed = 3;
    // Two names give "A or B?", three give "A, B or C?". With five near, three are named and
    // commas are used throughout, as the list goes on: "A, B, C, …?".
    const std::size_t named = std::min(near.size(), kMostNamed);
    const bool more = near.size() > named;
    err << "tavimo-cli: no station named '" << plainText(name) << "'; did you mean ";
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0)
            err << (i + 1 == named && !more ? " or " : ", ");
        err << plainText(near[i]->name);
    }
    err << (more ? ", …?\n" : "?\n");
}

}  // namespace tavimo::cli
