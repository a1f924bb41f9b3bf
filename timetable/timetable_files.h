#pragma once
// Which timetable files there are, and in which order a look-up reads them. Every loop over the
// files goes through here, so the lines and the order stand in one place.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "catalogue/network.h"

namespace tavimo {

enum class Direction { Up, Down };

// A line mask has one bit per line number: the built-in catalogue's lines with files are 0..17
// and 20..29, a set with a network of its own may have any of 0..99.
inline constexpr int kLineMaskBits = 128;
static_assert(kMaxLines <= kLineMaskBits);

// The lines of the built-in catalogue that have files.
constexpr bool hasTimetableFile(int line) {
    return (line >= 0 && line <= 17) || (line >= 20 && line <= 29);
}

// Whether a line of a set's own network can have files: 00 to 99.
constexpr bool isNetworkLine(int line) {
    return line >= 0 && line < kMaxLines;
}

// One bit per line number, 0 to kLineMaskBits - 1; bit n is line n. Built from a plain
// number for the lines below 64.
class LineMask {
  public:
    constexpr LineMask(std::uint64_t low = 0) : words_{low, 0} {}  // NOLINT: a mask of numbers

    constexpr bool test(int line) const {
        return line >= 0 && line < kLineMaskBits &&
               (words_[static_cast<std::size_t>(line / 64)] >> (line % 64) & 1u) != 0;
    }
    constexpr void set(int line) {
        if (line >= 0 && line < kLineMaskBits)
            words_[static_cast<std::size_t>(line / 64)] |= std::uint64_t{1} << (line % 64);
    }
    constexpr bool none() const { return words_[0] == 0 && words_[1] == 0; }
    constexpr std::uint64_t word(std::size_t k) const { return words_[k]; }
    constexpr LineMask& operator|=(const LineMask& other) {
        words_[0] |= other.words_[0];
        words_[1] |= other.words_[1];
        return *this;
    }
    friend constexpr LineMask operator|(LineMask a, const LineMask& b) { return a |= b; }
    friend constexpr bool operator==(const LineMask&, const LineMask&) = default;

  private:
    std::array<std::uint64_t, 2> words_;
};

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
    constexpr ReadingPlan(const LineMask& upMask, const LineMask& downMask) {
        for (std::size_t k = 0; k < 2; ++k) {
            const std::uint64_t up = upMask.word(k);
            const std::uint64_t down = downMask.word(k);
            for (std::uint64_t both = up | down; both != 0; both &= both - 1) {
                const int bit = std::countr_zero(both);
                const int line = static_cast<int>(k * 64) + bit;
                if ((up >> bit & 1u) != 0)
                    files_[count_++] = {line, Direction::Up};
                if ((down >> bit & 1u) != 0)
                    files_[count_++] = {line, Direction::Down};
            }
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

// The mask of the built-in catalogue's lines that have files.
inline constexpr std::uint32_t kLinesWithFiles = [] {
    std::uint32_t mask = 0;
    for (int line = 0; line < 32; ++line) {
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
    for (int line = 0; line < 32; ++line) {
        if (hasTimetableFile(line))
            lines[k++] = line;
    }
    return lines;
}();

// All 56 files of the built-in catalogue's lines, in reading order.
inline constexpr ReadingPlan kTimetableFiles{kLinesWithFiles, kLinesWithFiles};

static_assert(kTimetableFiles.size() == kTimetableFileCount);
static_assert(kTimetableLines.back() == 29);

}  // namespace tavimo
