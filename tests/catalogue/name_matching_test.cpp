#include "catalogue/name_matching.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"

namespace tavimo {
namespace {

struct Romanization {
    std::u16string_view hangul;
    std::string_view roman;  // as the stations' signs spell it, blanks and hyphens dropped
};

// Station names with the sound change each shows, as today's network writes them.
constexpr Romanization kRomanizations[] = {
    {u"서울", "seoul"},           {u"부산", "busan"},
    {u"동대구", "dongdaegu"},                             // ㅇ before a consonant: ng
    {u"천안아산", "cheonanasan"},                         // ㄴ before a silent ㅇ moves on: n
    {u"밀양", "miryang"},                                 // ㄹ before a vowel: r
    {u"고막원", "gomagwon"},                              // ㄱ before a vowel: g
    {u"왕십리", "wangsimni"},                             // ㅂ before ㄹ: m, and ㄹ: n
    {u"청량리", "cheongnyangni"},                         // ㄹ after ㅇ: n
    {u"강릉", "gangneung"},       {u"신림", "sillim"},    // ㄴ before ㄹ: ll
    {u"월내", "wollae"},                                  // ㄹ before ㄴ: ll
    {u"백마", "baengma"},                                 // ㄱ before ㅁ: ng
    {u"압록", "amnok"},                                   // ㅂ before ㄹ: m, n
    {u"극락강", "geungnakgang"},  {u"정읍", "jeongeup"},  // ㅇ before a silent ㅇ stays ng
    {u"영등포", "yeongdeungpo"},  {u"의성", "uiseong"},
    {u"괴목", "goemok"},          {u"쌍용", "ssangyong"},
    {u"효자", "hyoja"},           {u"묵호", "mukho"},  // in a name, ㄱ before ㅎ keeps its h
    {u"철암", "cheoram"},
};

class RomanizedTest : public ::testing::TestWithParam<Romanization> {};

void PrintTo(const Romanization& r, std::ostream* os) {
    *os << r.roman;
}

TEST_P(RomanizedTest, AsTheSignsSpellIt) {
    EXPECT_EQ(romanized(GetParam().hangul), GetParam().roman);
}

INSTANTIATE_TEST_SUITE_P(Stations, RomanizedTest, ::testing::ValuesIn(kRomanizations),
                         [](const auto& row) { return std::string(row.param.roman); });

TEST(Romanized, BySyllableAndWhatIsNotHangul) {
    EXPECT_EQ(romanizedBySyllable(u"왕십리"), "wangsipri");
    EXPECT_EQ(romanizedBySyllable(u"임성리"), "imseongri");
    EXPECT_EQ(romanizedBySyllable(u"옥원"), "okwon");
    EXPECT_EQ(romanized(u"KTX서울역 1"), "seouryeok");
    EXPECT_EQ(romanized(u""), "");
    EXPECT_EQ(romanized(u"ㄷㄷㄱ"), "");  // lone jamo are no syllables
}

TEST(RomanKey, LettersInLowerCaseWithoutHyphensOrBlanks) {
    EXPECT_EQ(romanKey(u"Dong-Daegu"), "dongdaegu");
    EXPECT_EQ(romanKey(u"SEOUL"), "seoul");
    EXPECT_EQ(romanKey(u"cheon'an asan_"), "cheonanasan");
    EXPECT_EQ(romanKey(u"서울"), "");
    EXPECT_EQ(romanKey(u"seoul1"), "");
    EXPECT_EQ(romanKey(u"-- -"), "");
    EXPECT_EQ(romanKey(u""), "");
}

TEST(JamoDistance, CountsLettersNotSyllables) {
    EXPECT_EQ(jamoLetters(u"서울"), u"ㅅㅓㅇㅜㄹ");
    EXPECT_EQ(jamoLetters(u"가A"), u"ㄱㅏA");
    EXPECT_EQ(jamoDistance(u"서을", u"서울", 2), 1);    // ㅡ for ㅜ
    EXPECT_EQ(jamoDistance(u"부싼", u"부산", 2), 1);    // ㅆ for ㅅ
    EXPECT_EQ(jamoDistance(u"동대", u"동대구", 2), 2);  // ㄱㅜ left out
    EXPECT_EQ(jamoDistance(u"서울", u"서울", 2), 0);
    EXPECT_EQ(jamoDistance(u"서울역", u"서울", 2), 3);  // past the limit: limit + 1
    EXPECT_EQ(jamoDistance(u"서울", u"부산", 2), 3);
    EXPECT_EQ(jamoDistance(u"", u"가", 2), 2);
    EXPECT_EQ(jamoDistance(std::u16string(1000, u'가'), u"가", 2), 3);
}

TEST(NameMatching, OverAnyListOfNames) {
    const std::vector<std::u16string_view> names = {u"부산", u"부전", u"서울", u"부산진",
                                                    u"서울역"};
    EXPECT_EQ(namesNearInJamo(u"부싼", names, 2), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(namesNearInJamo(u"부산", names, 2), (std::vector<std::size_t>{1}));  // not itself
    EXPECT_EQ(namesNearInJamo(u"서을", names, 1), (std::vector<std::size_t>{2}));
    EXPECT_TRUE(namesNearInJamo(u"서을", names, 0).empty());
    // Names that begin with the key first.
    EXPECT_EQ(namesByRomanization("seoul", names), (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(namesByRomanization("san", names), (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(namesByRomanization("jin", names), (std::vector<std::size_t>{3}));
    EXPECT_TRUE(namesByRomanization("", names).empty());
    EXPECT_EQ(namesRomanizedAs("busan", names), (std::vector<std::size_t>{0}));
    EXPECT_EQ(namesRomanizedAs("seouryeok", names), (std::vector<std::size_t>{4}));
    EXPECT_EQ(namesRomanizedAs("seoulyeok", names), (std::vector<std::size_t>{4}));  // by syllable
    EXPECT_TRUE(namesRomanizedAs("bus", names).empty());
}

// A set's own network may name stations in Latin letters: the name is its own romanization,
// whatever the case and blanks typed.
TEST(NameMatching, NamesInLatinLettersMatchAsWritten) {
    const std::vector<std::u16string_view> names = {u"San Jose Diridon", u"서울",
                                                    u"South San Francisco", u"인천공항T2"};
    EXPECT_EQ(namesByRomanization("san", names), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(namesByRomanization("jose", names), (std::vector<std::size_t>{0}));
    EXPECT_EQ(namesByRomanization("incheongonghang", names), (std::vector<std::size_t>{3}));
    EXPECT_EQ(namesRomanizedAs("sanjosediridon", names), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(namesRomanizedAs("san", names).empty());
}

}  // namespace
}  // namespace tavimo
