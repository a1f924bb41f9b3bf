#pragma once
// Which timetable files of a folder are regular files to open, from one listing of the folder,
// kept from one look-up to the next while the folder is provably unchanged: listing it costs
// more than anything else a look-up adds to reading its files.

#include <sys/types.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "timetable/regular_file.h"
#include "timetable/timetable_files.h"

namespace tavimo {

// A folder's last change older than this when it was listed is settled: any later change gives
// it a later timestamp. File systems take their times from the kernel's coarse clock (a tick
// behind at most) and may keep them in whole seconds, or in two-second steps as FAT does, so
// a change within the same step as the last one can leave the timestamps as they were.
inline constexpr std::chrono::seconds kListingSettles{3};

class TimetableListing {
  public:
    // Makes the listing that of the folder open for reading as `folder`: the kept one when the
    // folder is the one it was read from (device and inode), its change and modification times
    // are those it had then, its last change was settled then and the clock has not gone back
    // since; else it reads the folder anew. False (nothing listed) when it cannot be listed.
    bool refresh(int folder);

    // The kind of the file of `line` and `direction` as listed: a DT_ value of <dirent.h>, or
    // kNotListed.
    int kind(int line, Direction direction) const;
    // The kind of the set's network file as listed, or kNotListed: a folder listed without
    // one has none to open.
    int networkFileKind() const { return networkFileKind_; }

    // How many times a folder was read, not kept; for tests.
    std::uint64_t reads() const { return reads_; }

  private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
    };

    bool read(int folder);

    std::array<signed char, kFileSlots> kinds_{};
    int networkFileKind_ = kNotListed;
    Stamp stamp_{};
    timespec listedAt_{};
    bool kept_ = false;  // the listing may serve a later refresh
    std::uint64_t reads_ = 0;
};

// For tests: the wall clock a listing is dated by (null, the default: the system's), so that a
// folder's last change can be made to look settled, or not, without waiting.
using ListingClock = timespec (*)();
void setListingClock(ListingClock clock);

}  // namespace tavimo
