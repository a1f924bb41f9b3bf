#include "gtfs/csv_table.h"

#include <csv.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavimo::gtfs {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();

// Where in 64 bytes the commas, the line feeds and the bytes that make a line other than plain
// (quotes, carriage returns) are, one bit a byte.
struct Marks {
    std::uint64_t commas = 0;
    std::uint64_t newlines = 0;
    std::uint64_t others = 0;
};

Marks marksOf(const char* block) {
    Marks marks;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i carriage = _mm_set1_epi8('\r');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const auto bits = [&](__m128i hit) {
            return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hit)))
                   << (16 * i);
        };
        marks.commas |= bits(_mm_cmpeq_epi8(bytes, comma));
        marks.newlines |= bits(_mm_cmpeq_epi8(bytes, newline));
        marks.others |=
            bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, carriage)));
    }
#else
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        marks.commas |= block[i] == ',' ? bit : 0;
        marks.newlines |= block[i] == '\n' ? bit : 0;
        marks.others |= block[i] == '"' || block[i] == '\r' ? bit : 0;
    }
#endif
    return marks;
}

// Lines with more fields are left to the line-by-line reading.
constexpr std::size_t kPlainFields = 256;

// Rows of plain lines handed over together.
constexpr std::size_t kBatchRows = 256;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string describe(const std::string& file, std::uint64_t line, std::uint64_t column,
                     const std::string& message) {
    std::string text = file;
    if (line > 0) {
        text += ':' + std::to_string(line);
        if (column > 0)
            text += ':' + std::to_string(column);
    }
    return text + ": " + message;
}

}  // namespace

FeedLimits& feedLimits() {
    static FeedLimits kLimits;
    return kLimits;
}

FeedError::FeedError(std::string file_, std::uint64_t line_, std::uint64_t column_,
                     std::string message_)
    : std::runtime_error(describe(file_, line_, column_, message_)),
      file(std::move(file_)),
      line(line_),
      column(column_),
      message(std::move(message_)) {}

void Row::fail(std::size_t column, const std::string& message) const {
    throw FeedError(*file_, line_, fileColumns_[column], message);
}

struct CsvTable::State {
    std::string file;
    std::vector<Column> columns;
    RowsHandler handler;
    csv_parser parser{};

    bool started = false;  // the byte order mark is decided
    std::string pending;   // the first bytes, until they are known not to be a partial mark
    std::uint64_t line = 1;
    std::uint64_t lineOffset = 0;  // bytes of the current line already parsed

    bool headerDone = false;
    std::vector<std::size_t> fileIndex;  // declared column -> field of the file, or kAbsent
    std::vector<std::uint64_t> fileColumns;
    std::size_t headerFields = 0;

    std::string buffer;  // the fields of the current row, one after another
    std::vector<std::size_t> ends;
    std::uint64_t rowLine = 0;
    std::vector<std::string_view> rowFields;  // the fields of the row being taken
    std::vector<std::string_view> views;
    // Rows of plain lines not yet handed over, each with its own fields in batchFields.
    std::vector<Row> batch;
    std::vector<std::string_view> batchFields;
    std::size_t batchCount = 0;
    std::uint64_t rowCount = 0;
    std::uint64_t extraFieldLine = 0;
    std::exception_ptr failure;
    FeedLimits limits = feedLimits();
    std::uint64_t bytesRead = 0;

    void onField(const char* data, std::size_t size) {
        if (failure)
            return;
        if (size > limits.fieldBytes || buffer.size() + size > limits.lineBytes) {
            failure = std::make_exception_ptr(size > limits.fieldBytes ? fieldTooLong(line)
                                                                       : rowTooLong(line));
            return;
        }
        if (ends.empty()) {
            rowLine = line - static_cast<std::uint64_t>(std::count(data, data + size, '\n'));
        }
        buffer.append(data, size);
        ends.push_back(buffer.size());
    }

    std::string_view field(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(buffer).substr(begin, ends[i] - begin);
    }

    void onRowEnd() {
        if (!failure) {
            rowFields.clear();
            for (std::size_t i = 0; i < ends.size(); ++i)
                rowFields.push_back(field(i));
            takeRowSafely();
        }
        buffer.clear();
        ends.clear();
    }

    void takeRowSafely() {
        try {
            // A line of blanks only is no row.
            if (!(rowFields.size() == 1 && rowFields[0].empty()))
                takeRow();
        } catch (...) {
            failure = std::current_exception();
        }
    }

