#pragma once
// What the benchmarks run on: the catalogue's station names, a synthetic full timetable set,
// and which files a look-up really works on a given set.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "search/plain_form.h"
#include "timetable/timetable_file.h"

namespace tavimo::bench {

// Every distinct stop name of the line station table, in the order it first appears.
std::vector<std::u16string_view> catalogueStationNames();

// Writes UpData_NN.txt and DownData_NN.txt for every line into `folder`: 98 station rows (the
// line's stops in the file's direction, then codes no station has) by 99 trains, CR LF
// line breaks, mostly four-digit times with some empty and "9999" fields.
void writeFullSet(const std::filesystem::path& folder);

struct WorkedFile {
    int line;
    Direction direction;
    std::filesystem::path path;
    std::uintmax_t bytes;
};

// The files a look-up from `departure` to `arrival` reads, in the order it reads them: every
// file of the lines that serve the pair, up to one that cannot be read (not counted).
class DataSetIndex {
  public:
    explicit DataSetIndex(std::filesystem::path folder);

    std::vector<WorkedFile> filesWorked(std::u16string_view departure,
                                        std::u16string_view arrival) const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    struct FileInfo {
        bool readable = false;
        std::filesystem::path path;
        std::uintmax_t bytes = 0;
    };

    std::filesystem::path folder_;
    std::vector<FileInfo> files_;  // by fileSlot
};

struct StationPair {
    std::u16string departure;
    std::u16string arrival;
    std::vector<WorkedFile> files;
    std::uintmax_t totalBytes() const;
};

// The pair of catalogue stations whose look-up costs the most on the set. A look-up reads every
// file it works whole and offers every train of each to the slots, so its cost grows with the
// files and bytes it reads: the pair that works the most files, among equals the one that reads
// the most bytes, then two different stations (two rows read in full) before one, then the
// first in catalogue order.
StationPair worstPair(const DataSetIndex& index, const std::vector<std::u16string_view>& names);

StationPair pairOn(const DataSetIndex& index, std::u16string_view departure,
                   std::u16string_view arrival);

// A form for timing look-ups: messages are counted, not kept, and so are the files read.
class BenchForm : public PlainForm {
  public:
    BenchForm();
    // A form for the set in `folder`, made for it as a front end told its folder makes one.
    explicit BenchForm(std::filesystem::path folder);
    void showMessage(std::u16string_view, std::optional<std::u16string_view>) override {
        ++messageCount;
    }
    bool readTimetable(SearchState& state, int line, Direction direction,
                       StationRows& rows) override;

    // Types the pair into the edits and selects the class position, the hour and the minute
    // step (class "all" at 00:00 unless told otherwise).
    void prepare(std::u16string_view departure, std::u16string_view arrival, int classPosition = 0,
                 int hourPosition = 0, int minutePosition = 0);

    int messageCount = 0;
    int filesRead = 0;
};

}  // namespace tavimo::bench
