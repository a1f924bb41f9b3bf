#pragma once
// The whole desktop application for GUI tests, under Qt's offscreen platform: the real start-up
// with its main window, form and menu bar, a fixed local hour, every message box recorded and
// dismissed at once, and a small timetable folder of the test's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/tavimo_app.h"
#include "common/text.h"
#include "ui/tavimo_view.h"
#include "win/platform.h"

namespace tavimo::testing {

// One QApplication for the test process, made on first use.
inline QApplication& qtApplication() {
    static int argc = 1;
    static char name[] = "tavimo-tests";
    static char* argv[] = {name, nullptr};
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The one widget of type T under `root` whose accessible name is `name`.
template <class T>
T* byName(const QWidget& root, const QString& name) {
    T* found = nullptr;
    for (T* widget : root.findChildren<T*>()) {
        if (widget->accessibleName() != name)
            continue;
        EXPECT_EQ(found, nullptr) << "two controls named " << name.toStdString();
        found = widget;
    }
    EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
    return found;
}

// A timetable file from rows of cells: tabs between cells, "/" and a line break after a row,
// "=" at the end.
inline std::string timetableFile(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i > 0 ? "\t" : "") + row[i];
        text += "/\n";
    }
    return text + "=\n";
}

class AppFixture : public ::testing::Test {
  protected:
    static constexpr int kHour = 7;

    AppFixture() {
        qtApplication();
        win::setLocalHourHook([] { return kHour; });
        win::setMessageBoxHook([this](const win::ShownMessage& m) { messages.push_back(m); });
        writeTimetables();
        app = std::make_unique<CTavimoApp>();
        app->initInstance();
        started = app->mainWindow() != nullptr && app->mainWindow()->isVisible();
        view = app->view();
        if (view != nullptr)
            view->state().timetableFolder = folder.path().toStdString();
        if (started) {
            // Keyboard shortcuts and tab moves need the window to be the active one.
            app->mainWindow()->activateWindow();
            static_cast<void>(QTest::qWaitForWindowActive(app->mainWindow(), 2000));
        }
    }
    ~AppFixture() override {
        win::setModalDialogHook({});
        app.reset();
        win::setMessageBoxHook({});
        win::setLocalHourHook({});
    }

    // 수원 (0003) to 대전 (0010) on line 0, Down; the look-up reads six more files, which
    // hold neither station.
    void writeTimetables() {
        const std::vector<std::vector<std::string>> rows = {
            {"0000", "0000", "0001", "0002", "0000", "0003", "0001", "0000", "0002", "0000"},
            {"0000", "1201", "1003", "0101", "1205", "1501", "1007", "1209", "0111", "1211"},
            {"0003", "0600", "0705", "0730", "0800", "0830", "0915", "1000", "1100", "1205"},
            {"0010", "0700", "0805", "0820", "0900", "0940", "1015", "1100", "1150", "1305"},
        };
        writeFile("DownData_00.txt", timetableFile(rows));
        for (const char* name : {"DownData_01.txt", "DownData_20.txt", "DownData_21.txt",
                                 "DownData_22.txt", "DownData_23.txt", "DownData_29.txt"}) {
            writeFile(name, "=\n");
        }
    }
    void writeFile(const char* name, const std::string& text) {
        QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    template <class T>
    T* control(const char* name) const {
        return byName<T>(*view, QString::fromUtf8(name));
    }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QComboBox* classCombo() const { return control<QComboBox>("열차선택"); }
    QComboBox* hourCombo() const { return control<QComboBox>("출발시간 시"); }
    QComboBox* minuteCombo() const { return control<QComboBox>("출발시간 분"); }
    QLineEdit* departureEdit() const { return control<QLineEdit>("출 발 역"); }
    QLineEdit* arrivalEdit() const { return control<QLineEdit>("도 착 역"); }
    QListWidget* resultList() const { return control<QListWidget>("조회 결과"); }

    // The result list as one text, a line per entry.
    std::string listText() const {
        std::string out;
        const QListWidget* list = resultList();
        for (int i = 0; i < list->count(); ++i)
            out += list->item(i)->text().toStdString() + "\n";
        return out;
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(toUtf8(m.caption) + ": " + toUtf8(m.text));
        return out;
    }

    QTemporaryDir folder;
    std::vector<win::ShownMessage> messages;
    std::unique_ptr<CTavimoApp> app;
    bool started = false;
    CTavimoView* view = nullptr;
};

}  // namespace tavimo::testing
