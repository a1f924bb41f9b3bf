#include "ui/tavimo_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "res/resource_ids.h"
#include "tests/support/app_fixture.h"

namespace tavimo {
namespace {

using testing::AppFixture;
using testing::byName;

constexpr const char* kHeaderBlock =
    "열차번호 : 출발時 : 도착時 :  열차\n"
    "=================================\n";

class MainForm : public AppFixture {
  protected:
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // The user moves a combo's selection with the arrow keys, as from the keyboard.
    static void userSelect(QComboBox* combo, int position) {
        combo->setFocus();
        while (combo->currentIndex() < position)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > position)
            QTest::keyClick(combo, Qt::Key_Up);
    }
};

TEST_F(MainForm, StartsWithDefaultsAndTheHeader) {
    ASSERT_TRUE(started);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(classCombo()->currentText().toStdString(), "전체 (ABCD:금토일월)");
    EXPECT_EQ(hourCombo()->currentText().toStdString(), "07");
    EXPECT_EQ(minuteCombo()->currentText().toStdString(), "00");
    EXPECT_EQ(departureEdit()->text().toStdString(), "수원");
    EXPECT_EQ(arrivalEdit()->text().toStdString(), "대전");
    EXPECT_EQ(listText(), kHeaderBlock);
    EXPECT_TRUE(messages.empty());

    // The combos hold exactly their initial items.
    EXPECT_EQ(classCombo()->count(), 5);
    ASSERT_EQ(hourCombo()->count(), 24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(hourCombo()->itemText(i), QString::asprintf("%02d", i));
    }
    ASSERT_EQ(minuteCombo()->count(), 6);
    EXPECT_EQ(minuteCombo()->itemText(5).toStdString(), "50");
}

TEST_F(MainForm, EveryControlHasANameAndTheTabOrderIsTheTemplateOrder) {
    const std::vector<std::pair<int, const char*>> expected = {
        {res::kClassCombo, "열차선택"},
        {res::kHourCombo, "출발시간 시"},
        {res::kMinuteCombo, "출발시간 분"},
        {res::kResultList, "조회 결과"},
        {res::kLookUpButton, "조회하기"},
        {res::kDepartureEdit, "출 발 역"},
        {res::kArrivalEdit, "도 착 역"},
        {res::kPickDepartureButton, "출 발 역 찾기"},
        {res::kPickArrivalButton, "도 착 역 찾기"},
        {res::kNextButton, "다음"},
        {res::kPreviousButton, "이전"},
    };
    for (const auto& [id, name] : expected) {
        QWidget* widget = view->control(id);
        ASSERT_NE(widget, nullptr) << id;
        EXPECT_EQ(widget->accessibleName().toStdString(), name) << id;
    }
    // Tab walks the controls in template order, and round to the first again.
    view->control(expected.front().first)->setFocus();
    for (std::size_t i = 1; i <= expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const int id = expected[i % expected.size()].first;
        EXPECT_EQ(QApplication::focusWidget(), view->control(id))
            << "after " << expected[i - 1].second;
    }
}

TEST_F(MainForm, LookUpButtonListsTheTrains) {
    click("조회하기");
    EXPECT_EQ(listText(), std::string(kHeaderBlock) +
                              "1003      : 0705   : 0805   : 새마을\n"
                              "0101      : 0730   : 0820   : KTX\n"
                              "1205      : 0800   : 0900   : 무궁화\n"
                              "1501      : 0830   : 0940   : 통일호\n"
                              "1007      : 0915   : 1015   : 새마을\n"
                              "1209      : 1000   : 1100   : 무궁화\n"
                              "0111      : 1100   : 1150   : KTX\n");
    EXPECT_TRUE(messages.empty()) << messageTexts().front();
    // The stored station texts and the edits keep the names.
    EXPECT_EQ(toUtf8(view->state().departureName), "수원");
    EXPECT_EQ(departureEdit()->text().toStdString(), "수원");
}

TEST_F(MainForm, LookUpReadsClassMinuteAndTypedStations) {
    userSelect(classCombo(), 1);   // KTX
    userSelect(minuteCombo(), 3);  // 30
    click("조회하기");
    EXPECT_EQ(listText(), std::string(kHeaderBlock) +
                              "0101      : 0730   : 0820   : KTX\n"
                              "0111      : 1100   : 1150   : KTX\n"
                              "\n\n\n\n\n");
    EXPECT_EQ(view->state().minute, 3);

    // Typed into the edits, taken over by the next look-up: no line serves the pair.
    QTest::keyClicks(departureEdit(), "xyz");
    click("조회하기");
    ASSERT_EQ(messageTexts().size(), 2u);
    EXPECT_EQ(messageTexts()[0], "Info: 열차를 찾을 수 없습니다.");
    EXPECT_EQ(messageTexts()[1], "Tavimo: 열차가 없습니다.");
}

TEST_F(MainForm, PagingButtonsMoveTheHourAndLookUpAgain) {
    // Before any look-up neither button does anything.
    click("다음");
    click("이전");
    EXPECT_EQ(listText(), kHeaderBlock);
    EXPECT_EQ(hourCombo()->currentIndex(), 7);
    EXPECT_TRUE(messages.empty());

    userSelect(hourCombo(), 6);
    click("조회하기");  // from 06:00: the last of seven leaves at 1000
    click("다음");      // (0900, 1000] selects hour 10
    EXPECT_EQ(hourCombo()->currentText().toStdString(), "10");
    EXPECT_EQ(listText(), std::string(kHeaderBlock) +
                              "1209      : 1000   : 1100   : 무궁화\n"
                              "0111      : 1100   : 1150   : KTX\n"
                              "1211      : 1205   : 1305   : 무궁화\n"
                              "\n\n\n\n");
    click("이전");  // the first listed leaves at 1000: (0700, 1000] selects hour 05
    EXPECT_EQ(hourCombo()->currentText().toStdString(), "05");
    ASSERT_GE(resultList()->count(), 3);
    EXPECT_EQ(resultList()->item(2)->text().toStdString(), "1201      : 0600   : 0700   : 무궁화");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainForm, MessageBoxResetsClassAndHourOnReturn) {
    userSelect(classCombo(), 1);
    userSelect(hourCombo(), 15);
    userSelect(minuteCombo(), 3);
    EXPECT_EQ(view->state().hour, 15);
    departureEdit()->clear();
    click("조회하기");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messageTexts().front(), "Info: 출발역이 없습니다.");
    // Every message box handed the focus back to the form: class "all" and the current hour,
    // the minute untouched.
    EXPECT_EQ(classCombo()->currentIndex(), 0);
    EXPECT_EQ(hourCombo()->currentIndex(), kHour);
    EXPECT_EQ(minuteCombo()->currentIndex(), 3);
    EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == nullptr);
}

