// The desktop application. It takes no arguments of its own besides --help and --version;
// --self-test (for the start-up benchmark) quits with status 0 right after the form's first
// paint.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/tavimo_app.h"
#include "tavimo_version.h"
#include "ui/tavimo_view.h"
#include "win/first_paint.h"

namespace {

constexpr const char* kUsage =
    "Usage: tavimo [--help | --version | -V]\n"
    "The desktop timetable of intercity trains: choose the class, the departure time and two\n"
    "stations, then look up the earliest trains.\n"
    "\n"
    "It reads the timetables from the user's own set, $XDG_DATA_HOME/tavimo/TimeData\n"
    "(~/.local/share/tavimo/TimeData where XDG_DATA_HOME is not set), when that folder\n"
    "exists, else from TimeData beside the program, the set installed with it.\n"
    "'tavimo-cli import-gtfs FEED' writes a published GTFS feed as the user's own set.\n"
    "\n"
    "Qt's own options (-platform NAME, -display NAME, ...) are taken as well.\n"
    "For look-ups from a shell, use tavimo-cli.\n";

// Set while the window system is being reached: Qt ends the process through a fatal error
// when it finds no display, so that error becomes one line and status 1 instead.
bool startingUp = false;
QtMessageHandler qtHandler = nullptr;

void startUpMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (startingUp && type == QtFatalMsg) {
        std::fputs(
            "tavimo: cannot open a display for the window; for look-ups from a shell, use "
            "tavimo-cli\n",
            stderr);
        std::_Exit(1);
    }
    // The platform's own complaints about the display only repeat that one line.
    if (startingUp && context.category != nullptr &&
        std::strncmp(context.category, "qt.qpa", 6) == 0) {
        return;
    }
    if (qtHandler != nullptr)
        qtHandler(type, context, text);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt looks for a display, so that they work without one; --help wins
    // over --version in either order.
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        help = help || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        version =
            version || std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (version) {
        std::printf("tavimo %s\n", TAVIMO_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    startingUp = true;
    qtHandler = qInstallMessageHandler(startUpMessages);
    QApplication qtApp(argc, argv);  // takes Qt's own options (-platform, ...) out of argv
    startingUp = false;
    qInstallMessageHandler(qtHandler);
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
    app.initInstance();
    tavimo::win::QuitAfterFirstPaint quitter;
    if (selfTest)
        app.view()->installEventFilter(&quitter);
    return QApplication::exec();
}
