#include "win/command_bar.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>

#include "win/widgets.h"

namespace tavimo::win {
namespace {

void fillMenu(QMenu& menu, std::span<const MenuEntry> entries,
              const std::function<QAction*(int)>& action) {
    for (const MenuEntry& entry : entries) {
        if (!entry.children.empty()) {
            fillMenu(*menu.addMenu(toQString(entry.text)), entry.children, action);
        } else if (QAction* command = action(entry.command)) {
            QAction* item = menu.addAction(toQString(entry.text));
            QObject::connect(item, &QAction::triggered, command, &QAction::trigger);
        } else {
            menu.addAction(toQString(entry.text));
        }
    }
}

}  // namespace

CommandBar::CommandBar(std::span<const MenuBarButton> buttons,
                       const std::function<std::u16string_view(int)>& strings,
                       const std::function<QAction*(int)>& action, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("commandBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    for (const MenuBarButton& spec : buttons) {
        if (!buttons_.empty())
            layout->addStretch(1);
        auto* button = new QToolButton(this);
        button->setText(toQString(strings(spec.labelString)));
        button->setAccessibleName(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QStringLiteral("command_%1").arg(spec.command));
        if (!spec.popup.empty()) {
            auto* popup = new QMenu(button);
            popup->setObjectName(QStringLiteral("popup_%1").arg(spec.command));
            fillMenu(*popup, spec.popup, action);
            // The bar sits at the bottom of the window, so its menu opens upwards.
            connect(button, &QToolButton::clicked, popup, [button, popup] {
                popup->popup(button->mapToGlobal(QPoint(0, -popup->sizeHint().height())));
            });
        } else if (QAction* command = action(spec.command)) {
            connect(button, &QToolButton::clicked, command, &QAction::trigger);
        }
        layout->addWidget(button);
        buttons_.push_back(button);
    }
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &CommandBar::enterFromKeyboard);
    // A lone Alt is seen wherever the keyboard is in this window.
    QCoreApplication::instance()->installEventFilter(this);
}

void CommandBar::enterFromKeyboard() {
    if (buttons_.empty())
        return;
    QWidget* focus = window()->focusWidget();
    if (focus == nullptr || !isAncestorOf(focus))
        returnFocus_ = focus;
    buttons_.front()->setFocus(Qt::ShortcutFocusReason);
    buttons_.front()->click();
}

bool CommandBar::buttonKey(QToolButton& button, int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const auto count = static_cast<std::ptrdiff_t>(buttons_.size());
            const std::ptrdiff_t at =
                std::find(buttons_.begin(), buttons_.end(), &button) - buttons_.begin();
            const std::ptrdiff_t next = (at + (key == Qt::Key_Right ? 1 : count - 1)) % count;
            buttons_[static_cast<std::size_t>(next)]->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            button.click();
            return true;
        case Qt::Key_Escape:
            if (returnFocus_ != nullptr)
                returnFocus_->setFocus(Qt::ShortcutFocusReason);
            else
                button.clearFocus();
            return true;
        default:
            return false;
    }
}

bool CommandBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress)
        altAlone_ = false;  // Alt held for a window-manager drag
    auto* widget = qobject_cast<QWidget*>(watched);
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || widget == nullptr ||
        widget->window() != window()) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        altAlone_ = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
        auto* button = qobject_cast<QToolButton*>(widget);
        if (button != nullptr && button->parentWidget() == this && buttonKey(*button, key->key()))
            return true;
    } else if (key->key() == Qt::Key_Alt && altAlone_) {
        altAlone_ = false;
        enterFromKeyboard();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavimo::win
