// Services to days: the days read, each service's weekdays among them, and the RunCode of a
// train's weekdays and class, built-in or the set's own, through the network file and a look-up.

#include "gtfs/running_days.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalogue/network_file.h"
#include "common/text.h"
#include "gtfs/csv_table.h"
#include "search/run_codes.h"
#include "search/train_search.h"
#include "tests/support/fake_form.h"
#include "tests/support/temp_folder.h"
#include "tests/support/timetable_text.h"

namespace tavimo::gtfs {
namespace {

constexpr unsigned kMon = 1, kTue = 2, kWed = 4, kThu = 8, kFri = 16, kSat = 32, kSun = 64;
constexpr unsigned kWeekdays = kMon | kTue | kWed | kThu | kFri;
constexpr const char* kClassDigits = "0123";

int day(std::string_view yyyymmdd) {
    int d = 0;
    EXPECT_TRUE(parseDate(yyyymmdd, d));
    return d;
}

std::vector<std::pair<unsigned, char>> everyPattern() {
    std::vector<std::pair<unsigned, char>> all;
    for (unsigned mask = 1; mask <= 127; ++mask) {
        for (const char* digit = kClassDigits; *digit != 0; ++digit)
            all.push_back({mask, *digit});
    }
    return all;
}

unsigned maskOfDays(std::u16string_view days) {
    const std::u16string_view names = u"월화수목금토일";
    unsigned mask = 0;
    for (const char16_t d : days)
        mask |= 1U << names.find(d);
    return mask;
}

// Every weekday pattern of every class: a code that says it, built-in where the built-in table
// can, else four digits the built-in table does not know, a label the result list can show,
// and one code and one label for each pattern.
TEST(RunCodes, EveryPatternOfEveryClassGetsACodeOfItsOwnOrABuiltInOne) {
    const SetRunCodes codes = assignRunCodes(everyPattern());
    std::set<std::string> seen;
    std::set<std::u16string> labels;
    for (const auto& [mask, digit] : everyPattern()) {
        SCOPED_TRACE("mask " + std::to_string(mask) + " class " + digit);
        const std::string code = codes.of(mask, digit);
        ASSERT_EQ(code.size(), 4u);
        EXPECT_EQ(code.back(), digit);
        EXPECT_TRUE(seen.insert(code).second) << code << " given twice";
        const std::optional<RunCodeInfo> builtIn = tavimo::runCodeLabel(fromUtf8(code));
        const auto own = std::find_if(codes.own.begin(), codes.own.end(),
                                      [&](const auto& c) { return c.code == fromUtf8(code); });
        if (builtInRunCode(mask, digit)) {
            EXPECT_EQ(code, *builtInRunCode(mask, digit));
            EXPECT_TRUE(builtIn.has_value());
            EXPECT_EQ(own, codes.own.end());
            continue;
        }
        EXPECT_FALSE(builtIn.has_value()) << code << " is a built-in RunCode";
        for (const RunCode& row : kRunCodes)
            EXPECT_NE(code.substr(0, 3), toUtf8(row.code.substr(0, 3)));
        ASSERT_NE(own, codes.own.end());
        EXPECT_LE(own->label.size(), kMaxRunCodeLabelLength) << toUtf8(own->label);
        EXPECT_TRUE(labels.insert(own->label).second) << toUtf8(own->label) << " given twice";
        EXPECT_EQ(maskOfDays(own->days), mask);
        // The daily codes 0000 to 0003 are in class-digit order.
        EXPECT_EQ(own->trainClass,
                  kRunCodes[static_cast<std::size_t>(digit - '0')].info.trainClass);
    }
    // Every mask of seven days but the eight the built-in codes say, for each class, and the
    // 통일호's seven that are not daily.
    EXPECT_EQ(codes.own.size(), 4u * (127 - 8) + 7);
}

struct LabelCase {
    unsigned mask;
    char digit;
    const char16_t* label;
};

class RunCodeLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(RunCodeLabel, NamesTheClassAndTheDays) {
    EXPECT_EQ(toUtf8(ownRunCodeLabel(GetParam().mask, GetParam().digit)), toUtf8(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, RunCodeLabel,
    ::testing::Values(LabelCase{kWeekdays, '0', u"(무)월~금"},                 // five in a row
                      LabelCase{kFri | kSat | kSun | kMon, '2', u"(K)금~월"},  // round the week
                      LabelCase{kSat | kSun | kMon, '1', u"(새)토~월"},
                      LabelCase{kTue | kWed | kThu, '3', u"(통)화~목"},
                      LabelCase{kMon | kWed | kFri, '0', u"(무)월수금"},  // not in a row
                      LabelCase{kMon | kTue, '1', u"(새)월화"},           // two are listed
                      LabelCase{kThu, '3', u"(통)목"},
                      LabelCase{kMon | kTue | kThu | kFri, '2', u"(K)월화목금"},
                      LabelCase{127 & ~kWed, '0', u"(무)수제외"},  // six: the missing one
                      LabelCase{127 & ~kSun, '0', u"(무)일제외"},
                      LabelCase{127 & ~(kTue | kThu), '0', u"(무)화목제외"},  // five, apart
                      LabelCase{127 & ~(kTue | kSun), '2', u"(K)화일제외"},
                      LabelCase{kSat | kSun, '3', u"(통)토일"}));

// The codes of a set count up over its masks in ascending order, whatever order the trains
// come in; a pattern given twice is one code, and the built-in table is used where it can.
TEST(RunCodes, AreStableAndCountUpOverTheSetsMasks) {
    const std::vector<std::pair<unsigned, char>> trains = {
        {kWeekdays, '2'}, {kMon | kWed, '0'}, {127, '1'}, {kWeekdays, '0'},
        {kFri, '0'},      {kFri, '3'},        {127, '3'}, {kWeekdays, '2'}};
    const SetRunCodes codes = assignRunCodes(trains);
    std::vector<std::pair<unsigned, char>> reversed(trains.rbegin(), trains.rend());
    const SetRunCodes again = assignRunCodes(reversed);
    EXPECT_EQ(again.code, codes.code);
    EXPECT_EQ(again.own, codes.own);

    // Masks needing a code of their own, ascending: 월수 (5), 금 (16, for 통일호), 월~금 (31).
    EXPECT_EQ(codes.of(kMon | kWed, '0'), "2000");
    EXPECT_EQ(codes.of(kFri, '3'), "2013");
    EXPECT_EQ(codes.of(kWeekdays, '0'), "2020");
    EXPECT_EQ(codes.of(kWeekdays, '2'), "2022");
    EXPECT_EQ(codes.of(kFri, '0'), "1000");  // (무)A
    EXPECT_EQ(codes.of(127, '1'), "0001");
    EXPECT_EQ(codes.of(127, '3'), "0003");
    EXPECT_EQ(codes.of(kTue, '0'), "");  // no train runs so
    const std::vector<NetworkData::RunCode> own = {
        {u"2000", u"(무)월수", u"무궁화", u"월수"},
        {u"2013", u"(통)금", u"통일호", u"금"},
        {u"2020", u"(무)월~금", u"무궁화", u"월화수목금"},
        {u"2022", u"(K)월~금", u"KTX", u"월화수목금"},
    };
    EXPECT_EQ(codes.own, own);

    // Odd input gets no code rather than a wrong one.
    const SetRunCodes odd = assignRunCodes({{0, '0'}, {128, '0'}, {kMon, '4'}, {kMon, 'x'}});
    EXPECT_TRUE(odd.code.empty());
    EXPECT_TRUE(odd.own.empty());
}

// Written into a network file and read back as a set's network does, every own code of every
// class stays as it was; a look-up lists such trains under their class with their labels.
TEST(RunCodes, GoThroughTheNetworkFileAndTheLookUp) {
    NetworkData data;
    data.stations = {{u"0001", u"서울"}, {u"0002", u"김천(구미)"}};
    data.lines = {{0, u"서울–김천(구미)", {u"0001", u"0002"}}};
    data.runCodes = assignRunCodes(everyPattern()).own;
    const std::string bytes = writeNetwork(data);
    const NetworkReading reading = readNetwork(
        bytes, [](std::u16string_view code) { return tavimo::runCodeLabel(code).has_value(); });
    ASSERT_TRUE(reading.ok()) << faultText(kNetworkFileName, reading.faults.front());
    EXPECT_EQ(reading.data, data);

    const SetRunCodes codes = assignRunCodes(
        {{kWeekdays, '0'}, {kSat | kSun | kMon, '2'}, {127 & ~kWed, '0'}, {kFri, '0'}});
    NetworkData set = data;
    set.runCodes = codes.own;
    testing::TempFolder folder;
    folder.write("Network.txt", writeNetwork(set));
    folder.write("DownData_00.txt",
                 testing::timetableText("0000 " + codes.of(kWeekdays, '0') + " " +
                                        codes.of(kSat | kSun | kMon, '2') + " " +
                                        codes.of(127 & ~kWed, '0') + " " + codes.of(kFri, '0') +
                                        "\n"
                                        "0000 1201 0101 1203 1205\n"
                                        "0001 0600 0610 0620 0630\n"
                                        "0002 0800 0720 0820 0830\n"));
    folder.write("UpData_00.txt", testing::timetableText(""));
    testing::FakeForm form;
    form.timetableFolder = folder.path();
    initialUpdate(form, 0);
    const auto lookUp = [&form](int trainClass) {
        form.list.clear();
        form.departureEdit = u"서울";
        form.arrivalEdit = u"김천(구미)";
        form.selectPosition(Combo::TrainClass, trainClass);
        form.selectPosition(Combo::Hour, 6);
        runSearch(form);
        return form.listText();
    };
    EXPECT_EQ(lookUp(0),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1201      : 0600   : 0800   : (무)월~금\n"
              "0101      : 0610   : 0720   : (K)토~월\n"
              "1203      : 0620   : 0820   : (무)수제외\n"
              "1205      : 0630   : 0830   : (무)A\n"
              "\n\n\n");
    EXPECT_EQ(lookUp(3),  // 무궁화
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1201      : 0600   : 0800   : (무)월~금\n"
              "1203      : 0620   : 0820   : (무)수제외\n"
              "1205      : 0630   : 0830   : (무)A\n"
              "\n\n\n\n");
    EXPECT_EQ(lookUp(1),  // KTX
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "0101      : 0610   : 0720   : (K)토~월\n"
              "\n\n\n\n\n\n");
}

Service weekly(unsigned weekdays, std::string_view start, std::string_view end) {
    Service s;
    s.hasCalendar = true;
    s.weekdays = static_cast<std::uint8_t>(weekdays);
    s.start = day(start);
    s.end = day(end);
    return s;
}

// 2026-01-05 is a Monday.
TEST(RunningDays, AreTheCalendarsWeekdaysWithItsExceptions) {
    Service s = weekly(kWeekdays, "20260105", "20260131");
    EXPECT_EQ(runningDays(s, day("20260105"), 7), kWeekdays);
    s.exceptions = {{day("20260107"), 2}, {day("20260110"), 1}};  // no Wednesday, a Saturday
    EXPECT_EQ(runningDays(s, day("20260105"), 7), kMon | kTue | kThu | kFri | kSat);
    EXPECT_EQ(runningDays(s, day("20260112"), 7), kWeekdays);  // the next week as the calendar
    // Its calendar begins on the Thursday: the days before are not run.
    EXPECT_EQ(runningDays(weekly(kWeekdays, "20260108", "20260131"), day("20260105"), 7),
              kThu | kFri);
    // One day read: the weekday of that date, or none.
    EXPECT_EQ(runningDays(s, day("20260109"), 1), kFri);
    EXPECT_EQ(runningDays(s, day("20260107"), 1), 0u);
    // Dates alone, outside the days read, count for nothing.
    Service dates;
    dates.exceptions = {{day("20260104"), 1}, {day("20260106"), 1}, {day("20260106"), 2}};
    EXPECT_EQ(runningDays(dates, day("20260105"), 7), 0u);
}

TEST(ChooseDays, TakesTheDaysAskedForOrTheBusiestWeek) {
    Feed feed;
    feed.services = {weekly(kWeekdays, "20260105", "20260201"),
                     weekly(kSat | kSun, "20260119", "20260201")};
    // Three trips a weekday, five a weekend day from the third week: the week of 01-19 runs the
    // most (15 + 10 = 25 against 15).
    const DaysRead busiest = chooseDays(feed, std::nullopt, std::nullopt, {3, 5});
    EXPECT_EQ(dateText(busiest.firstDay), "2026-01-19");
    EXPECT_EQ(busiest.days, 7);
    EXPECT_EQ(busiest.why,
              "the first Monday-to-Sunday week with the most rail trips running (25 runs over "
              "its days)");
    // Without rail trips at the weekend, the first week of the most.
    EXPECT_EQ(dateText(chooseDays(feed, std::nullopt, std::nullopt, {3, 0}).firstDay),
              "2026-01-05");

    const DaysRead date = chooseDays(feed, day("20260110"), std::nullopt, {3, 5});
    EXPECT_EQ(date.days, 1);
    EXPECT_EQ(date.why, "the day given by --date");
    const DaysRead week = chooseDays(feed, std::nullopt, day("20260112"), {3, 5});
    EXPECT_EQ(dateText(week.firstDay), "2026-01-12");
    EXPECT_EQ(week.days, 7);
    try {
        chooseDays(feed, day("20270101"), std::nullopt, {3, 5});
        ADD_FAILURE() << "no OutsideCalendar";
    } catch (const OutsideCalendar& e) {
        EXPECT_STREQ(e.what(),
                     "--date 2027-01-01 is outside the feed's calendar, which runs from "
                     "2026-01-05 to 2026-02-01");
    }
    EXPECT_THROW(chooseDays(Feed{}, std::nullopt, std::nullopt, {}), FeedError);
    EXPECT_THROW(chooseDays(Feed{}, std::nullopt, day("20260105"), {}), OutsideCalendar);
}

}  // namespace
}  // namespace tavimo::gtfs
