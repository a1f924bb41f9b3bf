/*
 * Drives the station picker through real Qt widgets, first as a bare CStationDlg and then as the
 * modal dialog behind the form's 찾기 buttons. The bare dialog is shown and sent activation events
 * by hand, and its lists and chosen station are read directly. For the modal one a hook is
 * installed before the button click, because the click does not return until the dialog has
 * closed; the hook works the dialog from inside, and the form's edits and stored names are checked
 * afterwards. The last tests repeat this on a data folder with its own station network.
 */
#include "ui/station_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include "catalogue/station_index.h"
#include "tests/support/app_fixture.h"
#include "tests/support/network_set.h"

namespace tavimo {
namespace {

using testing::AppFixture;
using testing::byName;

// Sends the dialog an activation change, as the window system does.
void activationChange(QWidget& dialog, bool active) {
    // sendEvent runs the handler before it returns, so callers can check the lists on their next
    // line, and the event may live on the stack.
    QEvent event(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&dialog, &event);
}

// The view carries its own length, so the name is built from data and size and needs no
// terminating zero. k must not be negative: the cast would make it a huge index.
QString groupName(int k) {
    const std::u16string_view name = stationGroupName(static_cast<std::size_t>(k));
    return QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
}

// The list of group k, found as a screen reader finds it: by its label.
QComboBox* list(const QWidget& dialog, int k) {
    // A group's label carries the same name; the widget type given to byName tells the list from
    // the label.
    return byName<QComboBox>(dialog, groupName(k));
}

// Goes through key presses because a selection set by the program does not count as a choice. From
// item 0 to item 23 it sends 23 Down keys. The position must exist in the list: past the last item
// Down moves nothing and the loop would not end.
void userSelect(QComboBox* combo, int position) {
    while (combo->currentIndex() < position)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > position)
        QTest::keyClick(combo, Qt::Key_Up);
}

class StationDialog : public AppFixture {};

// Three rounds of leaving and entering catch a refill that appends. The 가 list has 59 names and
// would hold 177 if each of the three activations added them again.
TEST_F(StationDialog, EveryActivationChangeShowsEachGroupOnceFromItsFirstItem) {
    CStationDlg dialog;
    dialog.setPickDeparture(true);
    dialog.show();
    for (int round = 0; round < 3; ++round) {
        activationChange(dialog, false);
        activationChange(dialog, true);
    }
    EXPECT_EQ(dialog.windowTitle().toStdString(), "ㅁ");
    EXPECT_EQ(byName<QLabel>(dialog, QStringLiteral("출발역 검색"))->text().toStdString(),
              "< 출발역 검색 >");
    for (int k = 0; k < 14; ++k) {
        SCOPED_TRACE(k);
        QComboBox* combo = list(dialog, k);
        ASSERT_NE(combo, nullptr);
        const auto group = stationGroup(static_cast<std::size_t>(k));
        // Has to stop the test on a mismatch, since the loop below indexes the group by the list's
        // count and would read past its end if the list were longer.
        ASSERT_EQ(combo->count(), static_cast<int>(group.size()));
        for (int i = 0; i < combo->count(); ++i) {
            ASSERT_EQ(combo->itemText(i).toStdU16String(),
                      group[static_cast<std::size_t>(i)].stationName);
        }
        // Holds for the two disabled lists as well: they are not empty but have an item to show,
        // 없음 in list 3.
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(combo->isEnabled(), k != 3 && k != 10);
    }
    EXPECT_EQ(list(dialog, 0)->currentText().toStdString(), "가야");
    EXPECT_EQ(list(dialog, 3)->currentText().toStdString(), "없음");
    // Selecting item 0 on activation is no choice.
    EXPECT_EQ(dialog.chosenStation(), StationChoice{});
}

TEST_F(StationDialog, OnlyUserSelectionsChooseAndTheLastOneCounts) {
    CStationDlg dialog;
    dialog.show();
    activationChange(dialog, true);
    list(dialog, 6)->setCurrentIndex(5);  // set by the program: no choice
    EXPECT_EQ(dialog.chosenStation(), StationChoice{});
    // The list already stands at 5, so this sends 18 Down keys; each item passed on the way may
    // become the choice until the next one replaces it.
    userSelect(list(dialog, 6), 23);  // 서울
    userSelect(list(dialog, 2), 10);  // 대전
    EXPECT_EQ(toUtf8(dialog.chosenStation().stationName), "대전");
    // A later choice in another list does not reset this one, so what a list displays does not
    // tell which station is chosen.
    EXPECT_EQ(list(dialog, 6)->currentText().toStdString(), "서울");
    // Text typed into a list's field chooses nothing and adds no item.
    QLineEdit* field = list(dialog, 0)->lineEdit();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    field->insert(QStringLiteral("서울"));  // as typed from an input method
    QTest::keyClick(field, Qt::Key_Return);
    // An editable QComboBox by default adds typed text as a new item on Return; an unchanged count
    // shows that this one does not.
    EXPECT_EQ(list(dialog, 0)->count(), 59);
    EXPECT_EQ(toUtf8(dialog.chosenStation().stationName), "대전");
}

// Measures each item in the font of the list's own field. EXPECT rather than ASSERT lets one run
// report every name that is too wide.
TEST_F(StationDialog, EveryNameShowsWholeInItsList) {
    CStationDlg dialog;
    dialog.show();
    activationChange(dialog, true);
    for (int k = 0; k < 14; ++k) {
        QComboBox* combo = list(dialog, k);
        QLineEdit* field = combo->lineEdit();
        ASSERT_NE(field, nullptr);
        const QFontMetrics metrics(field->font());
        // A line edit keeps two pixels free at either side of its text.
        const int room = field->contentsRect().width() - 4;
        for (int i = 0; i < combo->count(); ++i) {
            EXPECT_LE(metrics.horizontalAdvance(combo->itemText(i)), room)
                << combo->itemText(i).toStdString();
        }
    }
}

// Where a label's text is drawn, from its alignment, in its parent's pixels.
QRect textRect(const QLabel& label) {
    // contentsRect is relative to the label, so it is shifted by the label's position to be
    // comparable with the geometry of lists in the same parent. With no margins, a right-aligned
    // text 20 pixels wide in a label 50 wide at x = 100 covers 130 to 149.
    const QFontMetrics metrics(label.font());
    const QRect inside = label.contentsRect().translated(label.pos());
    return QStyle::alignedRect(Qt::LeftToRight, label.alignment() & Qt::AlignHorizontal_Mask,
                               QSize(metrics.horizontalAdvance(label.text()), metrics.height()),
                               inside);
}

// The labels of the right column stand clear of the lists on their left, and touch no list.
TEST_F(StationDialog, RightHandLabelsStandClearOfTheLeftLists) {
    CStationDlg dialog;
    dialog.show();
    // Odd groups form the right column, and k - 1 is the list to their left: 1 goes with 0, 13
    // with 12.
    for (int k = 1; k < 14; k += 2) {
        QComboBox* left = list(dialog, k - 1);
        QComboBox* own = list(dialog, k);
        QLabel* label = byName<QLabel>(dialog, groupName(k));
        ASSERT_NE(label, nullptr);
        const QRect text = textRect(*label);
        // QRect::right() is the last pixel inside the rectangle, so a difference of 4 leaves three
        // free pixels: a list ending at 99 and a text starting at 103.
        EXPECT_GE(text.left() - left->geometry().right(), 4) << label->text().toStdString();
        EXPECT_LE(text.right(), own->geometry().left()) << label->text().toStdString();
    }
}

// The picker from the form's 찾기 buttons, worked inside its modal loop.
class Picker : public AppFixture {
  protected:
    // Runs `work` in the picker opened by `button`, then presses `close`.
    void pick(const char* button, std::function<void(QDialog&)> work, const char* close) {
        win::setModalDialogHook([this, work, close](QDialog& dialog) {
            // The label keeps this name in both modes and only its text changes. The text is
            // copied out here because the dialog is at hand only while the hook runs.
            heading = byName<QLabel>(dialog, QStringLiteral("출발역 검색"))->text().toStdString();
            work(dialog);
            QTest::mouseClick(byName<QPushButton>(dialog, QString::fromUtf8(close)),
                              Qt::LeftButton);
        });
        // The parameter hides the fixture's method of the same name, hence this->.
        QTest::mouseClick(this->button(button), Qt::LeftButton);
        // The hook holds this fixture's pointer; clearing it keeps a later modal dialog from
        // running it.
        win::setModalDialogHook({});
    }
    // Static, so that lambdas without a capture can call it.
    static void choose(QDialog& dialog, int k, int index) { userSelect(list(dialog, k), index); }

