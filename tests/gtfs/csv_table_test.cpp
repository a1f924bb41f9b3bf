// The CSV of the feeds: quoting, the byte order mark, line ends, columns by name, and the
// place of every malformed row.

#include <gtest/gtest.h>

#include <ostream>
#include <span>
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
    // Runs of plain lines are read many at once; what ends such a run is read line by line.
    {"BlanksTrimmedTabsToo", "a,b\n x\t,\t y  \n \t \n  ,z\n", "2: x|y\n4: |z\n"},
    {"OneEmptyFieldTooMany", "a,b\nx,y,\nu,v, \n", "2: x|y\n3: u|v\n"},
    {"CarriageReturnInsideALineEndsARow", "a,b\nx,y\nx\ry,z\nu,v\n",
     "2: x|y\n3: x|\n3: y|z\n4: u|v\n"},
    {"QuotesAfterPlainLinesThenPlainAgain",
     "a,b\n1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n\"x\",\"y\"\n19,20\r\n21,22\n",
     "2: 1|2\n3: 3|4\n4: 5|6\n5: 7|8\n6: 9|10\n7: 11|12\n8: 13|14\n9: 15|16\n10: 17|18\n"
     "11: x|y\n12: 19|20\n13: 21|22\n"},
};

INSTANTIATE_TEST_SUITE_P(Feeds, CsvTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Tables of random bytes among those that matter to CSV read whole, where runs of plain lines
// are taken many at once, and in small pieces, where almost every line goes through the parser:
// the same rows, or the same error at the same place.
TEST(CsvTableRandom, ReadsAlikeWholeAndInPieces) {
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % below;
    };
    // Fields of letters and blanks, now and then a quoted one or a stray quote; lines ended by
    // LF, CR LF, now and then a lone CR; rows of one to four fields, some blank.
    constexpr std::string_view kPlain[] = {"x", "yy", " x", "x\t", "", "  ", "xyx y"};
    constexpr std::string_view kRare[] = {"\"x,\ny\"", "\"\"\"\"", "x\"y", "\"x\" "};
    constexpr std::string_view kEnds[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r"};
    for (int n = 0; n < 2000; ++n) {
        std::string bytes = n % 2 == 0 ? "a,b\r\n" : "b,a,c\n";
        const std::uint32_t lines = next(40);
        for (std::uint32_t line = 0; line < lines; ++line) {
            const std::uint32_t fields = 1 + next(4);
            for (std::uint32_t f = 0; f < fields; ++f) {
                bytes += f == 0 ? "" : ",";
                bytes += next(60) == 0 ? kRare[next(4)] : kPlain[next(7)];
            }
            bytes += kEnds[next(next(10) == 0 ? 6 : 5)];
        }
        SCOPED_TRACE(bytes);
        const std::string whole = readAll(bytes, bytes.size() + 1);
        EXPECT_EQ(readAll(bytes, 1), whole);
        EXPECT_EQ(readAll(bytes, 5), whole);
        if (testing::Test::HasFailure())
            break;
    }
}

// Plain lines are handed over in batches: every row once and in order, and the rows before a
// malformed line all before its error, so that an error the handler finds in one of them comes
// first, as when the rows are taken one by one.
TEST(CsvTableBatches, HandOverEveryRowBeforeTheErrorAfterIt) {
    struct Case {
        const char* name;
        std::uint64_t badLine;      // a line with a field too many, or 0
        std::uint64_t refusedLine;  // a row the handler refuses, or 0
        std::string_view result;    // the last row handed over, then the error
    };
    constexpr Case kBatchCases[] = {
        {"AllRows", 0, 0, "last 1001"},
        {"MalformedLine", 700, 0, "last 699 t.txt:700:3: a row with 3 fields under a header of 2"},
        {"RefusedRowBeforeAMalformedLineOfItsBatch", 700, 650, "last 649 t.txt:650:1: refused"},
        {"RefusedRowOnly", 0, 3, "last 2 t.txt:3:1: refused"},
    };
    for (const Case& c : kBatchCases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "a,b\n";
        for (std::uint64_t line = 2; line <= 1001; ++line)
            bytes += std::to_string(line) + (line == c.badLine ? ",x,y\n" : ",x\n");
        std::uint64_t last = 0;
        bool inOrder = true;
        std::string error;
        try {
            CsvTable table("t.txt", {{"a", true}, {"b"}},
                           CsvTable::RowsHandler([&](std::span<const Row> rows) {
                               for (const Row& row : rows) {
                                   if (row.line() == c.refusedLine)
                                       row.fail(0, "refused");
                                   inOrder = inOrder && row.line() == last + (last == 0 ? 2 : 1) &&
                                             row[0] == std::to_string(row.line());
                                   last = row.line();
                               }
                           }));
            table.feed(bytes);
            table.finish();
        } catch (const FeedError& e) {
            error = std::string(" ") + e.what();
        }
        EXPECT_TRUE(inOrder);
        EXPECT_EQ("last " + std::to_string(last) + error, c.result);
    }
}

// Small limits for the tests, the defaults again afterwards.
class CsvLimits : public ::testing::Test {
  protected:
    CsvLimits() {
        feedLimits() = {.fieldBytes = 16, .lineBytes = 64, .tableBytes = 4096, .tableLines = 50};
    }
    ~CsvLimits() override { feedLimits() = FeedLimits{}; }

    // The table read in pieces made by `next` until it gives an empty piece: what was read,
    // or the error.
    template <class Next>
    static std::string readPieces(Next next) {
        std::string rows;
        try {
            CsvTable table("t.txt", {{"a", true}, {"b"}}, [&](const Row& row) {
                rows += std::to_string(row.line()) + ": " + std::string(row[0]) + "\n";
            });
            for (std::string piece = next(); !piece.empty(); piece = next())
                table.feed(piece);
            table.finish();
        } catch (const FeedError& e) {
            return e.what();
        }
        return rows;
    }
};

// A line, a field or a table past its limit ends the reading where it is found, however the
// bytes come: a line without end given in pieces never gathers in memory.
TEST_F(CsvLimits, AreKeptWhereverTheBytesComeFrom) {
    struct Case {
        const char* name;
        std::string head;  // then `fill`, `times` times, then nothing more
        std::string fill;
        int times;
        std::string result;
    };
    const Case cases[] = {
        {"AtTheLimits", "a,b\n", "0123456789abcdef,0123456789abcdef\n", 1, "2: 0123456789abcdef\n"},
        {"LineAtItsLimit", "a,b,c,d\n",
         "0123456789abcdef,0123456789abcdef,0123456789abcdef,0123456789abc\n", 1,
         "2: 0123456789abcdef\n"},
        {"LineAtItsLimitAndACarriageReturn", "a,b,c,d\n",
         "0123456789abcdef,0123456789abcdef,0123456789abcdef,0123456789abc\r\n", 1,
         "t.txt:2: a line longer than 64 bytes"},
        {"FieldPastItsLimitInAShortLine", "a,b\nx,y\n", "0123456789abcdefg,y\n", 1,
         "t.txt:3: a field longer than 16 bytes"},
        {"LongLineUnquoted", "a,b\nx,", "1234567,", 1000, "t.txt:2: a line longer than 64 bytes"},
        {"LongLineWithQuotes", "a,b\n\"x\",", "\"1\",", 1000,
         "t.txt:2: a line longer than 64 bytes"},
        {"LongField", "a,b\n", "x", 40, "t.txt:2: a field longer than 16 bytes"},
        {"LongQuotedFieldOverManyLines", "a,b\n\"", "\n", 1000,
         "t.txt:18: a field longer than 16 bytes"},
        {"LongRowOverManyLines", "a,b\n", "\"1\n2\",", 1000,
         "t.txt:24: a row longer than 64 bytes"},
        {"ManyBlankLines", "a,b\n", "\r\n", 100000,
         "t.txt:51: more than 50 lines, more than a "
         "table of a feed holds"},
        {"ManyBytes", "a,b\n", "x,y\n", 100000,
         "t.txt:51: more than 50 lines, more than a table of a "
         "feed holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t piece : {1, 7, 4096}) {
            int given = -1;
            std::string pending;
            EXPECT_EQ(readPieces([&]() -> std::string {
                          while (pending.size() < piece && given < c.times) {
                              pending += given < 0 ? c.head : c.fill;
                              ++given;
                          }
                          std::string out = pending.substr(0, piece);
                          pending.erase(0, out.size());
                          return out;
                      }),
                      c.result);
        }
    }
    feedLimits().tableLines = 1000000;
    std::string big = "a,b\n";
    for (int i = 0; i < 3000; ++i)
        big += "x\n";
    EXPECT_EQ(readPieces([&, done = false]() mutable -> std::string {
                  if (done)
                      return "";
                  done = true;
                  return big;
              }),
              "t.txt:1: more than 4096 bytes unpacked, more than a table of a feed holds");
}

}  // namespace
}  // namespace tavimo::gtfs
