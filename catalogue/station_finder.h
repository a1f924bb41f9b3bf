#pragma once
// Finding stations of a network (the built-in catalogue unless told otherwise) by a part of the
// name or by its initial consonants, as Korean users search: 대구 finds 동대구, ㄷㄷㄱ finds 동대구
// too; by the name's romanization (dongdaegu, Dong-daegu); and, for a name that matches none,
// within two jamo of it (서을 finds 서울).

#include <cstdint>
#include <optional>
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

// The stations whose name matches `query`: those it begins first, each part in name order. A
// query in Latin letters matches the romanization (catalogue/name_matching.h). When nothing
// matches, the names within two jamo of the query, nearest first.
std::vector<const StationSummary*> findStations(std::u16string_view query,
                                                const Network& network = builtInNetwork());

// The station a typed name names: the station of that name, else the one station whose
// romanization it is (seoul, Dong-Daegu); nothing for any other text or for a romanization
// two stations share.
std::optional<std::u16string_view> stationOfTypedName(std::u16string_view text,
                                                      const Network& network = builtInNetwork());

// The stations a mistyped name most likely meant: those the text matches as a query, else
// the longest names the text holds (서울역 -> 서울), else the names within two jamo of it
// (부싼 -> 부산); empty when none is near.
std::vector<const StationSummary*> nearStations(std::u16string_view text,
                                                const Network& network = builtInNetwork());

}  // namespace tavimo
