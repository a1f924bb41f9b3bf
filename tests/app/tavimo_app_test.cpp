#include "app/tavimo_app.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <optional>

#include "app/main_frame.h"
#include "tests/support/app_fixture.h"

namespace tavimo {
namespace {

using testing::AppFixture;
using testing::byName;

class Application : public AppFixture {
  protected:
    // A button of the menu bar by its label.
    QToolButton* barButton(const char* label) const {
        return byName<QToolButton>(*app->mainWindow(), QString::fromUtf8(label));
    }
    QMenu* popup() const { return barButton("메뉴")->findChild<QMenu*>(); }
};

TEST_F(Application, MainWindowHasTheFormAndTheMenuBar) {
    ASSERT_TRUE(started);
    CMainFrame* frame = app->mainWindow();
    EXPECT_EQ(frame->windowTitle().toStdString(), "Tavimo");
    EXPECT_EQ(frame->view(), view);
    QToolButton* menu = barButton("메뉴");
    QToolButton* about = barButton("About");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(about, nullptr);
    // The bar is below the form: "메뉴" on the left, "About" on the right.
    QWidget* bar = menu->parentWidget();
    EXPECT_EQ(about->parentWidget(), bar);
    EXPECT_GE(bar->geometry().top(), view->geometry().bottom());
    EXPECT_EQ(menu->text().toStdString(), "메뉴");
    EXPECT_EQ(about->text().toStdString(), "About");
    EXPECT_LT(menu->geometry().right(), about->geometry().left());

    // One entry per level: 설정, and in its cascade 종료.
    ASSERT_NE(popup(), nullptr);
    ASSERT_EQ(popup()->actions().size(), 1);
    QAction* settings = popup()->actions().front();
    EXPECT_EQ(settings->text().toStdString(), "설정");
    ASSERT_NE(settings->menu(), nullptr);
    ASSERT_EQ(settings->menu()->actions().size(), 1);
    EXPECT_EQ(settings->menu()->actions().front()->text().toStdString(), "종료");
    EXPECT_EQ(about->findChild<QMenu*>(), nullptr);
}

TEST_F(Application, AboutBoxIsModalAndReturnResetsTheForm) {
    std::vector<std::string> texts;
    std::string caption;
    bool modal = false;
    view->selectPosition(Combo::TrainClass, 3);
    win::setModalDialogHook([&](QDialog& box) {
        caption = box.windowTitle().toStdString();
        modal = box.isModal() && QApplication::activeModalWidget() == &box;
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts.push_back(label->text().toStdString());
        }
        QTest::mouseClick(byName<QPushButton>(box, QStringLiteral("OK")), Qt::LeftButton);
    });
    QTest::mouseClick(barButton("About"), Qt::LeftButton);
    EXPECT_EQ(caption, "Tavimo 정보");
    EXPECT_TRUE(modal);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Tavimo 버전 0.2.1", TAVIMO_WEB_ADDRESS,
                         "열차 시간은 철도청 사정에 따라 바뀔 수 있습니다. 참고용으로만 "
                         "사용하시기 바랍니다. 그에따른 책임은 없음을 알려드립니다."}));
    EXPECT_EQ(view->selectedPosition(Combo::TrainClass), 0);
}

// The version line stands centred under the icon.
TEST_F(Application, AboutBoxVersionLineIsCentredUnderTheIcon) {
    int iconCentre = -1;
    int textCentre = -1;
    win::setModalDialogHook([&](QDialog& box) {
        QLabel* icon = byName<QLabel>(box, QStringLiteral("Tavimo"));
        QLabel* version = nullptr;
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Tavimo 버전")))
                version = label;
        }
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(version, nullptr);
        iconCentre = icon->geometry().center().x();
        const int width = QFontMetrics(version->font()).horizontalAdvance(version->text());
        const QRect text =
            QStyle::alignedRect(Qt::LeftToRight, version->alignment() & Qt::AlignHorizontal_Mask,
                                QSize(width, 1), version->geometry());
        textCentre = text.center().x();
        EXPECT_GE(text.left(), 0);
        EXPECT_LE(text.right(), box.width());
    });
    QTest::mouseClick(barButton("About"), Qt::LeftButton);
    EXPECT_LE(std::abs(textCentre - iconCentre), 1) << textCentre << " " << iconCentre;
}

