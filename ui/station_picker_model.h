#pragma once
// What the station picker decides, apart from any widget: the heading by mode, what each of
// the fourteen lists holds, which selections count and what OK hands back.

#include <span>
#include <string>
#include <string_view>

#include "catalogue/network.h"
#include "catalogue/station_index.h"

namespace tavimo {

struct StationChoice {
    std::u16string stationName;
    std::u16string stationCode;
    friend bool operator==(const StationChoice&, const StationChoice&) = default;
};

// The lists hold the picker groups of a network: the built-in catalogue's station index, or
// the stations of a set's own network by initial consonant.
class StationPickerModel {
  public:
    static constexpr int kListCount = static_cast<int>(kStationGroupCount);

    explicit StationPickerModel(const Network& network = builtInNetwork()) : network_(&network) {}

    // List k (0 to 13) shows group k of the station index.
    static int listId(int k);
    // The lists of the groups without stations (라 and 카 in the built-in catalogue) hold only
    // the placeholder and take no selection; the dialog shows them disabled.
    static bool listEnabled(int k, const Network& network = builtInNetwork());
    static std::span<const StationEntry> entries(int k, const Network& network = builtInNetwork());
    // The entries a list of group k that already holds `held` items still lacks, so that a
    // list filled on every activation change never repeats an entry.
    static std::span<const StationEntry> missingEntries(int k, int held,
                                                        const Network& network = builtInNetwork());

    const Network& network() const { return *network_; }

    void setPickDeparture(bool departure) { pickDeparture_ = departure; }
    bool pickDeparture() const { return pickDeparture_; }

    std::u16string_view heading() const;

    // The user selected item `index` of list k: entry `index` of the group becomes the
    // choice of the mode. False, with nothing changed, for a disabled list or an index
    // outside the group.
    bool select(int k, int index);

    // The choice of the current mode; both texts empty while nothing was selected.
    StationChoice chosenStation() const { return pickDeparture_ ? departure_ : arrival_; }
    const StationChoice& departureChoice() const { return departure_; }
    const StationChoice& arrivalChoice() const { return arrival_; }

  private:
    const Network* network_;
    bool pickDeparture_ = false;
    StationChoice departure_;
    StationChoice arrival_;
};

}  // namespace tavimo
