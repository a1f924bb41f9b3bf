/*
 * Checks the station index behind the picker against a table of fourteen expected groups. The
 * first test walks index and table by the same position and compares names, sizes, both ends and
 * the form of the entries. The second looks into two groups that hold an entry twice, which is why
 * a size counts entries and not different names.
 */
#include "catalogue/station_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "common/text.h"

namespace tavimo {
namespace {

struct GroupRow {
    const char* group;
    std::size_t size;
    const char* firstName;
    const char* firstCode;
    const char* lastName;
    const char* lastCode;
};

// Position k here is group k of the index, so the rows must keep their order. The sizes add up to
// 403, which the total below compares with kStationIndexSize. A group without stations still has
// size 1, as it holds 없음 with code 0000.
constexpr GroupRow kGroups[] = {
    {"가", 59, "가야", "0476", "김천", "0012"}, {"나", 17, "나전", "0201", "능주", "0132"},
    {"다", 36, "단성", "0176", "득량", "0205"}, {"라", 1, "없음", "0000", "없음", "0000"},
    {"마", 21, "마산", "0059", "밀양", "0017"}, {"바", 28, "반성", "0062", "불국사", "0185"},
    {"사", 61, "사릉", "0255", "쌍용", "0116"}, {"아", 78, "아우라지", "0202", "입실", "0212"},
    {"자", 36, "장락", "0446", "진해", "0140"}, {"차", 20, "천안", "0005", "충주", "0073"},
    {"카", 1, "없음", "0000", "없음", "0000"},  {"타", 5, "탑리", "0102", "퇴계원", "0146"},
    {"파", 9, "판교", "0085", "풍기", "0097"},  {"하", 31, "하동", "0065", "희방사", "0178"},
};

TEST(StationIndex, GroupsHoldTheirEntriesInStoredOrder) {
    std::size_t total = 0;
    for (std::size_t k = 0; k < kStationGroupCount; ++k) {
        const GroupRow& row = kGroups[k];
        SCOPED_TRACE(row.group);
        const auto group = stationGroup(k);
        EXPECT_EQ(toUtf8(stationGroupName(k)), row.group);
        // Leaves the test on a wrong size, because front() and back() need at least one entry.
        ASSERT_EQ(group.size(), row.size);
        EXPECT_EQ(toUtf8(group.front().stationName), row.firstName);
        EXPECT_EQ(toUtf8(group.front().stationCode), row.firstCode);
        EXPECT_EQ(toUtf8(group.back().stationName), row.lastName);
        EXPECT_EQ(toUtf8(group.back().stationCode), row.lastCode);
        // The picker's lists sort their items; the index must already be in that order.
        EXPECT_TRUE(std::is_sorted(group.begin(), group.end(), [](const auto& a, const auto& b) {
            return a.stationName < b.stationName;
        }));
        for (const StationEntry& entry : group) {
            EXPECT_GE(entry.stationName.size(), 2u);
            EXPECT_LE(entry.stationName.size(), 5u);
            ASSERT_EQ(entry.stationCode.size(), 4u);
            EXPECT_TRUE(std::all_of(entry.stationCode.begin(), entry.stationCode.end(),
                                    [](char16_t c) { return c >= u'0' && c <= u'9'; }));
        }
        total += group.size();
    }
    EXPECT_EQ(total, kStationIndexSize);
    // One past the last group gives an empty group.
    EXPECT_TRUE(stationGroup(kStationGroupCount).empty());
}

TEST(StationIndex, RepeatedEntriesAndDistinctNames) {
    const auto ba = stationGroup(5);
    EXPECT_EQ(toUtf8(ba[3].stationName), "백마");
    EXPECT_EQ(ba[3].stationName, ba[4].stationName);
    EXPECT_EQ(ba[3].stationCode, ba[4].stationCode);
    const auto sa = stationGroup(6);
    EXPECT_EQ(toUtf8(sa[17].stationName), "서강");
    EXPECT_EQ(sa[17].stationName, sa[18].stationName);

    auto distinct = [](auto group) {
        std::set<std::u16string_view> names;
        for (const auto& e : group)
            names.insert(e.stationName);
        return names.size();
    };
    // 28 entries with one name repeated leave 27 names, and 61 entries leave 60.
    EXPECT_EQ(distinct(ba), 27u);
    EXPECT_EQ(distinct(sa), 60u);
}

}  // namespace
}  // namespace tavimo
