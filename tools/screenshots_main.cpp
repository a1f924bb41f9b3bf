// Renders the desktop program for the documentation: the main form as it starts, the form
// after a look-up, and the station picker, each as a PNG.
//   QT_QPA_PLATFORM=offscreen tavimo-screenshots TIMEDATA OUTDIR
// The clock is held at 08 so that the pictures do not change with the time they are taken.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "app/main_frame.h"
#include "app/tavimo_app.h"
#include "ui/tavimo_view.h"
#include "win/platform.h"

namespace {

template <class T>
T* named(const QWidget& root, const char* name) {
    for (T* widget : root.findChildren<T*>()) {
        if (widget->accessibleName() == QString::fromUtf8(name))
            return widget;
    }
    std::fprintf(stderr, "tavimo-screenshots: no control named %s\n", name);
    std::exit(1);
}

bool save(QWidget& widget, const QString& path) {
    if (widget.grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "tavimo-screenshots: cannot write %s\n", path.toLocal8Bit().constData());
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: tavimo-screenshots TIMEDATA OUTDIR\n", stderr);
        return 2;
    }
    constexpr int kHour = 8;
    tavimo::win::setLocalHourHook([] { return kHour; });
    QApplication qtApp(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[2]);

    tavimo::CTavimoApp app;
    app.initInstance();
    tavimo::CTavimoView* view = app.view();
    view->state().timetableFolder = argv[1];
    QWidget& window = *app.mainWindow();
    QApplication::processEvents();
    bool ok = save(window, out + QStringLiteral("/screenshot-main.png"));

    named<QLineEdit>(*view, "출 발 역")->setText(QStringLiteral("수원"));
    named<QLineEdit>(*view, "도 착 역")->setText(QStringLiteral("대전"));
    QTest::mouseClick(named<QPushButton>(*view, "조회하기"), Qt::LeftButton);
    QApplication::processEvents();
    ok = save(window, out + QStringLiteral("/screenshot-lookup.png")) && ok;

    tavimo::win::setModalDialogHook([&](QDialog& picker) {
        QApplication::processEvents();
        ok = save(picker, out + QStringLiteral("/screenshot-picker.png")) && ok;
    });
    QTest::mouseClick(named<QPushButton>(*view, "출 발 역 찾기"), Qt::LeftButton);

    // The About box and the form with the class field focused, for a look at the details.
    if (qEnvironmentVariableIsSet("TAVIMO_SCREENSHOTS_ALL")) {
        tavimo::win::setModalDialogHook([&](QDialog& about) {
            QApplication::processEvents();
            ok = save(about, out + QStringLiteral("/screenshot-about.png")) && ok;
        });
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (w->accessibleName() == QStringLiteral("About"))
                QTest::mouseClick(w, Qt::LeftButton);
        }
        QWidget* classField = named<QComboBox>(*view, "열차선택");
        classField->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::qWait(50);
        ok = save(window, out + QStringLiteral("/screenshot-focused.png")) && ok;
    }
    tavimo::win::setModalDialogHook({});
    return ok ? 0 : 1;
}
