#include "search/line_resolution.h"

#include "catalogue/line_station_table.h"
#include "search/search_form.h"

namespace tavimo {
namespace {

// One pass: from every stop row of `outer`, the first later stop row (or the row itself) named
// `inner` decides; a bit is set when that row lies on the same line.
std::uint32_t pass(std::u16string_view outer, std::u16string_view inner) {
    const auto rows = lineStationTable();
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (isHeaderRow(rows[i]) || rows[i].stationName != outer)
            continue;
        for (std::size_t j = i; j < rows.size(); ++j) {
            if (isHeaderRow(rows[j]) || rows[j].stationName != inner)
                continue;
            if (rows[j].line == rows[i].line)
                mask |= std::uint32_t{1} << rows[i].line;
            break;
        }
    }
    return mask;
}

}  // namespace

LineMasks findLines(std::u16string_view departure, std::u16string_view arrival) {
    return {.up = pass(arrival, departure), .down = pass(departure, arrival)};
}

void resolveLines(SearchForm& form) {
    form.upLineMask = 0;
    form.downLineMask = 0;
    const LineMasks masks = findLines(form.departureName, form.arrivalName);
    form.upLineMask = masks.up;
    form.downLineMask = masks.down;
    if (masks.up == 0 && masks.down == 0) {
        form.showMessage(u"열차를 찾을 수 없습니다.", kInfoCaption);
    }
}

void namesToCodes(std::u16string& departure, std::u16string& arrival) {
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
