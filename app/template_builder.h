#pragma once
// Widgets from a dialog template: the dialog font, dialog units to pixels, and one widget per
// control with its id, geometry, styles, accessible name and place in the tab order.

#include <QFont>
#include <QRect>
#include <QSize>
#include <string>
#include <string_view>
#include <vector>

#include "app/resource_types.h"

class QWidget;

namespace tavimo::win {

// Title-bar buttons of a window whose size is fixed: no maximize button.
inline constexpr Qt::WindowFlags kFixedSizeWindowHints =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;

// The property that holds a built control's id.
inline constexpr const char* kControlIdProperty = "tavimoControlId";
// Set on a combo box whose items are kept in sort order.
inline constexpr const char* kSortedProperty = "tavimoSorted";

// The font of a template. Faces without Hangul on this system ("굴림", "System") resolve
// through a list of Korean families, NanumGothic first, then to any family with Hangul.
QFont dialogFont(std::u16string_view face, int pointSize);

// Dialog base units of a font: average character width and character height in pixels.
struct DialogUnits {
    int baseX = 4;
    int baseY = 8;

    int toPixelsX(int dlu) const { return (dlu * baseX + 2) / 4; }
    int toPixelsY(int dlu) const { return (dlu * baseY + 4) / 8; }
    QRect toPixels(const DluRect& r) const {
        return {toPixelsX(r.x), toPixelsY(r.y), toPixelsX(r.width), toPixelsY(r.height)};
    }
    QSize toPixels(int width, int height) const { return {toPixelsX(width), toPixelsY(height)}; }
};

DialogUnits dialogUnits(const QFont& font);

// Builds every control of `dialog` as a child of `parent`, in template order, and chains the
// tab order the same way. Returns the widgets in template order.
std::vector<QWidget*> buildControls(QWidget& parent, const DialogTemplate& dialog,
                                    const DialogUnits& units);

// The built control with that id among the children of `parent`, or nullptr.
QWidget* findControl(const QWidget& parent, int id);

// The accessible name a control gets: the text of the statics that label it (less their
// trailing colon) and its own text, or the template's explicit name.
std::u16string accessibleNameFor(const DialogTemplate& dialog, const ControlTemplate& control);

}  // namespace tavimo::win
