#include "win/window.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "common/message_box.h"
#include "win/platform.h"

namespace tavimo::win {
namespace {

FormView* theForm = nullptr;
MessageBoxHook messageHook;
ModalDialogHook dialogHook;
std::function<int()> hourHook;

// A modal dialog or message box has closed: the form takes the focus.
void modalClosed() {
    if (theForm != nullptr)
        theForm->receiveFocus();
}

}  // namespace

FormView::FormView(const DialogTemplate& dialog, QWidget* parent) : QWidget(parent) {
    const DialogUnits units = buildControls(*this, dialog);
    setFixedSize(units.toPixelsX(dialog.width), units.toPixelsY(dialog.height));
    theForm = this;
}

FormView::~FormView() {
    if (theForm == this)
        theForm = nullptr;
}

void FormView::receiveFocus() {
    QWidget* target = focusWidget();
    if (target == nullptr || !isAncestorOf(target) || !target->isEnabled()) {
        target = nextInFocusChain();
        while (target != this && (!isAncestorOf(target) || !target->isEnabled() ||
                                  target->focusPolicy() != Qt::StrongFocus)) {
            target = target->nextInFocusChain();
        }
    }
    if (target != this)
        target->setFocus(Qt::ActiveWindowFocusReason);
    onFormFocus();
}

Dialog::Dialog(const DialogTemplate& dialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kFixedSizeWindowHints) {
    setWindowTitle(toQString(dialog.caption));
    const DialogUnits units = buildControls(*this, dialog);
    QSize size(units.toPixelsX(dialog.width), units.toPixelsY(dialog.height));
    if (dialog.captionOk) {
        // Such a box fills the handheld's screen; here it is only as large as what it shows,
        // with the content's left margin at its right, and it gets an OK button of its own
        // below its content.
        for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const int shown = label->wordWrap() ? label->heightForWidth(label->width())
                                                : label->sizeHint().height();
            label->resize(label->width(), std::min(label->height(), shown));  // as high as its text
        }
        const QRect content = childrenRect();
        const int margin = units.toPixelsY(4);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("control_%1").arg(kIdOk));
        ok->setAccessibleName(ok->text());
        ok->setDefault(true);
        const QSize hint = ok->sizeHint();
        size = QSize(content.right() + 1 + content.left(),
                     content.bottom() + 1 + hint.height() + 2 * margin);
        ok->setGeometry(size.width() - hint.width() - margin, content.bottom() + 1 + margin,
                        hint.width(), hint.height());
        ok->setFocus();
    }
    setFixedSize(size);
    if (auto* ok = qobject_cast<QPushButton*>(control(kIdOk)))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (auto* cancel = qobject_cast<QPushButton*>(control(kIdCancel)))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int Dialog::doModal() {
    if (parentWidget() == nullptr && theForm != nullptr)
        setParent(theForm->window(), windowFlags());
    if (const ModalDialogHook& hook = dialogHook) {
        QTimer::singleShot(0, this, [this, hook] {
            hook(*this);
            if (isVisible())
                reject();
        });
    }
    const int result = exec();
    modalClosed();
    return result == QDialog::Accepted ? kIdOk : kIdCancel;
}

bool Dialog::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)
        onActivationChange();
    return QDialog::event(event);
}

void setMessageBoxHook(MessageBoxHook hook) {
    messageHook = std::move(hook);
}
void setModalDialogHook(ModalDialogHook hook) {
    dialogHook = std::move(hook);
}
void setLocalHourHook(std::function<int()> hook) {
    hourHook = std::move(hook);
}

void messageBox(QWidget* owner, std::u16string_view text,
                std::optional<std::u16string_view> caption) {
    const ShownMessage message{std::u16string(caption.value_or(kApplicationTitle)),
                               std::u16string(text)};
    if (messageHook) {
        messageHook(message);
    } else {
        QMessageBox box(QMessageBox::NoIcon, toQString(message.caption), toQString(message.text),
                        QMessageBox::Ok, owner != nullptr ? owner->window() : nullptr);
        box.setTextFormat(Qt::PlainText);
        box.setWindowFlags(Qt::Dialog | kFixedSizeWindowHints);
        // A box sizes itself to its text; a short text would leave no room for the caption.
        // Title bars centre the caption; an icon and up to three buttons, each a little more
        // than a line of text wide, take the room at one side, and as much is kept at the other.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(box.windowTitle()) + 2 * 5 * metrics.height();
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        box.exec();
    }
    modalClosed();
}

int localHour() {
    const int hour = hourHook ? hourHook() : QTime::currentTime().hour();
    return hour >= 0 && hour < 24 ? hour : 0;
}

}  // namespace tavimo::win
