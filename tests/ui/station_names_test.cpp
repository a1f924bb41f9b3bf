// The station edits and fields keep the names the user chose through a look-up, a renewed
// document and a cancelled picker: the look-up turns them into codes for its scan only.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "tests/ui/app_fixture.h"
#include "win/platform.h"

namespace tavimo {
namespace {

using testing::AppFixture;
using testing::byName;

class StationNames : public AppFixture {
  protected:
    void lookUp() { QTest::mouseClick(button("조회하기"), Qt::LeftButton); }
};

TEST_F(StationNames, CtrlNAfterALookUpShowsTheNamesAndLooksUpTheSameTrains) {
    lookUp();
    const std::string first = listText();
    ASSERT_NE(first.find("1003      : 0705   : 0805   : 새마을\n"), std::string::npos);
    EXPECT_EQ(toUtf8(view->departureName), "수원");
    EXPECT_EQ(toUtf8(view->arrivalName), "대전");

    QTest::keyClick(app->mainWindow(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(departureEdit()->text().toStdString(), "수원");
    EXPECT_EQ(arrivalEdit()->text().toStdString(), "대전");
    messages.clear();
    lookUp();
    EXPECT_TRUE(messages.empty()) << messageTexts().front();
    // The renewed document added a header block above; the trains are those of the first time.
    EXPECT_EQ(listText().substr(listText().size() - first.size()), first);
}

TEST_F(StationNames, ACancelledPickerKeepsAStationThatSharesItsCode) {
    // 천안아산 shares code 0005 with 천안, the first name of that code; 천안아산 to 대전 is
    // line 16 alone, in its Down file.
    writeFile("DownData_16.txt", testing::timetableFile({
                                     {"0000", "0002", "0002"},
                                     {"0000", "0101", "0103"},
                                     {"0005", "0740", "0840"},
                                     {"0010", "0803", "0903"},
                                 }));
    departureEdit()->setText(QStringLiteral("천안아산"));
    lookUp();
    const std::string first = listText();
    ASSERT_NE(first.find("0101      : 0740   : 0803   : KTX\n"), std::string::npos);

    win::setModalDialogHook([](QDialog& dialog) {
        QTest::mouseClick(byName<QPushButton>(dialog, QStringLiteral("취 소")), Qt::LeftButton);
    });
    QTest::mouseClick(button("출 발 역 찾기"), Qt::LeftButton);
    win::setModalDialogHook({});
    EXPECT_EQ(departureEdit()->text().toStdString(), "천안아산");

    messages.clear();
    lookUp();
    EXPECT_TRUE(messages.empty()) << messageTexts().front();
    EXPECT_EQ(listText(), first);
}

}  // namespace
}  // namespace tavimo
