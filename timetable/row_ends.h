#pragma once
// Finding where a row of a timetable file can end: its "/", or the "=" that ends the data. A
// look-up skips most rows of every file it reads, and a skipped row costs little more than this
// search through its bytes.

#include <cstddef>
#include <span>
#include <string_view>

namespace tavimo {

// Where the first "/" or "=" stands among the `length` bytes from `bytes`, or `length` for none.
std::size_t findRowEnd(const char* bytes, std::size_t length);

// The search findRowEnd makes, for a caller that searches many rows in one go.
using RowEndFinder = std::size_t (*)(const char* bytes, std::size_t length);
RowEndFinder rowEndFinder();

// One way of searching, for the tests: every way this processor runs, the one findRowEnd uses
// first, gives the same answers.
struct RowEndSearch {
    std::string_view name;
    RowEndFinder find;
};
std::span<const RowEndSearch> rowEndSearches();

}  // namespace tavimo
