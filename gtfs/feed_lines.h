#pragma once
// Trips to lines: from each train's station sequence to the lines of a network of the feed's
// own, such that every train lands, whole, in one file of one line whose stop order it follows
// (the Down file) or reverses (the Up file). A line holds at most a file's rows of stops and
// its file at most a file's columns of trains; past that the line is repeated under another
// number. A train calling at more stations than a file has rows is cut into overlapping pieces.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "timetable/timetable_files.h"

namespace tavimo::gtfs {

// The station rows of a timetable file, and its train columns.
inline constexpr std::size_t kLineStops = 98;
inline constexpr std::size_t kLineTrains = 99;

// One train as the line planning sees it: the stations it calls at in order, a station listed
// twice in a row given once, and when it starts (for the order of a line's trains).
struct LineTrain {
    std::vector<int> stations;  // indices into the network's stations
    int firstMinutes = 0;
};

// Where (a piece of) a train is written: its line (an index into LinePlan::lines, which is
// the line's number), the direction, and the stretch [from, to) of its stations.
struct LinePiece {
    int line = 0;
    Direction direction = Direction::Down;
    std::size_t from = 0;
    std::size_t to = 0;
};

struct PlannedLine {
    std::u16string name;        // "서울–부산", unique
    std::vector<int> stations;  // Down order, no station twice, at most kLineStops
};

struct LinePlan {
    std::vector<PlannedLine> lines;  // at most kMaxLines; index is the line number
    // By train: its pieces, one for a train that fits a file; none when it is left out.
    std::vector<std::vector<LinePiece>> pieces;
    // By train: why it is left out (pieces empty), or a note on how it was written; "" else.
    std::vector<std::string> reasons;
};

// Plans the lines for `trains`, the stations named by `stationNames`. The same input always
// gives the same plan. A train with fewer than two stations is left out.
LinePlan planLines(std::span<const LineTrain> trains, std::span<const std::u16string> stationNames);

// The stretches of a station sequence that each fit a file: at most kLineStops stations and
// no station twice, each overlapping the one before by one station at least (by half a file
// where the stretch is cut for its length). One stretch, the whole, for a sequence that fits.
std::vector<std::pair<std::size_t, std::size_t>> fittingPieces(std::span<const int> stations);

}  // namespace tavimo::gtfs
