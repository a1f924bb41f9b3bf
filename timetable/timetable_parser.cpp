#include "timetable/timetable_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace tavimo {

// One character of the file, after the text-mode translation of CR LF into LF.
inline void TimetableParser::character(char16_t ch) {
    if (skipNext_) {  // the character right after a "/" (the line break) is discarded
        skipNext_ = false;
        return;
    }
    if (skipRow_ && ch != u'/' && ch != u'=') {
        // Only what the tab rule carries into the next row matters of a skipped row.
        afterCharacter_ = ch != u'\t';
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
            if (row_ < kGridRows) {
                widths_[static_cast<std::size_t>(row_)] = static_cast<std::uint8_t>(column_);
                ++row_;
            }
            column_ = 0;
            length_ = 0;
            skipNext_ = true;
            skipRow_ = false;
            return;
        default:
            append(ch);
            afterCharacter_ = true;
            return;
    }
}

// The cell buffer takes one character at a time and is stored at every fourth, so a short
// field runs on into the next cell and the buffer never holds more than four characters.
inline void TimetableParser::append(char16_t ch) {
    if (skipRow_)
        return;
    cell_[length_++] = ch;
    if (length_ < 4)
        return;
    store(Cell{{cell_[0], cell_[1], cell_[2], cell_[3]}});
    length_ = 0;
}

// Cells past the grid's last row or column are dropped.
inline void TimetableParser::store(const Cell& cell) {
    if (row_ < kGridRows && column_ < kGridColumns)
        grid_.row(row_)[column_] = cell;
    if (selective_ && column_ == 0 && row_ >= 2 && !keeps(cell))
        skipRow_ = true;
    if (column_ < kGridColumns)
        ++column_;
}

void TimetableParser::keepOnlyStationRows(std::u16string_view first, std::u16string_view second) {
    selective_ = true;
    keptCodes_ = {first, second};
}

bool TimetableParser::keeps(const Cell& code) const {
    return code.text() == keptCodes_[0] || code.text() == keptCodes_[1];
}

// Skips the rest of a row up to its "/", which is left to the general path, or to an "=",
// which ends the data. The last character before the "/" decides what afterCharacter holds
// there: a tab leaves it clear, anything else sets it, a carriage return included.
std::size_t TimetableParser::skipToRowEnd(const char* p, std::size_t i, std::size_t n) {
    const auto* slash = static_cast<const char*>(std::memchr(p + i, '/', n - i));
    const std::size_t end = slash != nullptr ? static_cast<std::size_t>(slash - p) : n;
    if (const auto* equals = static_cast<const char*>(std::memchr(p + i, '=', end - i))) {
        done_ = true;
        return static_cast<std::size_t>(equals - p) + 1;
    }
    if (end > i)
        afterCharacter_ = p[end - 1] != '\t';
    return end;
}

// The common fields in one step each, with the state in registers: four digits and a tab, or
// a lone tab (an empty field). Each reads exactly as its characters would one at a time, so
// it is taken only with an empty cell buffer, no character to discard and a cell of the grid
// to store into. Four characters are appended and stored as one cell, and the tab after them
// only ends the field, leaving afterCharacter clear; a tab with afterCharacter clear appends
// "9999", one whole cell. Eight bytes are looked at for each step, so the last few bytes of a
// piece are left to the general path.
std::size_t TimetableParser::commonFields(const char* p, std::size_t i, std::size_t n) {
    static_assert(sizeof(Cell) == 8 && std::is_trivially_copyable_v<Cell>);
    if constexpr (std::endian::native != std::endian::little) {
        return i;
    }
    if (row_ >= kGridRows)
        return i;
    Cell* const row = grid_.row(row_);
    int column = column_;
    bool afterCharacter = afterCharacter_;
    while (column < kGridColumns && n - i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        // Bytes 0 to 3 become their digit values and a tab in byte 4 becomes 0; any other
        // byte leaves a bit in `bad`. Adding 6 carries into a high nibble only above 9.
        const std::uint64_t t = word ^ 0x0000000930303030u;
        const std::uint64_t bad = (t & 0x000000FFF0F0F0F0u) | ((t + 0x06060606u) & 0xF0F0F0F0u);
        if (bad == 0) {
            std::uint64_t wide = word & 0xFFFFFFFFu;
            wide = (wide | wide << 16) & 0x0000FFFF0000FFFFu;
            wide = (wide | wide << 8) & 0x00FF00FF00FF00FFu;
            std::memcpy(&row[column], &wide, sizeof wide);
            ++column;
            afterCharacter = false;
            i += 5;
        } else if ((word & 0xFFu) == '\t' && !afterCharacter) {
            row[column] = kEmptyCell;
            ++column;
            i += 1;
        } else {
            break;
        }
    }
    column_ = column;
    afterCharacter_ = afterCharacter;
    return i;
}

