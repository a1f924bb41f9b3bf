/*
 * Turns a dialog template into Qt child widgets and finds them again by id. A caller picks a font
 * with dialogFont, measures it with dialogUnits and passes the units to buildControls, which
 * creates each control, scales its rectangle to pixels and adds id, accessible name, enabled state
 * and tab order. The id is kept as a dynamic property on the widget, and findControl searches by
 * that property. The parent widget owns what is built.
 */
#include "app/template_builder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include "app/qt_text.h"

namespace tavimo::win {
namespace {

// Korean families in order of preference. The handheld's faces are not on Linux; NanumGothic
// comes with the fonts-nanum package.
const QStringList& koreanFamilies() {
    static const QStringList families = {
        QStringLiteral("NanumGothic"),      QStringLiteral("나눔고딕"),
        QStringLiteral("NanumBarunGothic"), QStringLiteral("Noto Sans CJK KR"),
        QStringLiteral("Noto Sans KR"),     QStringLiteral("UnDotum"),
        QStringLiteral("Baekmuk Gulim"),
    };
    return families;
}

bool hasHangul(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Korean);
}

// Strips trailing colons and spaces in any mix, so "Class : " becomes "Class"; a text made only of
// them becomes empty.
std::u16string withoutColon(std::u16string_view text) {
    while (!text.empty() && (text.back() == u':' || text.back() == u' '))
        text.remove_suffix(1);
    return std::u16string(text);
}

// A control without the tab stop style can still take the focus by a click; Tab passes over it.
void applyFocusPolicy(QWidget& widget, const ControlTemplate& control) {
    const bool tabStop = (control.styles & style::kTabStop) != 0;
    widget.setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

// Text typed into a combo's field is never used. Qt's editable combo selects the item whose
// text was typed on Return or when the field loses focus; both are caught before the combo
// sees them, and the field shows the selected item again.
class TypedTextIgnored : public QObject {
  public:
    // The combo is the filter's parent, so the filter is destroyed with it and combo_ needs no
    // null check.
    explicit TypedTextIgnored(QComboBox* combo) : QObject(combo), combo_(combo) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            showSelection();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The field is put right before the key goes on, because the window may act on the
                // key at once. sendEvent delivers synchronously, so the copy can live on the
                // stack. Returning true then keeps the original key from the combo.
                showSelection();
                // The window still gets the key, so a dialog presses its default button.
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
                QCoreApplication::sendEvent(combo_->window(), &copy);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void showSelection() {
        // With nothing selected the index is -1, itemText gives an empty string and the field is
        // cleared.
        if (QLineEdit* field = combo_->lineEdit())
            field->setText(combo_->itemText(combo_->currentIndex()));
    }

    QComboBox* combo_;
};

QWidget* buildCombo(QWidget& parent, const ControlTemplate& control, const QRect& rect,
                    const QFontMetrics& metrics) {
    auto* combo = new QComboBox(&parent);
    if ((control.styles & style::kDropDown) != 0) {
        combo->setEditable(true);
        // Typed text must never become an item or pick one by completion: the form reads
        // positions only.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        // One filter watches both the combo and its field. It can only be installed after
        // setEditable(true), which creates the field.
        auto* filter = new TypedTextIgnored(combo);
        combo->installEventFilter(filter);
        combo->lineEdit()->installEventFilter(filter);
    }
    // ComboBox::addItem reads this property to choose between sorted insertion and appending. The
    // initial items below go in as the template lists them, so a sorted combo needs them listed in
    // order already.
    combo->setProperty(kSortedProperty, (control.styles & style::kSorted) != 0);
    for (std::u16string_view item : control.initialItems)
        combo->addItem(toQString(item));
    combo->setCurrentIndex(-1);  // the initial items come with nothing selected
    // The template's height is that of the opened combo, so the closed height comes from Qt and
    // what remains is divided into rows. With a height of 120, 24 closed and rows of 20, (120 -
    // 24) / 20 gives 4 visible items; there are at least 3.
    const int closed = combo->sizeHint().height();
    combo->setGeometry(rect.x(), rect.y(), rect.width(), closed);
    const int itemHeight = metrics.height() + 4;
    combo->setMaxVisibleItems(std::max(3, (rect.height() - closed) / itemHeight));
    return combo;
}

QWidget* buildListBox(QWidget& parent, const ControlTemplate& control, const QRect& rect) {
    auto* list = new QListWidget(&parent);
    list->setSortingEnabled((control.styles & style::kSorted) != 0);
    list->setFrameShape((control.styles & style::kBorder) != 0 ? QFrame::StyledPanel
                                                               : QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(
        (control.styles & style::kVScroll) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A line wider than the list is cut at its edge, without an ellipsis.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    list->setGeometry(rect);
    return list;
}

QWidget* buildControl(QWidget& parent, const ControlTemplate& control, const QRect& rect,
                      const QFontMetrics& metrics) {
    const QString text = toQString(control.text);
    switch (control.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(text, &parent);
            // Keeps Qt from detecting markup in the text and rendering it as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap((control.styles & style::kWrap) != 0);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setGeometry(rect);
            return label;
        }
        case ControlKind::Icon: {
            auto* label = new QLabel(&parent);
            QPixmap image(QString::fromLatin1(control.image.data(),
                                              static_cast<qsizetype>(control.image.size())));
            // If the image cannot be loaded, the label is still built, only empty, so a search by
            // id finds it. A loaded image is fitted into 32 by 32 pixels whatever the size of the
            // rectangle.
            if (!image.isNull())
                label->setPixmap(image.scaled(32, 32, Qt::KeepAspectRatio));
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            label->setGeometry(rect);
            return label;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(&parent);
            edit->setFrame((control.styles & style::kBorder) != 0);
            edit->setGeometry(rect);
            return edit;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, &parent);
            // Return or Enter presses the focused button, as Space does.
            button->setAutoDefault(true);
            button->setDefault((control.styles & style::kDefaultButton) != 0);
            button->setGeometry(rect);
            return button;
        }
        case ControlKind::ComboBox:
            return buildCombo(parent, control, rect, metrics);
        case ControlKind::ListBox:
            return buildListBox(parent, control, rect);
    }
    // Reached only for a kind outside the enumeration; buildControls skips the null.
    return nullptr;
}

}  // namespace

// The template's face comes first and the Korean families follow as fallbacks. QFontInfo tells
// which family Qt really settled on; if that one lacks Hangul, the whole list is replaced by the
// first installed family that supports Korean. Where there is none, the font stays as requested.
QFont dialogFont(std::u16string_view face, int pointSize) {
    QFont font;
    QStringList families = {toQString(face)};
    families += koreanFamilies();
    font.setFamilies(families);
    // Qt accepts only point sizes above zero, so others become 9.
    font.setPointSize(pointSize > 0 ? pointSize : 9);
    const QString resolved = QFontInfo(font).family();
    if (!hasHangul(resolved)) {
        const QStringList withHangul = QFontDatabase::families(QFontDatabase::Korean);
        if (!withHangul.isEmpty())
            font.setFamilies({withHangul.front()});
    }
    return font;
}

DialogUnits dialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded to the nearest pixel by halving after the
    // division by 26. A total of 390 gives 390 / 26 = 15, then (15 + 1) / 2 = 8 for an average of
    // 7.5. The lower bound of 1 keeps either base from being zero.
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    units.baseX = std::max(1, (width / 26 + 1) / 2);
    units.baseY = std::max(1, metrics.height());
    return units;
}

