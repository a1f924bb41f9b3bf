// The floor for start-up: the smallest Qt Widgets program with a form like Tavimo's (a few
// combo boxes, edits, buttons and a list), which quits as soon as the form is first painted.

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "search/form_items.h"
#include "win/first_paint.h"

// Fills a four-column grid with widgets, taking the combo box entries from tavimo::comboItems and
// fixed text for the rest, then shows it and runs the event loop. No signals are connected, so the
// buttons do nothing when pressed. The QApplication has to exist before the first widget is made.
int main(int argc, char** argv) {
    QApplication app(argc, argv);

    QWidget form;
    form.setWindowTitle(QStringLiteral("Tavimo"));
    auto* layout = new QGridLayout(&form);
    // The combo box starts without a parent; addWidget later hands it to the form, which then
    // deletes it.
    const auto comboOf = [](tavimo::Combo which) {
        auto* combo = new QComboBox;
        for (const std::u16string_view item : tavimo::comboItems(which))
            combo->addItem(QString::fromUtf16(item.data(), static_cast<qsizetype>(item.size())));
        return combo;
    };
    auto* classes = comboOf(tavimo::Combo::TrainClass);
    auto* hours = comboOf(tavimo::Combo::Hour);
    auto* minutes = comboOf(tavimo::Combo::Minute);
    layout->addWidget(new QLabel(QStringLiteral("열차선택 :")), 0, 0);
    layout->addWidget(classes, 0, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("출발시간 :")), 1, 0);
    layout->addWidget(hours, 1, 1);
    layout->addWidget(minutes, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("출 발 역 :")), 2, 0);
    // Starts at column 1 and spans two, so it covers columns 1 and 2 and leaves column 3 for the
    // button.
    layout->addWidget(new QLineEdit(QStringLiteral("수원")), 2, 1, 1, 2);
    layout->addWidget(new QPushButton(QStringLiteral("찾기")), 2, 3);
    layout->addWidget(new QLabel(QStringLiteral("도 착 역 :")), 3, 0);
    layout->addWidget(new QLineEdit(QStringLiteral("대전")), 3, 1, 1, 2);
    layout->addWidget(new QPushButton(QStringLiteral("찾기")), 3, 3);
    layout->addWidget(new QPushButton(QStringLiteral("조회하기")), 4, 1, 1, 2);
    auto* list = new QListWidget;
    list->addItem(QStringLiteral("열차번호 : 출발時 : 도착時 :  열차"));
    list->addItem(QStringLiteral("================================="));
    layout->addWidget(list, 5, 0, 1, 4);

    tavimo::win::QuitAfterFirstPaint quitter;
    // Installed before show() so that the filter is in place when the first paint event arrives.
    form.installEventFilter(&quitter);
    form.show();
    return app.exec();
}
