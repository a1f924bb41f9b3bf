#pragma once
// Which timetable files there are, and in which order a look-up reads them. Every loop over the
// files goes through here, so the lines and the order stand in one place.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavimo {

enum class Direction { Up, Down };

// A line mask has one bit per line number; the lines with files are 0..17 and 20..29.
inline constexpr int kLineMaskBits = 32;

constexpr bool hasTimetableFile(int line) {
    return (line >= 0 && line <= 17) || (line >= 20 && line <= 29);
}

// One timetable file: UpData_NN.txt or DownData_NN.txt for line NN.
struct TimetableFileId {
    int line = 0;
    Direction direction = Direction::Up;
    friend constexpr bool operator==(const TimetableFileId&, const TimetableFileId&) = default;
};

// A place for every (line, direction) of the masks in a table of kFileSlots: Up of line n at
// 2n, Down at 2n + 1.
inline constexpr std::size_t kFileSlots = 2 * kLineMaskBits;
constexpr std::size_t fileSlot(int line, Direction direction) {
    return static_cast<std::size_t>(line * 2 + (direction == Direction::Down ? 1 : 0));
}

// The files a look-up reads for its two line masks: bit n of `upMask` stands for line n's Up
// file, of `downMask` for its Down file; ascending line, the Up file before the Down file. A
// set bit of a line without files stays in the plan, and its reading fails.
class ReadingPlan {
  public:
    constexpr ReadingPlan(std::uint32_t upMask, std::uint32_t downMask) {
        for (int line = 0; line < kLineMaskBits; ++line) {
            const std::uint32_t bit = std::uint32_t{1} << line;
            if ((upMask & bit) != 0)
                files_[count_++] = {line, Direction::Up};
            if ((downMask & bit) != 0)
                files_[count_++] = {line, Direction::Down};
        }
    }

    constexpr const TimetableFileId* begin() const { return files_.data(); }
    constexpr const TimetableFileId* end() const { return files_.data() + count_; }
    constexpr std::size_t size() const { return count_; }
    constexpr bool empty() const { return count_ == 0; }
    constexpr const TimetableFileId& operator[](std::size_t i) const { return files_[i]; }

  private:
    std::array<TimetableFileId, kFileSlots> files_{};
    std::size_t count_ = 0;
};

// Works the files of `plan` in order until `work` returns false for one: a file that cannot be
// read ends a look-up there. Returns false when it ended early.
template <typename Work>
bool workInOrder(const ReadingPlan& plan, Work&& work) {
    for (const TimetableFileId& file : plan) {
        if (!work(file))
            return false;
    }
    return true;
}

// The mask of the lines that have files.
inline constexpr std::uint32_t kLinesWithFiles = [] {
    std::uint32_t mask = 0;
    for (int line = 0; line < kLineMaskBits; ++line) {
        if (hasTimetableFile(line))
            mask |= std::uint32_t{1} << line;
    }
    return mask;
}();

inline constexpr int kTimetableLineCount = 28;
inline constexpr int kTimetableFileCount = 2 * kTimetableLineCount;

// The line numbers that have files, ascending.
inline constexpr std::array<int, kTimetableLineCount> kTimetableLines = [] {
    std::array<int, kTimetableLineCount> lines{};
    std::size_t k = 0;
    for (int line = 0; line < kLineMaskBits; ++line) {
        if (hasTimetableFile(line))
            lines[k++] = line;
    }
    return lines;
}();

// All 56 files, in reading order.
inline constexpr ReadingPlan kTimetableFiles{kLinesWithFiles, kLinesWithFiles};

static_assert(kTimetableFiles.size() == kTimetableFileCount);
static_assert(kTimetableLines.back() == 29);

}  // namespace tavimo
