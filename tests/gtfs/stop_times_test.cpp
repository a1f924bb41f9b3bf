// The stop_times rows in blocks: sorted as a flat array sorts them, across block boundaries,
// and readable past the blocks given back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "gtfs/feed_tables.h"

namespace tavimo::gtfs {
namespace {

std::array<std::int32_t, 5> fields(const StopTime& row) {
    return {row.trip, row.sequence, row.stop, row.arrival, row.departure};
}

// Rows over several blocks and a part of one, trips out of order and some (trip, sequence)
// given twice, told apart by their stop, so that a sort that is not stable shows.
std::vector<StopTime> scrambledRows(std::size_t count) {
    std::vector<StopTime> rows;
    std::uint32_t state = 12345;
    for (std::size_t k = 0; k < count; ++k) {
        state = state * 1664525u + 1013904223u;
        const auto trip = static_cast<std::int32_t>(state >> 20);  // 4096 trips
        const auto sequence = static_cast<std::int32_t>((state >> 8) % 8);
        rows.push_back({trip, sequence, static_cast<std::int32_t>(k), 60, 120});
    }
    return rows;
}

bool byTrip(const StopTime& a, const StopTime& b) {
    return a.trip != b.trip ? a.trip < b.trip : a.sequence < b.sequence;
}

TEST(StopTimes, SortsAsAFlatArrayDoes) {
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, StopTimes::kBlockRows, 3 * StopTimes::kBlockRows + 17}) {
        std::vector<StopTime> flat = scrambledRows(count);
        StopTimes blocks;
        for (const StopTime& row : flat)
            blocks.push_back(row);
        std::stable_sort(flat.begin(), flat.end(), byTrip);
        std::stable_sort(blocks.begin(), blocks.end(), byTrip);
        ASSERT_EQ(blocks.size(), count);
        EXPECT_TRUE(std::is_sorted(blocks.begin(), blocks.end(), byTrip));
        for (std::size_t k = 0; k < count; ++k)
            ASSERT_EQ(fields(blocks[k]), fields(flat[k])) << "row " << k << " of " << count;
    }
}

TEST(StopTimes, RowsAfterTheOnesGivenBackStayAsTheyWere) {
    const std::vector<StopTime> rows = scrambledRows(2 * StopTimes::kBlockRows + 5);
    StopTimes blocks;
    for (const StopTime& row : rows)
        blocks.push_back(row);
    // Not a block's end, then one, then again, then past every row: what follows stays.
    for (const std::size_t from : {StopTimes::kBlockRows - 1, StopTimes::kBlockRows + 3,
                                   StopTimes::kBlockRows + 3, 2 * StopTimes::kBlockRows}) {
        blocks.releaseBefore(from);
        EXPECT_EQ(blocks.size(), rows.size());
        for (std::size_t k = from; k < rows.size(); ++k)
            ASSERT_EQ(fields(blocks[k]), fields(rows[k]))
                << "row " << k << " after giving back before " << from;
    }
    blocks.releaseBefore(rows.size() + StopTimes::kBlockRows);
    EXPECT_EQ(blocks.size(), rows.size());
}

}  // namespace
}  // namespace tavimo::gtfs
