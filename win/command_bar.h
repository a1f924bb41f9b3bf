#pragma once
// The menu bar at the bottom of the main window: a row of buttons, the first at the left and
// the others at the right; a button either opens its pop-up upwards or triggers its command's
// action. F10 or Alt on its own gives the bar the keyboard and opens the first pop-up; Left
// and Right move along the bar, Return, Enter, Space or Down press a button, Escape gives the
// keyboard back.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <span>

#include "win/templates.h"

class QAction;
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
    QToolButton* focusedButton() const;

    QList<QToolButton*> buttons_;
    QPointer<QWidget> returnFocus_;
    bool altAlone_ = false;
};

}  // namespace tavimo::win
