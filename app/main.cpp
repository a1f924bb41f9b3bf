// The desktop application. It takes no arguments of its own; --self-test (for the start-up
// benchmark) quits with status 0 right after the form's first paint.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

#include "app/tavimo_app.h"
#include "ui/tavimo_view.h"

namespace {

class QuitAfterFirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);  // takes Qt's own options (-platform, ...) out of argv
    QApplication::setApplicationName(QStringLiteral("tavimo"));
    QApplication::setApplicationVersion(QStringLiteral(TAVIMO_VERSION));

    bool selfTest = false;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--self-test")) {
            selfTest = true;
        } else {
            std::fprintf(stderr,
                         "tavimo: unknown argument \"%s\"; the application takes none "
                         "(for look-ups from a shell, use tavimo-cli)\n",
                         args[i].toLocal8Bit().constData());
            return 2;
        }
    }

    tavimo::CTavimoApp app;
    if (!app.initInstance())
        return 1;
    QuitAfterFirstPaint quitter;
    if (selfTest)
        app.view()->installEventFilter(&quitter);
    return QApplication::exec();
}
