/*
 * Checks the picker's logic with no dialog or widget involved. The station lists are read through
 * static functions that take a list number, while a model object holds the mode and one choice for
 * departure and one for arrival. select() writes the choice of the current mode, and
 * chosenStation() reads that same one back.
 */
#include "ui/station_picker_model.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace tavimo {
namespace {

StationChoice choice(const char* name, const char* code) {
    return {fromUtf8(name), fromUtf8(code)};
}

TEST(StationPickerModel, HeadingFollowsTheMode) {
    StationPickerModel model;
    EXPECT_FALSE(model.pickDeparture());
    EXPECT_EQ(toUtf8(model.heading()), "< 도착역 검색 >");
    model.setPickDeparture(true);
    EXPECT_EQ(toUtf8(model.heading()), "< 출발역 검색 >");
}

// The total includes what the disabled lists hold. Numbers just outside the range, -1 and 14, give
// an empty list instead of failing.
TEST(StationPickerModel, ListsMirrorTheGroupsAndTwoAreDisabled) {
    int total = 0;
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(StationPickerModel::listEnabled(k), k != 3 && k != 10);
        total += static_cast<int>(StationPickerModel::entries(k).size());
    }
    EXPECT_EQ(total, 403);
    EXPECT_TRUE(StationPickerModel::entries(-1).empty());
    EXPECT_TRUE(StationPickerModel::entries(14).empty());
    EXPECT_FALSE(StationPickerModel::listEnabled(14));
}

// The second argument is how many entries a list already shows, and the rest comes back: with 1
// shown of 3, the second and third. A count past the end or below zero yields nothing to add.
TEST(StationPickerModel, FillingNeverRepeatsAnEntry) {
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        const auto all = StationPickerModel::entries(k);
        const int size = static_cast<int>(all.size());
        EXPECT_EQ(StationPickerModel::missingEntries(k, 0).size(), all.size());
        if (size > 1) {
            // Comparing addresses shows that the result points into the same table and is not a
            // copy.
            EXPECT_EQ(StationPickerModel::missingEntries(k, 1).data(), all.data() + 1);
        }
        EXPECT_TRUE(StationPickerModel::missingEntries(k, size).empty());
        EXPECT_TRUE(StationPickerModel::missingEntries(k, size + 5).empty());
        EXPECT_TRUE(StationPickerModel::missingEntries(k, -1).empty());
    }
}

TEST(StationPickerModel, SelectionsWriteTheModesChoice) {
    struct Case {
        const char* what;
        int list;
        int index;
        bool taken;
        StationChoice expected;  // the departure choice afterwards
    };
    // Refused rows expect an empty choice. 백마 stands twice in its group, and either item must give
    // the same name and code.
    const Case cases[] = {
        {"first of 가", 0, 0, true, choice("가야", "0476")},
        {"last of 사", 6, 60, true, choice("쌍용", "0116")},
        {"백마, first item", 5, 3, true, choice("백마", "0394")},
        {"백마, second item", 5, 4, true, choice("백마", "0394")},
        {"천안아산 keeps the index's code", 9, 1, true, choice("천안아산", "0502")},
        {"disabled 라", 3, 0, false, {}},
        {"disabled 카", 10, 0, false, {}},
        {"past the group's end", 1, 17, false, {}},
        {"no item", 0, -1, false, {}},
        {"no such list", 14, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model for each row keeps an earlier choice from hiding a refused one.
        StationPickerModel model;
        model.setPickDeparture(true);
        EXPECT_EQ(model.select(c.list, c.index), c.taken);
        EXPECT_EQ(model.departureChoice(), c.expected);
        EXPECT_EQ(model.chosenStation(), c.expected);
        EXPECT_EQ(model.arrivalChoice(), StationChoice{});
    }
}

// A refused selection leaves the earlier choice standing, and switching the mode shows the other,
// still empty choice without carrying 대전 over.
TEST(StationPickerModel, TheLastSelectionOfTheModeWins) {
    StationPickerModel model;                           // arrival
    EXPECT_EQ(model.chosenStation(), StationChoice{});  // OK without a selection: empty
    model.select(6, 23);                                // 서울
    model.select(2, 10);                                // 대전
    EXPECT_EQ(model.chosenStation(), choice("대전", "0010"));
    model.select(3, 0);  // a disabled list changes nothing
    EXPECT_EQ(model.chosenStation(), choice("대전", "0010"));
    // The departure choice is a separate one.
    model.setPickDeparture(true);
    EXPECT_EQ(model.chosenStation(), StationChoice{});
}

}  // namespace
}  // namespace tavimo
