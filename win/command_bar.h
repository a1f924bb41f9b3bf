#pragma once
// The menu bar at the bottom of the main window: a row of buttons, the first at the left and
// the others at the right; a button either opens its pop-up upwards or triggers its command's
// action. F10 or Alt on its own gives the bar the keyboard and opens the first pop-up with its
// first item highlighted; Left and Right move along the bar, from an open pop-up as well
// (Right opens a highlighted item's cascade first), Return, Enter, Space or Down press a
// button, Escape gives the keyboard back.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <span>

#include "win/templates.h"

class QAction;
class QMenu;
class QToolButton;

namespace tavimo::win {

class CommandBar : public QWidget {
  public:
    // `action` gives the action of a command, or nullptr for a command nobody handles.
    CommandBar(std::span<const MenuBarButton> buttons, const std::function<QAction*(int)>& action,
               QWidget* parent);

  protected:
    // Sees a lone Alt wherever the keyboard is in the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void enterFromKeyboard();
    // Closes any open pop-up and moves the keyboard `step` buttons along the bar from the one
    // at `from`, opening the pop-up of the button it reaches.
    void moveAlong(qsizetype from, qsizetype step);
    // Opens the pop-up of `button`, if it has one, its first item highlighted.
    void openFromKeyboard(QToolButton* button);
    QToolButton* focusedButton() const;
    // The bar button a menu or one of its cascades hangs from, or -1.
    qsizetype buttonOfMenu(const QObject* menu) const;

    QList<QToolButton*> buttons_;
    QList<QMenu*> popups_;  // by button; nullptr for a button without one
    QPointer<QWidget> returnFocus_;
    bool altAlone_ = false;
};

}  // namespace tavimo::win
