#pragma once
// A TimetableSet in the making: trains given as their calls at the stations of a network,
// placed into the files of its lines, and written in the exact format the reader reads. Over
// the built-in catalogue a train goes into every line it runs along; over a network of the
// set's own, into the one file it is given, and the set carries the network's file.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/network.h"
#include "timetable/timetable_file.h"
#include "timetable/timetable_files.h"

namespace tavimo::gtfs {

inline constexpr int kTrainsPerFile = 99;
// The latest time a cell can hold: 3959 is 09:59 of the next day.
inline constexpr int kLatestMinute = 33 * 60 + 59;

struct Call {
    int station;  // catalogue station, or an index into the own network's stations
    int minutes;  // after the midnight that starts the train's day, 0 to kLatestMinute
};

struct Train {
    std::string id;       // for the report
    std::string runCode;  // four digits
    std::string number;   // four digits
    std::vector<Call> calls;
};

struct Placement {
    int line;
    Direction direction;
};

// "0830", "2359", "3015" for 00:15 of the next day.
std::string timeCell(int minutes);

class TimetableSetBuilder {
  public:
    // Over the built-in catalogue.
    TimetableSetBuilder() = default;
    // Over a network of the set's own, which must be as its file's reader leaves it; every
    // line's stops are distinct. Calls name stations by their index in `network.stations`.
    explicit TimetableSetBuilder(NetworkData network);

    // Over the built-in catalogue: places the train into the files of every line that it runs along
    // in stop order, except lines whose stops it covers only as part of another such line's.
    // Returns those files; none when the train runs along no line.
    std::vector<Placement> add(Train train);
    // Over an own network: places the train into the one file given, whose line must have
    // every station it calls at.
    void add(Train train, Placement placement);
    // Room for `trains` trains, so that those added are not moved as the builder grows.
    void reserve(std::size_t trains);

    struct File {
        std::string name;  // "DownData_00.txt"
        std::string bytes;
        int trains = 0;
        int offered = 0;  // trains placed there, over the limit included
    };
    struct Dropped {
        std::string file;
        std::size_t train;  // in the order of add()
    };
    struct SharedNumber {
        std::string file;
        std::string number;
        std::size_t first;
        std::size_t second;
    };
    struct Built {
        // Over the built-in catalogue all 56, Up before Down, lines ascending; over an own
        // network the two of each of its lines so, then the network file.
        std::vector<File> files;
        std::vector<Dropped> dropped;
        std::vector<SharedNumber> shared;
    };
    Built build() const;

    const Train& train(std::size_t index) const { return trains_[index]; }
    // How many files the train was placed into.
    int placements(std::size_t index) const { return placements_[index]; }

  private:
    struct Entry {
        std::size_t train;
        int firstMinutes;
    };
    static constexpr std::size_t kMaxLines = kLineMaskBits;
    // A line's stops in Down order, and by station its index among them or -1.
    struct Stops {
        int line = 0;
        std::vector<int> stations;
        std::vector<int> position;
    };
    void writeFile(const Stops& line, Direction direction, Built& built) const;

    bool own_ = false;
    NetworkData network_;
    std::vector<Stops> ownLines_;  // by line number
    std::vector<Train> trains_;
    std::array<std::vector<int>, kMaxLines> positions_;  // scratch of add()
    std::vector<int> placements_;
    std::vector<std::vector<Entry>> files_ = std::vector<std::vector<Entry>>(kFileSlots);
};

}  // namespace tavimo::gtfs
