/*
 * Creates the main window, runs its form's initial update, shows it, then hands the form the
 * focus.
 */
#include "app/tavimo_app.h"

#include <QGuiApplication>

#include "ui/tavimo_view.h"

namespace tavimo {

void CTavimoApp::initInstance() {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    frame_ = std::make_unique<CMainFrame>();
    frame_->view()->onInitialUpdate();
    frame_->show();
    frame_->view()->receiveFocus();
}

}  // namespace tavimo
