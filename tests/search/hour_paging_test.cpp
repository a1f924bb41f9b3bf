/*
 * Checks how a departure time is turned into the hour to page to, first on the two mapping
 * functions alone and then through a form. After a look-up, paging forward starts from the
 * departure in the last of the seven result slots and paging back from the one in the first. The
 * hour found is selected on the form and the look-up runs again, so the tests read both the
 * selected hour and the refilled slots.
 */
#include "search/hour_paging.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "search/train_search.h"
#include "tests/support/fake_form.h"
#include "tests/support/form_on_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/timetable_text.h"

namespace tavimo {
namespace {

using testing::FakeForm;

// The hour is rounded up, with full hours left as they are: 0735 gives 8, 0800 gives 8 and 0801
// gives 9. Keys outside 0001 to 2400, among them the 9999 of an empty slot, give no hour.
TEST(HourBands, NextHour) {
    // A last train after 23:00 (2301, 2400) stays in hour 23, where the trains before midnight
    // are.
    const std::pair<const char16_t*, std::optional<int>> cases[] = {
        {u"0001", 1},  {u"0100", 1},  {u"0735", 8},  {u"0800", 8},  {u"0801", 9},
        {u"2200", 22}, {u"2201", 23}, {u"2300", 23}, {u"2301", 23}, {u"2400", 23},
        {u"0000", {}}, {u"2401", {}}, {u"3015", {}}, {u"9999", {}}, {u"", {}},
    };
    for (const auto& [key, hour] : cases)
        EXPECT_EQ(nextHourFor(key), hour) << toUtf8(key);
}

// The pairs of neighbouring keys mark where the answer changes: 0400 gives 1 but 0401 gives 2, and
// 1000 gives 5 but 1001 gives 8. The step back is therefore not constant: 1600 goes five hours
// back to 11, while 1001 goes only to 8.
TEST(HourBands, PreviousHour) {
    const std::pair<const char16_t*, std::optional<int>> cases[] = {
        {u"0001", 0},  {u"0100", 0},  {u"0101", 1},  {u"0400", 1},  {u"0401", 2},  {u"0830", 5},
        {u"1000", 5},  {u"1001", 8},  {u"1600", 11}, {u"1900", 14}, {u"2200", 17}, {u"2330", 20},
        {u"2400", 20}, {u"0000", {}}, {u"2401", {}}, {u"9999", {}},
    };
    for (const auto& [key, hour] : cases)
        EXPECT_EQ(previousHourFor(key), hour) << toUtf8(key);
}

class HourPaging : public ::testing::Test, protected testing::FormOnFolder {
  protected:
    HourPaging() {
        // Hourly trains from 05:00 to 22:00, plus one at 07:35.
        std::string codes = "0000", numbers = "0000", dep = "0150", arr = "0152";
        // Every train adds one column to all four rows, so the rows must grow together. The 0735
        // train is added right after 0700 to keep the departures in order.
        for (int h = 5; h <= 22; ++h) {
            std::string hh = std::to_string(h);
            if (h < 10)
                hh.insert(0, 1, '0');
            codes += " 0000";
            numbers += " 12" + hh;
            dep += " " + hh + "00";
            arr += " " + hh + "30";
            if (h == 7) {
                codes += " 0001", numbers += " 1007", dep += " 0735", arr += " 0805";
            }
        }
        folder.write("DownData_13.txt",
                     testing::timetableText(codes + "\n" + numbers + "\n" + dep + "\n" + arr));
    }
    int hour() const { return form.selectedPosition(Combo::Hour); }
};

TEST_F(HourPaging, BeforeTheFirstLookUpNothingHappens) {
    const std::string before = form.listText();
    // Compared with a count taken here rather than with 0, so selections made while the form was
    // set up do not matter.
    const int calls = form.selectCalls;
    pageNext(form);
    pagePrevious(form);
    EXPECT_EQ(form.selectCalls, calls);
    EXPECT_EQ(form.listText(), before);
    EXPECT_TRUE(form.messages.empty());
}

TEST_F(HourPaging, WalksForwardAndBack) {
    form.selectPosition(Combo::Hour, 5);
    runSearch(form);  // 0500 0600 0700 0735 0800 0900 1000
    EXPECT_EQ(toUtf8(form.resultSlots[6].departureKey), "1000");
    pageNext(form);  // a train on the full hour counts to the hour before: 10
    EXPECT_EQ(hour(), 10);
    EXPECT_EQ(toUtf8(form.resultSlots[0].departureKey), "1000");
    // The list now runs from 1000 to 1600, so its seventh train selects 16; the next list then
    // starts at 1600.
    pageNext(form);
    EXPECT_EQ(hour(), 16);
    pagePrevious(form);  // first listed 1600: back to 11
    EXPECT_EQ(hour(), 11);
    EXPECT_EQ(toUtf8(form.resultSlots[0].departureKey), "1100");
}

TEST_F(HourPaging, FewerThanSevenTrainsKeepsTheHour) {
    form.selectPosition(Combo::Hour, 20);
    // Position 3 stands for half past, so the look-up starts at 20:30 and the 2000 train is not
    // listed.
    form.selectPosition(Combo::Minute, 3);
    runSearch(form);  // 2100 2200 only
    // With two trains the last slot holds no departure to page from, so both hour and minute must
    // stay as chosen.
    pageNext(form);
    EXPECT_EQ(hour(), 20);
    EXPECT_EQ(form.selectedPosition(Combo::Minute), 3);
    EXPECT_EQ(toUtf8(form.resultSlots[0].departureKey), "2100");

    form.selectPosition(Combo::Hour, 23);
    runSearch(form);  // nothing at or after 23:30
    // Clears what the first look-up reported, so the single message expected below can only come
    // from the one that paging runs.
    form.messages.clear();
    pagePrevious(form);  // "9999" in slot 0: hour unchanged, the look-up runs again
    EXPECT_EQ(hour(), 23);
    EXPECT_EQ(form.messageTexts(), std::vector<std::string>{"Tavimo: 열차가 없습니다."});
}

// The seventh train leaves at 2315, which rounded up would be hour 24; the mapping holds it at 23.
// The new list then repeats 2300 to 2315 but reaches the later trains, which paging would
// otherwise miss.
TEST(LateHourPaging, NextAfterALastTrainPast2300ReachesTheTrainsBeforeMidnight) {
    struct Fixture : testing::FormOnFolder {
        using FormOnFolder::folder;
        using FormOnFolder::form;
    } f;
    f.folder.write("DownData_13.txt", testing::timetableText(R"(
        0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000
        0000 1201 1203 1205 1207 1209 1211 1213 1215 1217 1219 1221
        0150 2200 2215 2230 2245 2300 2305 2315 2331 2344 2345 3010
        0152 2230 2245 2300 2315 2330 2335 2345 2359 3010 3015 3040
    )"));
    f.form.selectPosition(Combo::Hour, 22);
    runSearch(f.form);
    ASSERT_EQ(toUtf8(f.form.resultSlots[6].departureKey), "2315");
    pageNext(f.form);
    EXPECT_EQ(f.form.selectedPosition(Combo::Hour), 23);
    std::vector<std::string> keys;
    for (const ResultSlot& slot : f.form.resultSlots)
        keys.push_back(toUtf8(slot.departureKey));
    EXPECT_EQ(keys,
              (std::vector<std::string>{"2300", "2305", "2315", "2331", "2344", "2345", "3010"}));
}

}  // namespace
}  // namespace tavimo
