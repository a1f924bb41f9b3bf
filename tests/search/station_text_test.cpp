// Odd station texts typed into the form: texts are compared whole and exactly, so each finds no
// line, with the same two messages, and the form keeps the text as typed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "search/train_search.h"
#include "tests/support/fake_form.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::FakeForm;
using testing::TempFolder;
using Lines = std::vector<std::string>;

// 가평 (0150) to 남춘천 (0152) is read from DownData_13.txt alone.
const std::string kFile = "0000\t0002/\n0000\t0101/\n0150\t0810/\n0152\t0835/\n=\n";
const std::string kHeader =
    "열차번호 : 출발時 : 도착時 :  열차\n=================================\n";
const Lines kNoLine = {"Info: 열차를 찾을 수 없습니다.", "Tavimo: 열차가 없습니다."};

std::u16string megabyte(std::u16string_view start) {
    std::u16string text(start);
    text.resize(512 * 1024, u'가');  // 1 MB of 16-bit characters
    return text;
}

struct TextCase {
    const char* name;
    std::u16string departure;
    std::u16string arrival;
};

const TextCase kTexts[] = {
    {"TrailingBlank", u"가평 ", u"남춘천"},
    {"LeadingBlank", u"가평", u" 남춘천"},
    {"Tab", u"가\t평", u"남춘천"},
    {"LineBreak", u"가평", u"남춘천\r\n"},
    {"Nul", std::u16string(u"가평\0", 3), u"남춘천"},
    {"Delete", u"가평\x7F", u"남춘천"},
    {"LoneHighSurrogate", u"\xD800", u"남춘천"},
    {"LoneLowSurrogateAfterAName", u"가평", u"남춘천\xDC00"},
    {"SurrogatesReversed", u"\xDC00\xD800가평", u"남춘천"},
    {"PastedMegabyte", megabyte(u""), u"남춘천"},
    {"MegabyteAfterAName", u"가평", megabyte(u"남춘천")},
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class StationText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StationText, FindsNoLineAndKeepsTheText) {
    const TextCase& c = GetParam();
    TempFolder folder;
    folder.write("DownData_13.txt", kFile);
    FakeForm form;
    form.timetableFolder = folder.path();
    form.departureEdit = c.departure;
    form.arrivalEdit = c.arrival;
    initialUpdate(form, 8);
    runSearch(form);
    EXPECT_EQ(form.messageTexts(), kNoLine);
    EXPECT_EQ(form.listText(), kHeader);
    EXPECT_EQ(form.departureName, c.departure);
    EXPECT_EQ(form.arrivalName, c.arrival);
}

INSTANTIATE_TEST_SUITE_P(Search, StationText, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace tavimo
