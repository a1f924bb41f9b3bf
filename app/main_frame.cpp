#include "app/main_frame.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/about_box.h"
#include "res/resources.h"
#include "ui/tavimo_view.h"
#include "win/command_bar.h"
#include "win/widgets.h"

namespace tavimo {
namespace {

// Reading the icon's image brings in Qt's image and icon plugins, which cost the start-up more
// than the rest of the window; so the icon is set once the form has first been painted.
class IconAfterFirstPaint : public QObject {
  public:
    IconAfterFirstPaint(QWidget* window, QWidget* form)
        : QObject(window), window_(window), form_(form) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        watched->removeEventFilter(this);
        if (watched == window_ && form_->isVisible()) {
            form_->installEventFilter(this);  // the frame paints before its form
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
    QWidget* window_;
    QWidget* form_;
};

}  // namespace

CMainFrame::CMainFrame()
    : QWidget(nullptr, Qt::Window | win::kFixedSizeWindowHints | Qt::WindowMinimizeButtonHint),
      exit_(new QAction(this)),
      about_(new QAction(this)),
      newDocument_(new QAction(this)) {
    connect(exit_, &QAction::triggered, [] { std::exit(0); });
    connect(about_, &QAction::triggered, [] { CAboutBox().doModal(); });
    // The document holds nothing to start anew; the form runs its initial update again.
    connect(newDocument_, &QAction::triggered, this, [this] { view_->onInitialUpdate(); });
    // Undo, cut, copy and paste have no command of their own: their keys stay with the edits.
    newDocument_->setShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_N));
    addAction(newDocument_);

    view_ = new CTavimoView(this);
    auto* commandBar = new win::CommandBar(
        res::menuBar(res::kMainFrame), [this](int command) { return action(command); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view_);
    layout->addWidget(commandBar);

    setWindowTitle(win::toQString(res::string(res::kStrAppTitle)));
    new IconAfterFirstPaint(this, view_);
}

QAction* CMainFrame::action(int command) const {
    switch (command) {
        case res::kCmdExit:
            return exit_;
        case res::kCmdAbout:
            return about_;
        case res::kCmdNewDocument:
            return newDocument_;
        default:
            return nullptr;
    }
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        view_->receiveFocus();
    return QWidget::event(event);
}

}  // namespace tavimo
