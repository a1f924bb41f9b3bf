/*
 * Routes message boxes and the local hour through replaceable hooks, falling back to Qt when none
 * is set, and keeps the hook for modal dialogs. A message box, hooked or real, ends in
 * modalClosed, which tells the application's main window that it is active again.
 */
#include "app/platform.h"

#include <QDateTime>
#include <QMessageBox>
#include <cstdlib>

#include "app/message_box.h"
#include "app/qt_text.h"
#include "app/windows.h"

namespace tavimo::win {
namespace {

// A local static is constructed on the first call, so a hook can be set even during static
// initialisation.
MessageBoxHook& messageHook() {
    static MessageBoxHook hook;
    return hook;
}

ModalDialogHook& dialogHook() {
    static ModalDialogHook hook;
    return hook;
}

std::function<int()>& hourHook() {
    static std::function<int()> hook;
    return hook;
}

}  // namespace

void setMessageBoxHook(MessageBoxHook hook) {
    messageHook() = std::move(hook);
}
void setModalDialogHook(ModalDialogHook hook) {
    dialogHook() = std::move(hook);
}
const ModalDialogHook& modalDialogHook() {
    return dialogHook();
}
void setLocalHourHook(std::function<int()> hook) {
    hourHook() = std::move(hook);
}

void messageBox(QWidget* owner, std::u16string_view text,
                std::optional<std::u16string_view> caption) {
    const ShownMessage message{std::u16string(caption.value_or(kApplicationTitle)),
                               std::u16string(text)};
    if (messageHook()) {
        messageHook()(message);
    } else {
        QMessageBox box(QMessageBox::NoIcon, toQString(message.caption), toQString(message.text),
                        QMessageBox::Ok, owner != nullptr ? owner->window() : nullptr);
        // Without this, Qt guesses the format and could show a text containing tags as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    modalClosed();
}

int localHour() {
    if (hourHook()) {
        const int hour = hourHook()();
        // An hour outside 0 to 23 counts as 0, so 24 gives 0.
        return hour >= 0 && hour < 24 ? hour : 0;
    }
    return QTime::currentTime().hour();
}

void exitProcess(int status) {
    std::exit(status);
}

void modalClosed() {
    if (Application* app = Application::instance()) {
        if (FrameWindow* frame = app->mainWindow())
            frame->activated();
    }
}

}  // namespace tavimo::win