    void takeRow() {
        const std::size_t count = rowFields.size();
        if (!headerDone) {
            headerDone = true;
            headerFields = count;
            fileIndex.assign(columns.size(), kAbsent);
            fileColumns.assign(columns.size(), 0);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                for (std::size_t i = 0; i < count; ++i) {
                    if (rowFields[i] == columns[c].name) {
                        fileIndex[c] = i;
                        fileColumns[c] = i + 1;
                        break;
                    }
                }
                if (fileIndex[c] == kAbsent && columns[c].required) {
                    throw FeedError(file, rowLine, 0,
                                    "no column \"" + std::string(columns[c].name) + "\"");
                }
            }
            views.resize(columns.size());
            batch.resize(kBatchRows);
            batchFields.resize(kBatchRows * columns.size());
            for (std::size_t r = 0; r < kBatchRows; ++r) {
                batch[r].file_ = &file;
                batch[r].fields_ =
                    std::span(batchFields).subspan(r * columns.size(), columns.size());
                batch[r].fileColumns_ = fileColumns;
            }
            return;
        }
        // Some writers end every row with a comma: one empty field too many is harmless.
        if (count == headerFields + 1 && rowFields[headerFields].empty()) {
            if (extraFieldLine == 0)
                extraFieldLine = rowLine;
        } else if (count > headerFields) {
            throw FeedError(file, rowLine, headerFields + 1,
                            "a row with " + std::to_string(count) + " fields under a header of " +
                                std::to_string(headerFields));
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::size_t i = fileIndex[c];
            views[c] = i < count ? rowFields[i] : std::string_view();
        }
        ++rowCount;
        Row row;
        row.file_ = &file;
        row.line_ = rowLine;
        row.fields_ = views;
        row.fileColumns_ = fileColumns;
        handler(std::span(&row, 1));
    }

    // Hands over the rows of plain lines taken so far.
    void handBatch() {
        const std::size_t count = batchCount;
        batchCount = 0;
        if (count > 0)
            handler(std::span<const Row>(batch.data(), count));
    }

    void rethrow() {
        if (failure) {
            std::exception_ptr e = failure;
            failure = nullptr;
            std::rethrow_exception(e);
        }
    }

    FeedError fieldTooLong(std::uint64_t at) const {
        return FeedError(file, at, 0,
                         "a field longer than " + std::to_string(limits.fieldBytes) + " bytes");
    }
    FeedError rowTooLong(std::uint64_t at) const {
        return FeedError(file, at, 0,
                         "a row longer than " + std::to_string(limits.lineBytes) + " bytes");
    }
    void nextLine() {
        ++line;
        if (line > limits.tableLines) {
            throw FeedError(file, line, 0,
                            "more than " + std::to_string(limits.tableLines) +
                                " lines, more than a table of a feed holds");
        }
    }

    void parse(std::string_view bytes);
    bool takePlainLine(std::string_view text);
    std::size_t takePlainLines(std::string_view bytes);
    std::size_t scanPlainLines(std::string_view bytes);
    void takePlainRow(std::string_view text, const std::uint32_t* starts, std::size_t count);
};

extern "C" {
static void tavimoCsvField(void* data, std::size_t size, void* state) {
    static_cast<CsvTable::State*>(state)->onField(static_cast<const char*>(data), size);
}
static void tavimoCsvRow(int, void* state) {
    static_cast<CsvTable::State*>(state)->onRowEnd();
}
}

// A whole line between rows, known to hold no quote, with no carriage return but at its end: its
// fields are what lies between the commas, blanks around them trimmed as the parser trims them.
// Most lines of a feed are such, and this is much faster than the parser's byte-by-byte
// state machine. Returns false for every other line, which the parser then takes.
bool CsvTable::State::takePlainLine(std::string_view text) {
    if (parser.pstate != 0 || failure)
        return false;
    text.remove_suffix(1);  // the line feed
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (std::memchr(text.data(), '\r', text.size()) != nullptr)
        return false;
    rowFields.clear();
    const char* at = text.data();
    const char* const end = at + text.size();
    for (;;) {
        const char* comma = static_cast<const char*>(std::memchr(at, ',', end - at));
        const char* stop = comma == nullptr ? end : comma;
        const char* first = at;
        while (first < stop && (*first == ' ' || *first == '\t'))
            ++first;
        const char* last = stop;
        while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
            --last;
        if (static_cast<std::uint64_t>(last - first) > limits.fieldBytes)
            throw fieldTooLong(line);
        rowFields.emplace_back(first, static_cast<std::size_t>(last - first));
        if (comma == nullptr)
            break;
        at = comma + 1;
    }
    // A blank line is no row, as for the parser.
    if (rowFields.size() == 1 && rowFields[0].empty())
        return true;
    rowLine = line;
    takeRowSafely();
    return true;
}

// A field of a plain line with the blanks around it trimmed, as the parser trims them.
[[gnu::always_inline]] inline std::string_view trimmed(const char* first, const char* last) {
    // One comparison an end for the usual field, which neither starts nor ends with a byte
    // at or below the space.
    const auto low = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    if (first < last && (low(*first) || low(last[-1]))) {
        while (first < last && isBlank(*first))
            ++first;
        while (last > first && isBlank(last[-1]))
            --last;
    }
    return {first, static_cast<std::size_t>(last - first)};
}

