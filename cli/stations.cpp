#include "cli/stations.h"

#include <algorithm>
#include <vector>

#include "catalogue/line_station_table.h"
#include "catalogue/station_finder.h"
#include "cli/output.h"
#include "common/text.h"

namespace tavimo::cli {
namespace {

// Station and line names are Hangul and digits; quotes and control characters never occur.
std::string jsonString(std::u16string_view text) {
    return '"' + toUtf8(text) + '"';
}

std::string stationLine(const StationSummary& station) {
    std::string line = toUtf8(station.name) + ' ' + toUtf8(station.code) + ' ';
    for (std::size_t i = 0; i < station.lines.size(); ++i) {
        if (i > 0)
            line += ", ";
        line += toUtf8(twoDigits(station.lines[i])) + ' ' + toUtf8(lineName(station.lines[i]));
    }
    return line;
}

std::string stationsJson(const std::vector<const StationSummary*>& stations) {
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
                   ", \"name\": " + jsonString(lineName(station.lines[i])) + "}";
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

}  // namespace

std::variant<StationsRequest, std::string> readStationsArgs(std::span<const std::string> args) {
    StationsRequest request;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (arg == "--" && !optionsEnded) {
            optionsEnded = true;
        } else if (arg == "--json" && !optionsEnded) {
            request.json = true;
        } else if (arg.rfind("--", 0) == 0 && !optionsEnded) {
            return "unknown option " + arg + " for stations";
        } else if (request.query) {
            return "stations takes one QUERY, not also '" + arg + "'";
        } else {
            request.query = arg;
        }
    }
    return request;
}

int printStations(const StationsRequest& request, std::ostream& out, std::ostream& err) {
    const std::u16string query = fromUtf8(request.query.value_or(""));
    const std::vector<const StationSummary*> found = findStations(query);
    if (request.json) {
        out << stationsJson(found);
    } else {
        for (const StationSummary* station : found)
            out << stationLine(*station) << '\n';
    }
    if (found.empty()) {
        err << "tavimo-cli: no station matches '" << plainText(query) << "'\n";
        return 1;
    }
    return 0;
}

void hintUnknownStation(std::string_view text, std::ostream& err) {
    const std::u16string name = fromUtf8(text);
    if (name.empty() || stationOfTypedName(name))
        return;
    const std::vector<const StationSummary*> near = nearStations(name);
    if (near.empty())
        return;
    // A short query can match dozens; the first few in name order say enough.
    constexpr std::size_t kMostNamed = 3;
    const std::size_t named = std::min(near.size(), kMostNamed);
    const bool more = near.size() > named;
    err << "tavimo-cli: no station named '" << plainText(name) << "'; did you mean ";
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0)
            err << (i + 1 == named && !more ? " or " : ", ");
        err << toUtf8(near[i]->name);
    }
    err << (more ? ", …?\n" : "?\n");
}

}  // namespace tavimo::cli