// The colons of the four labels stand one above the other, as the templates meant them to.
TEST_F(MainForm, TheLabelsColonsLineUp) {
    std::vector<int> colons;
    for (const char* name : {"열차선택", "출발시간", "출 발 역", "도 착 역"}) {
        QLabel* label = nullptr;
        for (QLabel* candidate : view->findChildren<QLabel*>()) {
            if (candidate->text() == QString::fromUtf8(name) + QStringLiteral(" :"))
                label = candidate;
        }
        ASSERT_NE(label, nullptr) << name;
        const QFontMetrics metrics(label->font());
        colons.push_back(label->x() + label->contentsRect().left() +
                         metrics.horizontalAdvance(label->text().chopped(1)));
    }
    const auto [low, high] = std::minmax_element(colons.begin(), colons.end());
    EXPECT_LE(*high - *low, 1) << colons[0] << " " << colons[1] << " " << colons[2] << " "
                               << colons[3];
}

// The class field, however it gets the focus, shows its item from the first syllable on.
TEST_F(MainForm, AFocusedComboFieldShowsTheStartOfItsItem) {
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        button("조회하기")->setFocus();
        QLineEdit* field = classCombo()->lineEdit();
        field->setFocus(reason);
        QTest::qWait(10);
        ASSERT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text().toStdString(), "전체 (ABCD:금토일월)");
        EXPECT_EQ(field->cursorPosition(), 0) << reason;
        // The view has not scrolled: the cursor stands at the field's left edge.
        const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_LE(cursor.left(), field->contentsRect().left() + 4) << reason;
    }
    // So does an item the form selects, with the focus in the field (as at start), and one
    // put back when the field loses the focus; typing moves the cursor as usual.
    QLineEdit* field = classCombo()->lineEdit();
    classCombo()->setCurrentIndex(3);
    EXPECT_EQ(field->cursorPosition(), 0);
    classCombo()->setCurrentIndex(0);
    EXPECT_EQ(field->cursorPosition(), 0);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, "xy");
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    button("조회하기")->setFocus();
    EXPECT_EQ(field->text().toStdString(), "전체 (ABCD:금토일월)");
    EXPECT_EQ(field->cursorPosition(), 0);
}

