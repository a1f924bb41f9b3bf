/*
 * Checks the handles that drive Qt combo boxes and lists by position, and the exchange that moves
 * texts between a window's controls and plain fields. The tests work on real widgets, acting
 * through a handle or exchange and then reading the result back. They call qtApplication() first,
 * because Qt widgets need an application object before they are constructed. A handle attached to
 * nothing, and an id that no control carries, must both do no harm.
 */
#include "app/controls.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QWidget>

#include "app/template_builder.h"
#include "app/text.h"
#include "tests/ui/app_fixture.h"

namespace tavimo::win {
namespace {

std::vector<std::string> items(const ComboBox& combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo.count(); ++i)
        out.push_back(toUtf8(combo.itemText(i)));
    return out;
}

TEST(ComboBoxHandle, SortedAndUnsortedInsertAndQuietSelection) {
    testing::qtApplication();
    QComboBox plain;
    QComboBox sorted;
    // This property alone sets the two combos apart: both get the same six texts in the same
    // order, and only this one may reorder them. Equal texts are kept, so 백마 stands twice in both.
    sorted.setProperty(kSortedProperty, true);
    ComboBox a, b;
    a.attach(&plain);
    b.attach(&sorted);
    for (const char16_t* text : {u"사릉", u"가야", u"백마", u"백마", u"쌍용", u"서울"}) {
        a.addItem(text);
        b.addItem(text);
    }
    EXPECT_EQ(items(a), (std::vector<std::string>{"사릉", "가야", "백마", "백마", "쌍용", "서울"}));
    EXPECT_EQ(items(b), (std::vector<std::string>{"가야", "백마", "백마", "사릉", "서울", "쌍용"}));
    EXPECT_EQ(a.selectedPosition(), -1);  // filling selects nothing

    // Made after the filling, so the spies count only what the selections below emit; selecting
    // through the handle must emit neither signal.
    QSignalSpy changes(&plain, &QComboBox::currentIndexChanged);
    QSignalSpy activations(&plain, &QComboBox::activated);
    // Pairs of position asked for and position expected. With six items, 0 to 5 are valid; 6 and
    // -3 clear the selection, and the last pair shows that selecting works again afterwards.
    const std::pair<int, int> selections[] = {{2, 2}, {0, 0}, {5, 5}, {6, -1}, {-3, -1}, {1, 1}};
    for (const auto& [position, selected] : selections) {
        a.selectPosition(position);
        EXPECT_EQ(a.selectedPosition(), selected) << position;
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(activations.count(), 0);

    // A handle bound to nothing does nothing.
    ComboBox none;
    EXPECT_EQ(none.addItem(u"x"), -1);
    none.selectPosition(0);
    EXPECT_EQ(none.selectedPosition(), -1);
    EXPECT_EQ(none.itemText(0), u"");
}

TEST(ListBoxHandle, AppendsAndDeletesByPosition) {
    testing::qtApplication();
    QListWidget widget;
    ListBox list;
    list.attach(&widget);
    for (const char16_t* line : {u"a", u"b", u"c"})
        list.appendLine(line);
    for (int position : {3, 9, -1})
        list.deleteLine(position);  // past the end: no change
    EXPECT_EQ(list.count(), 3);
    list.deleteLine(0);
    EXPECT_EQ(list.count(), 2);
    // "b" has moved up from position 1 to 0, and reading past the end gives an empty text.
    EXPECT_EQ(list.line(0), u"b");
    EXPECT_EQ(list.line(5), u"");
    ListBox none;
    none.appendLine(u"x");
    none.deleteLine(0);
    EXPECT_EQ(none.count(), 0);
}

TEST(DataExchange, BindsByIdAndMovesTextsBothWays) {
    testing::qtApplication();
    QWidget window;
    auto* edit = new QLineEdit(&window);
    // The exchange looks a control up by this id property, so it is set before any exchange is
    // made.
    edit->setProperty(kControlIdProperty, 1011);
    auto* combo = new QComboBox(&window);
    combo->setProperty(kControlIdProperty, 1001);

    std::u16string text = u"수원";
    std::u16string untouched = u"keep";
    ComboBox bound;
    DataExchange into(window, DataExchange::Direction::IntoControls);
    into.text(1011, text);
    into.text(9999, untouched);  // no such control: nothing happens
    into.control(1001, bound);
    EXPECT_EQ(edit->text().toStdString(), "수원");
    EXPECT_EQ(bound.widget(), combo);

    edit->setText(QStringLiteral("대전"));
    // The direction is fixed at construction: the same text() call that wrote the field to the
    // control now reads it back. The field still holds 수원 until then, so finding 대전 proves the
    // copy.
    DataExchange back(window, DataExchange::Direction::IntoFields);
    back.text(1011, text);
    back.text(9999, untouched);
    EXPECT_EQ(toUtf8(text), "대전");
    EXPECT_EQ(toUtf8(untouched), "keep");
}

}  // namespace
}  // namespace tavimo::win
