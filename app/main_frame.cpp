#include "app/main_frame.h"

#include <QEvent>
#include <QIcon>
#include <QTimer>

#include "app/qt_text.h"
#include "res/resources.h"

namespace tavimo {
namespace {

// Reading the icon's image brings in Qt's image and icon plugins, which cost the start-up more
// than the rest of the window; so the icon is set once the form has first been painted.
class IconAfterFirstPaint : public QObject {
  public:
    explicit IconAfterFirstPaint(win::FrameWindow* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        watched->removeEventFilter(this);
        QWidget* form = window_->view();
        if (watched == window_ && form != nullptr && form->isVisible()) {
            form->installEventFilter(this);  // the frame paints before its form
            return false;
        }
        // A timer rather than a queued call, which would still run before anything queued
        // later in the same paint (such as the self-test's quit).
        QTimer::singleShot(50, this, [this] {
            window_->setWindowIcon(QIcon(QString::fromLatin1(
                res::kAppIcon.data(), static_cast<qsizetype>(res::kAppIcon.size()))));
            deleteLater();
        });
        return false;
    }

  private:
    win::FrameWindow* window_;
};

}  // namespace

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
    new IconAfterFirstPaint(this);
    return 0;
}

}  // namespace tavimo
