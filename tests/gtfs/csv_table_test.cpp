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
