// Odd station texts in the desktop form's edits: a megabyte pasted in, control characters and
// unpaired surrogates. The look-up finds no line for them, with its two messages, and the form
// stays usable.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QTest>

#include "tests/support/app_fixture.h"

namespace tavimo {
namespace {

using testing::AppFixture;

constexpr const char* kHeaderBlock =
    "열차번호 : 출발時 : 도착時 :  열차\n"
    "=================================\n";

class PastedText : public AppFixture {
  protected:
    void lookUp() { QTest::mouseClick(button("조회하기"), Qt::LeftButton); }
    void expectNoLine() {
        EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Info: 열차를 찾을 수 없습니다.",
                                                            "Tavimo: 열차가 없습니다."}));
        EXPECT_EQ(listText(), kHeaderBlock);
        messages.clear();
    }
};

TEST_F(PastedText, AMegabytePastedIntoAStationEdit) {
    ASSERT_TRUE(started);
    QApplication::clipboard()->setText(QString(512 * 1024, QChar(u'가')));
    QLineEdit* edit = departureEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_GT(edit->text().size(), 1000);  // the edit keeps what its length limit allows
    lookUp();
    expectNoLine();
    EXPECT_EQ(view->state().departureName.size(), static_cast<std::size_t>(edit->text().size()));

    // The form still looks up once the text is replaced.
    edit->setText(QStringLiteral("수원"));
    lookUp();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(resultList()->count(), 9);
}

TEST_F(PastedText, ControlCharactersAndUnpairedSurrogates) {
    ASSERT_TRUE(started);
    const std::vector<QString> texts = {
        QStringLiteral("수원 "),
        QString::fromUtf16(u"수\t원\x01"),
        QString(QChar(0xD800)),
        QString::fromUtf16(u"대전") + QChar(0xDC00),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        departureEdit()->setText(text);
        lookUp();
        expectNoLine();
    }
}

}  // namespace
}  // namespace tavimo
