#include "win/widgets.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace tavimo::win {
namespace {

QString withoutColon(std::u16string_view text) {
    return toQString(text.substr(0, text.find_last_not_of(u": ") + 1));
}

// The text of the statics that label a control (less their trailing colon), left of it
// before and right of it after its own text; or the template's explicit name.
QString accessibleName(const DialogTemplate& dialog, const ControlTemplate& control) {
    if (!control.accessibleName.empty())
        return toQString(control.accessibleName);
    if (control.kind == ControlKind::Static)
        return control.labels[0] != 0 ? withoutColon(control.text) : toQString(control.text);
    QStringList before;
    QStringList after;
    for (const ControlTemplate& other : dialog.controls) {
        if (other.kind == ControlKind::Static &&
            (other.labels[0] == control.id || other.labels[1] == control.id)) {
            (other.rect.x < control.rect.x ? before : after).push_back(withoutColon(other.text));
        }
    }
    before.push_back(toQString(control.text));
    before += after;
    before.removeAll(QString());
    return before.join(u' ');
}

// Text typed into a combo's field is never used. Qt's editable combo selects the item whose
// text was typed on Return or when the field loses focus; both are caught before the combo
// sees them, and the field shows the selected item again.
class TypedTextIgnored : public QObject {
  public:
    explicit TypedTextIgnored(QComboBox* combo) : QObject(combo), combo_(combo) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::FocusOut ||
            (event->type() == QEvent::KeyPress &&
             (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))) {
            combo_->lineEdit()->setText(combo_->itemText(combo_->currentIndex()));
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QComboBox* combo_;
};

// A combo's field, on getting the focus: the whole text selected from its end back to its start,
// so that the cursor, and with it the view, is at the start.
class ShowsItsStart : public QObject {
  public:
    explicit ShowsItsStart(QLineEdit* field) : QObject(field), field_(field) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // After the field's own handling of the event, which selects and moves the cursor.
            QTimer::singleShot(0, field_, [field = field_] {
                const int length = static_cast<int>(field->text().size());
                if (field->hasSelectedText())
                    field->setSelection(length, -length);
                else
                    field->setCursorPosition(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QLineEdit* field_;
};

QWidget* buildCombo(QWidget& parent, const ControlTemplate& control, const QRect& rect) {
    auto* combo = new QComboBox(&parent);
    if ((control.styles & style::kDropDown) != 0) {
        combo->setEditable(true);
        // Typed text never becomes an item or picks one by completion.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        auto* filter = new TypedTextIgnored(combo);
        combo->installEventFilter(filter);
        combo->lineEdit()->installEventFilter(filter);
    }
    for (std::u16string_view item : control.initialItems)
        combo->addItem(toQString(item));
    combo->setCurrentIndex(-1);  // the initial items come with nothing selected
    if (combo->lineEdit() != nullptr) {
        // The field shows the start of its item, however it gets the focus: Qt selects the
        // whole text with the cursor at its end, which scrolls a text that only just fits.
        QLineEdit* field = combo->lineEdit();
        // A text the combo puts there (not one typed) is shown from its start too.
        QObject::connect(field, &QLineEdit::textChanged, field, [field] {
            if (!field->isModified())
                field->setCursorPosition(0);
        });
        // The combo takes the focus for its field (its focus proxy) and hands the event on
        // directly, past any filter of the field.
        combo->installEventFilter(new ShowsItsStart(field));
    }
    const int closed = combo->sizeHint().height();
    combo->setGeometry(rect.x(), rect.y(), rect.width(), closed);
    const int itemHeight = QFontMetrics(parent.font()).height() + 4;
    combo->setMaxVisibleItems(std::max(3, (rect.height() - closed) / itemHeight));
    return combo;
}

QWidget* buildControl(QWidget& parent, const ControlTemplate& control, const QRect& rect) {
    const QString text = toQString(control.text);
    switch (control.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(text, &parent);
            label->setTextFormat(Qt::PlainText);
            const bool wrap = (control.styles & style::kWrap) != 0;
            label->setWordWrap(wrap);
            const Qt::Alignment across = (control.styles & style::kCenter) != 0  ? Qt::AlignHCenter
                                         : (control.styles & style::kRight) != 0 ? Qt::AlignRight
                                                                                 : Qt::AlignLeft;
            label->setAlignment(across | Qt::AlignTop);
            if (!wrap) {
                // The templates space their labels with blanks half a syllable wide, as the
                // handheld's Korean face has them ("출 발 역 :" as wide as "열차선택 :"); most
                // faces here have narrower blanks.
                QFont font = parent.font();
                const QFontMetrics metrics(font);
                const int missing = metrics.horizontalAdvance(QChar(u'가')) / 2 -
                                    metrics.horizontalAdvance(QChar(u' '));
                if (missing > 0) {
                    font.setWordSpacing(missing);
                    label->setFont(font);
                }
            }
            return label;
        }
        case ControlKind::Icon: {
            auto* label = new QLabel(&parent);
            QPixmap image(QString::fromLatin1(control.image.data(),
                                              static_cast<qsizetype>(control.image.size())));
            if (!image.isNull())
                label->setPixmap(image.scaled(32, 32, Qt::KeepAspectRatio));
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            return label;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(&parent);
            edit->setFrame((control.styles & style::kBorder) != 0);
            return edit;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, &parent);
            // Return or Enter presses the focused button, as Space does.
            button->setAutoDefault(true);
            button->setDefault((control.styles & style::kDefaultButton) != 0);
            return button;
        }
        case ControlKind::ComboBox:
            return buildCombo(parent, control, rect);
        case ControlKind::ListBox: {
            auto* list = new QListWidget(&parent);
            list->setFrameShape((control.styles & style::kBorder) != 0 ? QFrame::StyledPanel
                                                                       : QFrame::NoFrame);
            list->setVerticalScrollBarPolicy((control.styles & style::kVScroll) != 0
                                                 ? Qt::ScrollBarAsNeeded
                                                 : Qt::ScrollBarAlwaysOff);
            // A line wider than the list is cut at its edge, without an ellipsis.
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setTextElideMode(Qt::ElideNone);
            return list;
        }
    }
    return nullptr;
}

}  // namespace

QFont dialogFont(std::u16string_view face, int pointSize) {
    // Korean families in order of preference. The handheld's faces are not on Linux;
    // NanumGothic comes with the fonts-nanum package.
    QFont font;
    font.setFamilies({toQString(face), QStringLiteral("NanumGothic"), QStringLiteral("나눔고딕"),
                      QStringLiteral("NanumBarunGothic"), QStringLiteral("Noto Sans CJK KR"),
                      QStringLiteral("Noto Sans KR"), QStringLiteral("UnDotum"),
                      QStringLiteral("Baekmuk Gulim")});
    font.setPointSize(pointSize);
    if (!QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Korean)) {
        const QStringList withHangul = QFontDatabase::families(QFontDatabase::Korean);
        if (!withHangul.isEmpty())
            font.setFamilies({withHangul.front()});
    }
    return font;
}

DialogUnits dialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {.baseX = std::max(1, (width / 26 + 1) / 2), .baseY = std::max(1, metrics.height())};
}

DialogUnits buildControls(QWidget& window, const DialogTemplate& dialog) {
    window.setFont(dialogFont(dialog.fontFace, dialog.pointSize));
    const DialogUnits units = dialogUnits(window.font());
    QWidget* previousStop = nullptr;
    for (const ControlTemplate& control : dialog.controls) {
        const QRect rect = units.toPixels(control.rect);
        QWidget* widget = buildControl(window, control, rect);
        if (control.kind != ControlKind::ComboBox)
            widget->setGeometry(rect);
        if (control.id != kIdStatic)
            widget->setObjectName(QStringLiteral("control_%1").arg(control.id));
        widget->setAccessibleName(accessibleName(dialog, control));
        if (control.kind == ControlKind::Static || control.kind == ControlKind::Icon) {
            widget->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        const bool tabStop = (control.styles & style::kTabStop) != 0;
        widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (previousStop != nullptr)
            QWidget::setTabOrder(previousStop, widget);
        previousStop = widget;
    }
    return units;
}

}  // namespace tavimo::win
