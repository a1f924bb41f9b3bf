#include "app/tavimo_app.h"

#include <QApplication>

#include "app/about_box.h"
#include "app/main_frame.h"
#include "app/qt_text.h"
#include "app/tavimo_doc.h"
#include "res/resources.h"
#include "ui/tavimo_view.h"

namespace tavimo {

CTavimoApp::CTavimoApp() {
    addCommandHandler(res::kCmdAbout, [this] { onAppAbout(); });
    addCommandHandler(res::kCmdNewDocument, [this] { onFileNew(); });
}

bool CTavimoApp::initInstance() {
    setTitle(res::string(res::kStrAppTitle));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    // Named as the place settings would go; nothing is ever read or stored there.
    settingsKey_ = res::kSettingsKey;

    addDocTemplate(std::make_unique<win::SingleDocTemplate>(
        res::kMainFrame, [] { return std::make_unique<CTavimoDoc>(); },
        [] { return std::make_unique<CMainFrame>(); },
        [](QWidget* parent) { return new CTavimoView(parent); }));
    if (!processShellCommand())
        return false;

    win::FrameWindow* frame = mainWindow();
    frame->show();
    frame->activated();
    return true;
}

CTavimoView* CTavimoApp::view() const {
    win::FrameWindow* frame = mainWindow();
    return frame != nullptr ? dynamic_cast<CTavimoView*>(frame->view()) : nullptr;
}

void CTavimoApp::onAppAbout() {
    CAboutBox about;
    about.doModal();
}

}  // namespace tavimo
