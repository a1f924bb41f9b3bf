#pragma once
// The two kinds of window built from a template: the form inside the main window, and modal
// dialogs over it.

#include <QDialog>
#include <QWidget>

#include "win/widgets.h"

namespace tavimo::win {

class FormView : public QWidget {
  public:
    explicit FormView(const DialogTemplate& dialog, QWidget* parent = nullptr);
    ~FormView() override;

    QWidget* control(int id) const { return findControl(*this, id); }
    // The main window has become active: the focus goes to the control that last had it
    // (else the first in tab order), then onFormFocus runs.
    void receiveFocus();

  protected:
    virtual void onFormFocus() {}
};

class Dialog : public QDialog {
  public:
    explicit Dialog(const DialogTemplate& dialog, QWidget* parent = nullptr);

    QWidget* control(int id) const { return findControl(*this, id); }
    // Runs the dialog modally over the main window; returns kIdOk or kIdCancel.
    int doModal();

  protected:
    // The dialog became active or inactive, or was shown.
    virtual void onActivationChange() {}
    bool event(QEvent* event) override;
};

}  // namespace tavimo::win
