// The CSV of the feeds: quoting, the byte order mark, line ends, columns by name, and the
// place of every malformed row.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gtfs/csv_table.h"

namespace tavimo::gtfs {
namespace {

struct CsvCase {
    const char* name;
    std::string_view bytes;
    std::string_view rows;  // "line: field|field" per row, each ended by "\n"; or the error
};

void PrintTo(const CsvCase& c, std::ostream* out) {
    *out << c.name;
}

// Reads `bytes` as a table with a required column "a" and an optional column "b", in pieces
// of `piece` bytes, and writes each row as "line: a|b".
std::string readAll(std::string_view bytes, std::size_t piece) {
    std::string rows;
    try {
        CsvTable table("t.txt", {{"a", true}, {"b"}}, [&](const Row& row) {
            rows += std::to_string(row.line()) + ": " + std::string(row[0]) + "|" +
                    std::string(row[1]) + "\n";
        });
        for (std::size_t i = 0; i < bytes.size(); i += piece)
            table.feed(bytes.substr(i, piece));
        table.finish();
    } catch (const FeedError& e) {
        return e.what();
    }
    return rows;
}

class CsvTableTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvTableTest, ReadsTheRowsOrSaysWhereItFailed) {
    const CsvCase& c = GetParam();
    EXPECT_EQ(readAll(c.bytes, c.bytes.size() + 1), c.rows);
    // Pieces of one byte cut through the mark, the quotes and the line ends.
    EXPECT_EQ(readAll(c.bytes, 1), c.rows);
}

constexpr CsvCase kCases[] = {
    {"Plain", "a,b\nx,y\n", "2: x|y\n"},
    {"ColumnsInAnyOrderUnknownIgnored", "z,b,a\n1,2,3\n", "2: 3|2\n"},
    {"OptionalColumnMissing", "a\nx\n", "2: x|\n"},
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "a,b\nx,y\n",
     "2: x|y\n"},
    {"CrLfAndNoLastLineEnd", "a,b\r\nx,y\r\nu,v", "2: x|y\n3: u|v\n"},
    {"QuotedCommaQuoteAndLineBreak", "a,b\n\"x,1\",\"say \"\"hi\"\"\"\n\"two\nlines\",z\nq,r\n",
     "2: x,1|say \"hi\"\n3: two\nlines|z\n5: q|r\n"},
    {"BlankLinesSkipped", "a,b\n\nx,y\n\n", "3: x|y\n"},
    {"ShortRowGivesEmptyFields", "a,b\nx\n", "2: x|\n"},
    {"HangulKeptAsBytes", "a,b\n서울역,\" 대전 \"\n", "2: 서울역| 대전 \n"},
    {"RequiredColumnMissing", "b\nx\n", "t.txt:1: no column \"a\""},
    {"EmptyFile", "", "t.txt: empty: no header row"},
    {"TooManyFields", "a,b\nx,y\nx,y,z\n", "t.txt:3:3: a row with 3 fields under a header of 2"},
    {"QuoteInsideUnquotedField", "a,b\nx,y\"z\n",
     "t.txt:2:4: a quote inside a field that is not quoted, or a quoted field followed by more "
     "text"},
    {"UnterminatedQuote", "a,b\nx,\"y\n", "t.txt:3:1: the file ends inside a quoted field"},
};

INSTANTIATE_TEST_SUITE_P(Feeds, CsvTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tavimo::gtfs