// An explicit name wins outright. Otherwise the name is joined from the labels that point at this
// control and its own text: an edit without text at x 40, with "From:" at x 5 and "km" at x 80, is
// named "From km".
std::u16string accessibleNameFor(const DialogTemplate& dialog, const ControlTemplate& control) {
    if (!control.accessibleName.empty())
        return std::u16string(control.accessibleName);
    // Labels left of the control come before its own text, units right of it after.
    std::vector<std::u16string> before;
    std::vector<std::u16string> after;
    // Unused label slots hold 0, so a control with id 0 would match every label that has a free
    // slot.
    if (control.id != kIdStatic && control.id != 0) {
        for (const ControlTemplate& other : dialog.controls) {
            if (other.kind != ControlKind::Static || &other == &control)
                continue;
            // Only a label starting strictly further left goes before the control; one with the
            // same x goes after it.
            if (other.labels[0] != control.id && other.labels[1] != control.id)
                continue;
            (other.rect.x < control.rect.x ? before : after).push_back(withoutColon(other.text));
        }
    }
    std::vector<std::u16string> parts = std::move(before);
    // A label that names a control drops its colon from its own name too; other texts are kept
    // whole.
    parts.push_back(control.kind == ControlKind::Static && control.labels[0] != 0
                        ? withoutColon(control.text)
                        : std::u16string(control.text));
    parts.insert(parts.end(), after.begin(), after.end());
    std::u16string name;
    for (const std::u16string& part : parts) {
        // Skipping empty parts avoids doubled or leading spaces.
        if (part.empty())
            continue;
        if (!name.empty())
            name += u' ';
        name += part;
    }
    return name;
}

// The parent's font must be set before this call, since the combo rows are measured with it, and
// should be the one the units were taken from. The result follows the template's order.
std::vector<QWidget*> buildControls(QWidget& parent, const DialogTemplate& dialog,
                                    const DialogUnits& units) {
    const QFontMetrics metrics(parent.font());
    std::vector<QWidget*> built;
    built.reserve(dialog.controls.size());
    QWidget* previousStop = nullptr;
    for (const ControlTemplate& control : dialog.controls) {
        QWidget* widget = buildControl(parent, control, units.toPixels(control.rect), metrics);
        if (widget == nullptr)
            continue;
        widget->setProperty(kControlIdProperty, control.id);
        if (control.id != kIdStatic) {
            widget->setObjectName(QStringLiteral("control_%1").arg(control.id));
        }
        widget->setAccessibleName(toQString(accessibleNameFor(dialog, control)));
        widget->setEnabled((control.styles & style::kDisabled) == 0);
        if (control.kind == ControlKind::Static || control.kind == ControlKind::Icon) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else {
            applyFocusPolicy(*widget, control);
            // Chaining each control to the one before makes Tab follow the template's order.
            if (previousStop != nullptr)
                QWidget::setTabOrder(previousStop, widget);
            previousStop = widget;
        }
        built.push_back(widget);
    }
    return built;
}

// Looks at direct children only, so the inner widgets of a combo or list are not considered. If an
// id occurs twice, the first child found wins. kIdStatic is refused because many controls may
// share it.
QWidget* findControl(const QWidget& parent, int id) {
    if (id == kIdStatic)
        return nullptr;
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = child->property(kControlIdProperty);
        // A child without the property yields an invalid value, which toInt would turn into 0 and
        // so mistake for id 0.
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

}  // namespace tavimo::win
