/*
 * Checks the conversions between UTF-8 and UTF-16, the placeholder formatter and the JSON string
 * writer. Bad input must give U+FFFD or empty text, not a failure. The tests share no state.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace tavimo {
namespace {

TEST(Text, Utf8RoundTrip) {
    for (const char* s : {"", "abc", "수원", "열차번호 : 출발時", "😀 emoji"}) {
        EXPECT_EQ(toUtf8(fromUtf8(s)), s);
    }
    EXPECT_EQ(fromUtf8("😀").size(), 2u);  // one pair of surrogates
}

TEST(Text, MalformedInputIsReplacedNotDropped) {
    // The literal is split because a hex escape takes every hex digit after it, and b is one.
    EXPECT_EQ(fromUtf8("a\xFF"
                       "b"),
              u"a\uFFFDb");
    EXPECT_EQ(fromUtf8("\xE3\x80"), u"\uFFFD\uFFFD");  // a truncated sequence
    EXPECT_EQ(fromUtf8("\xC0\x80"), u"\uFFFD");        // an overlong NUL
    EXPECT_EQ(toUtf8(u"a\xD800"
                     "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(toUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

TEST(Text, FormatText) {
    EXPECT_EQ(formatText(u"%s      : %s", {u"1201", u"0830"}), u"1201      : 0830");
    EXPECT_EQ(formatText(u"0%d", {std::int64_t{8}}), u"08");
    EXPECT_EQ(formatText(u"%d%%", {std::int64_t{-5}}), u"-5%");
    EXPECT_EQ(formatText(u"%s and %s", {u"one"}), u"one and ");  // a missing argument
    EXPECT_EQ(twoDigits(5), u"05");
    EXPECT_EQ(twoDigits(29), u"29");
}

TEST(Text, JsonStringEscapesWhatJsonMust) {
    std::string out;
    appendJsonString(out, u"대전 \"A\" \\ \x1B[2J\n");
    EXPECT_EQ(out, "\"대전 \\\"A\\\" \\\\ \\u001b[2J\\u000a\"");
    // appendJsonString adds to the string it is given, so the first result must go before the
    // second check.
    out.clear();
    appendJsonString(out, fromUtf8("\xFF"));  // a feed's stray byte stays valid JSON
    EXPECT_EQ(out, "\"\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace tavimo
