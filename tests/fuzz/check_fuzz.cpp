// The validator. One input is the bytes of one timetable file, held against a line and
// direction chosen from the input: the same report whatever the pieces, a bounded number of
// problems kept, and a file without an error reads into exactly the fields it shows.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "tests/fuzz/fuzz_support.h"
#include "timetable/timetable_parser.h"

namespace {

using namespace tavimo;
using namespace tavimo::fuzz;

// Lives across inputs, so the checkers and the grid are not built anew for each one. The line and
// direction given here are replaced by reset() before any feed.
struct Kept {
    check::TimetableChecker whole{0, Direction::Up};
    check::TimetableChecker pieces{0, Direction::Up};
    TimetableGrid read;
    std::vector<std::size_t> cuts;
    // Rows the last clean input could have filled in read. It starts at the full grid, so the
    // first comparison covers every row.
    int lastRows = kGridRows;
};

Kept& kept() {
    static const auto k = std::make_unique<Kept>();
    return *k;
}

// The kept problems must match in order and in every field. The counts are compared as well,
// because the list is capped per kind and would not show a difference beyond the cap.
bool sameProblems(const check::TimetableChecker& a, const check::TimetableChecker& b) {
    const std::vector<check::Problem>& pa = a.problems();
    const std::vector<check::Problem>& pb = b.problems();
    if (pa.size() != pb.size())
        return false;
    for (std::size_t i = 0; i < pa.size(); ++i) {
        if (pa[i].line != pb[i].line || pa[i].column != pb[i].column ||
            pa[i].severity != pb[i].severity || pa[i].kind != pb[i].kind ||
            pa[i].message != pb[i].message) {
            return false;
        }
    }
    for (int kind = 0; kind < check::kKindCount; ++kind) {
        if (a.count(static_cast<check::Kind>(kind)) != b.count(static_cast<check::Kind>(kind)))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Kept& k = kept();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Seeded by the input alone, so a failing input repeats with the same line, direction and
    // cuts. The order of the draws is part of that.
    Random random(hashOf(bytes));
    const int line = static_cast<int>(random.below(32));
    const Direction direction = random.below(2) == 0 ? Direction::Up : Direction::Down;

    k.whole.reset(line, direction);
    k.whole.feed(bytes);
    k.whole.finish();
    k.pieces.reset(line, direction);
    someCuts(bytes, random, k.cuts);
    inPieces(bytes, k.cuts, [&](std::string_view piece) { k.pieces.feed(piece); });
    k.pieces.finish();
    expect(sameProblems(k.whole, k.pieces), "validator depends on pieces");
    expect(k.whole.problems().size() <= check::kShownPerKind * check::kKindCount,
           "more problems kept than shown");

    const int rows = reachableRows(bytes);
    if (!k.whole.hasError()) {
        expect(readTimetable(bytes, k.read), "a clean file without its end");
        // Takes the larger row count so that leftovers are seen: an input with two slashes reaches
        // 3 rows, but after one with nine slashes 10 rows are compared.
        expect(sameRows(k.whole.fields(), k.read, std::max(rows, k.lastRows)),
               "a clean file reads other than its fields");
        k.lastRows = rows;
    }
    return 0;
}