TEST_F(MainForm, TypedComboTextIsNeverUsed) {
    QLineEdit* field = hourCombo()->lineEdit();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "zz");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(hourCombo()->count(), 24);  // typed text never becomes an item
    EXPECT_EQ(view->selectedPosition(Combo::Hour), 7);

    // The text of another item, ended by Return or by leaving the field, selects nothing;
    // the field shows the selected item again once it loses focus.
    for (Qt::Key end : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
        for (const char* typed : {"23", "99"}) {
            SCOPED_TRACE(typed);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, end);
            button("조회하기")->setFocus();
            EXPECT_EQ(hourCombo()->currentIndex(), 7);
            EXPECT_EQ(field->text().toStdString(), "07");
        }
    }
    // The look-up reads the selected hour, not the typed one.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "11");
    click("조회하기");
    ASSERT_GE(resultList()->count(), 3);
    EXPECT_EQ(resultList()->item(2)->text().toStdString(), "1003      : 0705   : 0805   : 새마을");
    EXPECT_EQ(field->text().toStdString(), "07");
}

TEST_F(MainForm, ReturnOrEnterPressesTheFocusedButton) {
    // Tab from the result list reaches 조회하기.
    resultList()->setFocus();
    QTest::keyClick(resultList(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button("조회하기"));
    QTest::keyClick(button("조회하기"), Qt::Key_Return);
    ASSERT_GE(resultList()->count(), 3);
    EXPECT_EQ(resultList()->item(2)->text().toStdString(), "1003      : 0705   : 0805   : 새마을");

    button("다음")->setFocus();
    QTest::keyClick(button("다음"), Qt::Key_Enter);  // the last listed leaves at 1100
    EXPECT_EQ(hourCombo()->currentText().toStdString(), "11");
    button("이전")->setFocus();
    QTest::keyClick(button("이전"), Qt::Key_Return);
    EXPECT_EQ(hourCombo()->currentText().toStdString(), "08");
    EXPECT_TRUE(messages.empty());

    std::vector<std::string> headings;
    win::setModalDialogHook([&](QDialog& dialog) {
        headings.push_back(
            byName<QLabel>(dialog, QStringLiteral("출발역 검색"))->text().toStdString());
    });
    for (const char* name : {"출 발 역 찾기", "도 착 역 찾기"}) {
        button(name)->setFocus();
        QTest::keyClick(button(name), Qt::Key_Return);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"< 출발역 검색 >", "< 도착역 검색 >"}));
}

TEST_F(MainForm, CtrlNAppendsASecondHeaderBlockAndResetsTheCombos) {
    userSelect(classCombo(), 2);
    userSelect(minuteCombo(), 4);
    QTest::keyClick(app->mainWindow(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(listText(), std::string(kHeaderBlock) + kHeaderBlock);
    EXPECT_EQ(classCombo()->currentIndex(), 0);
    EXPECT_EQ(hourCombo()->currentIndex(), kHour);
    EXPECT_EQ(minuteCombo()->currentIndex(), 0);
}

TEST_F(MainForm, EditingKeysChangeNothingButStillEditTheStations) {
    click("조회하기");
    const std::string shown = listText();
    button("조회하기")->setFocus();
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V}) {
        QTest::keyClick(button("조회하기"), key, Qt::ControlModifier);
    }
    EXPECT_EQ(listText(), shown);
    EXPECT_EQ(departureEdit()->text().toStdString(), "수원");
    EXPECT_TRUE(messages.empty());

    // In a station edit the same keys cut and paste as usual.
    QLineEdit* edit = departureEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), "수원");
}

}  // namespace
}  // namespace tavimo
