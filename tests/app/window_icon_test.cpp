// The window icon comes once the window has first been painted, not before.

#include <gtest/gtest.h>

#include <QTest>

#include "tests/support/app_fixture.h"

namespace tavimo {
namespace {

class WindowIcon : public testing::AppFixture {};

TEST_F(WindowIcon, IsSetAfterTheFirstPaint) {
    ASSERT_TRUE(started);
    QWidget* frame = app->mainWindow();
    EXPECT_TRUE(QTest::qWaitFor([frame] { return !frame->windowIcon().isNull(); }, 2000));
    EXPECT_FALSE(frame->windowIcon().pixmap(32, 32).isNull());
}

}  // namespace
}  // namespace tavimo
