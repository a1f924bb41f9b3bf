#pragma once
// Finding stations of a network (the built-in catalogue unless told otherwise) by a part of the
// name or by its initial consonants, as Korean users search: 대구 finds 동대구, ㄷㄷㄱ finds 동대구
// too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/network.h"

namespace tavimo {

// Every station name of the network once, in ascending name order.
const std::vector<StationSummary>& catalogueStations(const Network& network = builtInNetwork());

// Whether `name` is a station name of the network, compared whole.
bool isCatalogueStation(std::u16string_view name, const Network& network = builtInNetwork());

// The initial consonant of a Hangul syllable as a compatibility jamo (동 -> ㄷ); any other
// character unchanged.
char16_t initialConsonant(char16_t c);

// Whether `query` occurs in `name`, a query character matching a name character that equals
// it or, for a consonant jamo (ㄱ..ㅎ), a syllable that begins with that consonant. An empty
// query matches every name.
bool matchesStationQuery(std::u16string_view name, std::u16string_view query);

// The stations whose name matches `query`: those it begins first, each part in name order.
std::vector<const StationSummary*> findStations(std::u16string_view query,
                                                const Network& network = builtInNetwork());

// The stations a mistyped name most likely meant: those the text matches as a query, else
// the longest names the text holds (서울역 -> 서울); empty when none is near.
std::vector<const StationSummary*> nearStations(std::u16string_view text,
                                                const Network& network = builtInNetwork());

}  // namespace tavimo
