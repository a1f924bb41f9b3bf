// The look-up and a paging step, from memory. One input is the bytes of the timetable file of
// every line and direction; the two stations are taken from the input's own rows (or a fixed
// pair), so that trains are found, offered to the slots and paged through. One form, with its
// grid, serves every input.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_station_table.h"
#include "search/hour_paging.h"
#include "search/plain_form.h"
#include "search/train_search.h"
#include "tests/fuzz/fuzz_support.h"
#include "timetable/timetable_parser.h"

namespace {

using namespace tavimo;
using namespace tavimo::fuzz;

class MemoryForm final : public PlainForm {
  public:
    bool readTimetable(SearchState& state, int, Direction, StationRows& rows) override {
        tavimo::readTimetable(bytes, state.grid, &rows);
        return true;
    }
    std::string_view bytes;
};

struct Pair {
    std::u16string_view from;
    std::u16string_view to;
};

// Served by one line, by many, in both directions, by none, and an empty name.
constexpr Pair kPairs[] = {{u"수원", u"대전"}, {u"대전", u"수원"},   {u"용산", u"여수"},
                           {u"순천", u"순천"}, {u"가평", u"남춘천"}, {u"서울", u"부산"},
                           {u"", u"대전"},     {u"0003", u"0010"}};

struct Kept {
    MemoryForm form;
    TimetableGrid codes;  // the input read once, for its station codes
    std::vector<std::u16string_view> names;
};

Kept& kept() {
    static const auto k = std::make_unique<Kept>();
    return *k;
}

// The catalogue's first name of a station code, or none.
std::u16string_view nameOf(const Cell& code) {
    static const auto kNames = [] {
        auto names = std::make_unique<std::array<std::u16string_view, 10000>>();
        for (const LineStationRow& row : lineStationTable()) {
            const std::u16string_view c = row.stationCode;
            if (isHeaderRow(row) || c.size() != 4)
                continue;
            int n = 0;
            for (const char16_t ch : c)
                n = n * 10 + (ch - u'0');
            if ((*names)[static_cast<std::size_t>(n)].empty())
                (*names)[static_cast<std::size_t>(n)] = row.stationName;
        }
        return names;
    }();
    int n = 0;
    for (const char16_t ch : code.text()) {
        if (ch < u'0' || ch > u'9')
            return {};
        n = n * 10 + (ch - u'0');
    }
    return (*kNames)[static_cast<std::size_t>(n)];
}

void checkSlots(const PlainForm& form) {
    bool filled = true;
    for (int i = 0; i < kResultSlotCount; ++i) {
        const ResultSlot& slot = form.resultSlots[static_cast<std::size_t>(i)];
        if (slot.departureKey == kNoStop) {
            filled = false;
            expect(resultRowText(slot).empty(), "an empty slot holds a line");
            continue;
        }
        expect(filled, "a filled slot after an empty one");
        expect(slot.departureKey < kNoStop, "a slot key past 9999");
        if (i > 0) {
            expect(
                form.resultSlots[static_cast<std::size_t>(i - 1)].departureKey <= slot.departureKey,
                "slots out of order");
        }
    }
    if (form.trainFound) {
        expect(form.list.size() >= kResultSlotCount, "result lines missing");
        const std::size_t first = form.list.size() - kResultSlotCount;
        for (std::size_t i = 0; i < kResultSlotCount; ++i)
            expect(form.list[first + i] == resultRowText(form.resultSlots[i]),
                   "list differs from slots");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Kept& k = kept();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Random random(hashOf(bytes));

    // Stations of the input's own rows, where the catalogue knows them.
    readTimetable(bytes, k.codes);
    k.names.clear();
    const TimetableGrid& codes = k.codes;
    const int rows = reachableRows(bytes);
    for (int r = 2; r < rows; ++r) {
        if (const std::u16string_view name = nameOf(codes.at(r, 0)); !name.empty())
            k.names.push_back(name);
    }
    Pair pair = kPairs[random.below(std::size(kPairs))];
    if (k.names.size() >= 2 && random.below(4) != 0) {
        pair = {k.names[random.below(k.names.size())], k.names[random.below(k.names.size())]};
    }

    MemoryForm& form = k.form;
    form.bytes = bytes;
    form.list.clear();
    form.messages.clear();
    form.departureEdit = pair.from;
    form.arrivalEdit = pair.to;
    initialUpdate(form, static_cast<int>(random.below(24)));
    form.selectPosition(Combo::TrainClass, static_cast<int>(random.below(6)) - 1);
    form.selectPosition(Combo::Hour, static_cast<int>(random.below(24)));
    form.selectPosition(Combo::Minute, static_cast<int>(random.below(6)));
    runSearch(form);
    checkSlots(form);
    if (random.below(2) == 0) {
        pageNext(form);
    } else {
        pagePrevious(form);
    }
    checkSlots(form);
    return 0;
}