TEST_F(Application, MenuBarFromTheKeyboard) {
    CMainFrame* frame = app->mainWindow();
    QMenu* popup = this->popup();
    ASSERT_NE(popup, nullptr);
    // F10 opens 메뉴 (as a click does) and Escape closes it again.
    button("조회하기")->setFocus();
    QTest::keyClick(button("조회하기"), Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), popup);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());

    // So does Alt pressed and released on its own; Alt as a modifier does not.
    QTest::keyClick(departureEdit(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyPress(departureEdit(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(departureEdit(), Qt::Key_Alt);
    EXPECT_EQ(QApplication::activePopupWidget(), popup);
    QTest::keyClick(popup, Qt::Key_Escape);

    // Right moves along the bar to About, Return opens it; the keyboard is back on the form.
    std::string caption;
    win::setModalDialogHook([&](QDialog& box) { caption = box.windowTitle().toStdString(); });
    ASSERT_EQ(frame->focusWidget(), barButton("메뉴"));
    QTest::keyClick(barButton("메뉴"), Qt::Key_Right);
    ASSERT_EQ(frame->focusWidget(), barButton("About"));
    QTest::keyClick(barButton("About"), Qt::Key_Return);
    EXPECT_EQ(caption, "Tavimo 정보");
    EXPECT_TRUE(view->isAncestorOf(app->mainWindow()->focusWidget()));

    // Escape on the bar hands the keyboard back to the control that had it.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame, 2000));
    departureEdit()->setFocus();
    QTest::keyClick(departureEdit(), Qt::Key_F10);
    ASSERT_EQ(QApplication::activePopupWidget(), popup);
    QTest::keyClick(popup, Qt::Key_Escape);
    QTest::keyClick(barButton("메뉴"), Qt::Key_Escape);
    EXPECT_EQ(frame->focusWidget(), departureEdit());
}

// With the pop-up open, Left and Right go along the bar at once, and F10 or Alt highlight the
// pop-up's first item, so that Return works it without a Down first.
TEST_F(Application, ArrowsLeaveTheOpenPopupForAbout) {
    CMainFrame* frame = app->mainWindow();
    QMenu* popup = this->popup();
    ASSERT_NE(popup, nullptr);
    QMenu* cascade = popup->actions().front()->menu();
    const auto highlighted = [](QMenu* menu) {
        return menu->activeAction() != nullptr ? menu->activeAction()->text().toStdString()
                                               : std::string("(none)");
    };
    button("조회하기")->setFocus();
    QTest::keyClick(button("조회하기"), Qt::Key_F10);
    ASSERT_EQ(QApplication::activePopupWidget(), popup);
    EXPECT_EQ(highlighted(popup), "설정");

    // Left from the pop-up: About (the bar wraps round), the pop-up closed.
    QTest::keyClick(popup, Qt::Key_Left);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(frame->focusWidget(), barButton("About"));
    // Right from About: 메뉴; Return opens its pop-up with the first item highlighted.
    QTest::keyClick(barButton("About"), Qt::Key_Right);
    EXPECT_EQ(frame->focusWidget(), barButton("메뉴"));
    QTest::keyClick(barButton("메뉴"), Qt::Key_Return);
    ASSERT_EQ(QApplication::activePopupWidget(), popup);
    EXPECT_EQ(highlighted(popup), "설정");
    // Right on 설정 opens its cascade, as in any menu; Right in the cascade goes on to About.
    QTest::keyClick(popup, Qt::Key_Right);
    ASSERT_EQ(QApplication::activePopupWidget(), cascade);
    QTest::keyClick(cascade, Qt::Key_Right);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(frame->focusWidget(), barButton("About"));
    // Left from About comes back to 메뉴; Down opens it.
    QTest::keyClick(barButton("About"), Qt::Key_Left);
    QTest::keyClick(barButton("메뉴"), Qt::Key_Down);
    ASSERT_EQ(QApplication::activePopupWidget(), popup);
    // Left in the cascade only closes the cascade.
    QTest::keyClick(popup, Qt::Key_Right);
    ASSERT_EQ(QApplication::activePopupWidget(), cascade);
    QTest::keyClick(cascade, Qt::Key_Left);
    EXPECT_EQ(QApplication::activePopupWidget(), popup);
    QTest::keyClick(popup, Qt::Key_Escape);
    QTest::keyClick(barButton("메뉴"), Qt::Key_Escape);

    // Alt on its own highlights the first item too.
    departureEdit()->setFocus();
    QTest::keyPress(departureEdit(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(departureEdit(), Qt::Key_Alt);
    ASSERT_EQ(QApplication::activePopupWidget(), popup);
    EXPECT_EQ(highlighted(popup), "설정");
    QTest::keyClick(popup, Qt::Key_Escape);
}

// Runs `work` on the real message box once it is up, then closes it.
void inMessageBox(QWidget* owner, std::u16string_view text,
                  std::optional<std::u16string_view> caption,
                  const std::function<void(QWidget&)>& work) {
    win::setMessageBoxHook({});
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        work(*box);
        box->close();
    });
    win::messageBox(owner, text, caption);
}

bool offersMaximize(const QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags();
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowMaximizeButtonHint);
}

TEST_F(Application, FixedSizeWindowsOfferNoMaximizeButton) {
    EXPECT_FALSE(offersMaximize(*app->mainWindow()));
    std::vector<bool> dialogs;
    win::setModalDialogHook([&](QDialog& box) { dialogs.push_back(offersMaximize(box)); });
    QTest::mouseClick(barButton("About"), Qt::LeftButton);
    QTest::mouseClick(button("출 발 역 찾기"), Qt::LeftButton);
    EXPECT_EQ(dialogs, (std::vector<bool>{false, false}));
    bool box = true;
    inMessageBox(view, u"열차가 없습니다.", std::nullopt,
                 [&](QWidget& shown) { box = offersMaximize(shown); });
    EXPECT_FALSE(box);
}

TEST_F(Application, MessageBoxIsWideEnoughForItsCaption) {
    int width = 0;
    inMessageBox(view, u"열차가 없습니다.", std::nullopt, [&](QWidget& box) {
        EXPECT_EQ(box.windowTitle().toStdString(), "Tavimo");
        width = box.width();
    });
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The caption, and an icon and three buttons of about a line each at both sides.
    EXPECT_GE(width, metrics.horizontalAdvance(QStringLiteral("Tavimo")) + 8 * metrics.height());
}

TEST_F(Application, AboutBoxIsNoLargerThanItsContent) {
    QRect text;
    QRect ok;
    QSize size;
    win::setModalDialogHook([&](QDialog& box) {
        size = box.size();
        for (QLabel* label : box.findChildren<QLabel*>()) {
            QRect r = label->geometry();
            if (label->wordWrap())
                r.setHeight(label->heightForWidth(r.width()));
            text |= r;
        }
        ok = byName<QPushButton>(box, QStringLiteral("OK"))->geometry();
    });
    QTest::mouseClick(barButton("About"), Qt::LeftButton);
    ASSERT_FALSE(text.isEmpty());
    // No more room right of the text than left of it, and OK right below the text.
    EXPECT_LE(size.width() - 1 - text.right(), text.left());
    EXPECT_GT(ok.top(), text.bottom());
    EXPECT_LE(ok.top() - text.bottom(), ok.height());
    EXPECT_LE(size.height() - 1 - ok.bottom(), ok.height());
}

using ApplicationDeathTest = Application;

TEST_F(ApplicationDeathTest, ExitFromTheKeyboardEndsTheProcessWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTest::keyClick(button("조회하기"), Qt::Key_F10);
            QWidget* popup = QApplication::activePopupWidget();
            QTest::keyClick(popup, Qt::Key_Down);   // 설정
            QTest::keyClick(popup, Qt::Key_Right);  // its cascade, 종료 active
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
            std::_Exit(3);  // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationDeathTest, ExitFromTheMenuEndsTheProcessWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTest::mouseClick(button("조회하기"), Qt::LeftButton);
            popup()->actions().front()->menu()->actions().front()->trigger();
            std::_Exit(3);  // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

// The built executable itself.
QProcess::ProcessState runTavimo(const QStringList& args, QProcess& process) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TAVIMO_EXECUTABLE), args);
    process.waitForFinished(60000);
    return process.state();
}

