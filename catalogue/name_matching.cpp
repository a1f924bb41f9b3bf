/*
 * Matches typed text against station names in two ways: by edit distance over single Hangul
 * letters, and by Latin romanization. Both start by splitting a precomposed syllable into initial,
 * vowel and final indices, which then select entries in the letter and romanization tables. The
 * romanizer comes in two forms, one that applies sound changes across syllable borders and one
 * that spells each syllable alone, and the searches accept either. A typed Latin text is meant to
 * pass through romanKey first, because the searches compare it with lower-case letters without
 * separators. Results are indices into the caller's list of names, not copies.
 */
#include "catalogue/name_matching.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace tavimo {
namespace {

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kLastSyllable = 0xD7A3;
constexpr int kVowels = 21;
constexpr int kFinals = 28;  // the first of them "no final"

// The indices follow the order of the syllables in Unicode, which is also the order of the tables
// below.
struct Syllable {
    int initial;  // 0..18
    int vowel;    // 0..20
    int final;    // 0 none, 1..27
};

bool isSyllable(char16_t c) {
    return c >= kFirstSyllable && c <= kLastSyllable;
}

// Valid only for a character that isSyllable accepts. Syllables are numbered by initial, then
// vowel, then final, so each initial spans 21 * 28 = 588 codes. For 한 (U+D55C) the index is 10588:
// 10588 / 588 = 18 (ㅎ), 10588 / 28 % 21 = 0 (ㅏ), and 10588 % 28 = 4 (ㄴ).
Syllable split(char16_t c) {
    const int index = c - kFirstSyllable;
    return {index / (kVowels * kFinals), index / kFinals % kVowels, index % kFinals};
}

// Compatibility jamo, in syllable order.
constexpr std::array<char16_t, 19> kInitialJamo = {u'ㄱ', u'ㄲ', u'ㄴ', u'ㄷ', u'ㄸ', u'ㄹ', u'ㅁ',
                                                   u'ㅂ', u'ㅃ', u'ㅅ', u'ㅆ', u'ㅇ', u'ㅈ', u'ㅉ',
                                                   u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ'};
constexpr char16_t kFirstVowelJamo = u'ㅏ';  // ㅏ..ㅣ run in syllable order
// Entry 0 is a placeholder that keeps the indices equal to Syllable::final; jamoLetters never
// writes it.
constexpr std::array<char16_t, kFinals> kFinalJamo = {
    0,     u'ㄱ', u'ㄲ', u'ㄳ', u'ㄴ', u'ㄵ', u'ㄶ', u'ㄷ', u'ㄹ', u'ㄺ',
    u'ㄻ', u'ㄼ', u'ㄽ', u'ㄾ', u'ㄿ', u'ㅀ', u'ㅁ', u'ㅂ', u'ㅄ', u'ㅅ',
    u'ㅆ', u'ㅇ', u'ㅈ', u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ'};

// Initial consonants (ㅇ silent) and vowels as the romanization writes them.
constexpr std::array<std::string_view, 19> kInitialRoman = {"g",  "kk", "n", "d",  "tt", "r", "m",
                                                            "b",  "pp", "s", "ss", "",   "j", "jj",
                                                            "ch", "k",  "t", "p",  "h"};
constexpr std::array<std::string_view, kVowels> kVowelRoman = {
    "a",  "ae", "ya", "yae", "eo", "e",  "yeo", "ye", "o",  "wa", "wae",
    "oe", "yo", "u",  "wo",  "we", "wi", "yu",  "eu", "ui", "i"};

// Initial consonant indices the rules name.
constexpr int kG = 0, kN = 2, kD = 3, kR = 5, kM = 6, kSilent = 11, kJ = 12;
constexpr int kVowelI = 20;

// A final consonant's sound before a pause or a consonant: one of the seven the script keeps.
enum class Coda { None, K, N, T, L, M, P, Ng };

// Folds the 28 finals into the sounds used when nothing moves to the next syllable. The default
// holds the finals that all close as a t, so 19 (ㅅ) and 27 (ㅎ) come out alike.
Coda coda(int final) {
    switch (final) {
        case 0:
            return Coda::None;
        case 1:
        case 2:
        case 3:
        case 9:
        case 24:
            return Coda::K;  // ㄱ ㄲ ㄳ ㄺ ㅋ
        case 4:
        case 5:
        case 6:
            return Coda::N;  // ㄴ ㄵ ㄶ
        case 8:
        case 11:
        case 12:
        case 13:
        case 15:
            return Coda::L;  // ㄹ ㄼ ㄽ ㄾ ㅀ
        case 10:
        case 16:
            return Coda::M;  // ㄻ ㅁ
        case 14:
        case 17:
        case 18:
        case 26:
            return Coda::P;  // ㄿ ㅂ ㅄ ㅍ
        case 21:
            return Coda::Ng;  // ㅇ
        default:
            return Coda::T;  // ㄷ ㅅ ㅆ ㅈ ㅊ ㅌ ㅎ
    }
}

std::string_view codaRoman(Coda c) {
    switch (c) {
        case Coda::None:
            return "";
        case Coda::K:
            return "k";
        case Coda::N:
            return "n";
        case Coda::T:
            return "t";
        case Coda::L:
            return "l";
        case Coda::M:
            return "m";
        case Coda::P:
            return "p";
        case Coda::Ng:
            return "ng";
    }
    return "";
}

// Before a silent ㅇ the final is sounded at the start of the next syllable; of two final
// consonants only the second moves. Gives what stays and what moves.
struct Liaison {
    std::string_view stays;
    std::string_view moves;
};

// The caller leaves out "no final" and ㅇ (21). A doubled consonant such as ㄲ is one sound and
// moves whole, while a cluster splits: 읽어 gives {"l", "g"}, hence ilgeo. ㅎ is dropped, alone or as
// the second part of ㄶ and ㅀ. Before the vowel ㅣ, ㄷ and ㅌ soften to j and ch, which is why the
// next vowel is needed.
Liaison liaison(int final, int nextVowel) {
    const bool beforeI = nextVowel == kVowelI;
    switch (final) {
        case 1:
            return {"", "g"};
        case 2:
            return {"", "kk"};
        case 3:
            return {"k", "s"};
        case 4:
            return {"", "n"};
        case 5:
            return {"n", "j"};
        case 6:
            return {"", "n"};
        case 7:
            return {"", beforeI ? "j" : "d"};  // 해돋이 haedoji
        case 8:
            return {"", "r"};
        case 9:
            return {"l", "g"};
        case 10:
            return {"l", "m"};
        case 11:
            return {"l", "b"};
        case 12:
            return {"l", "s"};
        case 13:
            return {"l", beforeI ? "ch" : "t"};
        case 14:
            return {"l", "p"};
        case 15:
            return {"", "r"};
        case 16:
            return {"", "m"};
        case 17:
            return {"", "b"};
        case 18:
            return {"p", "s"};
        case 19:
            return {"", "s"};
        case 20:
            return {"", "ss"};
        case 22:
            return {"", "j"};
        case 23:
            return {"", "ch"};
        case 24:
            return {"", "k"};
        case 25:
            return {"", beforeI ? "ch" : "t"};  // 같이 gachi
        case 26:
            return {"", "p"};
        case 27:
            return {"", ""};  // 좋아 joa
        default:
            return {"ng", ""};
    }
}

// The nasal a stop becomes before ㄴ, ㅁ or ㄹ: 백마 baengma, 십리 simni.
Coda nasal(Coda c) {
    switch (c) {
        case Coda::K:
            return Coda::Ng;
        case Coda::T:
            return Coda::N;
        case Coda::P:
            return Coda::M;
        default:
            return c;
    }
}

bool isStop(Coda c) {
    return c == Coda::K || c == Coda::T || c == Coda::P;
}

// Separators people put inside a romanized name, the typographic apostrophe U+2019 among them.
bool isKeyFiller(char16_t c) {
    return c == u'-' || c == u'\'' || c == u'_' || c == u' ' || c == u'\u2019';
}

}  // namespace

// A syllable becomes two or three letters, and a cluster final such as ㄳ counts as one. Other
// characters pass through unchanged, so digits and Latin letters still take part in the distance.
std::u16string jamoLetters(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() * 3);
    for (const char16_t c : text) {
        if (!isSyllable(c)) {
            out.push_back(c);
            continue;
        }
        const Syllable s = split(c);
        out.push_back(kInitialJamo[static_cast<std::size_t>(s.initial)]);
        out.push_back(static_cast<char16_t>(kFirstVowelJamo + s.vowel));
        if (s.final != 0)
            out.push_back(kFinalJamo[static_cast<std::size_t>(s.final)]);
    }
    return out;
}

// Edit distance with insertion, deletion and substitution each costing 1, counted in letters: 역
// and 열 differ in the final only, so their distance is 1, not a whole syllable. Any result above
// `limit` is reported as limit + 1, so callers can only test it against the limit.
int jamoDistance(std::u16string_view a, std::u16string_view b, int limit) {
    const std::u16string x = jamoLetters(a);
    const std::u16string y = jamoLetters(b);
    const int tooFar = limit + 1;
    const auto lengthGap = static_cast<long>(x.size()) - static_cast<long>(y.size());
    // The distance is at least the difference in length, so lengths 9 and 5 with a limit of 3 need
    // no table.
    if (lengthGap > limit || -lengthGap > limit)
        return tooFar;
    // One row of the table is enough: before an entry is overwritten, row[j] still holds the value
    // above, row[j - 1] is already the value to the left, and `diagonal` keeps the one above left.
    std::vector<int> row(y.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        int best = row[0];
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const int above = row[j];
            row[j] =
                std::min({above + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        // The smallest value in a row never decreases from one row to the next, so the final
        // result cannot come back under the limit.
        if (best > limit)
            return tooFar;
    }
    return std::min(row.back(), tooFar);
}

// Walks the syllables in pairs: each step writes the initial and vowel, then settles the final
// together with the initial that follows. Characters that are not Hangul syllables are dropped
// beforehand, so the syllables on either side of a space or digit act as neighbours.
std::string romanized(std::u16string_view hangul) {
    std::vector<Syllable> syllables;
    for (const char16_t c : hangul) {
        if (isSyllable(c))
            syllables.push_back(split(c));
    }
    std::string out;
    // The initial of the syllable to come, when the sound change before it has decided it.
    std::string_view nextInitial;
    bool initialDecided = false;
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        const Syllable& s = syllables[i];
        out += initialDecided ? nextInitial : kInitialRoman[static_cast<std::size_t>(s.initial)];
        out += kVowelRoman[static_cast<std::size_t>(s.vowel)];
        // Cleared as soon as it is used; otherwise one decided initial would be repeated in later
        // syllables.
        initialDecided = false;
        if (i + 1 == syllables.size()) {
            out += codaRoman(coda(s.final));
            break;
        }
        const int next = syllables[i + 1].initial;
        Coda c = coda(s.final);
        // A final ㅇ does not move over. It falls through to the end of the loop and is written as
        // "ng", as in 영어 yeongeo.
        if (s.final != 0 && s.final != 21 && next == kSilent) {
            const Liaison moved = liaison(s.final, syllables[i + 1].vowel);
            out += moved.stays;
            nextInitial = moved.moves;
            initialDecided = true;
            continue;
        }
        if (s.final == 27 && (next == kG || next == kD || next == kJ)) {
            // ㅎ with ㄱ, ㄷ, ㅈ after it: the two sound as one aspirate (놓다 nota).
            nextInitial = next == kG ? "k" : next == kD ? "t" : "ch";
            initialDecided = true;
            continue;
        }
        // ㄹ takes its sound from the final before it: l after ㄹ or ㄴ, r after a vowel, n after the
        // rest. In 종로 the final is already nasal and stays "ng", while in 십리 nasal turns p into m.
        if (next == kR) {
            if (c == Coda::L || c == Coda::N) {
                // 신림 sillim, 칠량 chillyang
                out += "l";
                nextInitial = "l";
            } else if (c == Coda::None) {
                nextInitial = "r";
            } else {
                // 종로 jongno, 십리 simni
                out += codaRoman(nasal(c));
                nextInitial = "n";
            }
            initialDecided = true;
            continue;
        }
        if (c == Coda::L && next == kN) {
            out += "l";  // 설날 seollal
            nextInitial = "l";
            initialDecided = true;
            continue;
        }
        // Only the final changes here; the next initial keeps its table spelling, so 백마 becomes
        // "baeng" and then "ma".
        if (isStop(c) && (next == kN || next == kM))
            c = nasal(c);
        out += codaRoman(c);
    }
    return out;
}

// Spells every syllable as if it stood alone, for people who type a name that way: 종로 gives
// "jongro" here and "jongno" from romanized.
std::string romanizedBySyllable(std::u16string_view hangul) {
    std::string out;
    for (const char16_t c : hangul) {
        if (!isSyllable(c))
            continue;
        const Syllable s = split(c);
        out += kInitialRoman[static_cast<std::size_t>(s.initial)];
        out += kVowelRoman[static_cast<std::size_t>(s.vowel)];
        out += codaRoman(coda(s.final));
    }
    return out;
}

// "Jong-no" becomes "jongno". Any character that is neither a Latin letter nor a filler, a digit
// or a Hangul syllable for instance, empties the whole key, and the searches below find nothing
// for an empty key.
std::string romanKey(std::u16string_view typed) {
    std::string key;
    for (const char16_t c : typed) {
        if (isKeyFiller(c))
            continue;
        if (c >= u'A' && c <= u'Z') {
            key.push_back(static_cast<char>(c - u'A' + 'a'));
        } else if (c >= u'a' && c <= u'z') {
            key.push_back(static_cast<char>(c));
        } else {
            return {};
        }
    }
    return key;
}

std::vector<std::size_t> namesNearInJamo(std::u16string_view text,
                                         std::span<const std::u16string_view> names, int limit) {
    std::vector<std::pair<int, std::size_t>> near;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An exact match is not a near one and is left out.
        if (names[i] == text)
            continue;
        const int distance = jamoDistance(text, names[i], limit);
        if (distance <= limit)
            near.emplace_back(distance, i);
    }
    // The stable sort keeps names at the same distance in the order of the caller's list.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> out;
    out.reserve(near.size());
    for (const auto& [distance, index] : near)
        out.push_back(index);
    return out;
}

namespace {

// The Latin letters a name is written in, as romanKey writes a typed text: a set's own network
// may name a station "San Jose Diridon", which is then its own romanization.
std::string latinLetters(std::u16string_view name) {
    // Unlike romanKey, this skips other characters instead of giving up, so a name with digits or
    // Hangul in it still yields its Latin part.
    std::string key;
    for (const char16_t c : name) {
        if (c >= u'A' && c <= u'Z')
            key.push_back(static_cast<char>(c - u'A' + 'a'));
        else if (c >= u'a' && c <= u'z')
            key.push_back(static_cast<char>(c));
    }
    return key;
}

}  // namespace

// Lists the names that begin with the key ahead of those that merely contain it, each group in the
// caller's order. For 종로, the key "jong" puts it in the first group and "no" in the second, since
// "jongno" holds it at position 4.
std::vector<std::size_t> namesByRomanization(std::string_view key,
                                             std::span<const std::u16string_view> names) {
    std::vector<std::size_t> begins;
    std::vector<std::size_t> holds;
    // An empty key would be found at position 0 of every name and so return the whole list.
    if (key.empty())
        return begins;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t at = romanized(names[i]).find(key);
        const std::size_t bySyllable = romanizedBySyllable(names[i]).find(key);
        const std::size_t inLatin = latinLetters(names[i]).find(key);
        // A beginning in any one of the three spellings is enough, and the else keeps a name from
        // being listed in both groups.
        if (at == 0 || bySyllable == 0 || inLatin == 0)
            begins.push_back(i);
        else if (at != std::string::npos || bySyllable != std::string::npos ||
                 inLatin != std::string::npos)
            holds.push_back(i);
    }
    begins.insert(begins.end(), holds.begin(), holds.end());
    return begins;
}

// The strict counterpart of namesByRomanization: the key must equal a whole spelling. Several
// indices can come back, since different names may be romanized alike.
std::vector<std::size_t> namesRomanizedAs(std::string_view key,
                                          std::span<const std::u16string_view> names) {
    std::vector<std::size_t> out;
    if (key.empty())
        return out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (romanized(names[i]) == key || romanizedBySyllable(names[i]) == key ||
            latinLetters(names[i]) == key)
            out.push_back(i);
    }
    return out;
}

}  // namespace tavimo
