#include "timetable/timetable_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "timetable/row_ends.h"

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
        grid_.set(row_, column_, cell);
    if (selective_ && column_ == 0 && row_ >= 2)
        stationRowCode(cell);
    if (column_ < kGridColumns)
        ++column_;
    // The grid holds no more of this row: the rest is passed over as a skipped row's is.
    if (column_ == kGridColumns)
        skipRow_ = true;
}

TimetableParser::TimetableParser(TimetableGrid& grid, StationRows* only)
    : grid_(grid), only_(only) {
    if (only == nullptr)
        return;
    selective_ = true;
    only->departureRow = -1;
    only->arrivalRow = -1;
    const std::array<std::u16string_view, 2> codes = {only->departure, only->arrival};
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (codes[k].size() == 4) {
            const Cell cell{{codes[k][0], codes[k][1], codes[k][2], codes[k][3]}};
            std::memcpy(&keptWords_[k], &cell, sizeof keptWords_[k]);
        }
    }
}

// A station row of another code is skipped; one of the two codes is noted as the last row
// found for it, where it stands in the grid.
void TimetableParser::stationRowCode(const Cell& code) {
    std::uint64_t word;
    std::memcpy(&word, &code, sizeof word);
    const bool departure = word == keptWords_[0];
    const bool arrival = word == keptWords_[1];
    if (!departure && !arrival) {
        skipRow_ = true;
    } else if (row_ < kGridRows) {
        if (departure)
            only_->departureRow = row_;
        if (arrival)
            only_->arrivalRow = row_;
    }
}

namespace {

// Four bytes as the four units of a cell, each byte taken by value (little-endian words).
std::uint64_t widened(std::uint32_t four) {
    std::uint64_t wide = four;
    wide = (wide | wide << 16) & 0x0000FFFF0000FFFFu;
    return (wide | wide << 8) & 0x00FF00FF00FF00FFu;
}

void storeUnits(Cell& cell, std::uint32_t four) {
    const std::uint64_t wide = widened(four);
    std::memcpy(&cell, &wide, sizeof wide);
}

}  // namespace

// Station rows of other codes, one after another with the state in registers: a code of four
// digits, one search for the row's "/" or the "=" that ends the data there, and its line
// break. It stops before a row it cannot take so: a kept code, a code of anything but
// digits (a tab, "/", "=" or carriage return has a rule of its own), or a "/" not followed by a
// line break. What the rows leave behind is set once, when it stops: their widths and extents,
// and afterCharacter as the general path would leave it after the last one (a code of plain
// characters leaves it set; then the last character before the "/" decides).
std::size_t TimetableParser::skipRows(const char* p, std::size_t i, std::size_t n) {
    if constexpr (std::endian::native != std::endian::little) {
        return i;
    }
    const int firstRow = row_;
    int row = firstRow;  // the row being skipped; rows past the grid's are not counted
    Cell* code = row < kGridRows ? grid_.rowCells(row) : nullptr;
    const std::uint64_t kept0 = keptWords_[0];
    const std::uint64_t kept1 = keptWords_[1];
    const RowEndFinder findEnd = rowEndFinder();
    // The last whole row's "/" and where its fields began, for afterCharacter.
    std::size_t lastEnd = 0;
    std::size_t lastFrom = 0;
    // The rows before `skipped` were skipped whole; those before `coded` have their code.
    const auto leave = [&](int skipped, int coded) {
        for (int r = firstRow; r < skipped; ++r)
            widths_[static_cast<std::size_t>(r)] = 1;
        grid_.filledFrom(firstRow, coded, 1);
        if (lastEnd != 0)
            afterCharacter_ = lastEnd > lastFrom ? p[lastEnd - 1] != '\t' : true;
    };
    while (n - i >= 4) {
        std::uint32_t four;
        std::memcpy(&four, p + i, sizeof four);
        const std::uint32_t t = four ^ 0x30303030u;
        if (((t & 0xF0F0F0F0u) | ((t + 0x06060606u) & 0xF0F0F0F0u)) != 0)
            break;
        const std::uint64_t wide = widened(four);
        if (wide == kept0 || wide == kept1)
            break;
        if (code != nullptr)
            std::memcpy(code, &wide, sizeof wide);
        const std::size_t from = i + 4;
        const std::size_t end = from + findEnd(p + from, n - from);
        if (end == n || p[end] == '=') {
            // The data end in this row, or the piece does: the row goes on being skipped.
            leave(row, row + (code != nullptr ? 1 : 0));
            row_ = row;
            column_ = 1;
            skipRow_ = true;
            if (end < n) {
                done_ = true;
                afterCharacter_ = true;
                return end + 1;
            }
            afterCharacter_ = n > from ? p[n - 1] != '\t' : true;
            return n;
        }
        lastEnd = end;
        lastFrom = from;
        if (code != nullptr) {
            ++row;
            code = row < kGridRows ? code + kGridColumns : nullptr;
        }
        i = lastEnd + 1;
        if (i < n && p[i] == '\n') {
            ++i;
        } else if (n - i >= 2 && p[i] == '\r' && p[i + 1] == '\n') {
            i += 2;
        } else {
            skipNext_ = true;  // the general path decides what is discarded
            break;
        }
    }
    leave(row, row);
    row_ = row;
    column_ = 0;
    length_ = 0;
    return i;
}

