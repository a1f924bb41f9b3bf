#pragma once
// Text as the application keeps it: 16-bit code units, compared whole and code unit by
// code unit. The conversions here are the only places where UTF-8 meets the engine.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace tavimo {

// UTF-8 to UTF-16. Malformed sequences become U+FFFD; nothing is dropped silently.
std::u16string fromUtf8(std::string_view utf8);
// The same, appended to `out`.
void appendFromUtf8(std::u16string& out, std::string_view utf8);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// The character of UTF-8 text that starts at text[i]: its code point and its length in bytes;
// the length is 0 where the bytes there are no valid UTF-8 (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, a value past U+10FFFF).
struct Utf8Character {
    char32_t cp = 0;
    std::size_t length = 0;
};
Utf8Character utf8CharacterAt(std::string_view text, std::size_t i);

// Whether the bytes are valid UTF-8 throughout.
bool isUtf8(std::string_view text);

// One argument of formatText: a text for %s or a number for %d.
using FormatArg = std::variant<std::u16string_view, std::int64_t>;

// printf-style formatting with %s, %d and %%, nothing else. A conversion without an
// argument left, or an argument of the wrong kind, formats as nothing.
std::u16string formatText(std::u16string_view format, std::initializer_list<FormatArg> args);

// Appends `text` to `out` as a JSON string: UTF-8 in double quotes, with quotes, backslashes
// and control characters escaped.
void appendJsonString(std::string& out, std::u16string_view text);

// Text from outside (a feed's names and ids) for a terminal: its valid UTF-8 as it is, but
// every control character (C0, DEL, C1) and every byte of a malformed sequence as \xNN, so that
// the text cannot drive the terminal. Code units below 0x100 show as a timetable's bytes do.
std::string terminalText(std::string_view utf8);

// Two digits for 0..99 ("05", "17"); other values in plain decimal.
std::u16string twoDigits(int value);

}  // namespace tavimo
