#pragma once
// What the fuzz targets share: failing loudly, a random source seeded by the input, ways to cut
// the input into pieces, and grid comparisons limited to the rows an input can reach, so that
// the work per input grows with its size and not with the grid's.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "timetable/timetable_grid.h"

namespace tavimo::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void expect(bool ok, const char* what) {
    if (!ok)
        fail(what);
}

inline std::uint64_t hashOf(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  private:
    std::uint64_t state_;
};

// Where the pieces of one reading end: at random, after every carriage return (a CR at the end
// of a piece must wait for the next), or after every byte.
inline void randomCuts(std::string_view bytes, Random& random, std::vector<std::size_t>& cuts) {
    cuts.clear();
    for (std::size_t at = 0; at < bytes.size();) {
        at += 1 + random.below(17);
        cuts.push_back(std::min(at, bytes.size()));
    }
}

inline void cutsAfterCarriageReturns(std::string_view bytes, std::vector<std::size_t>& cuts) {
    cuts.clear();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r')
            cuts.push_back(i + 1);
    }
    cuts.push_back(bytes.size());
}

inline void everyByte(std::string_view bytes, std::vector<std::size_t>& cuts) {
    cuts.clear();
    for (std::size_t i = 1; i <= bytes.size(); ++i)
        cuts.push_back(i);
}

// One of the three, chosen at random.
inline void someCuts(std::string_view bytes, Random& random, std::vector<std::size_t>& cuts) {
    switch (random.below(3)) {
        case 0:
            randomCuts(bytes, random, cuts);
            break;
        case 1:
            cutsAfterCarriageReturns(bytes, cuts);
            break;
        default:
            everyByte(bytes, cuts);
            break;
    }
}

template <class Feed>
void inPieces(std::string_view bytes, const std::vector<std::size_t>& cuts, Feed&& feed) {
    std::size_t from = 0;
    for (const std::size_t to : cuts) {
        feed(bytes.substr(from, to - from));
        from = to;
    }
}

// The rows a reading of `bytes` can fill: a row ends only at "/".
inline int reachableRows(std::string_view bytes) {
    const auto slashes = std::count(bytes.begin(), bytes.end(), '/');
    return static_cast<int>(std::min<std::ptrdiff_t>(slashes + 1, kGridRows));
}

// Rows [0, rows) of two grids, read through const references (a write access would change the
// grid's bookkeeping).
inline bool sameRows(const TimetableGrid& a, const TimetableGrid& b, int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            if (!(a.at(r, c) == b.at(r, c))) {
                std::fprintf(stderr, "cells differ at row %d, column %d\n", r, c);
                return false;
            }
        }
    }
    return true;
}

// Sets rows [0, rows) to "9999" by writing each cell (the reference reader's grid).
inline void clearRows(TimetableGrid& grid, int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kGridColumns; ++c)
            grid.set(r, c, kEmptyCell);
    }
}

}  // namespace tavimo::fuzz
