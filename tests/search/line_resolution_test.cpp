#include "search/line_resolution.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>

#include "catalogue/line_station_table.h"
#include "common/text.h"
#include "tests/support/fake_form.h"

namespace tavimo {
namespace {

std::uint32_t bits(std::initializer_list<int> lines) {
    std::uint32_t mask = 0;
    for (int n : lines)
        mask |= std::uint32_t{1} << n;
    return mask;
}

struct PairCase {
    const char* name;
    const char* departure;
    const char* arrival;
    std::uint32_t down;
    std::uint32_t up;
};

// Failures name the row, not its bytes.
void PrintTo(const PairCase& row, std::ostream* out) {
    *out << row.name;
}

const PairCase kPairs[] = {
    {"SeoulDaejeon", "서울", "대전", bits({0, 16, 20, 21, 22, 23}), 0},
    {"DaejeonSeoul", "대전", "서울", 0, bits({0, 16, 20, 21, 22, 23})},
    {"SeoulBusan", "서울", "부산", bits({0, 16}), 0},
    {"SeoulSeoul", "서울", "서울", bits({0, 6, 16, 20, 21, 22, 23, 24}),
     bits({0, 6, 16, 20, 21, 22, 23, 24})},
    {"SuncheonYeosu", "순천", "여수", bits({2, 29}), 0},
    {"JeonuiSuncheon", "전의", "순천", bits({2, 20, 29}), 0},
    {"SuncheonSuncheon", "순천", "순천", bits({2, 4, 20, 26, 29}), bits({2, 4, 20, 26, 29})},
    {"CheonanAsanDaejeon", "천안아산", "대전", bits({16}), 0},
    // Down is defined per line: line 29 runs the other way over this stretch.
    {"SuncheonSeogwangju", "순천", "서광주", bits({4, 26}), bits({29})},
    {"LineNameIsNoStation", "경부선", "대전", 0, 0},
    {"TrailingBlank", "서울 ", "대전", 0, 0},
    {"EmptyDeparture", "", "대전", 0, 0},
    {"EmptyArrival", "서울", "", 0, 0},
    {"NoCommonLine", "가평", "여수", 0, 0},
    {"PickerOnlyStation", "가야", "서울", 0, 0},
};

class LineResolution : public ::testing::TestWithParam<PairCase> {};

TEST_P(LineResolution, MasksAndMessage) {
    const PairCase& c = GetParam();
    testing::FakeForm form;
    form.upLineMask = form.downLineMask = 0xFFFFFFFF;  // cleared by every resolution
    form.departureName = fromUtf8(c.departure);
    form.arrivalName = fromUtf8(c.arrival);
    resolveLines(form);
    EXPECT_EQ(form.downLineMask, c.down);
    EXPECT_EQ(form.upLineMask, c.up);
    const bool none = c.down == 0 && c.up == 0;
    EXPECT_EQ(form.messageTexts(), none ? std::vector<std::string>{"Info: 열차를 찾을 수 없습니다."}
                                        : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Catalogue, LineResolution, ::testing::ValuesIn(kPairs),
                         [](const auto& row) { return std::string(row.param.name); });

struct ConversionCase {
    const char* in;
    const char* code;  // after namesToCodes
    const char* back;  // after codesToNames of that
};

TEST(StationConversion, FirstRowInTableOrderDecides) {
    const ConversionCase cases[] = {
        {"수원", "0003", "수원"},       {"대전", "0010", "대전"},
        {"천안아산", "0005", "천안"},  // a code shared by two names comes back as the first
        {"경부선", "0000", "경부선"},  // header rows take part
        {"부전", "0190", "부전"},      // before line 26's header with the same code
        {"강릉", "0115", "강릉"},       {"0003", "0003", "수원"},  // a code is no name and stays
        {"없는역", "없는역", "없는역"}, {"", "", ""},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.in);
        std::u16string departure = fromUtf8(c.in);
        std::u16string arrival = fromUtf8(c.in);
        namesToCodes(departure, arrival);
        EXPECT_EQ(toUtf8(departure), c.code);
        EXPECT_EQ(toUtf8(arrival), c.code);
        codesToNames(departure, arrival);
        EXPECT_EQ(toUtf8(departure), c.back);
        EXPECT_EQ(toUtf8(arrival), c.back);
    }
}

// The resolution as a plain reading of its rule: from every stop row of `outer`, scan the rest
// of the table for the first stop row of `inner`; a bit when that row lies on the same line.
std::uint32_t fullScanPass(std::u16string_view outer, std::u16string_view inner) {
    const auto rows = lineStationTable();
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (isHeaderRow(rows[i]) || rows[i].stationName != outer)
            continue;
        for (std::size_t j = i; j < rows.size(); ++j) {
            if (isHeaderRow(rows[j]) || rows[j].stationName != inner)
                continue;
            if (rows[j].line == rows[i].line)
                mask |= std::uint32_t{1} << rows[i].line;
            break;
        }
    }
    return mask;
}

TEST(FindLines, AgreesWithTheFullTableScan) {
    // Every station on three lines or more (where the scans differ most), every ninth of the
    // rest, a line name and texts that match nothing, each pair both ways.
    std::map<std::u16string_view, std::set<int>> lines;
    for (const LineStationRow& row : lineStationTable()) {
        if (!isHeaderRow(row))
            lines[row.stationName].insert(row.line);
    }
    std::vector<std::u16string> names = {u"경부선", u"", u"서울 ", u"없는역", u"0003"};
    int k = 0;
    for (const auto& [name, on] : lines) {
        if (on.size() > 2 || k++ % 9 == 0)
            names.emplace_back(name);
    }
    for (const std::u16string& departure : names) {
        for (const std::u16string& arrival : names) {
            const LineMasks masks = findLines(departure, arrival);
            ASSERT_EQ(masks.down, fullScanPass(departure, arrival))
                << toUtf8(departure) << " -> " << toUtf8(arrival);
            ASSERT_EQ(masks.up, fullScanPass(arrival, departure))
                << toUtf8(departure) << " -> " << toUtf8(arrival);
        }
    }
}

}  // namespace
}  // namespace tavimo
