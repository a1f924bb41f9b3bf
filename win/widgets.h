#pragma once
// Widgets from a dialog template: the dialog font, dialog units to pixels, one widget per
// control with its id as object name, its geometry, styles, accessible name and place in the
// tab order; and the few control operations the forms need beyond Qt's own.

#include <QComboBox>
#include <QFont>
#include <QRect>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "win/templates.h"

namespace tavimo::win {

// Title-bar buttons of a window whose size is fixed: no maximize button.
inline constexpr Qt::WindowFlags kFixedSizeWindowHints =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;

inline QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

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
};

DialogUnits dialogUnits(const QFont& font);

// Gives `window` the template's font and builds every control on it in template order,
// which is also the tab order. Returns the window's dialog units.
DialogUnits buildControls(QWidget& window, const DialogTemplate& dialog);

// The built control with that id on `window`, or nullptr.
inline QWidget* findControl(const QWidget& window, int id) {
    return window.findChild<QWidget*>(QStringLiteral("control_%1").arg(id),
                                      Qt::FindDirectChildrenOnly);
}

// Shows the item at `position` (none for a position out of range) with no change signal.
inline void selectQuietly(QComboBox& combo, int position) {
    const QSignalBlocker quiet(&combo);
    combo.setCurrentIndex(position);
}

}  // namespace tavimo::win
