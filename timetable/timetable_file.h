#pragma once
// Naming, opening and reading the timetable files. Each line has an Up and a Down file,
// UpData_NN.txt and DownData_NN.txt, in one folder; the reader fills the grid from one file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/message_box.h"
#include "timetable/regular_file.h"
#include "timetable/timetable_files.h"
#include "timetable/timetable_grid.h"
#include "timetable/timetable_listing.h"
#include "timetable/timetable_parser.h"

namespace tavimo {

std::string_view directionName(Direction direction);  // "Up", "Down"

// A file's bytes are read into a buffer that starts a page. Copied into a buffer that starts a
// few bytes past a page's start, they can take several times as long on some processors (the
// copy's loads and stores alias one another), and where a buffer on the stack falls depends on
// every caller above the reading.
inline constexpr std::size_t kReadBufferAlignment = 4096;

// Which line numbers have file names: the built-in catalogue's (0..17, 20..29), or those of a
// set with a network of its own (00 to 99).
enum class LineNaming { Catalogue, Network };

// "UpData_05.txt", "DownData_16.txt"; nothing for a line without files.
std::optional<std::string> timetableFileName(int line, Direction direction,
                                             LineNaming naming = LineNaming::Catalogue);
// The file a name stands for: the inverse of timetableFileName, nothing for any other name.
std::optional<TimetableFileId> timetableFileOfName(std::string_view name,
                                                   LineNaming naming = LineNaming::Catalogue);

// The folder TimeData beside the running executable: the set installed with the program.
std::filesystem::path bundledTimetableFolder();

// The user's own timetable folder, whether or not it exists: $XDG_DATA_HOME/tavimo/TimeData,
// or $HOME/.local/share/tavimo/TimeData where XDG_DATA_HOME is unset, empty or not an absolute
// path. Empty when neither gives an absolute path.
std::filesystem::path userTimetableFolder();

// The folder both programs read unless told otherwise: the user's own when it exists as a
// folder, else the bundled one.
std::filesystem::path defaultTimetableFolder();

// The open timetable file of one reading, or none, and the folder held open for the readings
// of one look-up, if any. Closing is automatic.
class TimetableFile {
  public:
    TimetableFile() = default;
    explicit TimetableFile(int descriptor) : descriptor_(descriptor) {}
    TimetableFile(TimetableFile&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)),
          confirmed_(std::exchange(other.confirmed_, true)),
          folder_(std::exchange(other.folder_, -1)),
          folderPath_(std::move(other.folderPath_)),
          listing_(std::move(other.listing_)),
          listed_(std::exchange(other.listed_, false)) {}
    TimetableFile& operator=(TimetableFile&& other) noexcept {
        if (this != &other) {
            const bool confirmed = std::exchange(other.confirmed_, true);
            reset(std::exchange(other.descriptor_, -1), confirmed);
            releaseFolder();
            folder_ = std::exchange(other.folder_, -1);
            folderPath_ = std::move(other.folderPath_);
            listing_ = std::move(other.listing_);
            listed_ = std::exchange(other.listed_, false);
        }
        return *this;
    }
    ~TimetableFile() {
        reset();
        releaseFolder();
    }

    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    // Whether the open file is known to be a regular file; false for one opened on the word
    // of its folder's listing alone, which the reading confirms where it must.
    bool confirmed() const { return confirmed_; }
    void reset(int descriptor = -1, bool confirmed = true);

    // Holds `folder` open until releaseFolder: each file opened from it meanwhile is found by
    // its name alone, without walking the folder's path again, and all of them come from the
    // folder that stood at the path when it was held. The folder's listing says which names
    // are regular files to open (each confirmed on its descriptor by the reading where the
    // reading leaves any doubt); it is kept for the next hold, which lists the folder again
    // only when it may have changed. A folder that cannot be held changes nothing: its files
    // are then opened by their paths; one that cannot be listed has each name looked at.
    void holdFolder(const std::filesystem::path& folder);
    void releaseFolder();
    // The held folder's descriptor when `folder` is the one held, else -1.
    int heldFolder(const std::filesystem::path& folder) const {
        return folder_ >= 0 && folder.native() == folderPath_.native() ? folder_ : -1;
    }
    // The held folder's listing, if it could be listed.
    const TimetableListing* heldListing() const { return listed_ ? &listing_ : nullptr; }

  private:
    int descriptor_ = -1;
    bool confirmed_ = true;
    int folder_ = -1;
    std::filesystem::path folderPath_;
    TimetableListing listing_;  // kept from one hold to the next
    bool listed_ = false;
};

// Holds a folder on a file for one scope: the readings of one look-up.
class HeldFolder {
  public:
    HeldFolder(TimetableFile& file, const std::filesystem::path& folder) : file_(file) {
        file.holdFolder(folder);
    }
    ~HeldFolder() { file_.releaseFolder(); }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

  private:
    TimetableFile& file_;
};

// Sets `file` to none, then opens the file of `line` and `direction` in `folder`. Returns true
// when the line has a file name, whether or not the open succeeded; shows the missing-name
// message and returns false otherwise. Only a regular file is opened: a folder, a pipe or a
// device in its place is left closed, as a file that could not be opened, since reading one
// could fail or wait for ever.
bool openTimetableFile(TimetableFile& file, const std::filesystem::path& folder, int line,
                       Direction direction, MessageBoxOwner& messages,
                       LineNaming naming = LineNaming::Catalogue);

// Fills `grid` from `file` and closes it. Returns false, after its message, when no file is
// open or the open one turns out not to be a regular file; the grid is then all "9999". Given
// `only`, the station rows of other codes are read for their codes alone (their other cells
// hold "9999"): rows 0 and 1, column 0 and the rows of those two codes read exactly as in a
// full reading, and `only` says which rows hold the two codes.
bool readTimetableFile(TimetableFile& file, TimetableGrid& grid, MessageBoxOwner& messages,
                       StationRows* only = nullptr);

}  // namespace tavimo
