#pragma once
// Which lines serve a station pair, and in which direction; station names to codes and back.
// All of it follows the network's rows (the built-in line station table) in table order: the first
// matching row decides.

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/network.h"
#include "timetable/timetable_files.h"

namespace tavimo {

struct SearchForm;

struct LineMasks {
    LineMask up = 0;    // bit n: read UpData_n
    LineMask down = 0;  // bit n: read DownData_n
};

// The masks for a departure and an arrival text, compared whole and exactly, over the rows of
// `network` (the built-in catalogue unless told otherwise).
LineMasks findLines(std::u16string_view departure, std::u16string_view arrival,
                    const Network& network = builtInNetwork());

// Sets the form's masks from its two station texts over the network of its timetable set;
// shows "열차를 찾을 수 없습니다." when both come out empty, or the set's network fault, with
// both masks empty, when the set's network file cannot be used.
void resolveLines(SearchForm form);

// Each text that equals a station name becomes that name's code (first row in table order).
void namesToCodes(std::u16string& departure, std::u16string& arrival,
                  const Network& network = builtInNetwork());
// Each text that equals a station code becomes the name of the first row with that code.
void codesToNames(std::u16string& departure, std::u16string& arrival,
                  const Network& network = builtInNetwork());

}  // namespace tavimo
