#pragma once
// Puts a written TimetableSet in place so that nothing is ever half there: the files go into a
// new folder beside the target, which is renamed into place only when complete.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gtfs/timetable_set.h"

namespace tavimo::gtfs {

struct WriteOptions {
    // Replace an existing, non-empty target; the old set is swapped out in one rename.
    bool replace = false;
    // Called before each file is written; returning false fails the write there (tests use it
    // to break a write half-way).
    std::function<bool(const std::string& file)> beforeFile;
};

// Whether `target` can take a set, as writeTimetableSet checks it before it writes anything:
// false with the reason in `error` when not. `full` tells whether a non-empty folder is there.
bool checkSetTarget(const std::filesystem::path& target, const WriteOptions& options, bool& full,
                    std::string& error);

// Writes `files` as the folder `target`, the folder and its files with the modes the umask
// gives (0755 and 0644 under 022). On failure returns false with the reason in `error`,
// and leaves `target` as it was and no new folder behind.
bool writeTimetableSet(const std::filesystem::path& target,
                       const std::vector<TimetableSetBuilder::File>& files,
                       const WriteOptions& options, std::string& error);

// From now on SIGINT, SIGTERM and SIGHUP remove a folder being written before the process
// ends, so that an interrupted import leaves nothing behind.
void removeUnfinishedSetOnSignals();

}  // namespace tavimo::gtfs
