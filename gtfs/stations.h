#pragma once
// The built-in catalogue as the mapping onto it sees it: the built-in network's stations
// (every name once, the code of its first row) numbered in the order of their first rows, and
// every line's stops as its timetable files list them (Down order, a station listed twice in
// a row written once).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::gtfs {

inline constexpr int kNoStation = -1;

struct CatalogueLine {
    int line;                   // LineNumber
    std::vector<int> stations;  // in Down order
    std::vector<int> position;  // by station: its index in `stations`, or -1
};

// A catalogue station is its number, 0 to stationCount() - 1.
int stationCount();
std::u16string_view stationName(int station);
std::u16string_view stationCode(int station);
int stationByName(std::u16string_view name);
// The station a catalogue name or a station code stands for; a code names its first row's
// station ("0005" is 천안).
int stationByNameOrCode(std::u16string_view text);

// The lines that have timetable files, in ascending LineNumber.
std::span<const CatalogueLine> catalogueLines();

// A feed's stop name as the catalogue would write it: blanks trimmed, any parenthesised part
// and a trailing "역" dropped. "서울역 (경부선)" gives 서울.
std::u16string normaliseStopName(std::u16string_view name);

// Blanks at either end of a stop name: spaces, tabs, line breaks, ideographic and no-break
// spaces.
std::u16string_view trimmedName(std::u16string_view name);

// The first `units` UTF-16 units of a name, a character never cut in two, with no blank left
// at the end of a cut (a network file's reader would take it off).
std::u16string cutName(std::u16string_view name, std::size_t units);

}  // namespace tavimo::gtfs