// A station row's code in one step, when its first four bytes are plain characters: none of
// them a tab, "/", "=" or carriage return, each of which has a rule of its own. They read as
// four appended characters would, and the last leaves afterCharacter set.
std::size_t TimetableParser::stationCode(const char* p, std::size_t i, std::size_t n) {
    if (n - i < 4)
        return i;
    Cell cell;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto byte = static_cast<unsigned char>(p[i + k]);
        if (byte == '\t' || byte == '/' || byte == '=' || byte == '\r')
            return i;
        cell.units[k] = byte;
    }
    store(cell);
    afterCharacter_ = true;
    return i + 4;
}

// Skips the rest of a row up to its "/", which is left to the general path, or to an "=",
// which ends the data. The last character before the "/" decides what afterCharacter holds
// there: a tab leaves it clear, anything else sets it, a carriage return included.
std::size_t TimetableParser::skipToRowEnd(const char* p, std::size_t i, std::size_t n) {
    const std::size_t end = i + findRowEnd(p + i, n - i);
    if (end < n && p[end] == '=') {
        done_ = true;
        return end + 1;
    }
    if (end > i)
        afterCharacter_ = p[end - 1] != '\t';
    return end;
}

// At a row's "/": the "/" and the line break after it (LF, or CR LF as one character), which
// is discarded. Anything else after the "/" is left to the general path.
std::size_t TimetableParser::lineBreak(const char* p, std::size_t i, std::size_t n) {
    character(u'/');
    ++i;
    if (i < n && p[i] == '\n') {
        skipNext_ = false;
        return i + 1;
    }
    if (n - i >= 2 && p[i] == '\r' && p[i + 1] == '\n') {
        skipNext_ = false;
        return i + 2;
    }
    return i;
}

// The common fields in one step each, with the state in registers: four digits and a tab, or
// a lone tab (an empty field). Each reads exactly as its characters would one at a time, so
// it is taken only with an empty cell buffer, no character to discard and a cell of the grid
// to store into. Four characters are appended and stored as one cell, and the tab after them
// only ends the field, leaving afterCharacter clear; a tab with afterCharacter clear appends
// "9999", one whole cell. Eight bytes are looked at for each step (sixteen for three fields at
// once), so the last few bytes of a piece are left to the general path.
std::size_t TimetableParser::commonFields(const char* p, std::size_t i, std::size_t n) {
    static_assert(sizeof(Cell) == 8 && std::is_trivially_copyable_v<Cell>);
    if constexpr (std::endian::native != std::endian::little) {
        return i;
    }
    if (row_ >= kGridRows)
        return i;
    const int row = row_;
    int column = column_;
    bool afterCharacter = afterCharacter_;
    Cell* const cells = grid_.rowCells(row);
    while (column < kGridColumns && n - i >= 8) {
#if defined(__SSE2__)
        // Three fields of four digits and a tab in one step, where they stand in a row.
        if (kGridColumns - column >= 3 && n - i >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
            const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
            const __m128i tab = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'));
            const int digits = _mm_movemask_epi8(digit);
            const int tabs = _mm_movemask_epi8(tab);
            if ((digits & 0x3DEF) == 0x3DEF && (tabs & 0x4210) == 0x4210) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storel_epi64(reinterpret_cast<__m128i*>(&cells[column]),
                                 _mm_unpacklo_epi8(bytes, zero));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(&cells[column + 1]),
                                 _mm_unpacklo_epi8(_mm_srli_si128(bytes, 5), zero));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(&cells[column + 2]),
                                 _mm_unpacklo_epi8(_mm_srli_si128(bytes, 10), zero));
                column += 3;
                afterCharacter = false;
                i += 15;
                continue;
            }
        }
