#pragma once
// The working state of the main form: what a look-up reads, keeps between look-ups and leaves
// behind. Plain data; the engine's operations work on it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "timetable/timetable_file.h"
#include "timetable/timetable_grid.h"

namespace tavimo {

struct SetNetwork;

// One listed train, or none. The cells are kept as the timetable stores them; resultRowText forms
// the line the list shows.
struct ResultSlot {
    std::u16string departureKey;  // the departure cell ("9999": no train; empty before a look-up)
    std::u16string trainNumber;
    std::u16string arrival;  // the arrival cell
    std::u16string label;    // the RunCode's label

    bool holdsTrain() const { return !departureKey.empty() && departureKey != kNoStop; }
};

inline constexpr int kResultSlotCount = 7;
using ResultSlots = std::array<ResultSlot, kResultSlotCount>;

// In the form's declaration order.
struct SearchState {
    SearchState() = default;
    // A form told its folder from the start: the default one is then never looked for.
    explicit SearchState(std::filesystem::path folder) : timetableFolder(std::move(folder)) {}

    // The last file read: its RunCodes, train numbers and station codes, and the times of the
    // look-up's two stations ("9999" in the other station rows, which no step reads).
    TimetableGrid grid;
    std::u16string trainClass;
    ResultSlots resultSlots;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    LineMask upLineMask = 0;
    LineMask downLineMask = 0;
    TimetableFile timetableFile;
    bool trainFound = false;
    std::u16string departureName = u"수원";
    std::u16string arrivalName = u"대전";
    // The two names as station codes, set by each look-up for its scans.
    std::u16string departureCode;
    std::u16string arrivalCode;

    // Where the timetable files are read from: TimeData beside the executable, unless a front
    // end is told otherwise.
    std::filesystem::path timetableFolder = defaultTimetableFolder();
    // The network of the set in timetableFolder (search/set_network.h), read when first needed.
    std::shared_ptr<const SetNetwork> setNetwork;
};

}  // namespace tavimo
