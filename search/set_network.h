#pragma once
// The network a timetable set is read against: its own, from the network file in its folder,
// or the built-in catalogue when the folder has none. Never a mix: a set whose network file
// cannot be read is read against no network at all, and says why.

#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/network.h"
#include "catalogue/network_file.h"
#include "timetable/timetable_file.h"

namespace tavimo {

struct SearchState;

struct SetNetwork {
    std::filesystem::path folder;        // the folder it was read for
    std::string shownPath;               // the network file as its faults name it
    std::shared_ptr<const Network> own;  // the set's own network, if it has one
    // Why the set's network file cannot be used, in order of position; line 0 for the file as
    // a whole (it cannot be opened or read). Empty when it can be used.
    std::vector<NetworkFault> faults;
    std::uint64_t faultCount = 0;  // every fault, shown or not

    bool usable() const { return faults.empty(); }
    // Fault i as "PATH:LINE:COLUMN: message", or "PATH: message" for the file as a whole.
    std::string faultText(std::size_t i = 0) const;
    bool hasOwn() const { return own != nullptr; }
    // The network to read the set against; null when the set's network file is faulty.
    const Network* network() const {
        return !usable() ? nullptr : own ? own.get() : &builtInNetwork();
    }
    LineNaming naming() const { return hasOwn() ? LineNaming::Network : LineNaming::Catalogue; }
};

// Reads the network file of `folder`, if there is one. `shownPath` names it in the faults
// (the file's path by default).
SetNetwork loadSetNetwork(const std::filesystem::path& folder);
SetNetwork loadSetNetwork(const std::filesystem::path& folder, const std::string& shownPath);
// The same for `folder` held open as `heldFolder`: the network file is opened by its name in
// it, and not at all when the folder's `listing` (if given) holds none.
SetNetwork loadSetNetwork(const std::filesystem::path& folder, int heldFolder,
                          const TimetableListing* listing);

// The network of the state's timetable folder, read on first use and again whenever the
// folder changes; from the folder the state's file holds, when it holds that one.
const SetNetwork& networkOf(SearchState& state);

}  // namespace tavimo
