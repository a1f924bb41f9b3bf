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

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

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
