#pragma once
// The platform services the application calls: modal message boxes with one OK button, the
// local hour. Tests replace the blocking parts with hooks.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QDialog;
class QWidget;

namespace tavimo::win {

struct ShownMessage {
    std::u16string caption;
    std::u16string text;
};

// Modal, OK only; returns when dismissed. Without a caption the application title shows.
// When the box has closed, the main window's form has the focus again.
void messageBox(QWidget* owner, std::u16string_view text,
                std::optional<std::u16string_view> caption);

// With a hook installed a message box shows nothing: the hook sees it and it counts as
// dismissed at once. An empty hook restores the real box.
using MessageBoxHook = std::function<void(const ShownMessage&)>;
void setMessageBoxHook(MessageBoxHook hook);

// A hook that runs inside every modal dialog's loop once the dialog is up, so that a test can
// work it and close it. A dialog the hook leaves open is cancelled.
using ModalDialogHook = std::function<void(QDialog&)>;
void setModalDialogHook(ModalDialogHook hook);

// The current local hour, 0 to 23; a hook may stand in for the clock.
int localHour();
void setLocalHourHook(std::function<int()> hook);

}  // namespace tavimo::win
