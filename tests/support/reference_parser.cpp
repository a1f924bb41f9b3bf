#include "tests/support/reference_parser.h"

#include <fstream>
#include <iterator>
#include <string>

namespace tavimo::testing {

// One character of the file, after the text-mode translation of CR LF into LF.
void ReferenceTimetableParser::character(char16_t ch) {
    if (skipNext_) {  // the character right after a "/" (the line break) is discarded
        skipNext_ = false;
        return;
    }
    switch (ch) {
        case u'=':
            done_ = true;
            return;
        case u'\t':
            if (afterCharacter_) {
                afterCharacter_ = false;  // the tab only ends the field before it
            } else {
                for (char16_t nine : kNoStop)
                    append(nine);  // an empty field
            }
            return;
        case u'/':
            if (row_ < kGridRows)
                ++row_;
            column_ = 0;
            length_ = 0;
            skipNext_ = true;
            return;
        default:
            append(ch);
            afterCharacter_ = true;
            return;
    }
}

// The cell buffer takes one character at a time and is stored at every fourth, so a short
// field runs on into the next cell and the buffer never holds more than four characters.
// Cells past the grid's last row or column are dropped.
void ReferenceTimetableParser::append(char16_t ch) {
    cell_[length_++] = ch;
    if (length_ < 4)
        return;
    if (row_ < kGridRows && column_ < kGridColumns) {
        grid_.set(row_, column_, Cell{{cell_[0], cell_[1], cell_[2], cell_[3]}});
    }
    if (column_ < kGridColumns)
        ++column_;
    length_ = 0;
}

bool ReferenceTimetableParser::feed(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    if (pendingCarriageReturn_ && n > 0) {
        pendingCarriageReturn_ = false;
        if (bytes[0] == '\n') {
            ++i;
            character(u'\n');
        } else {
            character(u'\r');
        }
    }
    while (!done_ && i < n) {
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        if (byte == '\r') {
            if (i == n) {
                pendingCarriageReturn_ = true;  // decided by the next piece
                break;
            }
            if (bytes[i] == '\n') {
                ++i;
                character(u'\n');
                continue;
            }
        }
        character(byte);
    }
    return done_;
}

bool ReferenceTimetableParser::finish() {
    if (pendingCarriageReturn_ && !done_) {
        pendingCarriageReturn_ = false;
        character(u'\r');
    }
    return done_;
}

bool referenceParseTimetable(std::string_view bytes, TimetableGrid& grid) {
    ReferenceTimetableParser parser(grid);
    parser.feed(bytes);
    return parser.finish();
}

bool referenceReadTimetable(const std::filesystem::path& path, TimetableGrid& grid) {
    grid.clear();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        grid.clear();
        return false;
    }
    referenceParseTimetable(bytes, grid);
    return true;
}

}  // namespace tavimo::testing
