// One fuzz input is the bytes of one timetable file. It is read whole and in pieces of every
// kind (one byte at a time, random sizes, a cut after every carriage return), by the reader
// from a file, and by the validator; then a look-up and a paging step run over it with a
// windowless form. Any disagreement between the readings is a fault and stops the run.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check.h"
#include "search/hour_paging.h"
#include "search/plain_form.h"
#include "search/train_search.h"
#include "timetable/timetable_file.h"
#include "timetable/timetable_parser.h"

#ifdef TAVIMO_FUZZ_REFERENCE
#include "tests/support/reference_parser.h"
#endif

namespace {

using namespace tavimo;

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok)
        fail(what);
}

std::uint64_t hashOf(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  private:
    std::uint64_t state_;
};

// Where the pieces of one reading end.
std::vector<std::size_t> randomCuts(std::string_view bytes, Random& random) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < bytes.size();) {
        at += 1 + random.below(17);
        cuts.push_back(std::min(at, bytes.size()));
    }
    return cuts;
}

std::vector<std::size_t> cutsAfterCarriageReturns(std::string_view bytes) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r')
            cuts.push_back(i + 1);
    }
    cuts.push_back(bytes.size());
    return cuts;
}

std::vector<std::size_t> everyByte(std::string_view bytes) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i <= bytes.size(); ++i)
        cuts.push_back(i);
    return cuts;
}

template <class Feed>
void inPieces(std::string_view bytes, const std::vector<std::size_t>& cuts, Feed feed) {
    std::size_t from = 0;
    for (const std::size_t to : cuts) {
        feed(bytes.substr(from, to - from));
        from = to;
    }
}

struct Workspace {
    Workspace() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavimo-fuzz-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr)
            fail("no temporary folder");
        folder = pattern;
        input = folder / "input.txt";
        // Every timetable file of the folder is the one input, so that any look-up reads it.
        for (int line = 0; line < 30; ++line) {
            for (const Direction direction : {Direction::Up, Direction::Down}) {
                if (const auto name = timetableFileName(line, direction)) {
                    std::filesystem::create_symlink("input.txt", folder / *name);
                }
            }
        }
    }
    ~Workspace() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::filesystem::path input;
    std::unique_ptr<TimetableGrid> whole = std::make_unique<TimetableGrid>();
    std::unique_ptr<TimetableGrid> other = std::make_unique<TimetableGrid>();
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

bool sameGrid(const TimetableGrid& a, const TimetableGrid& b) {
    // The cells lie in one array; one comparison keeps the run fast.
    if (std::memcmp(&a.at(0, 0), &b.at(0, 0), sizeof(Cell) * kGridRows * kGridColumns) == 0) {
        return true;
    }
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            if (!(a.at(r, c) == b.at(r, c))) {
                std::fprintf(stderr, "cells differ at row %d, column %d\n", r, c);
                return false;
            }
        }
    }
    return true;
}

bool sameProblems(const std::vector<check::Problem>& a, const std::vector<check::Problem>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].line != b[i].line || a[i].column != b[i].column ||
            a[i].severity != b[i].severity || a[i].message != b[i].message) {
            return false;
        }
    }
    return true;
}

struct Pair {
    std::u16string_view from;
    std::u16string_view to;
};

// Pairs served by one line, by many, in both directions, by none, and an empty name.
constexpr std::array<Pair, 8> kPairs = {{{u"수원", u"대전"},
                                         {u"대전", u"수원"},
                                         {u"용산", u"여수"},
                                         {u"순천", u"순천"},
                                         {u"가평", u"남춘천"},
                                         {u"서울", u"부산"},
                                         {u"", u"대전"},
                                         {u"0003", u"0010"}}};

class Silent : public MessageBoxOwner {
  public:
    void showMessage(std::u16string_view, std::optional<std::u16string_view>) override {}
};