// The data row of a plain line, `text` the line without its end and `starts` where its
// `count` fields start (and one more than its length after the last): as takeRow takes the
// same fields, but only the declared columns' are cut out.
[[gnu::always_inline]] inline void CsvTable::State::takePlainRow(std::string_view text,
                                                                 const std::uint32_t* starts,
                                                                 std::size_t count) {
    const char* const data = text.data();
    const auto fieldAt = [&](std::size_t i) {
        return trimmed(data + starts[i], data + starts[i + 1] - 1);
    };
    if (count == headerFields + 1 && fieldAt(headerFields).empty()) {
        if (extraFieldLine == 0)
            extraFieldLine = line;
    } else if (count > headerFields) {
        throw FeedError(file, line, headerFields + 1,
                        "a row with " + std::to_string(count) + " fields under a header of " +
                            std::to_string(headerFields));
    }
    if (batchCount == kBatchRows)
        handBatch();
    Row& row = batch[batchCount];
    const std::size_t declared = columns.size();
    const std::size_t* const index = fileIndex.data();
    std::string_view* const fields = batchFields.data() + batchCount * declared;
    for (std::size_t c = 0; c < declared; ++c) {
        const std::size_t i = index[c];
        fields[c] = i < count ? fieldAt(i) : std::string_view();
    }
    row.line_ = line;
    ++batchCount;
    ++rowCount;
}

// The plain lines at the start of `bytes`, as takePlainLine takes them one by one, found 64 bytes
// a step: where the commas and line ends are is known for a whole step at once, so that the
// bytes between them are never looked at one by one, and only the declared columns' fields are
// cut out. Stops before the first line that is not plain or not complete, before one longer than
// a field may be (so that no field of the lines taken can be too long), and before the header
// and a line with more fields than kPlainFields; the line-by-line reading then takes that line,
// and reports what is wrong with it. Returns the bytes taken. The rows are handed over in
// batches, all of them before this returns or throws.
std::size_t CsvTable::State::takePlainLines(std::string_view bytes) {
    std::size_t taken = 0;
    try {
        taken = scanPlainLines(bytes);
    } catch (...) {
        handBatch();  // an error of an earlier row comes first
        throw;
    }
    handBatch();
    return taken;
}

std::size_t CsvTable::State::scanPlainLines(std::string_view bytes) {
    if (parser.pstate != 0 || failure || !headerDone)
        return 0;
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    // Lines longer than this are left to the line-by-line reading, which knows their limits;
    // positions within a line taken here stay far below 2^32.
    const std::uint64_t longest =
        std::min({limits.lineBytes, limits.fieldBytes, std::uint64_t{1} << 30});
    std::size_t lineStart = 0;
    std::size_t crlf = kAbsent;  // the line feed after a carriage return that ended a line
    // Where each field of the line starts, counted from the line's start, and after the last
    // field one more than the line's length: field i is [starts[i], starts[i + 1] - 1).
    std::uint32_t starts[kPlainFields + 1];
    starts[0] = 0;
    std::size_t count = 0;  // commas in the line so far
    for (std::size_t block = 0; block < size; block += 64) {
        // A line longer than it may be is found once a step, and exactly where it ends.
        if (block > lineStart && block - lineStart > longest)
            return lineStart;
        Marks marks;
        if (size - block >= 64) {
            marks = marksOf(data + block);
        } else {
            char tail[64] = {};
            std::memcpy(tail, data + block, size - block);
            marks = marksOf(tail);
            const std::uint64_t inside = (std::uint64_t{1} << (size - block)) - 1;
            marks.commas &= inside;
            marks.newlines &= inside;
            marks.others &= inside;
        }
        for (std::uint64_t all = marks.commas | marks.newlines | marks.others; all != 0;
             all &= all - 1) {
            const int bit = std::countr_zero(all);
            const std::size_t at = block + static_cast<std::size_t>(bit);
            if ((marks.commas >> bit & 1) != 0) {
                if (count == kPlainFields - 1)
                    return lineStart;
                starts[++count] = static_cast<std::uint32_t>(at - lineStart + 1);
                continue;
            }
            if (at == crlf)
                continue;  // the line feed of a line already taken
            if (at - lineStart > longest)
                return lineStart;
            std::size_t lineFeed = at;
            if (data[at] == '"')
                return lineStart;
            if (data[at] == '\r') {
                if (at + 1 >= size || data[at + 1] != '\n' || at + 1 - lineStart > longest)
                    return lineStart;
                lineFeed = crlf = at + 1;
            }
            const std::string_view text(data + lineStart, at - lineStart);
            starts[count + 1] = static_cast<std::uint32_t>(text.size() + 1);
            // A blank line is no row, as for the parser.
            if (count > 0 || !trimmed(text.data(), text.data() + text.size()).empty())
                takePlainRow(text, starts, count + 1);
            nextLine();
            count = 0;
            lineStart = lineFeed + 1;
        }
    }
    return lineStart;
}

