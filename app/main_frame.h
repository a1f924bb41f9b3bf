#pragma once
// The main window: the form above, the menu bar at the bottom ("메뉴" left, "About" right),
// and the commands of menu, menu bar and accelerators as actions.

#include <QWidget>

#include "app/tavimo_doc.h"

class QAction;

namespace tavimo {

class CTavimoView;

class CMainFrame : public QWidget {
  public:
    CMainFrame();

    CTavimoView* view() const { return view_; }

  protected:
    // The main window has become the active window: it hands the focus to its form.
    bool event(QEvent* event) override;

  private:
    // The action of a command, or nullptr for a command nobody handles.
    QAction* action(int command) const;

    CTavimoDoc document_;
    CTavimoView* view_;
    QAction* exit_;
    QAction* about_;
    QAction* newDocument_;
};

}  // namespace tavimo
