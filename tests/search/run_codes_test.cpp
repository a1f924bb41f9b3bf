// The RunCode table and its quick look-up by cell.

#include "search/run_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace tavimo {
namespace {

Cell cellOf(std::u16string_view text) {
    return Cell{{text[0], text[1], text[2], text[3]}};
}

TEST(RunCodes, LabelsAndClasses) {
    EXPECT_EQ(toUtf8(runCodeLabel(u"1110")->label), "(무)ABC");
    EXPECT_EQ(toUtf8(runCodeLabel(u"0021")->label), "(새)D");
    EXPECT_EQ(toUtf8(runCodeLabel(u"1012")->trainClass), "KTX");
    EXPECT_EQ(toUtf8(runCodeLabel(u"0003")->trainClass), "통일호");
    EXPECT_FALSE(runCodeLabel(u"1100"));
    EXPECT_FALSE(runCodeLabel(u"000"));
    EXPECT_FALSE(runCodeLabel(u"00000"));
}

// The scan finds a column's class by cell; it must agree with the table for every code in it
// and find nothing for cells outside it, digits past 3 and non-digits included.
TEST(RunCodes, LookUpByCellAgreesWithTheTable) {
    for (const RunCode& row : kRunCodes) {
        const RunCodeInfo* found = findRunCode(cellOf(row.code));
        ASSERT_NE(found, nullptr) << toUtf8(row.code);
        EXPECT_EQ(found->label, row.info.label);
        EXPECT_EQ(found->trainClass, row.info.trainClass);
    }
    for (const std::u16string_view odd :
         {u"1100", u"3333", u"0004", u"4000", u"000/", u"000:", u"9999", u"00 0", u"０000"}) {
        EXPECT_EQ(findRunCode(cellOf(odd)), nullptr) << toUtf8(odd);
        EXPECT_FALSE(runCodeLabel(odd)) << toUtf8(odd);
    }
}

}  // namespace
}  // namespace tavimo
