#pragma once
// One table of a feed: CSV as the feeds write it (quoted fields with commas, quotes and line
// breaks inside, an optional UTF-8 byte order mark, CR LF or LF), read from bytes given in
// pieces of any size. Columns are found by their header names; unknown ones are ignored.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::gtfs {

// A feed that cannot be read: the file, and where in it (1-based; 0 when not known).
struct FeedError : std::runtime_error {
    FeedError(std::string file, std::uint64_t line, std::uint64_t column, std::string message);
    std::string file;
    std::uint64_t line;
    std::uint64_t column;
    std::string message;
};

// Bounds on one table, so that no feed takes memory or time out of proportion to what the
// import keeps: a table past one is refused, naming its file and line. The defaults are far
// above what a real feed's table holds; tests make them small.
struct FeedLimits {
    std::uint64_t fieldBytes = 64 << 10;    // one field
    std::uint64_t lineBytes = 1 << 20;      // one line, and one row over several lines
    std::uint64_t tableBytes = 4ULL << 30;  // a table's bytes, as unpacked
    std::uint64_t tableLines = 32'000'000;  // a table's lines, blank ones among them
};
// The limits every CsvTable is made with.
FeedLimits& feedLimits();

struct Column {
    std::string_view name;
    bool required = false;
};

// One data row: the fields of the declared columns, in the order declared ("" for a column the
// file does not have, or a row that ends early).
class Row {
  public:
    std::string_view operator[](std::size_t column) const { return fields_[column]; }
    std::uint64_t line() const { return line_; }
    // Where a declared column stands in the file (1-based), for messages.
    std::uint64_t fileColumn(std::size_t column) const { return fileColumns_[column]; }
    // A FeedError about the field of a declared column.
    [[noreturn]] void fail(std::size_t column, const std::string& message) const;

  private:
    friend class CsvTable;
    const std::string* file_ = nullptr;
    std::uint64_t line_ = 0;
    std::span<const std::string_view> fields_;
    std::span<const std::uint64_t> fileColumns_;
};

class CsvTable {
  public:
    using RowHandler = std::function<void(const Row&)>;
    // Rows several at a time, in the order of the file: a table of millions of rows is read
    // without a call for each row. The rows and their fields live until the handler returns.
    using RowsHandler = std::function<void(std::span<const Row>)>;

    // `file` names the table in messages. Throws FeedError from feed() or finish() on a
    // malformed row, a missing required column, or an error the handler throws; the rows
    // before a malformed one are all handed over first.
    CsvTable(std::string file, std::vector<Column> columns, RowHandler handler);
    CsvTable(std::string file, std::vector<Column> columns, RowsHandler handler);
    ~CsvTable();
    CsvTable(const CsvTable&) = delete;
    CsvTable& operator=(const CsvTable&) = delete;

    void feed(std::string_view bytes);
    void finish();

    std::uint64_t rows() const;
    // The first line of a row that ends with one empty field more than the header has (such
    // rows are read as if it were not there), or 0.
    std::uint64_t extraFieldLine() const;

    struct State;  // reached from the parser's C callbacks

  private:
    std::unique_ptr<State> state_;
};

}  // namespace tavimo::gtfs
