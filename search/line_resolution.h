#pragma once
// Which lines serve a station pair, and in which direction; station names to codes and back.
// All of it follows the line station table in table order: the first matching row decides.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavimo {

struct SearchForm;

struct LineMasks {
    std::uint32_t up = 0;    // bit n: read UpData_n
    std::uint32_t down = 0;  // bit n: read DownData_n
};

// The masks for a departure and an arrival text, compared whole and exactly.
LineMasks findLines(std::u16string_view departure, std::u16string_view arrival);

// Sets the form's masks from its two station texts; shows "열차를 찾을 수 없습니다." when both
// come out empty.
void resolveLines(SearchForm form);

// Each text that equals a station name becomes that name's code (first row in table order).
void namesToCodes(std::u16string& departure, std::u16string& arrival);
// Each text that equals a station code becomes the name of the first row with that code.
void codesToNames(std::u16string& departure, std::u16string& arrival);

}  // namespace tavimo
