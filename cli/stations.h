#pragma once
// tavimo-cli stations, and the hint for a station name the catalogue does not have.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "catalogue/network.h"

namespace tavimo::cli {

struct StationsRequest {
    std::optional<std::string> query;
    std::optional<std::string> data;  // the timetable folder, whose network is listed
    bool json = false;
};

// The request of `stations [QUERY] [--data DIR] [--json]`, or what is wrong with the
// arguments.
std::variant<StationsRequest, std::string> readStationsArgs(std::span<const std::string> args);

// Prints the matching stations of the network of the request's folder (TimeData beside the
// executable by default), one a line ("동대구 0015 00 경부선, 07 대구선") or as JSON. Returns 0,
// or 1 when nothing matches or the folder's network file cannot be used (its faults on `err`).
int printStations(const StationsRequest& request, std::ostream& out, std::ostream& err);

// For a text that is not a station name but near some: "tavimo-cli: no station named '동대';
// did you mean 동대구?". Nothing for a station name, an empty text or a text near none.
void hintUnknownStation(std::string_view text, std::ostream& err,
                        const Network& network = builtInNetwork());

}  // namespace tavimo::cli
