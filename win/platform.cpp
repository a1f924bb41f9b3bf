#include "win/platform.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QMessageBox>

#include "app/message_box.h"
#include "win/widgets.h"
#include "win/window.h"

namespace tavimo::win {
namespace {

MessageBoxHook messageHook;
ModalDialogHook dialogHook;
std::function<int()> hourHook;

// The width a window needs so that its title bar shows `caption` whole. Title bars centre
// the caption; an icon and up to three buttons, each a little more than a line of text wide,
// take the room at one side, and as much is kept at the other.
int captionWidth(const QString& caption) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(caption) + 2 * 5 * metrics.height();
}

}  // namespace

void setMessageBoxHook(MessageBoxHook hook) {
    messageHook = std::move(hook);
}
void setModalDialogHook(ModalDialogHook hook) {
    dialogHook = std::move(hook);
}
const ModalDialogHook& modalDialogHook() {
    return dialogHook;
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
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            grid->addItem(new QSpacerItem(captionWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                          QSizePolicy::Fixed),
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

void modalClosed() {
    if (FormView* form = FormView::current())
        form->receiveFocus();
}

}  // namespace tavimo::win
