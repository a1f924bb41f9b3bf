#pragma once
// Puts a written TimetableSet in place so that nothing is ever half there: the files go into a
// new folder beside the target, which is renamed into place only when complete.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/network_file.h"
#include "gtfs/timetable_set.h"

namespace tavimo::gtfs {

// Whether a file of this name belongs to a timetable set: the timetable files UpData_NN.txt and
// DownData_NN.txt, and the files a set carries besides them (kSetOwnFiles). Only a folder of
// such files is ever replaced.
bool isSetFileName(std::string_view name);
inline constexpr std::array<std::string_view, 1> kSetOwnFiles = {kNetworkFileName};

struct WriteOptions {
    // Replace an existing, non-empty target that holds a timetable set and nothing else; the
    // old set is swapped out in one rename.
    bool replace = false;
    // A path the write must leave alone (the feed): a target that is it or holds it is refused.
    std::filesystem::path keep;
    // Called before each file is written; returning false fails the write there (tests use it
    // to break a write half-way).
    std::function<bool(const std::string& file)> beforeFile;
    // Called right after the new set has been swapped in, before the old one is removed (tests
    // send a signal there).
    std::function<void()> afterSwap;
};

// Whether `target` can take a set, as writeTimetableSet checks it before it writes anything:
// false with the reason in `error` when not. `full` tells whether a non-empty folder is there.
bool checkSetTarget(const std::filesystem::path& target, const WriteOptions& options, bool& full,
                    std::string& error);

// Writes `files` as the folder `target` (a symbolic link's target, where it is one: the link
// stays), the folder and its files with the modes the umask gives (0755 and 0644 under 022).
// On failure returns false with the reason in `error`, and leaves `target` as it was and no
// new folder behind. The new set is written into ".NAME.import-PID-XXXXXX" beside it; such a
// folder left by a process that no longer runs (killed outright) is removed first.
bool writeTimetableSet(const std::filesystem::path& target,
                       const std::vector<TimetableSetBuilder::File>& files,
                       const WriteOptions& options, std::string& error);

// From now on SIGINT, SIGTERM and SIGHUP remove a folder being written before the process
// ends, so that an interrupted import leaves nothing behind; through the swap and the removal
// of the old set they wait until both are done.
void removeUnfinishedSetOnSignals();

}  // namespace tavimo::gtfs
