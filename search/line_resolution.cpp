#include "search/line_resolution.h"

#include "catalogue/line_station_table.h"
#include "search/search_form.h"
#include "timetable/messages.h"

namespace tavimo {
namespace {

// Whether the first stop row named `inner` from row i on (row i included) lies on line(i).
// A line's rows are contiguous, so once the scan leaves line(i) the first match could only lie
// on another line: the scan may end there.
bool reachesOnSameLine(std::span<const LineStationRow> rows, std::size_t i,
                       std::u16string_view inner) {
    for (std::size_t j = i; j < rows.size() && rows[j].line == rows[i].line; ++j) {
        if (!isHeaderRow(rows[j]) && rows[j].stationName == inner)
            return true;
    }
    return false;
}

}  // namespace

// Both passes in one walk of the table: a stop row named `departure` starts the Down pass's
// scan for `arrival`, a stop row named `arrival` the Up pass's scan for `departure`.
LineMasks findLines(std::u16string_view departure, std::u16string_view arrival) {
    const auto rows = lineStationTable();
    LineMasks masks;
    if (departure.empty() || arrival.empty())
        return masks;  // no row has an empty name
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::u16string_view name = rows[i].stationName;
        // Most rows differ from both texts in length or first unit; test that cheaply first.
        const bool maybeDeparture = name.size() == departure.size() && name[0] == departure[0];
        const bool maybeArrival = name.size() == arrival.size() && name[0] == arrival[0];
        if (!(maybeDeparture | maybeArrival) || isHeaderRow(rows[i]))
            continue;
        const std::uint32_t bit = std::uint32_t{1} << rows[i].line;
        if (maybeDeparture && name == departure && reachesOnSameLine(rows, i, arrival))
            masks.down |= bit;
        if (maybeArrival && name == arrival && reachesOnSameLine(rows, i, departure))
            masks.up |= bit;
    }
    return masks;
}

void resolveLines(SearchForm& form) {
    form.upLineMask = 0;
    form.downLineMask = 0;
    const LineMasks masks = findLines(form.departureName, form.arrivalName);
    form.upLineMask = masks.up;
    form.downLineMask = masks.down;
    if (masks.up == 0 && masks.down == 0) {
        form.showMessage(message::kNoLine, kInfoCaption);
    }
}

namespace {

// No name in the table consists of digits alone, so such a text (a code, say) equals none.
bool digitsOnly(std::u16string_view text) {
    if (text.empty())
        return false;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

}  // namespace

void namesToCodes(std::u16string& departure, std::u16string& arrival) {
    // From the second file of a look-up on both texts are codes already.
    if (digitsOnly(departure) && digitsOnly(arrival))
        return;
    for (const LineStationRow& row : lineStationTable()) {
        if (departure == row.stationName)
            departure = row.stationCode;
        if (arrival == row.stationName)
            arrival = row.stationCode;
    }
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
