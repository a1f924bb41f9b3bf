/*
 * Runs whole look-ups on small timetable files written to a temporary folder and checks the list,
 * messages and slots they leave on a fake form. A test writes its files first, sets the form's
 * fields or positions, then calls runSearch, which reads the files at that moment. In the written
 * grids the first row holds RunCodes, the second train numbers, and the others a station code
 * followed by that station's times. One group of fixtures uses a station pair served by a single
 * file, the other a pair whose trains are collected from two files in turn. The last tests call
 * two helpers directly.
 */
#include "search/train_search.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "search/search_form.h"
#include "tests/support/fake_form.h"
#include "tests/support/form_on_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/timetable_text.h"

namespace tavimo {
namespace {

using testing::FakeForm;
using testing::TempFolder;
using testing::timetableText;
using Lines = std::vector<std::string>;

// 가평 (0150) to 남춘천 (0152) is served by line 13 alone, in its Down file.
class TrainSearch : public ::testing::Test, protected testing::FormOnFolder {
  protected:
    // The file name decides which line and direction the rows stand for. Writing the same name
    // again replaces the earlier timetable, which tests with several rounds rely on.
    void write(const std::string& name, std::string_view rows) {
        folder.write(name, timetableText(rows));
    }
    // Takes positions in the combo boxes, not shown values. Class 0 means all classes, and the
    // minute position counts tens, so (0, 8, 3) is any train from 08:30.
    void select(int trainClass, int hour, int minute) {
        form.selectPosition(Combo::TrainClass, trainClass);
        form.selectPosition(Combo::Hour, hour);
        form.selectPosition(Combo::Minute, minute);
    }
};

// The search starts at 0800, so train 1951 at 0759 is left out while 0101 at 0800 is in. Four
// trains pass, and the three slots left over become blank lines.
TEST_F(TrainSearch, ListsTheEarliestTrainsInDepartureOrder) {
    write("DownData_13.txt", R"(
        0000 0000 0001 1100 0003 0020
        0000 1201 0101 1901 1951 1301
        0150 0840 0800 0915 0759 3015
        0152 0930 0845 0950 0840 3100
    )");
    runSearch(form);
    EXPECT_EQ(form.listText(),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "0101      : 0800   : 0845   : 새마을\n"
              "1201      : 0840   : 0930   : 무궁화\n"
              "1901      : 0915   : 0950   : \n"       // a RunCode outside the table: no label
              "1301      : 0015   : 0100   : (무)D\n"  // after midnight, ordered last
              "\n\n\n");
    EXPECT_TRUE(form.messages.empty());
    EXPECT_TRUE(form.trainFound);
    // The slot keeps the cell as read, and only the shown row turns it into 0015. Sorting by the
    // raw text is what puts the train after 0915.
    EXPECT_EQ(toUtf8(form.resultSlots[3].departureKey), "3015");
    EXPECT_EQ(toUtf8(form.resultSlots[4].departureKey), "9999");
    // The codes served the scan only: the station fields keep the names.
    EXPECT_EQ(toUtf8(form.departureName), "가평");
    EXPECT_EQ(toUtf8(form.arrivalName), "남춘천");
}

// The start "083" is a prefix of "0830" and so sorts just before it, while "0829" differs at the
// third character and falls below. Train 1201 is therefore the only one dropped.
TEST_F(TrainSearch, StartTimeComparesAsText) {
    write("DownData_13.txt", R"(
        0000 0000 0000 0000 0000
        0000 1201 1203 1205 1207
        0150 0829 0830 0839 3000
        0152 0900 0900 0900 3010
    )");
    select(0, 8, 3);  // 08:30 is "083"
    runSearch(form);
    EXPECT_EQ(form.listText(),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1203      : 0830   : 0900   : 무궁화\n"
              "1205      : 0839   : 0900   : 무궁화\n"
              "1207      : 0000   : 0010   : 무궁화\n"  // "3000" is 00:00 of the next day
              "\n\n\n\n");
}

// Under a chosen class the RunCode must be in the table and belong to that class, so trains 1901
// (1100) and 1902 (0103) appear at none of the four positions.
TEST_F(TrainSearch, ClassFilter) {
    write("DownData_13.txt", R"(
        0000 0000 0002 0003 0001 1112 1100 0103
        0000 1201 0011 1951 1001 0013 1901 1902
        0150 0900 0901 0902 0903 0904 0905 0906
        0152 1000 1001 1002 1003 1004 1005 1006
    )");
    struct Case {
        int position;
        Lines numbers;
    };
    const Case cases[] = {
        {1, {"0011", "0013"}},  // KTX: 0002 and the day code 1112
        {2, {"1001"}},
        {3, {"1201"}},
        {4, {"1951"}},  // 통일호: 0003 only; 0103 is in no class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        select(c.position, 8, 0);
        runSearch(form);
        Lines numbers;
        // The form always has seven slots, so the empty ones have to be passed over before the
        // numbers are compared.
        for (const ResultSlot& slot : form.resultSlots) {
            if (slot.holdsTrain())
                numbers.push_back(toUtf8(slot.trainNumber));
        }
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST_F(TrainSearch, EveryPassingTrainOfAFileIsOffered) {
    // Ten trains pass; the ninth and tenth, in the last columns, leave earliest (trains that
    // overtake). The skipped KTX train in column 2 takes no slot.
    write("DownData_13.txt", R"(
        0000 0000 0002 0000 0000 0000 0000 0000 0000 0000 0000 0000
        0000 1201 0001 1202 1203 1204 1205 1206 1207 1208 1209 1210
        0150 0910 0800 0920 0930 0940 0950 1000 1010 1020 0810 0820
        0152 1000 0900 1010 1020 1030 1040 1050 1100 1110 0900 0910
    )");
    select(3, 8, 0);
    runSearch(form);
    Lines keys;
    for (const ResultSlot& slot : form.resultSlots)
        keys.push_back(toUtf8(slot.departureKey));
    // The first seven trains met fill the slots with 0910 to 1010, and 1020 finds no room. 0810
    // and 0820 must still get in, at the cost of 1010 and 1000.
    EXPECT_EQ(keys, (Lines{"0810", "0820", "0910", "0920", "0930", "0940", "0950"}));
}

// Only the departure orders the list. The three trains at 0900 arrive at 1000, 0950 and 0945 and
// yet keep their column order, while 1203, met third, moves to the top with 0850.
TEST_F(TrainSearch, TrainsLeavingAtTheSameMinuteAreAllListedInTheOrderMet) {
    write("DownData_13.txt", R"(
        0000 0000 0001 0000 0002
        0000 1201 1001 1203 0011
        0150 0900 0900 0850 0900
        0152 1000 0950 0940 0945
    )");
    runSearch(form);
    EXPECT_EQ(form.listText(),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1203      : 0850   : 0940   : 무궁화\n"
              "1201      : 0900   : 1000   : 무궁화\n"
              "1001      : 0900   : 0950   : 새마을\n"
              "0011      : 0900   : 0945   : KTX\n"
              "\n\n\n");
}

// Both departures pass the start time, as "99A0" and "A000" are greater than "0800" as text. An
// empty slot's key is "9999", and 'A' sorts after '9', so neither goes before it. trainFound thus
// depends on a slot being taken, not on a column passing the filter.
TEST_F(TrainSearch, ADepartureAboveEveryEmptySlotIsNoTrain) {
    // A departure cell that sorts above "9999" takes no slot, so nothing was found.
    write("DownData_13.txt", R"(
        0000 0000 0000
        0000 1201 1203
        0150 99A0 A000
        0152 99B0 A100
    )");
    const std::string before = form.listText();
    runSearch(form);
    EXPECT_FALSE(form.trainFound);
    EXPECT_EQ(form.messageTexts(), (Lines{"Tavimo: 열차가 없습니다."}));
    EXPECT_EQ(form.listText(), before);  // the header and the separator only
}

// Each station has two rows, at 0900/0930 and at 0940/1010. A search that stopped at the first
// match would show the earlier pair.
TEST_F(TrainSearch, TheLowerOfTwoRowsWithTheSameCodeIsUsed) {
    write("DownData_13.txt", R"(
        0000 0000
        0000 1201
        0150 0900
        0152 0930
        0150 0940
        0152 1010
    )");
    runSearch(form);
    EXPECT_EQ(toUtf8(resultRowText(form.resultSlots[0])), "1201      : 0940   : 1010   : 무궁화");
}

TEST_F(TrainSearch, ColumnZeroOfRowsZeroAndOneIsSearchedLikeAStationsCode) {
    // Row 1 begins with 가평's code and no station row has it: row 1 stands for 가평, and its
    // train numbers are taken for times there.
    write("DownData_13.txt", R"(
        0000 0000
        0150 1201
        0152 1300
    )");
    runSearch(form);
    EXPECT_EQ(toUtf8(resultRowText(form.resultSlots[0])), "1201      : 1201   : 1300   : 무궁화");
}

// With one station at both ends a single row gives both times, so departure and arrival are equal.
// The Up train at 0905 is met first, but the Down train at 0900 is still listed above it.
TEST_F(TrainSearch, SameStationBothWays) {
    // 가평 to 가평: line 13 in both directions, the Up file first.
    form.departureEdit = form.arrivalEdit = u"가평";
    write("UpData_13.txt", R"(
        0000 0001
        0000 1002
        0150 0905
    )");
    write("DownData_13.txt", R"(
        0000 0000
        0000 1201
        0150 0900
    )");
    runSearch(form);
    EXPECT_EQ(toUtf8(resultRowText(form.resultSlots[0])), "1201      : 0900   : 0900   : 무궁화");
    EXPECT_EQ(toUtf8(resultRowText(form.resultSlots[1])), "1002      : 0905   : 0905   : 새마을");
}

// An empty station matches no line, so no file is read and nothing clears the list. With both
// fields empty only the departure is reported, as the second round of checks stops at the first
// empty field.
TEST_F(TrainSearch, EmptyStationGivesThreeMessagesAndKeepsThePreviousList) {
    form.appendResultLine(u"earlier line");
    const std::string before = form.listText();
    struct Case {
        const char16_t* departure;
        const char16_t* arrival;
        const char* first;
    };
    for (const Case& c : {Case{u"", u"남춘천", "Info: 출발역이 없습니다."},
                          Case{u"가평", u"", "Info: 도착역이 없습니다."},
                          Case{u"", u"", "Info: 출발역이 없습니다."}}) {
        SCOPED_TRACE(c.first);
        // Messages pile up over look-ups, so each case starts from none.
        form.messages.clear();
        form.departureEdit = c.departure;
        form.arrivalEdit = c.arrival;
        runSearch(form);
        EXPECT_EQ(form.messageTexts(),
                  (Lines{c.first, "Info: 열차를 찾을 수 없습니다.", "Tavimo: 열차가 없습니다."}));
        EXPECT_EQ(form.listText(), before);
        EXPECT_FALSE(form.trainFound);
    }
}

// 충주 (0073) to 제천 (0093): Down 12, then Down 24.
class TwoFileSearch : public TrainSearch {
  protected:
    TwoFileSearch() {
        form.departureEdit = u"충주";
        form.arrivalEdit = u"제천";
    }
    static constexpr std::string_view kLine12 = R"(
        0000 0000
        0000 1201
        0073 0900
        0093 0950
    )";
    static constexpr std::string_view kLine24 = R"(
        0000 0001 0000
        0000 1002 1203
        0073 0850 0900
        0093 0930 0955
    )";
};

TEST_F(TwoFileSearch, CollectsAcrossFilesAndListsAThroughTrainOnce) {
    write("DownData_12.txt", kLine12);
    write("DownData_24.txt", kLine24);
    runSearch(form);
    EXPECT_EQ(form.listText(),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1002      : 0850   : 0930   : 새마을\n"
              "1201      : 0900   : 0950   : 무궁화\n"
              "1203      : 0900   : 0955   : 무궁화\n"
              "\n\n\n\n");

    // Train 1201 at 0900 stands in both files: the row met first is the one listed. The same
    // number at another minute is another train.
    write("DownData_24.txt", R"(
        0000 0000 0001
        0000 1201 1201
        0073 0900 0910
        0093 0958 0959
    )");
    runSearch(form);
    EXPECT_EQ(form.listText(),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1201      : 0900   : 0950   : 무궁화\n"
              "1201      : 0910   : 0959   : 새마을\n"
              "\n\n\n\n\n");
}

// The message that no train was found is absent here, because the first file had already filled a
// slot. The list has its full nine lines: two of header and seven slots.
TEST_F(TwoFileSearch, AMissingLaterFileEndsTheLookUpWithWhatWasCollected) {
    write("DownData_12.txt", kLine12);
    runSearch(form);
    EXPECT_EQ(form.messageTexts(),
              (Lines{"Tavimo: Read Data File Error", "Info: GetTimeTable() Error"}));
    EXPECT_EQ(toUtf8(resultRowText(form.resultSlots[0])), "1201      : 0900   : 0950   : 무궁화");
    EXPECT_EQ(form.list.size(), 9u);
}

TEST_F(TwoFileSearch, AMissingFirstFileLeavesThePreviousList) {
    write("DownData_24.txt", kLine24);
    const std::string before = form.listText();
    runSearch(form);
    EXPECT_EQ(form.messageTexts(),
              (Lines{"Tavimo: Read Data File Error", "Info: GetTimeTable() Error",
                     "Tavimo: 열차가 없습니다."}));
    EXPECT_EQ(form.listText(), before);
}

// The first round leaves out the departure's row and the second the arrival's. A file that reads
// well but lacks a station gives no message and does not end the look-up.
TEST_F(TwoFileSearch, AFileWithoutAStationsRowIsSkippedAndTheLookUpGoesOn) {
    for (const char* row : {"0093 0950", "0073 0900"}) {
        SCOPED_TRACE(row);
        write("DownData_12.txt", std::string("0000 0000\n0000 1201\n") + row);
        write("DownData_24.txt", kLine24);
        form.messages.clear();
        runSearch(form);
        EXPECT_TRUE(form.messages.empty());
        EXPECT_EQ(form.listText(),
                  "열차번호 : 출발時 : 도착時 :  열차\n"
                  "=================================\n"
                  "1002      : 0850   : 0930   : 새마을\n"
                  "1203      : 0900   : 0955   : 무궁화\n"
                  "\n\n\n\n\n");
    }
}

TEST_F(TrainSearch, ClearsNineLinesAndLeavesAnyBeyond) {
    write("DownData_13.txt", R"(
        0000 0000
        0000 1201
        0150 0900
        0152 0930
    )");
    runSearch(form);
    initialUpdate(form, 8);  // a renewed document adds a second header block: eleven lines
    ASSERT_EQ(form.list.size(), 11u);
    // Of the eleven lines the top nine go, which leaves the header block added by the renewal. A
    // new block and seven slots follow, so the count is eleven again and the first train stands at
    // index 4.
    runSearch(form);
    EXPECT_EQ(form.list.size(), 11u);
    EXPECT_EQ(toUtf8(form.list[0]), toUtf8(kResultHeader));
    EXPECT_EQ(toUtf8(form.list[2]), toUtf8(kResultHeader));
    EXPECT_EQ(toUtf8(form.list[4]), "1201      : 0900   : 0930   : 무궁화");
}

struct RenewalCase {
    const char* name;
    int renewals;  // initial updates between the two look-ups
    bool secondFile;
    std::string list;
};

void PrintTo(const RenewalCase& row, std::ostream* out) {
    *out << row.name;
}

const std::string kHead = "열차번호 : 출발時 : 도착時 :  열차\n=================================\n";
const std::string kBothFilesRows =
    "1002      : 0850   : 0930   : 새마을\n"
    "1201      : 0900   : 0950   : 무궁화\n"
    "1203      : 0900   : 0955   : 무궁화\n"
    "\n\n\n\n";

// Each file read takes nine lines off the top of the list and appends a header block.
const RenewalCase kRenewals[] = {
    {"NoRenewal", 0, true, kHead + kBothFilesRows},
    // The second file's nine take the block the first left below the renewed one.
    {"OneRenewal", 1, true, kHead + kBothFilesRows},
    // Five renewals leave twelve lines after the first file and three of them after the second.
    {"FiveRenewals", 5, true,
     "=================================\n" + kHead + kHead + kBothFilesRows},
    // The look-up ends at the second file, with the list as the first file left it.
    {"OneRenewalAndNoSecondFile", 1, false,
     kHead + kHead + "1201      : 0900   : 0950   : 무궁화\n\n\n\n\n\n\n"},
};

// WithParamInterface is used instead of TestWithParam because TwoFileSearch already derives from
// ::testing::Test, and a second such base would make the fixture ambiguous.
class ResultListAcrossFiles : public TwoFileSearch,
                              public ::testing::WithParamInterface<RenewalCase> {};

// With r renewals the list starts at 9 + 2r lines. The first file leaves 2r + 2, and the second
// takes up to nine of those and adds two more before the seven slots. For r = 5 that is 19, 12, 5
// and finally 12 lines.
TEST_P(ResultListAcrossFiles, EveryFileReadClearsNineLines) {
    const RenewalCase& c = GetParam();
    write("DownData_12.txt", kLine12);
    write("DownData_24.txt", kLine24);
    runSearch(form);
    ASSERT_EQ(form.list.size(), 9u);
    for (int k = 0; k < c.renewals; ++k)
        initialUpdate(form, 8);
    // Removed only after the first look-up, which needs both files to leave the full nine lines.
    if (!c.secondFile)
        std::filesystem::remove(folder.path() / "DownData_24.txt");
    runSearch(form);
    EXPECT_EQ(form.listText(), c.list);
}

INSTANTIATE_TEST_SUITE_P(Renewals, ResultListAcrossFiles, ::testing::ValuesIn(kRenewals),
                         [](const auto& row) { return std::string(row.param.name); });

// A cell whose hour is 30 or more belongs to the next day and is shown with 30 hours taken off:
// "3105" becomes "0105". Times up to "2359" are shown unchanged.
TEST(TrainSearchParts, DisplayTime) {
    for (const auto& [cell, shown] : {std::pair{u"0000", "0000"},
                                      {u"2359", "2359"},
                                      {u"3000", "0000"},
                                      {u"3015", "0015"},
                                      {u"3105", "0105"}}) {
        EXPECT_EQ(toUtf8(displayTime(cell)), shown) << toUtf8(cell);
    }
}

// Positions -1 and 5 name no class and leave the field alone: empty before any choice, and still
// 새마을 after position 2 has set it.
TEST(TrainSearchParts, ReadTrainClassKeepsTheClassForNoSelection) {
    FakeForm form;
    readTrainClass(form, -1);
    EXPECT_TRUE(form.trainClass.empty());
    readTrainClass(form, 2);
    EXPECT_EQ(toUtf8(form.trainClass), "새마을");
    readTrainClass(form, 5);
    EXPECT_EQ(toUtf8(form.trainClass), "새마을");
}

}  // namespace
}  // namespace tavimo
