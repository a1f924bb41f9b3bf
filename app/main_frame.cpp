#include "app/main_frame.h"

#include <QIcon>

#include "app/qt_text.h"
#include "res/resources.h"

namespace tavimo {

int CMainFrame::onCreate(int resourceSet) {
    if (win::FrameWindow::onCreate(resourceSet) != 0)
        return -1;
    const win::MenuBarTemplate* bar = res::menuBar(resourceSet);
    if (bar == nullptr)
        return -1;
    auto* commandBar = new win::CommandBar(this);
    if (!commandBar->insertMenuBar(*bar, res::menu(bar->menu), res::string,
                                   [this](int command) { routeCommand(command); }) ||
        !commandBar->addAdornments()) {
        delete commandBar;
        return -1;
    }
    setCommandBar(commandBar);
    loadAccelerators(res::accelerators(resourceSet));

    // The window title is the first field of the document template string.
    const std::u16string_view docString = res::string(res::kStrDocTemplate);
    setWindowTitle(win::toQString(docString.substr(0, docString.find(u'\n'))));
    setWindowIcon(QIcon(
        QString::fromLatin1(res::kAppIcon.data(), static_cast<qsizetype>(res::kAppIcon.size()))));
    return 0;
}

}  // namespace tavimo
