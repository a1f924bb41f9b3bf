/*
 * Turns list positions into stations of the network and keeps the departure and arrival choices
 * apart. Group lookups share one range check, so a bad list number yields no entries and no
 * selection.
 */
#include "ui/station_picker_model.h"

#include "res/resource_ids.h"

namespace tavimo {
namespace {

bool validList(int k) {
    return k >= 0 && k < StationPickerModel::kListCount;
}

}  // namespace

int StationPickerModel::listId(int k) {
    return res::stationList(k);
}

bool StationPickerModel::listEnabled(int k, const Network& network) {
    return validList(k) && !network.pickerGroupIsEmpty(static_cast<std::size_t>(k));
}

std::span<const StationEntry> StationPickerModel::entries(int k, const Network& network) {
    if (!validList(k))
        return {};
    return network.pickerGroup(static_cast<std::size_t>(k));
}

std::span<const StationEntry> StationPickerModel::missingEntries(int k, int held,
                                                                 const Network& network) {
    const std::span<const StationEntry> all = entries(k, network);
    // Of five entries, held 3 leaves entries 3 and 4, and held 5 leaves none. Items are counted,
    // not compared, so a list must hold its group from the front, in order.
    if (held < 0 || static_cast<std::size_t>(held) >= all.size())
        return {};
    return all.subspan(static_cast<std::size_t>(held));
}

std::u16string_view StationPickerModel::heading() const {
    return pickDeparture_ ? u"< 출발역 검색 >" : u"< 도착역 검색 >";
}

bool StationPickerModel::select(int k, int index) {
    if (!listEnabled(k, *network_))
        return false;
    const std::span<const StationEntry> group = entries(k, *network_);
    if (index < 0 || static_cast<std::size_t>(index) >= group.size())
        return false;
    const StationEntry& entry = group[static_cast<std::size_t>(index)];
    StationChoice& choice = pickDeparture_ ? departure_ : arrival_;
    // Both texts are copied, and the other mode's choice stays untouched.
    choice = {std::u16string(entry.stationName), std::u16string(entry.stationCode)};
    return true;
}

}  // namespace tavimo
