/*
 * Builds the bar's buttons and pop-ups from plain menu data and steers them by keyboard. buttons_
 * and popups_ run in parallel, so an index found in one is used in the other. Keys reach the bar
 * by two ways: shortcuts serve F10 and a focused bar button, while a filter on the whole
 * application catches a lone Alt and the arrows inside an open pop-up, which receives its keys
 * itself. Both ways end in enterFromKeyboard() or moveAlong(), and these open a pop-up through
 * openFromKeyboard().
 */
#include "win/command_bar.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <utility>

#include "win/widgets.h"

namespace tavimo::win {
namespace {

// Recurses into cascades; an entry with children is never looked up as a command. Each item gets
// its own QAction that triggers the command's action, and an item whose command has no action
// stays in the menu without effect.
void fillMenu(QMenu& menu, std::span<const MenuEntry> entries,
              const std::function<QAction*(int)>& action) {
    for (const MenuEntry& entry : entries) {
        if (!entry.children.empty()) {
            fillMenu(*menu.addMenu(toQString(entry.text)), entry.children, action);
            continue;
        }
        QAction* item = menu.addAction(toQString(entry.text));
        if (QAction* command = action(entry.command))
            QObject::connect(item, &QAction::triggered, command, &QAction::trigger);
    }
}

}  // namespace

CommandBar::CommandBar(std::span<const MenuBarButton> buttons,
                       const std::function<QAction*(int)>& action, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    for (const MenuBarButton& spec : buttons) {
        // With two buttons the one stretch takes all the spare width, which pushes the second to
        // the right edge.
        if (!buttons_.empty())
            layout->addStretch(1);
        auto* button = new QToolButton(this);
        button->setText(toQString(spec.text));
        button->setAccessibleName(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        // Clicks and Tab leave the keyboard where it is; setFocus() still works on a button, and
        // the keyboard functions rely on that.
        button->setFocusPolicy(Qt::NoFocus);
        QMenu* popup = nullptr;
        if (!spec.popup.empty()) {
            popup = new QMenu(button);
            fillMenu(*popup, spec.popup, action);
            // The bar sits at the bottom of the window, so its menu opens upwards.
            connect(button, &QToolButton::clicked, popup, [button, popup] {
                // With a size hint 120 high the menu starts 120 above the button's top edge, so it
                // ends where the button begins.
                popup->popup(button->mapToGlobal(QPoint(0, -popup->sizeHint().height())));
            });
        } else if (QAction* command = action(spec.command)) {
            connect(button, &QToolButton::clicked, command, &QAction::trigger);
        }
        layout->addWidget(button);
        buttons_.push_back(button);
        // Stored even when null, to keep the indexes of both lists equal.
        popups_.push_back(popup);
    }
    new QShortcut(Qt::Key_F10, this, [this] { enterFromKeyboard(); });
    // The keys of a focused button.
    const auto onKeys = [this](QList<QKeySequence> keys, auto handler) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        // Limits these keys to times when the keyboard is in the bar, so the handlers can use
        // focusedButton() without a null check. Space is not among them because a focused button
        // handles it itself.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    onKeys({Qt::Key_Return, Qt::Key_Enter, Qt::Key_Down}, [this] {
        QToolButton* button = focusedButton();
        if (popups_[buttons_.indexOf(button)] != nullptr)
            openFromKeyboard(button);
        else
            button->click();
    });
    for (const int step : {-1, 1}) {
        onKeys({step < 0 ? Qt::Key_Left : Qt::Key_Right}, [this, step] {
            // Adding the size keeps the sum from going negative: with two buttons, Left from
            // button 0 gives 0 - 1 + 2 = 1.
            const qsizetype next = buttons_.indexOf(focusedButton()) + step + buttons_.size();
            buttons_[next % buttons_.size()]->setFocus(Qt::ShortcutFocusReason);
        });
    }
    onKeys({Qt::Key_Escape}, [this] {
        // returnFocus_ is a QPointer, so it is null again if its widget has been destroyed
        // meanwhile.
        if (returnFocus_ != nullptr)
            returnFocus_->setFocus(Qt::ShortcutFocusReason);
        else
            focusedButton()->clearFocus();
    });
    QCoreApplication::instance()->installEventFilter(this);
}

