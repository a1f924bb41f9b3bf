#pragma once
// tavimo-cli import-gtfs: a published GTFS feed into a TimeData set.

#include <ostream>
#include <span>
#include <string>

namespace tavimo::cli {

// Runs `import-gtfs` on its arguments (after the command's name). Returns the exit status: 0
// when the set was written, 1 when there is no train to write or under --strict when a trip was
// left out (nothing is written then), 2 for a usage error, a feed that cannot be read or a set
// that cannot be written. A long import shows its progress on `err` when that is the standard
// error of a terminal. Without --out the set goes to the user's own timetable folder
// (userTimetableFolder()), whose missing parent folders are made.
int runImportGtfs(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tavimo::cli
