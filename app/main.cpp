// The desktop application. It takes no arguments of its own; --self-test (for the start-up
// benchmark) quits with status 0 right after the form's first paint.

#include <QApplication>
#include <cstdio>

#include "app/first_paint.h"
#include "app/tavimo_app.h"
#include "tavimo_version.h"
#include "ui/tavimo_view.h"

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);  // takes Qt's own options (-platform, ...) out of argv
    QApplication::setApplicationName(QStringLiteral("tavimo"));
    QApplication::setApplicationVersion(QStringLiteral(TAVIMO_VERSION));

    bool selfTest = false;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--self-test")) {
            selfTest = true;
        } else if (args[i] == QLatin1String("--help")) {
            std::fputs(
                "Usage: tavimo\n"
                "The desktop timetable: the earliest trains between two stations of the "
                "Korean intercity\nrail network. It takes no options; for look-ups "
                "from a shell, use tavimo-cli.\n\n"
                "  --help     print this help and exit\n"
                "  --version  print the version and exit\n",
                stdout);
            return 0;
        } else if (args[i] == QLatin1String("--version")) {
            std::fputs("tavimo " TAVIMO_VERSION "\n", stdout);
            return 0;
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
    tavimo::win::QuitAfterFirstPaint quitter;
    if (selfTest)
        app.view()->installEventFilter(&quitter);
    return QApplication::exec();
}
