/*
 * Gives the built-in network's stations consecutive numbers and answers lookups from a single
 * table, built on first use and constant from then on. The table holds views of names and codes,
 * so it relies on the network outliving it. Lookups compare text exactly; the functions at the end
 * bring a feed's spelling closer to the catalogue's before such a lookup.
 */
#include "gtfs/stations.h"

#include <map>

#include "catalogue/network.h"
#include "timetable/timetable_files.h"

namespace tavimo::gtfs {
namespace {

// Every station name of the built-in network once, in the order of its first row (the order
// the sample feed's stops were made in), and the lines' stops by that numbering.
struct Catalogue {
    std::vector<std::u16string_view> names;
    std::vector<std::u16string_view> codes;
    std::map<std::u16string_view, int> byName;
    std::vector<CatalogueLine> lines;
};

const Catalogue& catalogue() {
    static const Catalogue kCatalogue = [] {
        const Network& network = builtInNetwork();
        Catalogue c;
        for (const LineStationRow& row : network.rows()) {
            if (isHeaderRow(row))
                continue;
            // The number is taken before the name is added, so names, codes and byName agree. A
            // repeated name fails the emplace and keeps its first code.
            if (c.byName.emplace(row.stationName, static_cast<int>(c.names.size())).second) {
                c.names.push_back(row.stationName);
                c.codes.push_back(row.stationCode);
            }
        }
        for (const int line : kTimetableLines) {
            // One position for each station, -1 where the line does not stop; this needs the full
            // count, hence the second pass.
            CatalogueLine stops{line, {}, std::vector<int>(c.names.size(), -1)};
            for (const LineStationRow& row : network.rows()) {
                if (row.line != line || isHeaderRow(row))
                    continue;
                const int station = c.byName.at(row.stationName);
                // Adjacent rows of one station make one stop: stations 4, 4, 7 are stored as 4, 7.
                if (!stops.stations.empty() && stops.stations.back() == station)
                    continue;
                stops.position[static_cast<std::size_t>(station)] =
                    static_cast<int>(stops.stations.size());
                stops.stations.push_back(station);
            }
            c.lines.push_back(std::move(stops));
        }
        return c;
    }();
    return kCatalogue;
}

bool isBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n' || unit == 0x3000 ||
           unit == 0x00A0;
}

}  // namespace

std::u16string_view trimmedName(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int stationCount() {
    return static_cast<int>(catalogue().names.size());
}

std::u16string_view stationName(int station) {
    return catalogue().names[static_cast<std::size_t>(station)];
}

std::u16string_view stationCode(int station) {
    return catalogue().codes[static_cast<std::size_t>(station)];
}

int stationByName(std::u16string_view name) {
    const auto& byName = catalogue().byName;
    const auto found = byName.find(name);
    return found == byName.end() ? kNoStation : found->second;
}

int stationByNameOrCode(std::u16string_view text) {
    const int byName = stationByName(text);
    if (byName != kNoStation)
        return byName;
    // The rows are searched rather than the table's codes, because a station's later codes are not
    // in the table.
    for (const LineStationRow& row : builtInNetwork().rows()) {
        if (!isHeaderRow(row) && row.stationCode == text)
            return stationByName(row.stationName);
    }
    return kNoStation;
}

std::span<const CatalogueLine> catalogueLines() {
    return catalogue().lines;
}

std::u16string cutName(std::u16string_view name, std::size_t units) {
    if (name.size() <= units)
        return std::u16string(name);
    // A cut just after a high surrogate would leave half a character, so it moves back one unit:
    // "A" and a surrogate pair cut to 2 units gives "A".
    if (units > 0 && name[units - 1] >= 0xD800 && name[units - 1] <= 0xDBFF)
        --units;
    return std::u16string(trimmedName(name.substr(0, units)));
}

std::u16string normaliseStopName(std::u16string_view name) {
    std::u16string text;
    int depth = 0;
    for (const char16_t unit : name) {
        if (unit == u'(' || unit == 0xFF08) {
            // Depth lets parentheses nest. An unclosed one drops the rest of the name, while a
            // closing one without an opening is kept as text.
            ++depth;
        } else if ((unit == u')' || unit == 0xFF09) && depth > 0) {
            --depth;
        } else if (depth == 0) {
            text.push_back(unit);
        }
    }
    std::u16string_view view = trimmedName(text);
    // A name that is only this character stays. The second trim takes off a blank that stood
    // before it.
    if (view.size() > 1 && view.back() == u'역')
        view = trimmedName(view.substr(0, view.size() - 1));
    return std::u16string(view);
}

}  // namespace tavimo::gtfs
