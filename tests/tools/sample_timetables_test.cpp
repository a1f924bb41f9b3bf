// The bundled sample timetables in data/TimeData, file by file and through the look-ups a
// traveller tries first.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/line_station_table.h"
#include "check/check.h"
#include "common/text.h"
#include "search/run_codes.h"
#include "search/train_search.h"
#include "tests/support/fake_form.h"
#include "timetable/timetable_file.h"
#include "timetable/timetable_files.h"

namespace tavimo {
namespace {

using testing::FakeForm;

struct FileCase {
    int line;
    Direction direction;
};

void PrintTo(const FileCase& file, std::ostream* out) {
    *out << directionName(file.direction) << " file of line " << file.line;
}

std::vector<FileCase> everyFile() {
    std::vector<FileCase> files;
    for (const TimetableFileId& file : kTimetableFiles)
        files.push_back({file.line, file.direction});
    return files;
}

std::string fileCaseName(const ::testing::TestParamInfo<FileCase>& info) {
    const int line = info.param.line;
    return std::string(directionName(info.param.direction)) + "_" + std::to_string(line / 10) +
           std::to_string(line % 10);
}

// The stops of a line as its files list them: Down order, a station listed twice in a row
// (순천 on line 29) written once.
std::vector<std::u16string> expectedCodes(int line, Direction direction) {
    std::vector<std::u16string> codes;
    for (const LineStationRow& row : lineStationTable()) {
        if (row.line != line || isHeaderRow(row))
            continue;
        if (codes.empty() || codes.back() != row.stationCode)
            codes.emplace_back(row.stationCode);
    }
    if (direction == Direction::Up)
        std::reverse(codes.begin(), codes.end());
    return codes;
}

int number(std::u16string_view cell) {
    int value = 0;
    for (char16_t unit : cell)
        value = value * 10 + (unit - u'0');
    return value;
}

class SampleFile : public ::testing::TestWithParam<FileCase> {
  protected:
    void SetUp() override {
        const FileCase& file = GetParam();
        openTimetableFile(form->timetableFile, TAVIMO_SAMPLE_TIMETABLES, file.line, file.direction,
                          *form);
        ASSERT_TRUE(readTimetableFile(form->timetableFile, form->grid, *form));
        ASSERT_TRUE(form->messages.empty()) << form->messageTexts()[0];
        while (trains + 1 < kGridColumns && grid().text(0, trains + 1) != kNoStop)
            ++trains;
    }
    const TimetableGrid& grid() const { return form->grid; }

