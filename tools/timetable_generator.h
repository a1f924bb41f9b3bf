#pragma once
// The bundled sample timetables: a generator of plausible Up and Down files for every line of
// the catalogue. It is deterministic down to the byte on every platform and standard library:
// its random numbers come from a small generator of its own with fixed seeds.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "timetable/timetable_file.h"

namespace tavimo::sample {

// The bytes of the timetable file of `line` in `direction`, exactly as they are written.
// Nothing, with the reason in `error`, for a line without files or a plan that does not fit
// the file format.
std::optional<std::string> generateTimetable(int line, Direction direction, std::string& error);

// Writes UpData_NN.txt and DownData_NN.txt of every line into `folder`, creating the folder
// when it is missing. Other files in it are left alone. Returns false, with the reason in
// `error`, when a file cannot be generated or written.
bool writeTimetableSet(const std::filesystem::path& folder, std::string& error);

// The same trains as a GTFS feed: its files by name (agency, stops with made-up coordinates,
// routes by class, trips, stop_times, calendar for the day patterns). Nothing, with the reason
// in `error`, when the set cannot be generated.
std::optional<std::map<std::string, std::string>> generateFeed(std::string& error);

// Writes the feed's files into `folder`, creating it when it is missing.
bool writeFeed(const std::filesystem::path& folder, std::string& error);

}  // namespace tavimo::sample
