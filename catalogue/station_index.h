#pragma once
// The stations the picker offers, in fourteen groups by the initial consonant of the name.

#include <cstddef>
#include <span>
#include <string_view>

namespace tavimo {

struct StationEntry {
    std::u16string_view stationName;
    std::u16string_view stationCode;
};

// A group without stations holds this one entry, which names no station.
inline constexpr StationEntry kNoStationEntry = {u"없음", u"0000"};

inline constexpr std::size_t kStationGroupCount = 14;
inline constexpr std::size_t kStationIndexSize = 403;

// Group k (0..13: 가 나 다 라 마 바 사 아 자 차 카 타 파 하), its entries in stored order.
std::span<const StationEntry> stationGroup(std::size_t k);

// Whether group k names no station: it holds only kNoStationEntry (the 라 and 카 groups).
bool stationGroupIsEmpty(std::size_t k);

// The group's heading syllable, as the picker labels it ("가", "나", ...).
std::u16string_view stationGroupName(std::size_t k);

}  // namespace tavimo