void checkSlots(const PlainForm& form) {
    bool filled = true;
    for (int i = 0; i < kResultSlotCount; ++i) {
        const ResultSlot& slot = form.resultSlots[static_cast<std::size_t>(i)];
        if (slot.departureKey == kNoStop) {
            filled = false;
            expect(slot.rowText.empty(), "an empty slot holds a line");
            continue;
        }
        expect(filled, "a filled slot after an empty one");
        expect(slot.departureKey < kNoStop, "a slot key past 9999");
        if (i > 0) {
            expect(
                form.resultSlots[static_cast<std::size_t>(i - 1)].departureKey < slot.departureKey,
                "slots out of order");
        }
    }
    if (form.trainFound != 0) {
        expect(form.list.size() >= kResultSlotCount, "result lines missing");
        const std::size_t first = form.list.size() - kResultSlotCount;
        for (std::size_t i = 0; i < kResultSlotCount; ++i) {
            expect(form.list[first + i] == form.resultSlots[i].rowText, "list differs from slots");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Workspace& w = workspace();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Random random(hashOf(bytes));

    // The reader from memory: whole, and in pieces cut three ways.
    w.whole->fill(kEmptyCell);
    const bool done = parseTimetable(bytes, *w.whole);
    const std::vector<std::vector<std::size_t>> cutSets = {
        randomCuts(bytes, random), cutsAfterCarriageReturns(bytes), everyByte(bytes)};
    for (const auto& cuts : cutSets) {
        w.other->fill(kEmptyCell);
        TimetableParser parser(*w.other);
        inPieces(bytes, cuts, [&](std::string_view piece) { parser.feed(piece); });
        expect(parser.finish() == done, "pieces end differently");
        expect(sameGrid(*w.other, *w.whole), "pieces read differently");
    }

#ifdef TAVIMO_FUZZ_REFERENCE
    w.other->fill(kEmptyCell);
    expect(testing::referenceParseTimetable(bytes, *w.other) == done, "reference ends elsewhere");
    expect(sameGrid(*w.other, *w.whole), "reference reads differently");
#endif

    // The reader from a file.
    {
        std::ofstream out(w.input, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            fail("cannot write the input file");
    }
    {
        Silent silent;
        TimetableFile file;
        expect(openTimetableFile(file, w.folder, 5, Direction::Up, silent), "no file name");
        expect(readTimetableFile(file, *w.other, silent), "file not read");
        expect(!file.isOpen(), "file left open");
        expect(sameGrid(*w.other, *w.whole), "file reads differently");
#ifdef TAVIMO_FUZZ_REFERENCE
        expect(testing::referenceReadTimetable(w.input, *w.other), "reference file not read");
        expect(sameGrid(*w.other, *w.whole), "reference file reads differently");
#endif
    }

    // The look-up's own reading, which keeps only two stations' rows whole, onto one grid kept
    // from input to input: every cell a look-up reads is as in the full reading, and nothing
    // of an earlier input is left.
    {
        static const auto kept = std::make_unique<TimetableGrid>();
        const Cell first = std::as_const(*w.whole).at(2 + static_cast<int>(random.below(10)), 0);
        const Cell second =
            std::as_const(*w.whole).at(static_cast<int>(random.below(kGridRows)), 0);
        TimetableParser parser(*kept, UnfilledCells::NoStop);
        parser.keepOnlyStationRows(first.text(), second.text());
        inPieces(bytes, cutSets[random.below(cutSets.size())],
                 [&](std::string_view piece) { parser.feed(piece); });
        expect(parser.finish() == done, "station rows end differently");
        // Read through const references only: a write access marks a row as unknown.
        const TimetableGrid& got = *kept;
        const TimetableGrid& full = *w.whole;
        for (int r = 0; r < kGridRows; ++r) {
            const Cell code = full.at(r, 0);
            const bool whole = r < 2 || code == first || code == second;
            for (int c = 0; c < kGridColumns; ++c) {
                const bool same =
                    whole || c == 0 ? got.at(r, c) == full.at(r, c) : got.at(r, c) == kEmptyCell;
                expect(same, "station rows read differently");
            }
        }
    }

    // The validator: the same problems whatever the pieces, and a file without an error
    // reads into exactly its fields.
    {
        const int line = static_cast<int>(random.below(30));
        const Direction direction = random.below(2) == 0 ? Direction::Up : Direction::Down;
        check::TimetableChecker whole(line, direction);
        whole.feed(bytes);
        whole.finish();
        check::TimetableChecker pieces(line, direction);
        inPieces(bytes, cutSets[random.below(cutSets.size())],
                 [&](std::string_view piece) { pieces.feed(piece); });
        pieces.finish();
        expect(sameProblems(whole.problems(), pieces.problems()), "validator depends on pieces");
        if (!whole.hasError()) {
            expect(done, "a clean file without its end");
            expect(sameGrid(whole.fields(), *w.whole), "a clean file reads other than its fields");
        }
    }

    // A look-up over it, then a paging step.
    {
        auto form = std::make_unique<PlainForm>();
        form->timetableFolder = w.folder;
        const Pair& pair = kPairs[random.below(kPairs.size())];
        form->departureEdit = pair.from;
        form->arrivalEdit = pair.to;
        initialUpdate(*form, static_cast<int>(random.below(24)));
        form->selectPosition(Combo::TrainClass, static_cast<int>(random.below(6)) - 1);
        form->selectPosition(Combo::Hour, static_cast<int>(random.below(24)));
        form->selectPosition(Combo::Minute, static_cast<int>(random.below(6)));
        runSearch(*form);
        checkSlots(*form);
        if (random.below(2) == 0) {
            pageNext(*form);
        } else {
            pagePrevious(*form);
        }
        checkSlots(*form);
    }
    return 0;
}
