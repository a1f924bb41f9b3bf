/*
 * Answers what kind of file stands under each timetable name, reading the folder again only when
 * the last reading can no longer be relied on. A refresh compares the open folder's stamp with the
 * stored one, and a new reading refills the table that the look-ups by line and direction index.
 * Those look-ups therefore describe whichever folder was refreshed last.
 */
#include "timetable/timetable_listing.h"

#include <sys/stat.h>

#include <atomic>
#include <optional>
#include <string_view>
#include <utility>

#include "catalogue/network_file.h"
#include "timetable/regular_file.h"
#include "timetable/timetable_file.h"

namespace tavimo {
namespace {

std::atomic<ListingClock> listingClock{nullptr};

timespec now() {
    if (const ListingClock clock = listingClock.load())
        return clock();
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

bool notAfter(const timespec& a, const timespec& b) {
    return std::pair(a.tv_sec, a.tv_nsec) <= std::pair(b.tv_sec, b.tv_nsec);
}

bool same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

void setListingClock(ListingClock clock) {
    listingClock.store(clock);
}

bool TimetableListing::refresh(int folder) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        // With no stamp to compare, this reading serves the current look-up only; the next refresh
        // reads again.
        kept_ = false;
        return read(folder);
    }
    const timespec time = now();
    if (kept_ && info.st_dev == stamp_.device && info.st_ino == stamp_.inode &&
        same(info.st_mtim, stamp_.modified) && same(info.st_ctim, stamp_.changed) &&
        notAfter(listedAt_, time))
        return true;
    // Dated before it is read: a change that the reading may miss comes after `time`, and so
    // gets a timestamp later than any settled by then.
    stamp_ = {info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
    listedAt_ = time;
    if (!read(folder)) {
        kept_ = false;
        return false;
    }
    // The later of the two times: some file systems keep no change time of their own.
    const timespec last = notAfter(info.st_mtim, info.st_ctim) ? info.st_ctim : info.st_mtim;
    // Listed at 100.5 s, a folder last changed at 97.5 s or before is kept; one changed at 98 s is
    // read again next time, even if its stamp is equal.
    const timespec settledBy{time.tv_sec - kListingSettles.count(), time.tv_nsec};
    kept_ = notAfter(last, settledBy);
    return true;
}

bool TimetableListing::read(int folder) {
    ++reads_;
    // Emptied first, since a file removed since the last reading is simply not reported.
    kinds_.fill(kNotListed);
    networkFileKind_ = kNotListed;
    const bool listed = listFolder(folder, [this](std::string_view name, int kind) {
        // DownData_16.txt goes to slot 2 * 16 + 1 = 33.
        if (const std::optional<TimetableFileId> file =
                timetableFileOfName(name, LineNaming::Network))
            kinds_[fileSlot(file->line, file->direction)] = static_cast<signed char>(kind);
        else if (name == kNetworkFileName)
            networkFileKind_ = kind;
    });
    if (!listed) {
        kinds_.fill(kNotListed);
        networkFileKind_ = kNotListed;
    }
    return listed;
}

int TimetableListing::kind(int line, Direction direction) const {
    // The range check comes first because a negative line would index far outside the table.
    return isNetworkLine(line) ? kinds_[fileSlot(line, direction)] : kNotListed;
}

}  // namespace tavimo
