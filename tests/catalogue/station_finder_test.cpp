#include "catalogue/station_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/line_station_table.h"
#include "catalogue/name_matching.h"
#include "common/text.h"

namespace tavimo {
namespace {

std::vector<std::u16string_view> names(const std::vector<const StationSummary*>& stations) {
    std::vector<std::u16string_view> out;
    for (const StationSummary* station : stations)
        out.push_back(station->name);
    return out;
}

TEST(CatalogueStations, EveryNameOnceWithItsCodeAndLines) {
    const std::vector<StationSummary>& stations = catalogueStations();
    EXPECT_EQ(stations.size(), 319u);
    EXPECT_TRUE(std::is_sorted(stations.begin(), stations.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    // Every stop row is one of a station's lines, and nothing else is.
    std::size_t stopRows = 0;
    for (const LineStationRow& row : lineStationTable()) {
        if (isHeaderRow(row))
            continue;
        ++stopRows;
        const auto it = std::find_if(stations.begin(), stations.end(),
                                     [&](const auto& s) { return s.name == row.stationName; });
        ASSERT_NE(it, stations.end());
        EXPECT_EQ(it->code, row.stationCode);
        EXPECT_NE(std::find(it->lines.begin(), it->lines.end(), row.line), it->lines.end());
    }
    EXPECT_EQ(stopRows, 922u);

    const auto dongdaegu = std::find_if(stations.begin(), stations.end(),
                                        [](const auto& s) { return s.name == u"동대구"; });
    ASSERT_NE(dongdaegu, stations.end());
    EXPECT_EQ(dongdaegu->code, u"0015");
    EXPECT_EQ(dongdaegu->lines,
              (std::vector<std::int32_t>{0, 5, 8, 10, 14, 15, 16, 20, 21, 22, 23, 27}));
    // 순천 stands twice in a row on line 29; it is one line all the same.
    const auto suncheon = std::find_if(stations.begin(), stations.end(),
                                       [](const auto& s) { return s.name == u"순천"; });
    ASSERT_NE(suncheon, stations.end());
    EXPECT_EQ(std::count(suncheon->lines.begin(), suncheon->lines.end(), 29), 1);

    EXPECT_TRUE(isCatalogueStation(u"천안아산"));
    EXPECT_FALSE(isCatalogueStation(u"천안아"));
    EXPECT_FALSE(isCatalogueStation(u"경부선"));  // a line's name, not a station
    EXPECT_FALSE(isCatalogueStation(u"0005"));
    EXPECT_FALSE(isCatalogueStation(u"가야"));  // in the picker's index only
}

TEST(InitialConsonant, OfEverySyllableBlockEdge) {
    EXPECT_EQ(initialConsonant(u'가'), u'ㄱ');
    EXPECT_EQ(initialConsonant(u'깋'), u'ㄱ');  // the last syllable of ㄱ
    EXPECT_EQ(initialConsonant(u'까'), u'ㄲ');
    EXPECT_EQ(initialConsonant(u'동'), u'ㄷ');
    EXPECT_EQ(initialConsonant(u'쌍'), u'ㅆ');
    EXPECT_EQ(initialConsonant(u'힣'), u'ㅎ');
    EXPECT_EQ(initialConsonant(u'ㄱ'), u'ㄱ');
    EXPECT_EQ(initialConsonant(u'K'), u'K');
}

struct FindCase {
    const char* name;
    std::u16string query;
    std::vector<std::u16string_view> expected;  // the first names found, in order
    std::size_t count;
};

// The case's name, so that a test's name reads as the case, not its bytes.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindStations : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindStations, ByPartOrInitials) {
    const FindCase& c = GetParam();
    const std::vector<std::u16string_view> found = names(findStations(c.query));
    EXPECT_EQ(found.size(), c.count);
    const std::vector<std::u16string_view> first(
        found.begin(),
        found.begin() + static_cast<std::ptrdiff_t>(std::min(found.size(), c.expected.size())));
    EXPECT_EQ(first, c.expected);
}

const FindCase kFindCases[] = {
    {"Exact", u"동대구", {u"동대구"}, 1},
    {"PartOfNames", u"대구", {u"대구", u"동대구"}, 2},
    {"Initials", u"ㄷㄷㄱ", {u"동대구"}, 1},
    // Names that begin with the query come first.
    {"InitialsPrefixFirst",
     u"ㅊㅇ",
     {u"창원", u"천안", u"천안아산", u"천원", u"철암", u"춘양", u"신창원", u"조치원"},
     8},
    {"SyllableAndInitial", u"천ㅇㅇ", {u"천안아산"}, 1},
    {"DoubledInitial", u"ㅆ", {u"쌍용"}, 1},
    {"ConjoiningInitials", u"\u1103\u1103\u1100", {u"동대구"}, 1},
    {"Latin", u"KTX", {}, 0},
    {"Romanized", u"Dong-daegu", {u"동대구"}, 1},
    {"PartOfRomanized", u"daegu", {u"대구", u"동대구"}, 2},
    {"RomanizedBySyllable", u"imseongri", {u"임성리"}, 1},
    {"OneJamoOff", u"서을", {u"서울"}, 1},
    {"Nothing", u"없는역", {}, 0},
    {"LongerThanAnyName", u"동대구동대구동대구", {}, 0},
    {"Empty", u"", {u"가수원"}, 319},
};

INSTANTIATE_TEST_SUITE_P(Catalogue, FindStations, ::testing::ValuesIn(kFindCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(NearStations, WhatAMistypedNameMeant) {
    EXPECT_EQ(names(nearStations(u"동대")), (std::vector<std::u16string_view>{u"동대구"}));
    EXPECT_EQ(names(nearStations(u"서울역")), (std::vector<std::u16string_view>{u"서울"}));
    // 동대구역 holds both 동대구 and 대구; the longer name is what was meant.
    EXPECT_EQ(names(nearStations(u"동대구역")), (std::vector<std::u16string_view>{u"동대구"}));
    EXPECT_TRUE(nearStations(u"").empty());
    // A romanized name, and names one or two jamo off, nearest first.
    EXPECT_EQ(names(nearStations(u"Seoul")), (std::vector<std::u16string_view>{u"서울"}));
    EXPECT_EQ(names(nearStations(u"서을")), (std::vector<std::u16string_view>{u"서울"}));
    const std::vector<std::u16string_view> busan = names(nearStations(u"부싼"));
    ASSERT_FALSE(busan.empty());
    EXPECT_EQ(busan.front(), u"부산");
    EXPECT_TRUE(nearStations(u"Xyzzy").empty());
    EXPECT_TRUE(nearStations(u"없는역없는역").empty());
    EXPECT_TRUE(nearStations(std::u16string(1 << 16, u'서')).empty());
}

TEST(StationOfTypedName, ANameOrTheOneStationOfARomanization) {
    EXPECT_EQ(stationOfTypedName(u"서울"), u"서울");
    EXPECT_EQ(stationOfTypedName(u"seoul"), u"서울");
    EXPECT_EQ(stationOfTypedName(u"Dong-Daegu"), u"동대구");
    EXPECT_EQ(stationOfTypedName(u"CHEONAN"), u"천안");  // not 천안아산
    EXPECT_EQ(stationOfTypedName(u"imseongri"), u"임성리");
    EXPECT_EQ(stationOfTypedName(u"seou"), std::nullopt);  // a part names no station
    EXPECT_EQ(stationOfTypedName(u"서을"), std::nullopt);  // a near name is only a hint
    EXPECT_EQ(stationOfTypedName(u""), std::nullopt);
    // Every station is named by its own romanization, and by no other station's.
    for (const StationSummary& station : catalogueStations()) {
        const std::string roman = romanized(station.name);
        EXPECT_EQ(stationOfTypedName(fromUtf8(roman)), station.name) << roman;
    }
}

}  // namespace
}  // namespace tavimo
