#pragma once
// Timetable files written readably in tests: one row per line, fields separated by blanks,
// "." for an empty field. Each row gets its "/" and line break, and the data its final "=".

#include <sstream>
#include <string>
#include <string_view>

namespace tavimo::testing {

inline std::string timetableText(std::string_view rows) {
    std::istringstream lines{std::string(rows)};
    std::string out;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        bool first = true;
        bool any = false;
        while (fields >> field) {
            if (!first)
                out += '\t';
            out += field == "." ? "" : field;
            first = false;
            any = true;
        }
        if (any)
            out += "/\n";
    }
    return out + "=\n";
}

}  // namespace tavimo::testing
