#include "win/window.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "win/platform.h"
#include "win/widgets.h"

namespace tavimo::win {
namespace {

FormView* theForm = nullptr;

// The part of its controls' rectangles that a window shows: a label only as high as its text.
QRect shownContent(const QWidget& window) {
    QRect content;
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect r = child->geometry();
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            r.setHeight(std::min(r.height(), label->wordWrap() ? label->heightForWidth(r.width())
                                                               : label->sizeHint().height()));
        }
        content |= r;
    }
    return content;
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

FormView* FormView::current() {
    return theForm;
}

QWidget* FormView::control(int id) const {
    return findControl(*this, id);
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
        const QRect content = shownContent(*this);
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

QWidget* Dialog::control(int id) const {
    return findControl(*this, id);
}

int Dialog::doModal() {
    if (parentWidget() == nullptr && FormView::current() != nullptr)
        setParent(FormView::current()->window(), windowFlags());
    setWindowModality(Qt::ApplicationModal);
    if (const ModalDialogHook& hook = modalDialogHook()) {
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

}  // namespace tavimo::win