// Line by line, so that every row and every parse error knows its line; runs of plain lines
// all at once.
void CsvTable::State::parse(std::string_view bytes) {
    while (!bytes.empty()) {
        if (lineOffset == 0) {
            bytes.remove_prefix(takePlainLines(bytes));
            if (bytes.empty())
                break;
        }
        const std::size_t newline = bytes.find('\n');
        const std::size_t size = newline == std::string_view::npos ? bytes.size() : newline + 1;
        const bool quoted = std::memchr(bytes.data(), '"', size) != nullptr;
        if (lineOffset + size - (newline == std::string_view::npos ? 0 : 1) > limits.lineBytes) {
            throw FeedError(file, line, 0,
                            "a line longer than " + std::to_string(limits.lineBytes) + " bytes");
        }
        if (newline != std::string_view::npos && lineOffset == 0 && !quoted &&
            takePlainLine(bytes.substr(0, size))) {
            rethrow();
            nextLine();
            bytes.remove_prefix(size);
            continue;
        }
        const std::size_t used =
            csv_parse(&parser, bytes.data(), size, tavimoCsvField, tavimoCsvRow, this);
        rethrow();
        if (parser.entry_pos > limits.fieldBytes)
            throw fieldTooLong(line);
        if (used != size) {
            const bool badQuote = csv_error(&parser) == CSV_EPARSE;
            throw FeedError(file, line, lineOffset + used + 1,
                            badQuote ? "a quote inside a field that is not quoted, or a "
                                       "quoted field followed by more text"
                                     : csv_strerror(csv_error(&parser)));
        }
        if (newline == std::string_view::npos) {
            lineOffset += size;
        } else {
            nextLine();
            lineOffset = 0;
        }
        bytes.remove_prefix(size);
    }
}

CsvTable::CsvTable(std::string file, std::vector<Column> columns, RowsHandler handler)
    : state_(std::make_unique<State>()) {
    state_->file = std::move(file);
    state_->columns = std::move(columns);
    state_->handler = std::move(handler);
    csv_init(&state_->parser, CSV_STRICT | CSV_STRICT_FINI);
}

CsvTable::CsvTable(std::string file, std::vector<Column> columns, RowHandler handler)
    : CsvTable(std::move(file), std::move(columns),
               RowsHandler([handler = std::move(handler)](std::span<const Row> rows) {
                   for (const Row& row : rows)
                       handler(row);
               })) {}

CsvTable::~CsvTable() {
    csv_free(&state_->parser);
}

void CsvTable::feed(std::string_view bytes) {
    State& s = *state_;
    s.bytesRead += bytes.size();
    if (s.bytesRead > s.limits.tableBytes) {
        throw FeedError(s.file, s.line, 0,
                        "more than " + std::to_string(s.limits.tableBytes) +
                            " bytes unpacked, more than a table of a feed holds");
    }
    if (!s.started && s.pending.empty() && bytes.size() >= kByteOrderMark.size()) {
        // The mark is decided by this piece alone, which need not be copied.
        s.started = true;
        if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            bytes.remove_prefix(kByteOrderMark.size());
        s.parse(bytes);
        return;
    }
    if (!s.started) {
        s.pending.append(bytes);
        if (s.pending.size() < kByteOrderMark.size() &&
            kByteOrderMark.substr(0, s.pending.size()) == s.pending) {
            return;
        }
        s.started = true;
        std::string first = std::move(s.pending);
        std::string_view rest = first;
        if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            rest.remove_prefix(kByteOrderMark.size());
        s.parse(rest);
        return;
    }
    s.parse(bytes);
}

void CsvTable::finish() {
    State& s = *state_;
    if (!s.started) {
        s.started = true;
        std::string first = std::move(s.pending);
        if (first != kByteOrderMark.substr(0, first.size()))
            s.parse(first);
    }
    if (csv_fini(&s.parser, tavimoCsvField, tavimoCsvRow, &s) != 0) {
        throw FeedError(s.file, s.line, s.lineOffset + 1, "the file ends inside a quoted field");
    }
    s.rethrow();
    if (!s.headerDone)
        throw FeedError(s.file, 0, 0, "empty: no header row");
}

std::uint64_t CsvTable::rows() const {
    return state_->rowCount;
}

std::uint64_t CsvTable::extraFieldLine() const {
    return state_->extraFieldLine;
}

}  // namespace tavimo::gtfs
