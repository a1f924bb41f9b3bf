#include "search/line_resolution.h"

#include "common/text.h"
#include "search/search_form.h"
#include "search/set_network.h"
#include "timetable/messages.h"

namespace tavimo {
namespace {

// Bit n for every stop row of `outer` on line n whose first stop row of `inner` at or after it
// (itself included) lies on line n too. Both lists are in table order, so one walk of each
// answers every row of `outer`.
LineMask linesReached(std::span<const LineStationRow> rows, std::span<const std::uint16_t> outer,
                      std::span<const std::uint16_t> inner) {
    LineMask mask;
    std::size_t j = 0;
    for (const std::uint16_t i : outer) {
        if (isHeaderRow(rows[i]))
            continue;
        while (j < inner.size() && (inner[j] < i || isHeaderRow(rows[inner[j]])))
            ++j;
        if (j == inner.size())
            break;
        if (rows[inner[j]].line == rows[i].line)
            mask.set(rows[i].line);
    }
    return mask;
}

}  // namespace

// A stop row named `departure` starts the Down pass's search for `arrival`, a stop row named
// `arrival` the Up pass's search for `departure`.
LineMasks findLines(std::u16string_view departure, std::u16string_view arrival,
                    const Network& network) {
    const auto rows = network.rows();
    const auto departures = network.rowsNamed(departure);
    const auto arrivals = network.rowsNamed(arrival);
    return {.up = linesReached(rows, arrivals, departures),
            .down = linesReached(rows, departures, arrivals)};
}

void resolveLines(SearchForm form) {
    SearchState& state = form.state;
    state.upLineMask = 0;
    state.downLineMask = 0;
    const SetNetwork& set = networkOf(state);
    if (!set.usable()) {
        form.controls.showMessage(fromUtf8(set.faultText()), kInfoCaption);
        return;
    }
    const LineMasks masks = findLines(state.departureName, state.arrivalName, *set.network());
    state.upLineMask = masks.up;
    state.downLineMask = masks.down;
    if (masks.up.none() && masks.down.none()) {
        form.controls.showMessage(message::kNoLine, kInfoCaption);
    }
}

// No name equals a code, so the first row of a name gives its code and a code stays as it is.
void namesToCodes(std::u16string& departure, std::u16string& arrival, const Network& network) {
    if (const std::u16string_view code = network.codeOf(departure); !code.empty())
        departure = code;
    if (const std::u16string_view code = network.codeOf(arrival); !code.empty())
        arrival = code;
}

void codesToNames(std::u16string& departure, std::u16string& arrival, const Network& network) {
    if (const std::u16string_view name = network.nameOf(departure); !name.empty())
        departure = name;
    if (const std::u16string_view name = network.nameOf(arrival); !name.empty())
        arrival = name;
}

}  // namespace tavimo
