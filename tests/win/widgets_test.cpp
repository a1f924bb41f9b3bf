/*
 * Checks the dialog layer against real Qt widgets: dialog units turned into pixels, fonts picked
 * for Korean face names, windows built from resource templates, and silent selection in a combo
 * box. The template test runs once per dialog id; it builds the controls into a bare window, then
 * finds each again by its id and compares it with those before it. Tests that touch fonts or
 * widgets call qtApplication first, since Qt needs an application object for both.
 */
#include "win/widgets.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <QSignalSpy>
#include <QWidget>

#include "res/resources.h"
#include "tests/support/app_fixture.h"

namespace tavimo::win {
namespace {

TEST(DialogUnits, ConvertWithTheFontsBaseUnits) {
    const DialogUnits units{.baseX = 7, .baseY = 16};
    struct Case {
        DluRect dlu;
        QRect pixels;
    };
    // Across, a unit is baseX / 4 pixels; down, baseY / 8. So 118 across gives 118 * 7 / 4 =
    // 206.5, expected as 207, and 161 down gives 161 * 16 / 8 = 322.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{4, 8, 4, 8}, {7, 16, 7, 16}},
        {{118, 161, 118, 161}, {207, 322, 207, 322}},  // the form: rounded to the nearest pixel
        {{1, 1, 2, 3}, {2, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(units.toPixels(c.dlu), c.pixels) << c.dlu.x << "," << c.dlu.y;
    }
}

TEST(DialogFont, KoreanFacesResolveToAFontWithHangul) {
    testing::qtApplication();
    for (std::u16string_view face :
         {std::u16string_view(u"굴림"), std::u16string_view(u"System")}) {
        const QFont font = dialogFont(face, 10);
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Korean))
            << family.toStdString();
        // The exact family is pinned only where that font is installed; elsewhere Hangul support
        // is enough.
        if (QFontDatabase::hasFamily(QStringLiteral("NanumGothic"))) {
            EXPECT_EQ(family.toStdString(), "NanumGothic");
        }
        const DialogUnits units = dialogUnits(font);
        EXPECT_GT(units.baseX, 2);
        EXPECT_GT(units.baseY, units.baseX);
    }
}

class BuiltTemplate : public ::testing::TestWithParam<int> {};

// What a user of each window relies on: every control inside the window, none hiding another,
// each with a name of its own, and Tab walking them in template order.
TEST_P(BuiltTemplate, ControlsAreInsideApartNamedAndInTabOrder) {
    testing::qtApplication();
    const DialogTemplate& dialog = *res::dialogTemplate(GetParam());
    QWidget window;
    const DialogUnits units = buildControls(window, dialog);
    const QRect inside(QPoint(0, 0),
                       QSize(units.toPixelsX(dialog.width), units.toPixelsY(dialog.height)));
    QSet<QString> names;
    std::vector<QWidget*> built;
    for (const ControlTemplate& control : dialog.controls) {
        if (control.id == kIdStatic)
            continue;
        QWidget* widget = findControl(window, control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        SCOPED_TRACE(widget->accessibleName().toStdString());
        EXPECT_TRUE(inside.contains(widget->geometry()));
        EXPECT_FALSE(widget->accessibleName().isEmpty());
        EXPECT_FALSE(names.contains(widget->accessibleName()));
        names.insert(widget->accessibleName());
        // A control that takes no focus is left out of the overlap and Tab checks, so it may
        // enclose others.
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        for (QWidget* other : built) {
            EXPECT_FALSE(other->geometry().intersects(widget->geometry()))
                << other->accessibleName().toStdString();
        }
        if (!built.empty()) {
            QWidget* next = built.back()->nextInFocusChain();
            // The focus chain is a ring that also holds the window itself and inner children of
            // compound widgets; these are stepped over. The walk ends at the latest back at the
            // control it started from, which meets both conditions.
            while (next->focusPolicy() == Qt::NoFocus || next->parentWidget() != &window)
                next = next->nextInFocusChain();
            EXPECT_EQ(next, widget);
        }
        built.push_back(widget);
    }
    EXPECT_EQ(findControl(window, 4242), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Templates, BuiltTemplate,
                         ::testing::Values(res::kFormView, res::kStationDlg, res::kAboutBox),
                         [](const auto& row) { return "Template" + std::to_string(row.param); });

TEST(SelectQuietly, SelectsWithoutAChangeSignalAndNothingOutOfRange) {
    testing::qtApplication();
    QComboBox combo;
    combo.addItems({QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20")});
    // The spies are attached after the items are added, because filling an empty combo box already
    // changes its index to 0.
    QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
    QSignalSpy activations(&combo, &QComboBox::activated);
    // Pairs of requested position and expected index: with three items, 3 and -3 both leave
    // nothing selected (-1).
    const std::pair<int, int> selections[] = {{2, 2}, {0, 0}, {3, -1}, {-3, -1}, {1, 1}};
    for (const auto& [position, selected] : selections) {
        selectQuietly(combo, position);
        EXPECT_EQ(combo.currentIndex(), selected) << position;
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(activations.count(), 0);
}

}  // namespace
}  // namespace tavimo::win
