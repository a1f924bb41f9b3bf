/*
 * Checks how a dialog template becomes a window of Qt widgets: the face picks a font, the font
 * gives the base units, and the units turn template rectangles into pixels for buildControls().
 * The first tests take the unit conversion and the font choice alone; the parameterized one then
 * builds each listed template and compares every widget with its entry. The last test derives
 * accessible names from the template data without building widgets.
 */
#include "app/template_builder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <QWidget>

#include "res/resources.h"
#include "tests/ui/app_fixture.h"

namespace tavimo::win {
namespace {

TEST(DialogUnits, ConvertWithTheFontsBaseUnits) {
    // Horizontal values are scaled by baseX / 4 and vertical ones by baseY / 8. So 118 across
    // gives 118 * 7 / 4 = 206.5, rounded to 207, while 161 down gives 161 * 16 / 8 = 322.
    const DialogUnits units{.baseX = 7, .baseY = 16};
    struct Case {
        DluRect dlu;
        QRect pixels;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{4, 8, 4, 8}, {7, 16, 7, 16}},
        {{118, 161, 118, 161}, {207, 322, 207, 322}},  // the form: rounded to the nearest pixel
        {{1, 1, 2, 3}, {2, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(units.toPixels(c.dlu), c.pixels) << c.dlu.x << "," << c.dlu.y;
    }
    EXPECT_EQ(units.toPixels(156, 190), QSize(273, 380));
}

TEST(DialogFont, KoreanFacesResolveToAFontWithHangul) {
    testing::qtApplication();
    for (std::u16string_view face :
         {std::u16string_view(u"굴림"), std::u16string_view(u"System")}) {
        const QFont font = dialogFont(face, 10);
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Korean))
            << family.toStdString();
        // The exact family is demanded only where NanumGothic is installed; elsewhere a font that
        // supports Korean is enough.
        if (QFontDatabase::hasFamily(QStringLiteral("NanumGothic"))) {
            EXPECT_EQ(family.toStdString(), "NanumGothic");
        }
        const DialogUnits units = dialogUnits(font);
        EXPECT_GT(units.baseX, 2);
        EXPECT_GT(units.baseY, units.baseX);
    }
}

class BuiltTemplate : public ::testing::TestWithParam<int> {};

TEST_P(BuiltTemplate, EveryControlSitsWhereItsTemplateSaysAndIsNamed) {
    testing::qtApplication();
    const DialogTemplate& dialog = *res::dialogTemplate(GetParam());
    QWidget window;
    // Must come before dialogUnits(), which measures the window's font; otherwise the expected
    // rectangles would rest on the default font.
    window.setFont(dialogFont(dialog.fontFace, dialog.pointSize));
    const DialogUnits units = dialogUnits(window.font());
    const std::vector<QWidget*> built = buildControls(window, dialog, units);
    // Fatal on failure, because the loop pairs built[i] with dialog.controls[i] and would index
    // past the end of the shorter one.
    ASSERT_EQ(built.size(), dialog.controls.size());
    QSet<QString> names;
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < built.size(); ++i) {
        const ControlTemplate& control = dialog.controls[i];
        QWidget* widget = built[i];
        SCOPED_TRACE(widget->accessibleName().toStdString());
        const QRect expected = units.toPixels(control.rect);
        if (control.kind == ControlKind::ComboBox) {
            // A combo's template height includes its opened list.
            EXPECT_EQ(widget->geometry().topLeft(), expected.topLeft());
            EXPECT_EQ(widget->width(), expected.width());
            EXPECT_LE(widget->height(), expected.height());
        } else {
            EXPECT_EQ(widget->geometry(), expected);
        }
        // Controls with kIdStatic are left out here; any other must be found by its id and have a
        // name that no earlier one in the template uses.
        if (control.id != kIdStatic) {
            EXPECT_EQ(findControl(window, control.id), widget);
            EXPECT_FALSE(widget->accessibleName().isEmpty());
            EXPECT_FALSE(names.contains(widget->accessibleName()));
            names.insert(widget->accessibleName());
        }
        if (widget->focusPolicy() != Qt::NoFocus) {
            // Tab order is template order.
            if (previous != nullptr) {
                QWidget* next = previous->nextInFocusChain();
                // Qt's focus chain also runs through widgets that take no focus and through the
                // inner parts of compound widgets, so both are stepped over before comparing with
                // the next template control.
                while (next->focusPolicy() == Qt::NoFocus || next->parentWidget() != &window) {
                    next = next->nextInFocusChain();
                }
                EXPECT_EQ(next, widget);
            }
            previous = widget;
        }
        EXPECT_EQ(widget->isEnabled(), (control.styles & style::kDisabled) == 0);
    }
    // An id that none of the templates uses finds nothing.
    EXPECT_EQ(findControl(window, 4242), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Templates, BuiltTemplate,
                         ::testing::Values(res::kFormView, res::kStationDlg, res::kAboutBox),
                         [](const auto& row) { return "Template" + std::to_string(row.param); });

TEST(AccessibleNames, ComeFromLabelsAndOwnText) {
    const DialogTemplate& picker = *res::dialogTemplate(res::kStationDlg);
    std::vector<std::string> names;
    // Statics are skipped, which leaves sixteen names in template order: fourteen single
    // syllables, then the two longer texts.
    for (const ControlTemplate& control : picker.controls) {
        if (control.kind != ControlKind::Static)
            names.push_back(toUtf8(accessibleNameFor(picker, control)));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"가", "나", "다", "라", "마", "바", "사", "아", "자", "차",
                                        "카", "타", "파", "하", "열차 선택", "취 소"}));
}

}  // namespace
}  // namespace tavimo::win
