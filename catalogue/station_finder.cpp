/*
 * Turns a text typed by a user into stations of a network. When romanKey makes a key of the text
 * it is tried as a romanization, else it is compared with the names unit by unit; when that finds
 * nothing, findStations and nearStations fall back to names a few jamo away. The name matchers
 * take a list of names and answer with positions, so that list has to stand in the order of
 * network.stations(), and the answers are pointers into that same vector. The whole-name look-ups
 * are binary searches and need the stations in ascending name order.
 */
#include "catalogue/station_finder.h"

#include <algorithm>
#include <array>

#include "catalogue/name_matching.h"

namespace tavimo {
namespace {

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kLastSyllable = 0xD7A3;
constexpr int kSyllablesPerInitial = 21 * 28;  // medial vowels times finals

// The 19 initial consonants in syllable order, as compatibility jamo (the keyboard's).
constexpr std::array<char16_t, 19> kInitials = {u'ㄱ', u'ㄲ', u'ㄴ', u'ㄷ', u'ㄸ', u'ㄹ', u'ㅁ',
                                                u'ㅂ', u'ㅃ', u'ㅅ', u'ㅆ', u'ㅇ', u'ㅈ', u'ㅉ',
                                                u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ'};
// The same consonants as conjoining initials, which some input methods send.
constexpr char16_t kFirstChoseong = 0x1100;

bool isInitial(char16_t c) {
    return std::find(kInitials.begin(), kInitials.end(), c) != kInitials.end();
}

char16_t asCompatibilityJamo(char16_t c) {
    // The conjoining initials from U+1100 on stand in the order of kInitials, so the offset is the
    // index: U+1103 gives kInitials[3], ㄷ. Anything outside these 19 passes unchanged.
    if (c >= kFirstChoseong && c < kFirstChoseong + kInitials.size())
        return kInitials[c - kFirstChoseong];
    return c;
}

bool unitMatches(char16_t nameUnit, char16_t queryUnit) {
    // A whole syllable in the query must equal the name's, while a consonant also matches a
    // syllable that begins with it. A jamo that is not in kInitials, such as a vowel, matches
    // nothing but itself.
    queryUnit = asCompatibilityJamo(queryUnit);
    return nameUnit == queryUnit ||
           (isInitial(queryUnit) && initialConsonant(nameUnit) == queryUnit);
}

// Every station's name, in the order of catalogueStations(network), for the name matching.
std::vector<std::u16string_view> namesOf(const Network& network) {
    // A name's position in this list is the index that stationsAt uses later, so no station may be
    // left out or moved here.
    std::vector<std::u16string_view> names;
    names.reserve(network.stations().size());
    for (const StationSummary& station : network.stations())
        names.push_back(station.name);
    return names;
}

// The typed names a mistyped one is taken for: within two jamo, the nearest first.
constexpr int kMostJamoOff = 2;

std::vector<const StationSummary*> stationsAt(const std::vector<std::size_t>& positions,
                                              const Network& network) {
    std::vector<const StationSummary*> out;
    out.reserve(positions.size());
    for (const std::size_t i : positions)
        out.push_back(&network.stations()[i]);
    return out;
}

// By a part of the name, its initial consonants or its romanization.
std::vector<const StationSummary*> matchingStations(std::u16string_view query,
                                                    const Network& network) {
    // Once there is a key, its answer is final even when it is empty: the comparison unit by unit
    // below is not tried.
    if (const std::string key = romanKey(query); !key.empty())
        return stationsAt(namesByRomanization(key, namesOf(network)), network);
    std::vector<const StationSummary*> found;
    for (const StationSummary& station : network.stations()) {
        if (matchesStationQuery(station.name, query))
            found.push_back(&station);
    }
    // Names that begin with the query first: 천안 before 조치원 for ㅊㅇ.
    std::stable_partition(found.begin(), found.end(), [query](const StationSummary* station) {
        // The name is cut to the query's length, so a match in it can only begin at its first
        // character. The partition is stable and keeps the name order within both parts.
        return matchesStationQuery(station->name.substr(0, query.size()), query);
    });
    return found;
}

// Names are a few characters; a text far longer than any is near none of them.
constexpr std::size_t kLongestNear = 32;

std::vector<const StationSummary*> stationsNearInJamo(std::u16string_view text,
                                                      const Network& network) {
    // Letters off count in Hangul only; a Latin text is matched by its romanization.
    if (text.empty() || text.size() > kLongestNear || !romanKey(text).empty())
        return {};
    return stationsAt(namesNearInJamo(text, namesOf(network), kMostJamoOff), network);
}

}  // namespace

const std::vector<StationSummary>& catalogueStations(const Network& network) {
    return network.stations();
}

bool isCatalogueStation(std::u16string_view name, const Network& network) {
    const std::vector<StationSummary>& stations = catalogueStations(network);
    const auto it = std::lower_bound(stations.begin(), stations.end(), name,
                                     [](const StationSummary& station, std::u16string_view wanted) {
                                         return station.name < wanted;
                                     });
    return it != stations.end() && it->name == name;
}

char16_t initialConsonant(char16_t c) {
    if (c < kFirstSyllable || c > kLastSyllable)
        return c;
    // 동 is U+B3D9, 2009 places after the first syllable; 2009 / 588 = 3 gives ㄷ. The last syllable
    // gives 11171 / 588 = 18, the last index of the table.
    return kInitials[static_cast<std::size_t>((c - kFirstSyllable) / kSyllablesPerInitial)];
}

bool matchesStationQuery(std::u16string_view name, std::u16string_view query) {
    if (query.size() > name.size())
        return false;
    for (std::size_t start = 0; start + query.size() <= name.size(); ++start) {
        std::size_t i = 0;
        while (i < query.size() && unitMatches(name[start + i], query[i]))
            ++i;
        if (i == query.size())
            return true;
    }
    return false;
}

std::vector<const StationSummary*> findStations(std::u16string_view query, const Network& network) {
    std::vector<const StationSummary*> found = matchingStations(query, network);
    if (found.empty())
        found = stationsNearInJamo(query, network);
    return found;
}

std::optional<std::u16string_view> stationOfTypedName(std::u16string_view text,
                                                      const Network& network) {
    const std::vector<StationSummary>& stations = catalogueStations(network);
    const auto it = std::lower_bound(stations.begin(), stations.end(), text,
                                     [](const StationSummary& station, std::u16string_view wanted) {
                                         return station.name < wanted;
                                     });
    if (it != stations.end() && it->name == text)
        return it->name;
    const std::vector<std::size_t> named = namesRomanizedAs(romanKey(text), namesOf(network));
    if (named.size() != 1)
        return std::nullopt;
    return stations[named.front()].name;
}

std::vector<const StationSummary*> nearStations(std::u16string_view text, const Network& network) {
    if (text.empty() || text.size() > kLongestNear)
        return {};
    // This calls matchingStations and not findStations, because the names held in the text must be
    // tried before the names near in jamo.
    std::vector<const StationSummary*> near = matchingStations(text, network);
    if (!near.empty())
        return near;
    std::size_t longest = 0;
    for (const StationSummary& station : network.stations()) {
        // Keeps the longest names found so far, ties included: a shorter one is skipped without a
        // search, a longer one clears the list. In 서울역, 서울 with its two units displaces a name of
        // one unit.
        if (station.name.size() < longest || text.find(station.name) == std::u16string_view::npos)
            continue;
        if (station.name.size() > longest) {
            near.clear();
            longest = station.name.size();
        }
        near.push_back(&station);
    }
    if (near.empty())
        near = stationsNearInJamo(text, network);
    return near;
}

}  // namespace tavimo
