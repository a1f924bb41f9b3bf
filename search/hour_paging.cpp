#include "search/hour_paging.h"

#include <array>

#include "search/form_items.h"
#include "search/search_form.h"
#include "search/train_search.h"

namespace tavimo {
namespace {

// A band (lower, upper] holds every key k with lower < k <= upper, compared as text.
struct Band {
    std::u16string_view lower;
    std::u16string_view upper;
    int hour;
};

// A key in (HH00, (HH+1)00] selects hour HH+1. A last train after 23:00 selects 23, the
// last hour there is: the next page goes on to the trains before midnight.
constexpr std::array<Band, kHoursPerDay> kNextHourTable = {{
    {u"0000", u"0100", 1},  {u"0100", u"0200", 2},  {u"0200", u"0300", 3},  {u"0300", u"0400", 4},
    {u"0400", u"0500", 5},  {u"0500", u"0600", 6},  {u"0600", u"0700", 7},  {u"0700", u"0800", 8},
    {u"0800", u"0900", 9},  {u"0900", u"1000", 10}, {u"1000", u"1100", 11}, {u"1100", u"1200", 12},
    {u"1200", u"1300", 13}, {u"1300", u"1400", 14}, {u"1400", u"1500", 15}, {u"1500", u"1600", 16},
    {u"1600", u"1700", 17}, {u"1700", u"1800", 18}, {u"1800", u"1900", 19}, {u"1900", u"2000", 20},
    {u"2000", u"2100", 21}, {u"2100", u"2200", 22}, {u"2200", u"2300", 23}, {u"2300", u"2400", 23},
}};

constexpr std::array<Band, 9> kPreviousHourTable = {{
    {u"0000", u"0100", 0},
    {u"0100", u"0400", 1},
    {u"0400", u"0700", 2},
    {u"0700", u"1000", 5},
    {u"1000", u"1300", 8},
    {u"1300", u"1600", 11},
    {u"1600", u"1900", 14},
    {u"1900", u"2200", 17},
    {u"2200", u"2400", 20},
}};

template <std::size_t N>
std::optional<int> hourIn(const std::array<Band, N>& table, std::u16string_view key) {
    for (const Band& band : table) {
        if (band.lower < key && key <= band.upper)
            return band.hour;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> nextHourFor(std::u16string_view key) {
    return hourIn(kNextHourTable, key);
}

std::optional<int> previousHourFor(std::u16string_view key) {
    return hourIn(kPreviousHourTable, key);
}

void pageNext(SearchForm& form) {
    const ResultSlot* last = nullptr;
    for (int i = kResultSlotCount - 1; i >= 0; --i) {
        if (!form.resultSlots[i].departureKey.empty()) {
            last = &form.resultSlots[i];
            break;
        }
    }
    if (last == nullptr)
        return;  // no look-up yet
    if (const auto hour = nextHourFor(last->departureKey))
        form.selectPosition(Combo::Hour, *hour);
    runSearch(form);
}

void pagePrevious(SearchForm& form) {
    const std::u16string& first = form.resultSlots[0].departureKey;
    if (first.empty())
        return;  // no look-up yet
    if (const auto hour = previousHourFor(first))
        form.selectPosition(Combo::Hour, *hour);
    runSearch(form);
}

}  // namespace tavimo
