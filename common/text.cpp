/*
 * Converts between UTF-8 and UTF-16, and builds formatted, JSON and terminal text on top of that.
 * Reading UTF-8 rests on decodeSequence(), which tells a sequence that is cut short from one that
 * is complete but not allowed; its callers choose whether to reject, replace or escape it. Writing
 * goes through appendUtf16() and appendUtf8(), which do not check the code point, so validity has
 * to be settled before they are called.
 */
#include "common/text.h"

namespace tavimo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points from 0x10000 on become a surrogate pair. U+1F600 leaves 0xF600 after the
// subtraction; its upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// The lead byte carries the length and the top bits, each later byte six more. U+B3D9 takes the
// three-byte branch and becomes EB 8F 99.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One UTF-8 sequence that starts with a byte of 0x80 or more: its code point and length.
// `length` is 0 when the byte leads no sequence or lacks its continuation bytes; `valid` is
// false for an overlong form, a surrogate or a code point past U+10FFFF.
struct Utf8Sequence {
    char32_t cp = 0;
    std::size_t length = 0;
    bool valid = false;
};

// `min` is the smallest code point that needs a sequence of this length, which exposes overlong
// forms: C0 AF decodes to 0x2F, below 0x80, so it returns length 2 with valid false. The caller
// must pass an index inside the text.
Utf8Sequence decodeSequence(std::string_view utf8, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {};
    }
    std::size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        // Also stops at the end of the text, so a sequence cut off there counts as one lacking its
        // continuation bytes.
        if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    const bool valid = cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    return {cp, j - i, valid};
}

}  // namespace

// Both kinds of malformed sequence come back with length 0, so a caller cannot step over them by
// adding the length; isUtf8() stops there. `i` must be below the text's size.
Utf8Character utf8CharacterAt(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80)
        return {b0, 1};
    const Utf8Sequence sequence = decodeSequence(text, i);
    if (!sequence.valid)
        return {};
    return {sequence.cp, sequence.length};
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8CharacterAt(text, i).length;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// How many replacements appear depends on the fault. The complete but overlong C0 AF gives one
// U+FFFD for both bytes; a lone E2 82 gives two, since 82 is then read again and leads no
// sequence.
void appendFromUtf8(std::u16string& out, std::string_view utf8) {
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        const Utf8Sequence sequence = decodeSequence(utf8, i);
        if (sequence.length == 0) {
            // A lead byte without its continuation, or none at all: one replacement, resume
            // after it.
            out.push_back(kReplacement);
            ++i;
        } else {
            if (sequence.valid)
                appendUtf16(out, sequence.cp);
            else
                out.push_back(kReplacement);
            i += sequence.length;
        }
    }
}

std::u16string fromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    appendFromUtf8(out, utf8);
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes a unit is the most needed, as a surrogate pair takes four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// Arguments are used up in order, also by a conversion of the wrong kind: "%d" given a text prints
// nothing, and the next conversion takes the argument after it. "%%" uses none, and an unknown
// conversion such as "%x" is copied as it stands.
std::u16string formatText(std::u16string_view format, std::initializer_list<FormatArg> args) {
    std::u16string out;
    out.reserve(format.size() + 16 * args.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        // A percent sign at the very end has no conversion after it and is kept as text.
        if (c != u'%' || i + 1 >= format.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t spec = format[++i];
        if (spec == u'%') {
            out.push_back(u'%');
            continue;
        }
        if (spec != u's' && spec != u'd') {
            out.push_back(u'%');
            out.push_back(spec);
            continue;
        }
        if (next == args.end())
            continue;
        const FormatArg& arg = *next++;
        if (spec == u's') {
            if (const auto* s = std::get_if<std::u16string_view>(&arg))
                out.append(*s);
        } else if (const auto* d = std::get_if<std::int64_t>(&arg)) {
            const std::string digits = std::to_string(*d);
            out.append(digits.begin(), digits.end());
        }
    }
    return out;
}

// 7 gives "07" and 42 gives "42"; the digit arithmetic holds only for this range, so -5 and 100 go
// through formatText().
std::u16string twoDigits(int value) {
    if (value >= 0 && value < 100) {
        return {static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)};
    }
    return formatText(u"%d", {std::int64_t{value}});
}

void appendJsonString(std::string& out, std::u16string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : toUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

std::string terminalText(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    const auto escape = [&](unsigned value) {
        out += "\\x";
        out.push_back(kHex[(value >> 4) & 15]);
        out.push_back(kHex[value & 15]);
    };
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            if (b0 < 0x20 || b0 == 0x7f)
                escape(b0);
            else
                out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        }
        const Utf8Sequence sequence = decodeSequence(utf8, i);
        // Only one byte is taken here, even for a complete but invalid sequence, so that each byte
        // shows: C0 AF gives \xC0\xAF.
        if (sequence.length == 0 || !sequence.valid) {
            escape(b0);  // a byte of a malformed sequence, on its own
            ++i;
        } else if (sequence.cp < 0xa0) {
            // The code point is shown, not its bytes: C2 85 gives \x85.
            escape(static_cast<unsigned>(sequence.cp));  // C1
            i += sequence.length;
        } else {
            out.append(utf8.substr(i, sequence.length));
            i += sequence.length;
        }
    }
    return out;
}

}  // namespace tavimo