qsizetype CommandBar::buttonOfMenu(const QObject* menu) const {
    // A pop-up is a child of its button and a cascade a child of the menu it hangs from, so
    // climbing the parents from any depth meets the bar's own pop-up.
    for (const QObject* at = menu; at != nullptr; at = at->parent()) {
        for (qsizetype i = 0; i < popups_.size(); ++i) {
            if (popups_[i] != nullptr && popups_[i] == at)
                return i;
        }
    }
    return -1;
}

void CommandBar::openFromKeyboard(QToolButton* button) {
    QMenu* popup = popups_[buttons_.indexOf(button)];
    if (popup == nullptr)
        return;
    // The click runs the connected handler at once, and popup() returns without waiting for the
    // menu to close, so the menu is already up for the check below.
    button->click();
    // Down, as a user would press it: it highlights the first item without opening its
    // cascade (setActiveAction would open it).
    if (popup->isVisible() && popup->activeAction() == nullptr) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(popup, &down);
    }
}

// Expects `from` to be a valid button index. A button without a pop-up only gets the focus here;
// it is not clicked.
void CommandBar::moveAlong(qsizetype from, qsizetype step) {
    for (QMenu* popup : popups_) {
        if (popup != nullptr && popup->isVisible())
            popup->hide();  // its cascades close with it
    }
    QToolButton* next = buttons_[(from + step + buttons_.size()) % buttons_.size()];
    next->setFocus(Qt::ShortcutFocusReason);
    openFromKeyboard(next);
}

// The cast is unchecked: it relies on the buttons being the only children of the bar that are
// given the focus.
QToolButton* CommandBar::focusedButton() const {
    return static_cast<QToolButton*>(focusWidget());
}

void CommandBar::enterFromKeyboard() {
    if (buttons_.empty())
        return;
    QWidget* focus = window()->focusWidget();
    // Only a widget outside the bar is remembered, so F10 pressed again on a bar button does not
    // replace the place Escape returns to.
    if (focus == nullptr || !isAncestorOf(focus))
        returnFocus_ = focus;
    buttons_.front()->setFocus(Qt::ShortcutFocusReason);
    if (popups_.front() != nullptr)
        openFromKeyboard(buttons_.front());
    else
        buttons_.front()->click();
}

bool CommandBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress)
        altAlone_ = false;  // Alt held for a window-manager drag
    // Left and Right in an open pop-up move along the bar, as in any menu bar: Left from the
    // pop-up itself (in a cascade it closes the cascade), Right unless the highlighted item
    // opens a cascade.
    if (type == QEvent::KeyPress && qobject_cast<QMenu*>(watched) != nullptr) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* menu = static_cast<QMenu*>(watched);
        const qsizetype at = buttonOfMenu(menu);
        // True for the bar's own pop-up, false for a cascade below it.
        const bool top = at >= 0 && popups_[at] == menu;
        const bool opensCascade =
            menu->activeAction() != nullptr && menu->activeAction()->menu() != nullptr;
        if (at >= 0 && key->modifiers() == Qt::NoModifier &&
            ((key->key() == Qt::Key_Left && top) ||
             (key->key() == Qt::Key_Right && !opensCascade))) {
            moveAlong(at, key->key() == Qt::Key_Left ? -1 : 1);
            // Consumed, so that the menu does not act on the same key.
            return true;
        }
    }
    // The application filter sees the events of every object. The widget test has to come before
    // the cast, and keys that go to other windows, pop-ups included, leave altAlone_ as it is.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != window()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool alt = key->key() == Qt::Key_Alt;
    if (type == QEvent::KeyPress) {
        // Alt down, F down, Alt up sets this true, then false, and the release does nothing. An
        // auto-repeated Alt clears it too.
        altAlone_ = alt && !key->isAutoRepeat();
        return false;
    }
    // The flag is read and cleared in one step, and only on the release of Alt, so one press
    // enters the bar once at most.
    if (!alt || !std::exchange(altAlone_, false))
        return false;
    enterFromKeyboard();
    return true;
}

}  // namespace tavimo::win
