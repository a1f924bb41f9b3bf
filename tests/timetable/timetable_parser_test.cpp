/*
 * Feeds short byte strings to the timetable reader and compares the grid cells it fills, as UTF-8
 * text. A tab ends a field, "/" ends a row and "=" ends the data. A cell that nothing wrote still
 * reads 9999, which is how the tests notice fields that were dropped or landed in the wrong
 * column. The last test drives TimetableParser itself, with feed calls in byte order and then
 * finish, and expects the same cells as the one-call read.
 */
#include "timetable/timetable_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/text.h"

namespace tavimo {
namespace {

using namespace std::literals;

// Returns the grid whether or not an "=" closed the data; the optional flag receives that result,
// so tests that only look at cells can leave it out.
std::unique_ptr<TimetableGrid> parse(std::string_view bytes, bool* sawEquals = nullptr) {
    auto grid = std::make_unique<TimetableGrid>();
    const bool equals = readTimetable(bytes, *grid);
    if (sawEquals != nullptr)
        *sawEquals = equals;
    return grid;
}

std::string cell(const TimetableGrid& grid, int row, int column) {
    return toUtf8(grid.text(row, column));
}

std::vector<std::string> rowCells(const TimetableGrid& grid, int row, int columns) {
    std::vector<std::string> out;
    for (int c = 0; c < columns; ++c)
        out.push_back(cell(grid, row, c));
    return out;
}

using Cells = std::vector<std::string>;

struct RowCase {
    const char* name;
    // The sv suffix keeps the full length of a literal with a NUL inside, as BytesKeptByValue
    // needs; a plain literal would be cut at the NUL.
    std::string_view bytes;
    Cells row0;  // the first cells of row 0; every later cell of it stays 9999
};

// Failures name the row, not its bytes.
void PrintTo(const RowCase& row, std::ostream* out) {
    *out << row.name;
}

class ParserRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(ParserRows, ReadsRowZero) {
    const RowCase& c = GetParam();
    const auto grid = parse(c.bytes);
    const int n = static_cast<int>(c.row0.size());
    EXPECT_EQ(rowCells(*grid, 0, n), c.row0);
    for (int col = n; col < kGridColumns; ++col)
        ASSERT_EQ(cell(*grid, 0, col), "9999") << col;
}

// In ShortFieldBeforeEmptyField the empty field adds "9999" to the same run of characters: "12"
// takes "99" to make 1299, the other "99" takes "09" to make 9909, and the last "00" is dropped at
// "/". In FiveCharacterField the fifth character, "1", moves on in front of "090" to make 1090,
// and the final "0" is dropped. In EqualsInsideAFieldEndsAtOnce the pending "08" never fills a
// cell, so column 1 stays 9999.
const RowCase kRowCases[] = {
    {"EmptyFieldIsNoStop", "0001\t0830\t\t0912/\n=", {"0001", "0830", "9999", "0912"}},
    {"TabBeforeSlash", "0001\t0830\t\t0912\t/\n=", {"0001", "0830", "9999", "0912"}},
    {"TwoEmptyFields", "0001\t\t\t0912/\n=", {"0001", "9999", "9999", "0912"}},
    {"CrLfReadsAsLf", "0001\t0830/\r\n=\r\n", {"0001", "0830"}},
    {"EqualsInsideAFieldEndsAtOnce", "0001\t08=30\t0900/\n", {"0001"}},
    {"NothingAfterEqualsIsRead", "0001\t0830/\n=\n0002\t0900/\n", {"0001", "0830"}},
    // A one-to-three character field runs on into the next cell, four characters at a time.
    // What is left in the buffer at "/" is dropped with it.
    {"ShortFieldRunsOn", "0001\t12\t3456/\n="sv, {"0001", "1234"}},
    {"ShortFieldBeforeEmptyField", "0001\t12\t\t0900/\n="sv, {"0001", "1299", "9909"}},
    {"FiveCharacterField", "0001\t08301\t0900/\n="sv, {"0001", "0830", "1090"}},
    {"BytesKeptByValue", "A\xE9\0Z\t0830/\n="sv, {std::string("A\xC3\xA9") + '\0' + "Z", "0830"}},
    {"LoneCarriageReturnIsACharacter", "0001\t08\r30/\n="sv, {"0001", "08\r3"}},
};

INSTANTIATE_TEST_SUITE_P(Timetable, ParserRows, ::testing::ValuesIn(kRowCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(TimetableParser, RowsFollowLinesAndTheBreakAfterSlashIsDropped) {
    const auto grid = parse("0000\t0002/\n0000\t0101/\n0003\t0830/\n0010\t0930/\n=\n");
    EXPECT_EQ(rowCells(*grid, 0, 2), (Cells{"0000", "0002"}));
    EXPECT_EQ(rowCells(*grid, 1, 2), (Cells{"0000", "0101"}));
    EXPECT_EQ(rowCells(*grid, 2, 2), (Cells{"0003", "0830"}));
    EXPECT_EQ(rowCells(*grid, 3, 2), (Cells{"0010", "0930"}));
    EXPECT_EQ(cell(*grid, 4, 0), "9999");
}

TEST(TimetableParser, LineBreakNotRightAfterSlashBelongsToTheNextCell) {
    // "/" then "\r\n" is one discarded break; a second break starts the next row's first cell.
    const auto grid = parse("0001\t0830/\n\n003\t0900/\n=");
    // The second "\n" counts as one of the cell's four characters, so "003" completes it and 0900
    // still lands in column 1.
    EXPECT_EQ(cell(*grid, 1, 0), "\n003");
    EXPECT_EQ(cell(*grid, 1, 1), "0900");
}

TEST(TimetableParser, LoneCarriageReturnAfterSlashIsTheDiscardedBreak) {
    // The byte after the first "\r" is not "\n", so it has to be kept: it is the leading "0" of
    // 0003.
    const auto grid = parse("0001\t0830/\r0003\t0900/\r=");
    EXPECT_EQ(rowCells(*grid, 0, 2), (Cells{"0001", "0830"}));
    EXPECT_EQ(rowCells(*grid, 1, 2), (Cells{"0003", "0900"}));
}

TEST(TimetableParser, TabAfterAFieldEndedRowIsTakenAsThatFieldsEnd) {
    // The previous row ended with a field and no tab, so the next row's leading tab only
    // closes that field: the row's first field lands in column 0.
    const auto grid = parse("0001\t0830/\n\t0003\t0900/\n=");
    EXPECT_EQ(rowCells(*grid, 1, 2), (Cells{"0003", "0900"}));
}

TEST(TimetableParser, EqualsRightAfterSlashIsDiscardedAndEndOfDataKeepsWhatWasRead) {
    bool sawEquals = true;
    // The "=" stands where the line break would and is swallowed in its place, so 0002 opens row
    // 1. No other "=" follows, hence the false result beside a stored row.
    const auto grid = parse("0001\t0830/=0002\t0900/\n", &sawEquals);
    EXPECT_FALSE(sawEquals);
    EXPECT_EQ(rowCells(*grid, 1, 2), (Cells{"0002", "0900"}));
}

TEST(TimetableParser, RowsAndFieldsBeyondTheGridAreDropped) {
    std::string bytes;
    for (int r = 0; r < 150; ++r) {
        for (int c = 0; c < 130; ++c) {
            if (c > 0)
                bytes += '\t';
            // Four digits throughout, so no field runs on into the next cell. Row 99 starts at
            // 1000 + 9 * 100 = 1900, and its column 99 holds 1999.
            bytes += std::to_string(1000 + r % 10 * 100 + c % 100);
        }
        bytes += "/\n";
    }
    bytes += "=\n";
    const auto grid = parse(bytes);
    EXPECT_EQ(cell(*grid, 0, 0), "1000");
    EXPECT_EQ(cell(*grid, 99, 99), "1999");
    EXPECT_EQ(cell(*grid, 99, 0), "1900");
}

TEST(TimetableGrid, StartsAllNoStopAndKnowsWhereEachRowEnds) {
    auto grid = std::make_unique<TimetableGrid>();
    for (const int r : {0, 1, 57, 99}) {
        EXPECT_EQ(cell(*grid, r, 0), "9999");
        EXPECT_EQ(cell(*grid, r, 99), "9999");
        EXPECT_EQ(grid->filledColumns(r), 0);
    }
    grid->set(3, 7, Cell{{u'0', u'8', u'3', u'0'}});
    grid->set(3, 2, Cell{{u'0', u'7', u'0', u'0'}});
    // The count is one past the highest column set, gaps included: column 7 gives 8, and setting
    // column 2 afterwards does not lower it.
    EXPECT_EQ(grid->filledColumns(3), 8);
    EXPECT_EQ(grid->filledColumns(4), 0);
    grid->clearFrom(3, 5);
    // Columns 5 and up go back to 9999 and the count drops to 5, the column given, not to 3, which
    // the remaining cell in column 2 would suggest.
    EXPECT_EQ(grid->filledColumns(3), 5);
    EXPECT_EQ(cell(*grid, 3, 7), "9999");
    EXPECT_EQ(cell(*grid, 3, 2), "0700");
    grid->clear();
    EXPECT_EQ(cell(*grid, 3, 2), "9999");
    EXPECT_EQ(grid->filledColumns(3), 0);
}

TEST(TimetableParser, PiecesReadLikeTheWhole) {
    // Mixes CR LF breaks, empty fields and an "\r" followed by "/". When a cut falls right after
    // an "\r", the parser cannot tell which kind it is until the next piece arrives.
    const std::string bytes =
        "0000\t0002\t\t0003/\r\n0000\t0101\t\t1901/\r\n0003\t0830\t\t\r/\r\n=\r\n";
    const auto whole = parse(bytes);
    // Both ends are included, so the first piece is empty once and the second piece is empty once.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        TimetableGrid grid;
        TimetableParser parser(grid);
        parser.feed(std::string_view(bytes).substr(0, cut));
        parser.feed(std::string_view(bytes).substr(cut));
        parser.finish();
        // Three rows of four fields are written; the extra row and column show a cell that lands
        // too far.
        for (int r = 0; r < 4; ++r) {
            ASSERT_EQ(rowCells(grid, r, 5), rowCells(*whole, r, 5)) << "cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace tavimo
