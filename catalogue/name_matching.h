#pragma once
// Matching a typed name against a list of Hangul names however it was typed: a letter or two
// off (서을 for 서울, 부싼 for 부산), or in Latin letters by the Revised Romanization of Korean
// worked out from the Hangul (seoul, Busan, dongdaegu). The functions take any list of names,
// so they serve the catalogue's stations as well as any other list.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo {

// The letters (jamo) of a text: each Hangul syllable as its initial consonant, vowel and, if
// it has one, final consonant, as compatibility jamo (서울 -> ㅅㅓㅇㅜㄹ); any other character
// unchanged.
std::u16string jamoLetters(std::u16string_view text);

// The edit distance (insertions, deletions, substitutions) between the jamo of `a` and of
// `b`, or `limit + 1` when it is larger than `limit`.
int jamoDistance(std::u16string_view a, std::u16string_view b, int limit);

// The Revised Romanization of a Hangul text, in lower case without hyphens or spaces, with the
// sound changes between syllables the system writes (왕십리 -> wangsimni, 신림 -> sillim,
// 밀양 -> miryang). Characters other than Hangul syllables are left out.
std::string romanized(std::u16string_view hangul);

// The same, each syllable spelt on its own, without the sound changes between syllables
// (왕십리 -> wangsipri, 임성리 -> imseongri): the way place names are often written.
std::string romanizedBySyllable(std::u16string_view hangul);

// A text typed in Latin letters as romanized() writes it: ASCII letters in lower case; hyphens,
// apostrophes, underscores and spaces dropped. Empty when the text holds any other character
// or no letter at all.
std::string romanKey(std::u16string_view typed);

// The positions in `names` of the names within `limit` jamo of `text`, nearest first (names
// at the same distance in list order). A name equal to `text` is left out.
std::vector<std::size_t> namesNearInJamo(std::u16string_view text,
                                         std::span<const std::u16string_view> names, int limit);

// The positions in `names` of the names whose romanization, either spelling, holds `key` (a
// romanKey): those it begins first, each part in list order. A name's own Latin letters count
// as a romanization of it.
std::vector<std::size_t> namesByRomanization(std::string_view key,
                                             std::span<const std::u16string_view> names);

// The positions in `names` of the names whose romanization, either spelling, or whose Latin
// letters are `key` whole.
std::vector<std::size_t> namesRomanizedAs(std::string_view key,
                                          std::span<const std::u16string_view> names);

}  // namespace tavimo
