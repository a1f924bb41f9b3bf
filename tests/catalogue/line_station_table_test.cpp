/*
 * Pins the contents of the built-in table of lines and stations, where each line is a header row
 * followed by its stops. The tests check fixed row numbers, the numbering within each line, the
 * totals of distinct names and codes, and which row comes first for a code that several rows
 * share. Inserting, removing or reordering rows therefore breaks the expectations here, even if
 * the table stays consistent in itself.
 */
#include "catalogue/line_station_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"

namespace tavimo {
namespace {

// Neither helper checks the row number, so callers must stay below the table's size. The UTF-8
// result lets a failed comparison print readable text.
std::string name(std::size_t row) {
    return toUtf8(lineStationTable()[row].stationName);
}
std::string code(std::size_t row) {
    return toUtf8(lineStationTable()[row].stationCode);
}

TEST(LineStationTable, EndsAndHeaderRows) {
    const auto rows = lineStationTable();
    // Fatal on failure, since the checks below read rows up to 949 directly.
    ASSERT_EQ(rows.size(), kLineStationRowCount);
    EXPECT_EQ(name(0), "경부선");
    EXPECT_EQ(code(0), "0000");
    EXPECT_EQ(rows[0].position, 100u);
    EXPECT_EQ(name(1), "서울");
    EXPECT_EQ(rows[1].position, 0u);
    EXPECT_EQ(name(949), "여수");
    EXPECT_EQ(code(949), "0053");
    EXPECT_EQ(rows[949].position, 47u);
    EXPECT_EQ(rows[949].line, 29);

    // One row number per line, 28 in all. The last header, 901, agrees with the final row above:
    // 949 - 901 - 1 = 47, its position.
    const std::vector<std::size_t> expectedHeaders = {
        0,   46,  89,  130, 160, 209, 218, 241, 251, 292, 328, 354, 391, 408,
        426, 453, 463, 475, 491, 556, 614, 660, 701, 726, 740, 799, 846, 901};
    std::vector<std::size_t> headers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (isHeaderRow(rows[i]))
            headers.push_back(i);
    }
    EXPECT_EQ(headers, expectedHeaders);

    // Every header is followed by its line's stops, numbered from 0 without gaps.
    for (std::size_t h : headers) {
        SCOPED_TRACE(h);
        EXPECT_EQ(rows[h].position, 100u + static_cast<std::uint32_t>(rows[h].line));
        // Two lines have headers that carry a code other than 0000, so a header can't be
        // recognized by its code alone.
        const char* expectedCode = rows[h].line == 26   ? "0190"
                                   : rows[h].line == 27 ? "0115"
                                                        : "0000";
        EXPECT_EQ(code(h), expectedCode);
        // Stops at the next header or the table's end. After header 46, row 47 must have position
        // 47 - 46 - 1 = 0.
        for (std::size_t i = h + 1; i < rows.size() && !isHeaderRow(rows[i]); ++i) {
            ASSERT_EQ(rows[i].line, rows[h].line);
            ASSERT_EQ(rows[i].position, i - h - 1);
        }
    }
}

TEST(LineStationTable, Totals) {
    std::set<std::u16string_view> names, codes;
    std::map<std::u16string_view, std::set<std::u16string_view>> codesOfName;
    std::set<int> lines;
    for (const LineStationRow& row : lineStationTable()) {
        lines.insert(row.line);
        // The line is counted before this skip, but header names and codes stay out of the station
        // totals.
        if (isHeaderRow(row))
            continue;
        names.insert(row.stationName);
        codes.insert(row.stationCode);
        codesOfName[row.stationName].insert(row.stationCode);
    }
    EXPECT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines.count(18) + lines.count(19), 0u);
    EXPECT_EQ(names.size(), 319u);
    // One fewer than the names: as each name has a single code, exactly one code belongs to two
    // names.
    EXPECT_EQ(codes.size(), 318u);
    for (const auto& [n, c] : codesOfName)
        EXPECT_EQ(c.size(), 1u) << toUtf8(n);

    // No name, header names included, is all digits: so no name ever equals a code.
    for (const LineStationRow& row : lineStationTable()) {
        EXPECT_FALSE(std::all_of(row.stationName.begin(), row.stationName.end(), [](char16_t c) {
            return c >= u'0' && c <= u'9';
        })) << toUtf8(row.stationName);
    }
}

TEST(LineStationTable, FirstRowOfSharedCodes) {
    auto firstWithCode = [](std::u16string_view c) {
        const auto rows = lineStationTable();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].stationCode == c)
                return i;
        }
        return rows.size();
    };
    EXPECT_EQ(firstWithCode(u"0000"), 0u);
    // Row 161 is the stop right after header 160, so a search by this code meets a station before
    // the header that also carries it. The same holds for 0115 at row 252.
    EXPECT_EQ(firstWithCode(u"0190"), 161u);
    EXPECT_EQ(firstWithCode(u"0115"), 252u);
    EXPECT_EQ(firstWithCode(u"0005"), 9u);
    EXPECT_EQ(name(9), "천안");
    // A name may recur on different lines, as in rows 467 and 479, or in adjacent rows of one
    // line, as 순천 does.
    EXPECT_EQ(name(467), "천안아산");
    EXPECT_EQ(name(479), "천안아산");
    EXPECT_EQ(name(944), "순천");
    EXPECT_EQ(name(945), "순천");
}

TEST(LineStationTable, LineNames) {
    EXPECT_EQ(toUtf8(lineName(0)), "경부선");
    EXPECT_EQ(toUtf8(lineName(16)), "KTXKB");
    EXPECT_EQ(toUtf8(lineName(29)), "호남경전전라");
    // An unused line number and a negative one both give an empty name.
    EXPECT_TRUE(lineName(18).empty());
    EXPECT_TRUE(lineName(-1).empty());
}

}  // namespace
}  // namespace tavimo