bool TimetableParser::feed(std::string_view bytes) {
    const char* const p = bytes.data();
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    if (pendingCarriageReturn_ && n > 0) {
        pendingCarriageReturn_ = false;
        if (p[0] == '\n') {
            ++i;
            character(u'\n');
        } else {
            character(u'\r');
        }
    }
    while (!done_ && i < n) {
        if (skipRow_) {
            i = skipToRowEnd(p, i, n);  // on to the "/", which the general path takes
            if (done_)
                break;
        } else if (length_ == 0 && !skipNext_ && !(selective_ && column_ == 0 && row_ >= 2)) {
            // A station row's code goes through store(), which decides whether it is kept.
            i = commonFields(p, i, n);
        }
        if (i == n)
            break;

        const auto byte = static_cast<unsigned char>(p[i++]);
        if (byte == '\r') {
            if (i == n) {
                pendingCarriageReturn_ = true;  // decided by the next piece
                break;
            }
            if (p[i] == '\n') {
                ++i;
                character(u'\n');
                continue;
            }
        }
        character(byte);
    }
    return done_;
}

bool TimetableParser::finish() {
    if (pendingCarriageReturn_ && !done_) {
        pendingCarriageReturn_ = false;
        character(u'\r');
    }
    if (!finished_) {
        finished_ = true;
        if (row_ < kGridRows)
            widths_[static_cast<std::size_t>(row_)] = static_cast<std::uint8_t>(column_);
        if (unfilled_ == UnfilledCells::NoStop) {
            fillUnfilled();
        } else {
            for (int r = 0; r <= row_ && r < kGridRows; ++r) {
                auto& extent = grid_.extents_[static_cast<std::size_t>(r)];
                extent = std::max(extent, widths_[static_cast<std::size_t>(r)]);
            }
        }
    }
    return done_;
}

// Each row's cells from its width on become "9999", up to where the grid already holds only
// "9999"; so a reading after a reading resets only what the earlier one filled.
void TimetableParser::fillUnfilled() {
    std::uint64_t noStop;
    std::memcpy(&noStop, &kEmptyCell, sizeof noStop);
    for (int r = 0; r < kGridRows; ++r) {
        const auto k = static_cast<std::size_t>(r);
        const int from = r <= row_ ? widths_[k] : 0;
        Cell* const cells = grid_.row(r);
        for (int c = from; c < grid_.extents_[k]; ++c)
            std::memcpy(&cells[c], &noStop, sizeof noStop);
        grid_.extents_[k] = static_cast<std::uint8_t>(from);
    }
}

bool parseTimetable(std::string_view bytes, TimetableGrid& grid) {
    TimetableParser parser(grid);
    parser.feed(bytes);
    return parser.finish();
}

bool readTimetable(std::string_view bytes, TimetableGrid& grid) {
    TimetableParser parser(grid, UnfilledCells::NoStop);
    parser.feed(bytes);
    return parser.finish();
}

bool readStationRows(std::string_view bytes, TimetableGrid& grid, std::u16string_view first,
                     std::u16string_view second) {
    TimetableParser parser(grid, UnfilledCells::NoStop);
    parser.keepOnlyStationRows(first, second);
    parser.feed(bytes);
    return parser.finish();
}

}  // namespace tavimo