#endif
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        // Bytes 0 to 3 become their digit values and a tab in byte 4 becomes 0; any other
        // byte leaves a bit in `bad`. Adding 6 carries into a high nibble only above 9.
        const std::uint64_t t = word ^ 0x0000000930303030u;
        const std::uint64_t bad = (t & 0x000000FFF0F0F0F0u) | ((t + 0x06060606u) & 0xF0F0F0F0u);
        if (bad == 0) {
            storeUnits(cells[column], static_cast<std::uint32_t>(word));
            ++column;
            afterCharacter = false;
            i += 5;
        } else if ((word & 0xFFu) == '\t' && !afterCharacter) {
            cells[column] = kEmptyCell;
            ++column;
            i += 1;
        } else {
            if ((bad & 0xF0F0F0F0u) == 0 && (word >> 32 & 0xFFu) == '/') {
                // The row's last field: its four digits, and the "/" left to the caller.
                storeUnits(cells[column], static_cast<std::uint32_t>(word));
                ++column;
                afterCharacter = true;
                i += 4;
            }
            break;
        }
    }
    grid_.filledTo(row, column);
    column_ = column;
    afterCharacter_ = afterCharacter;
    if (column == kGridColumns)
        skipRow_ = true;
    return i;
}

// Past the grid's last row nothing is kept, and only the "=" that ends the data matters: the
// first one not discarded as the character right after a "/". Of a run of "/" in a row, every
// other one ends a row and the next is discarded, so an "=" counts when the run before it is
// even. Where no "=" ends the data, the bytes from the last that is no "/", carriage return or
// "=" are left to the general path, which then starts with nothing held back.
std::size_t TimetableParser::pastTheGrid(const char* p, std::size_t i, std::size_t n) {
    for (std::size_t at = i;;) {
        const void* found = std::memchr(p + at, '=', n - at);
        if (found == nullptr)
            break;
        const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - p);
        std::size_t slashes = 0;
        while (end - slashes > i && p[end - slashes - 1] == '/')
            ++slashes;
        if (slashes % 2 == 0) {
            done_ = true;
            return end + 1;
        }
        at = end + 1;
    }
    std::size_t tail = n;
    while (tail > i && (p[tail - 1] == '/' || p[tail - 1] == '\r' || p[tail - 1] == '='))
        --tail;
    return tail;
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
    bool pastLooked = false;  // the rest of this piece holds no "=" that ends the data
    while (!done_ && i < n) {
        if (row_ >= kGridRows && !skipNext_ && !pastLooked) {
            pastLooked = true;
            i = pastTheGrid(p, i, n);
            if (done_ || i == n)
                break;
        }
        if (selective_ && row_ >= 2 && column_ == 0 && length_ == 0 && !skipNext_ && !skipRow_) {
            i = skipRows(p, i, n);
            if (done_)
                break;
            if (!skipRow_ && !skipNext_)
                i = stationCode(p, i, n);
        }
        if (skipRow_) {
            i = skipToRowEnd(p, i, n);
            if (done_ || i == n)
                break;
            i = lineBreak(p, i, n);
            continue;
        } else if (length_ == 0 && !skipNext_ && !(selective_ && column_ == 0 && row_ >= 2)) {
            // A station row's code goes through store(), which decides whether it is kept.
            i = commonFields(p, i, n);
            if (i < n && p[i] == '/') {
                i = lineBreak(p, i, n);
                continue;
            }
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
        // Each row's cells from its width on become "9999" (a row not reached has width 0),
        // up to where the grid already holds only "9999"; so a reading after a reading resets
        // only what the earlier one filled.
        grid_.clearBeyond(widths_);
    }
    return done_;
}

bool readTimetable(std::string_view bytes, TimetableGrid& grid, StationRows* only) {
    TimetableParser parser(grid, only);
    parser.feed(bytes);
    return parser.finish();
}

}  // namespace tavimo
