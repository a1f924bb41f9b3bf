#pragma once
// Finding stations of the line station table by a part of the name or by its initial
// consonants, as Korean users search: 대구 finds 동대구, ㄷㄷㄱ finds 동대구 too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo {

struct StationSummary {
    std::u16string_view name;
    std::u16string_view code;
    std::vector<std::int32_t> lines;  // ascending LineNumbers of the lines that stop there
};

// Every station name of the line station table once, in ascending name order.
const std::vector<StationSummary>& catalogueStations();

// Whether `name` is a station name of the line station table, compared whole.
bool isCatalogueStation(std::u16string_view name);

// The initial consonant of a Hangul syllable as a compatibility jamo (동 -> ㄷ); any other
// character unchanged.
char16_t initialConsonant(char16_t c);

// Whether `query` occurs in `name`, a query character matching a name character that equals
// it or, for a consonant jamo (ㄱ..ㅎ), a syllable that begins with that consonant. An empty
// query matches every name.
bool matchesStationQuery(std::u16string_view name, std::u16string_view query);

// The stations whose name matches `query`: those it begins first, each part in name order.
std::vector<const StationSummary*> findStations(std::u16string_view query);

// The stations a mistyped name most likely meant: those the text matches as a query, else
// the longest names the text holds (서울역 -> 서울); empty when none is near.
std::vector<const StationSummary*> nearStations(std::u16string_view text);

}  // namespace tavimo
