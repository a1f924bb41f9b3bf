// The timetable reader and its equivalences. One input is the bytes of one timetable file; it
// is read whole, in pieces, by the plain reference reader and, as a look-up reads it, with only
// two stations' rows whole. Every reading goes onto a grid kept from input to input, so that a
// cell left over from an earlier input shows as a difference.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/reference_parser.h"
#include "timetable/timetable_parser.h"

namespace {

using namespace tavimo;
using namespace tavimo::fuzz;

struct Kept {
    TimetableGrid whole;
    TimetableGrid pieces;
    TimetableGrid reference;  // all "9999" between inputs
    TimetableGrid rows;
    std::vector<std::size_t> cuts;
    int lastRows = kGridRows;  // the grids start unknown
};

Kept& kept() {
    static const auto k = std::make_unique<Kept>();
    return *k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Kept& k = kept();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Random random(hashOf(bytes));
    const int rows = reachableRows(bytes);
    // Rows the last input may have filled are compared too: they must be "9999" again.
    const int compared = std::max(rows, k.lastRows);

    const bool done = readTimetable(bytes, k.whole);

    someCuts(bytes, random, k.cuts);
    TimetableParser parser(k.pieces);
    inPieces(bytes, k.cuts, [&](std::string_view piece) { parser.feed(piece); });
    expect(parser.finish() == done, "pieces end differently");
    expect(sameRows(k.pieces, k.whole, compared), "pieces read differently");

    clearRows(k.reference, k.lastRows);
    expect(testing::referenceParseTimetable(bytes, k.reference) == done,
           "reference ends elsewhere");
    expect(sameRows(k.reference, k.whole, compared), "reference reads differently");

    // The look-up's reading: rows 0 and 1, every code of column 0 and the rows of two codes
    // read as in the full reading; the other cells "9999"; and the last rows of the two codes
    // from row 2 on (of a code other than "9999", which the rows never reached hold too).
    const TimetableGrid& full = k.whole;
    const Cell first = full.at(2 + static_cast<int>(random.below(10)), 0);
    const Cell second = full.at(static_cast<int>(random.below(static_cast<std::size_t>(rows))), 0);
    StationRows pair{first.text(), second.text()};
    expect(readTimetable(bytes, k.rows, &pair) == done, "station rows end differently");
    const auto lastRow = [&](const Cell& code) {
        int last = -1;
        for (int r = 2; r < kGridRows; ++r) {
            if (k.whole.at(r, 0) == code)
                last = r;
        }
        return code == kEmptyCell ? -1 : last;
    };
    expect(first == kEmptyCell || pair.departureRow == lastRow(first), "departure row differs");
    expect(second == kEmptyCell || pair.arrivalRow == lastRow(second), "arrival row differs");
    const TimetableGrid& got = k.rows;
    for (int r = 0; r < compared; ++r) {
        const Cell code = full.at(r, 0);
        const bool whole = r < 2 || code == first || code == second;
        for (int c = 0; c < kGridColumns; ++c) {
            const bool same =
                whole || c == 0 ? got.at(r, c) == full.at(r, c) : got.at(r, c) == kEmptyCell;
            expect(same, "station rows read differently");
        }
    }
    k.lastRows = rows;
    return 0;
}