    std::unique_ptr<FakeForm> form = std::make_unique<FakeForm>();
    int trains = 0;  // columns 1..trains hold trains
};

// The validator finds nothing in the set: every file reads, every stop of its line has a row and
// every train a known RunCode and valid times in the order it runs.
TEST(SampleTimetables, TheValidatorFindsNothing) {
    std::ostringstream out;
    const check::FolderResult result = check::checkFolder(TAVIMO_SAMPLE_TIMETABLES, out);
    EXPECT_EQ(result.errors, 0u) << out.str();
    EXPECT_EQ(result.warnings, 0u) << out.str();
    EXPECT_EQ(out.str(), "checked 56 of 56 timetable files: 0 errors, 0 warnings\n");
}

// The rows are exactly the line's stops, in the order the file's trains run them, and nothing
// after them.
TEST_P(SampleFile, HasARowForEveryStopOfItsLineInOrder) {
    const std::vector<std::u16string> codes = expectedCodes(GetParam().line, GetParam().direction);
    ASSERT_LE(codes.size(), 98u);
    for (int r = 0; r < kGridRows - 2; ++r) {
        const std::u16string_view code = grid().text(r + 2, 0);
        if (static_cast<std::size_t>(r) < codes.size()) {
            EXPECT_EQ(toUtf8(code), toUtf8(codes[static_cast<std::size_t>(r)])) << "row " << r + 2;
        } else {
            EXPECT_EQ(code, kNoStop) << "row " << r + 2;
        }
    }
}

// What the validator leaves to the generator: every file has trains, KTX trains run on the two
// KTX lines alone, and Down trains have odd numbers, Up trains even ones.
TEST_P(SampleFile, HasTrainsOfItsLinesClassesAndDirection) {
    const int line = GetParam().line;
    const bool ktxLine = line == 16 || line == 17;
    ASSERT_GT(trains, 0);
    for (int c = 1; c <= trains; ++c) {
        SCOPED_TRACE("train in column " + std::to_string(c));
        const std::optional<RunCodeInfo> runCode = runCodeLabel(grid().text(0, c));
        ASSERT_TRUE(runCode) << toUtf8(grid().text(0, c));
        EXPECT_EQ(runCode->trainClass == u"KTX", ktxLine);
        EXPECT_EQ(number(grid().text(1, c)) % 2 == 1, GetParam().direction == Direction::Down);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, SampleFile, ::testing::ValuesIn(everyFile()), fileCaseName);

// Each class keeps to its block of train numbers, and no number serves two trains. A train
// that runs along several lines stands in each of their files under its one number.
TEST(SampleTimetables, TrainNumbersAreUniqueAndInTheirClassRange) {
    const std::map<std::u16string_view, std::pair<int, int>> ranges = {{u"KTX", {100, 999}},
                                                                       {u"새마을", {1000, 1199}},
                                                                       {u"무궁화", {1200, 1799}},
                                                                       {u"통일호", {1800, 1999}}};
    std::map<int, std::pair<std::u16string, std::string>> seen;  // number: RunCode, file
    auto form = std::make_unique<FakeForm>();
    for (const FileCase& file : everyFile()) {
        const std::string name = *timetableFileName(file.line, file.direction);
        openTimetableFile(form->timetableFile, TAVIMO_SAMPLE_TIMETABLES, file.line, file.direction,
                          *form);
        ASSERT_TRUE(readTimetableFile(form->timetableFile, form->grid, *form)) << name;
        for (int c = 1; c < kGridColumns && form->grid.text(0, c) != kNoStop; ++c) {
            const auto runCode = runCodeLabel(form->grid.text(0, c));
            ASSERT_TRUE(runCode) << name;
            const int value = number(form->grid.text(1, c));
            const auto [low, high] = ranges.at(runCode->trainClass);
            EXPECT_TRUE(value >= low && value <= high) << name << ": " << value;
            const std::u16string code(form->grid.text(0, c));
            const auto [where, fresh] = seen.emplace(value, std::pair{code, name});
            EXPECT_TRUE(fresh || (where->second.first == code && where->second.second != name))
                << value << " in " << name << " and " << where->second.second;
        }
    }
}

struct LookupCase {
    const char* name;
    std::u16string_view from;
    std::u16string_view to;
    int trainClass;  // position in the class combo
};

constexpr LookupCase kLookups[] = {
    {"SuwonDaejeon", u"수원", u"대전", 0},
    {"SeoulBusan", u"서울", u"부산", 0},
    {"SeoulBusanKtx", u"서울", u"부산", 1},
    {"YongsanMokpo", u"용산", u"목포", 0},
    {"CheongnyangniGangneung", u"청량리", u"강릉", 0},
    {"SeoulSeoul", u"서울", u"서울", 0},
    {"SuncheonYeosu", u"순천", u"여수", 0},
};

void PrintTo(const LookupCase& lookup, std::ostream* out) {
    *out << toUtf8(lookup.from) << " to " << toUtf8(lookup.to) << ", class position "
         << lookup.trainClass;
}

class SampleLookup : public ::testing::TestWithParam<LookupCase> {
  protected:
    // The number of trains a look-up lists at HH:00, after checking that it showed nothing.
    int listedAt(int hour) {
        auto form = std::make_unique<FakeForm>();
        form->timetableFolder = TAVIMO_SAMPLE_TIMETABLES;
        form->departureEdit = GetParam().from;
        form->arrivalEdit = GetParam().to;
        form->selection = {GetParam().trainClass, hour, 0};
        runSearch(*form);
        EXPECT_TRUE(form->messages.empty()) << form->messageTexts()[0];
        int listed = 0;
        for (const ResultSlot& slot : form->resultSlots)
            listed += slot.holdsTrain();
        return listed;
    }
};

// A traveller finds a full page from the first trains of the morning into the evening, 08:00
// among them.
TEST_P(SampleLookup, ListsSevenTrainsFromFiveToSeventeen) {
    for (int hour = 5; hour <= 17; ++hour)
        EXPECT_EQ(listedAt(hour), 7) << hour << ":00";
}

INSTANTIATE_TEST_SUITE_P(Shipped, SampleLookup, ::testing::ValuesIn(kLookups),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tavimo
