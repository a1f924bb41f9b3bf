#include "search/line_resolution.h"

#include "catalogue/line_station_table.h"
#include "search/search_form.h"
#include "timetable/messages.h"

namespace tavimo {
namespace {

// Bit n for every stop row of `outer` on line n whose first stop row of `inner` at or after it
// (itself included) lies on line n too. Both lists are in table order, so one walk of each
// answers every row of `outer`.
std::uint32_t linesReached(std::span<const std::uint16_t> outer,
                           std::span<const std::uint16_t> inner) {
    const auto rows = lineStationTable();
    std::uint32_t mask = 0;
    std::size_t j = 0;
    for (const std::uint16_t i : outer) {
        if (isHeaderRow(rows[i]))
            continue;
        while (j < inner.size() && (inner[j] < i || isHeaderRow(rows[inner[j]])))
            ++j;
        if (j == inner.size())
            break;
        if (rows[inner[j]].line == rows[i].line)
            mask |= std::uint32_t{1} << rows[i].line;
    }
    return mask;
}

}  // namespace

// A stop row named `departure` starts the Down pass's search for `arrival`, a stop row named
// `arrival` the Up pass's search for `departure`.
LineMasks findLines(std::u16string_view departure, std::u16string_view arrival) {
    const auto departures = rowsNamed(departure);
    const auto arrivals = rowsNamed(arrival);
    return {.up = linesReached(arrivals, departures), .down = linesReached(departures, arrivals)};
}

void resolveLines(SearchForm form) {
    SearchState& state = form.state;
    state.upLineMask = 0;
    state.downLineMask = 0;
    const LineMasks masks = findLines(state.departureName, state.arrivalName);
    state.upLineMask = masks.up;
    state.downLineMask = masks.down;
    if (masks.up == 0 && masks.down == 0) {
        form.controls.showMessage(message::kNoLine, kInfoCaption);
    }
}

// No name equals a code, so the first row of a name gives its code and a code stays as it is.
void namesToCodes(std::u16string& departure, std::u16string& arrival) {
    const auto rows = lineStationTable();
    const auto departures = rowsNamed(departure);
    const auto arrivals = rowsNamed(arrival);
    if (!departures.empty())
        departure = rows[departures.front()].stationCode;
    if (!arrivals.empty())
        arrival = rows[arrivals.front()].stationCode;
}

void codesToNames(std::u16string& departure, std::u16string& arrival) {
    for (const LineStationRow& row : lineStationTable()) {
        if (departure == row.stationCode)
            departure = row.stationName;
        if (arrival == row.stationCode)
            arrival = row.stationName;
    }
}

}  // namespace tavimo