    std::string heading;
};

// Return itself ends the dialog here, so the test sets its own hook: pick() would go on to click a
// button. An empty edit is what OK gives when nothing was chosen.
TEST_F(Picker, TypedTextInAListIsNeverTheStation) {
    // 가좌 typed into the 가 list and ended with Return, which presses 열차 선택.
    win::setModalDialogHook([](QDialog& dialog) {
        QLineEdit* field = list(dialog, 0)->lineEdit();
        field->setFocus();
        field->selectAll();
        field->insert(QStringLiteral("가좌"));  // as typed from an input method
        QTest::keyClick(field, Qt::Key_Return);
    });
    QTest::mouseClick(button("출 발 역 찾기"), Qt::LeftButton);
    EXPECT_EQ(departureEdit()->text(), QString());
    EXPECT_TRUE(view->state().departureName.empty());
}

TEST_F(Picker, ReturnPressesTheFocusedButtonElseTheDefault) {
    struct Case {
        const char* focus;  // a button, or nullptr for a list
        const char* expected;
    };
    // 대전 chosen in the 다 list each time.
    for (const Case& c :
         {Case{"취 소", "수원"}, Case{"열차 선택", "대전"}, Case{nullptr, "대전"}}) {
        SCOPED_TRACE(c.focus != nullptr ? c.focus : "list");
        // Edit and stored name are both put back, since Cancel rewrites the edit from the stored
        // name. Otherwise the last case could pass on the 대전 left by the one before it.
        departureEdit()->setText(QStringLiteral("수원"));
        view->state().departureName = u"수원";
        win::setModalDialogHook([&c](QDialog& dialog) {
            choose(dialog, 2, 10);
            // The cast gives both branches a common type. The list that takes the focus is not the
            // one 대전 was chosen in.
            QWidget* target =
                c.focus != nullptr
                    ? static_cast<QWidget*>(byName<QPushButton>(dialog, QString::fromUtf8(c.focus)))
                    : list(dialog, 6);
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        });
        QTest::mouseClick(button("출 발 역 찾기"), Qt::LeftButton);
        EXPECT_EQ(departureEdit()->text().toStdString(), c.expected);
    }
}

TEST_F(Picker, OkPutsTheChosenNameIntoItsEditOnly) {
    arrivalEdit()->setText(QStringLiteral("typed"));
    pick(
        "출 발 역 찾기",
        [](QDialog& d) {
            choose(d, 6, 23);
            choose(d, 2, 10);
        },
        "열차 선택");
    EXPECT_EQ(heading, "< 출발역 검색 >");
    EXPECT_EQ(departureEdit()->text().toStdString(), "대전");
    // Both edits are written from the stored texts: the typed arrival is gone.
    EXPECT_EQ(arrivalEdit()->text().toStdString(), "대전");
    EXPECT_EQ(toUtf8(view->state().arrivalName), "대전");

    // 전주 tells the edits apart: after the first pick both read 대전, the departure by choice and the
    // arrival from its stored default.
    pick(
        "도 착 역 찾기", [](QDialog& d) { choose(d, 8, 5); }, "열차 선택");  // 전주
    EXPECT_EQ(heading, "< 도착역 검색 >");
    EXPECT_EQ(arrivalEdit()->text().toStdString(), "전주");
    EXPECT_EQ(departureEdit()->text().toStdString(), "대전");
}

// OK with no choice is not treated as a cancel: the empty choice is stored, for the picked station
// alone.
TEST_F(Picker, OkWithoutASelectionEmptiesTheStation) {
    pick(
        "도 착 역 찾기", [](QDialog&) {}, "열차 선택");
    EXPECT_EQ(arrivalEdit()->text(), QString());
    EXPECT_TRUE(view->state().arrivalName.empty());
    EXPECT_EQ(departureEdit()->text().toStdString(), "수원");
}

TEST_F(Picker, CancelKeepsTheStationsAndResetsClassAndHour) {
    // The look-up stores the edits' texts, which gives Cancel known names to restore.
    QTest::mouseClick(button("조회하기"), Qt::LeftButton);
    ASSERT_EQ(toUtf8(view->state().departureName), "수원");
    classCombo()->setFocus();
    QTest::keyClick(classCombo(), Qt::Key_Down);  // KTX
    hourCombo()->setFocus();
    QTest::keyClick(hourCombo(), Qt::Key_Down);  // 08
    minuteCombo()->setFocus();
    QTest::keyClick(minuteCombo(), Qt::Key_Down);  // 10
    departureEdit()->setText(QStringLiteral("typed"));

    pick(
        "출 발 역 찾기", [](QDialog& d) { choose(d, 6, 23); }, "취 소");
    EXPECT_EQ(departureEdit()->text().toStdString(), "수원");  // the stored name, not "typed"
    EXPECT_EQ(arrivalEdit()->text().toStdString(), "대전");
    EXPECT_EQ(classCombo()->currentIndex(), 0);
    // The hour moved to 08 falls back to the default, while the minute keeps the 10 just selected.
    EXPECT_EQ(hourCombo()->currentIndex(), kHour);
    EXPECT_EQ(minuteCombo()->currentIndex(), 1);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace tavimo

namespace tavimo {
namespace {

// The picker on a set with its own network: the same dialog, its lists holding the set's
// stations by initial consonant, the groups without stations disabled.
class NetworkPicker : public Picker {
  protected:
    // Runs once the base fixture and its folder exist and before the test body, so the first
    // picker already reads this set.
    NetworkPicker() { testing::writeSampleNetworkSet(folder.path().toStdString()); }
};

// 까치산 is expected in group 0 and 쌍룡 in group 6: a doubled initial consonant is filed under its
// plain one.
TEST_F(NetworkPicker, OffersTheSetsStationsAndLooksUpBetweenThem) {
    const std::vector<std::vector<std::string>> groups = {{"광주송정", "김천(구미)", "까치산"},
                                                          {},
                                                          {"대전", "동대구"},
                                                          {},
                                                          {"목포"},
                                                          {"부산"},
                                                          {"서대구", "서울", "수서", "쌍룡"},
                                                          {"오송", "익산"},
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          {}};
    pick(
        "출 발 역 찾기",
        [&groups](QDialog& d) {
            for (int k = 0; k < 14; ++k) {
                SCOPED_TRACE(k);
                QComboBox* combo = list(d, k);
                const auto& wanted = groups[static_cast<std::size_t>(k)];
                EXPECT_EQ(combo->isEnabled(), !wanted.empty());
                std::vector<std::string> shown;
                for (int i = 0; i < combo->count(); ++i)
                    shown.push_back(combo->itemText(i).toStdString());
                EXPECT_EQ(shown, wanted.empty() ? std::vector<std::string>{"없음"} : wanted);
                EXPECT_EQ(combo->currentIndex(), 0);
            }
            choose(d, 6, 2);  // 수서
        },
        "열차 선택");
    EXPECT_EQ(heading, "< 출발역 검색 >");
    EXPECT_EQ(departureEdit()->text().toStdString(), "수서");
    pick(
        "도 착 역 찾기", [](QDialog& d) { choose(d, 2, 1); }, "열차 선택");  // 동대구
    EXPECT_EQ(arrivalEdit()->text().toStdString(), "동대구");

    QTest::mouseClick(button("조회하기"), Qt::LeftButton);
    EXPECT_TRUE(messages.empty()) << messageTexts().front();
    // One train and six blank rows: the result fills up to seven rows below the header.
    EXPECT_EQ(listText(),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "0303      : 0710   : 0840   : KTX\n"
              "\n\n\n\n\n\n");
}

TEST_F(NetworkPicker, AFaultyNetworkFileIsNamedAndOpensNoPicker) {
    writeFile("Network.txt", "tavimo-network 1\nstation 0001 서울\n");
    bool opened = false;
    win::setModalDialogHook([&opened](QDialog&) { opened = true; });
    QTest::mouseClick(button("출 발 역 찾기"), Qt::LeftButton);
    win::setModalDialogHook({});
    EXPECT_FALSE(opened);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{
                  "Info: " + QDir(folder.path()).filePath("Network.txt").toStdString() +
                  ":3:1: the file ends before its last line \"end\": it is cut short"});
    EXPECT_EQ(departureEdit()->text().toStdString(), "수원");
}

}  // namespace
}  // namespace tavimo