TEST(Executable, SelfTestQuitsAfterTheFirstPaintAndOptionsAreRefused) {
    testing::qtApplication();
    QProcess selfTest;
    ASSERT_EQ(runTavimo({QStringLiteral("--self-test")}, selfTest), QProcess::NotRunning);
    EXPECT_EQ(selfTest.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(selfTest.exitCode(), 0);

    QProcess wrong;
    ASSERT_EQ(runTavimo({QStringLiteral("--from"), QStringLiteral("수원")}, wrong),
              QProcess::NotRunning);
    EXPECT_EQ(wrong.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(wrong.exitCode(), 2);
    EXPECT_TRUE(wrong.readAllStandardError().contains("unknown argument \"--from\""));
}

// Without a display: --help and --version still answer; anything else says so in one line.
struct HeadlessCase {
    const char* name;
    QStringList args;
    int status;
    const char* out;  // the start of standard output
    const char* err;  // the whole of standard error
};

// The case's name, so that a test's name reads as the case, not its bytes.
void PrintTo(const HeadlessCase& c, std::ostream* os) {
    *os << c.name;
}

class Headless : public ::testing::TestWithParam<HeadlessCase> {};

TEST_P(Headless, AnswersOrSaysThereIsNoDisplay) {
    testing::qtApplication();
    const HeadlessCase& c = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TAVIMO_EXECUTABLE), c.args);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);  // no abort
    EXPECT_EQ(process.exitCode(), c.status);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith(c.out));
    EXPECT_EQ(process.readAllStandardError().toStdString(), c.err);
}

constexpr const char* kNoDisplay =
    "tavimo: cannot open a display for the window; for look-ups from a shell, use tavimo-cli\n";

INSTANTIATE_TEST_SUITE_P(
    Executable, Headless,
    ::testing::Values(
        HeadlessCase{
            "Help", {QStringLiteral("--help")}, 0, "Usage: tavimo [--help | --version | -V]\n", ""},
        HeadlessCase{"ShortHelp", {QStringLiteral("-h")}, 0, "Usage: tavimo", ""},
        HeadlessCase{"Version", {QStringLiteral("--version")}, 0, "tavimo 0.2.1\n", ""},
        HeadlessCase{"ShortVersion", {QStringLiteral("-V")}, 0, "tavimo 0.2.1\n", ""},
        HeadlessCase{"VersionThenHelp",
                     {QStringLiteral("--version"), QStringLiteral("--help")},
                     0,
                     "Usage: tavimo",
                     ""},
        HeadlessCase{"NoArguments", {}, 1, "", kNoDisplay},
        HeadlessCase{"SelfTest", {QStringLiteral("--self-test")}, 1, "", kNoDisplay}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tavimo
