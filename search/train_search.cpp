#include "search/train_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "app/text.h"
#include "search/line_resolution.h"
#include "search/search_form.h"
#include "timetable/messages.h"

namespace tavimo {
namespace {

struct RunCodeRow {
    std::u16string_view code;
    RunCodeInfo info;
};

constexpr std::u16string_view kMugunghwa = kTrainClassTexts[3];
constexpr std::u16string_view kSaemaul = kTrainClassTexts[2];
constexpr std::u16string_view kKtx = kTrainClassTexts[1];
constexpr std::u16string_view kTongil = kTrainClassTexts[4];

// In the order the codes are tested. The last character gives the class, the first three the
// running days: A B C D stand for Friday, Saturday, Sunday and Monday.
constexpr RunCodeRow kRunCodes[] = {
    {u"0000", {u"무궁화", kMugunghwa}}, {u"0001", {u"새마을", kSaemaul}},
    {u"0002", {u"KTX", kKtx}},          {u"0003", {u"통일호", kTongil}},
    {u"0020", {u"(무)D", kMugunghwa}},  {u"1000", {u"(무)A", kMugunghwa}},
    {u"0100", {u"(무)B", kMugunghwa}},  {u"0010", {u"(무)C", kMugunghwa}},
    {u"0110", {u"(무)BC", kMugunghwa}}, {u"1110", {u"(무)ABC", kMugunghwa}},
    {u"1010", {u"(무)AC", kMugunghwa}}, {u"0021", {u"(새)D", kSaemaul}},
    {u"1001", {u"(새)A", kSaemaul}},    {u"0101", {u"(새)B", kSaemaul}},
    {u"0011", {u"(새)C", kSaemaul}},    {u"0111", {u"(새)BC", kSaemaul}},
    {u"1111", {u"(새)ABC", kSaemaul}},  {u"1011", {u"(새)AC", kSaemaul}},
    {u"0022", {u"(K)D", kKtx}},         {u"1002", {u"(K)A", kKtx}},
    {u"0102", {u"(K)B", kKtx}},         {u"0012", {u"(K)C", kKtx}},
    {u"0112", {u"(K)BC", kKtx}},        {u"1112", {u"(K)ABC", kKtx}},
    {u"1012", {u"(K)AC", kKtx}},
};

// "0800" for 8:00, "083" for 8:30: the minute's tens digit alone compares like the full time.
std::u16string startTimeText(int hour, int minute) {
    if (hour >= 0 && hour < 100 && minute >= 0 && minute < 10) {
        std::u16string text = {static_cast<char16_t>(u'0' + hour / 10),
                               static_cast<char16_t>(u'0' + hour % 10)};
        if (minute == 0) {
            text += u"00";
        } else {
            text += static_cast<char16_t>(u'0' + minute);
        }
        return text;
    }
    std::u16string text = formatText(hour < 10 ? u"0%d" : u"%d", {std::int64_t{hour}});
    if (minute == 0) {
        text += u"00";
    } else {
        text += formatText(u"%d", {std::int64_t{minute}});
    }
    return text;
}

std::uint64_t word(const Cell& cell) {
    std::uint64_t w;
    std::memcpy(&w, &cell, sizeof w);
    return w;
}

// The last row whose column 0 equals `code`, or -1. A cell holds four units, so a code of
// another length is in no row.
int stationRow(const TimetableGrid& grid, std::u16string_view code) {
    if (code.size() != 4)
        return -1;
    const std::uint64_t wanted = word(Cell{{code[0], code[1], code[2], code[3]}});
    for (int r = kGridRows - 1; r >= 0; --r) {
        if (word(grid.at(r, 0)) == wanted)
            return r;
    }
    return -1;
}

// Texts of at most four units in text order as numbers: the units from the most significant
// on, a missing unit as 0, which sorts below every unit as a shorter text sorts before a
// longer one it begins. Longer texts are cut to four.
std::uint64_t orderKey(std::u16string_view text) {
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 4; ++k)
        key = key << 16 | (k < text.size() ? text[k] : 0u);
    return key;
}

// Every code of the table is four digits from 0 to 3: such a cell, read as a number in base
// four, indexes the table's row, so a column's class costs one look-up instead of a search.
struct RunCodeIndex {
    std::array<std::int8_t, 256> row;
    RunCodeIndex() {
        row.fill(-1);
        for (std::size_t k = 0; k < std::size(kRunCodes); ++k) {
            int at = 0;
            for (const char16_t unit : kRunCodes[k].code)
                at = at * 4 + (unit - u'0');
            row[static_cast<std::size_t>(at)] = static_cast<std::int8_t>(k);
        }
    }
    const RunCodeInfo* find(const Cell& cell) const {
        int at = 0;
        for (const char16_t unit : cell.units) {
            const unsigned digit = static_cast<unsigned>(unit) - u'0';
            if (digit > 3)
                return nullptr;
            at = at * 4 + static_cast<int>(digit);
        }
        const int k = row[static_cast<std::size_t>(at)];
        return k < 0 ? nullptr : &kRunCodes[k].info;
    }
};

const RunCodeIndex kRunCodeIndex;

}  // namespace

std::optional<RunCodeInfo> runCodeLabel(std::u16string_view runCode) {
    for (const RunCodeRow& row : kRunCodes) {
        if (row.code == runCode)
            return row.info;
    }
    return std::nullopt;
}

std::u16string displayTime(std::u16string_view cell) {
    // "3000" is 00:00 of the next day, like every other cell of the after-midnight form.
    if (cell >= u"3000") {
        return std::u16string(u"0") + std::u16string(cell.substr(1));
    }
    return std::u16string(cell);
}

void readTrainClass(SearchForm& form, int position) {
    if (position >= 0 && position < static_cast<int>(kTrainClassTexts.size())) {
        form.trainClass = kTrainClassTexts[static_cast<std::size_t>(position)];
    }
}

void insertResult(SearchForm& form, std::u16string_view trainNumber, std::u16string_view dep,
                  std::u16string_view arr, std::u16string_view label) {
    ResultSlots& slots = form.resultSlots;
    if (slots[kResultSlotCount - 1].departureKey <= dep)
        return;  // no later than the seventh listed train: no slot
    // Equal keys keep the order they were met in, so the new train goes after them; only the
    // same train met again (a through train that stands in two files) is left out.
    int p = 0;
    while (p < kResultSlotCount && slots[p].departureKey <= dep) {
        if (slots[p].departureKey == dep && slots[p].trainNumber == trainNumber)
            return;
        ++p;
    }
    if (p == kResultSlotCount)
        return;
    const std::u16string depShown = displayTime(dep);
    const std::u16string arrShown = displayTime(arr);
    std::u16string rowText = formatText(
        u"%s      : %s   : %s   : %s",
        {trainNumber, std::u16string_view(depShown), std::u16string_view(arrShown), label});
    for (int i = kResultSlotCount - 1; i > p; --i)
        slots[i] = std::move(slots[i - 1]);
    slots[p] = ResultSlot{std::u16string(dep), std::move(rowText), std::u16string(trainNumber)};
    form.trainFound = 1;
}

ScanOutcome scanTimetable(SearchForm& form, Direction direction, int line) {
    // The reader fills the rows of the two stations and no other station row.
    const std::u16string& departureCode = form.departureCode;
    const std::u16string& arrivalCode = form.arrivalCode;
    const StationRows rows{departureCode, arrivalCode};
    if (!form.readTimetable(line, direction, rows)) {
        form.showMessage(message::kTimetableNotRead, kInfoCaption);
        return ScanOutcome::EndLookup;
    }
    const std::u16string start = startTimeText(form.hour, form.minute);

    for (int i = 8; i >= 0; --i)
        form.deleteResultLine(i);
    form.appendResultLine(kResultHeader);
    form.appendResultLine(kResultSeparator);

    const TimetableGrid& grid = form.grid;
    const int depRow = stationRow(grid, departureCode);
    const int arrRow = stationRow(grid, arrivalCode);
    if (depRow < 0 || arrRow < 0)
        return ScanOutcome::GoOn;  // no train of this file serves the pair

    const bool allClasses = form.trainClass == kAllClasses;
    const std::uint64_t noStop = word(kEmptyCell);
    const std::uint64_t from = orderKey(start);
    // A train no earlier than the seventh slot's takes none; most trains end there.
    const auto lastKey = [&form] {
        return orderKey(form.resultSlots[kResultSlotCount - 1].departureKey);
    };
    std::uint64_t last = lastKey();
    const int columns = std::min(grid.filledColumns(depRow), grid.filledColumns(arrRow));
    for (int c = 1; c < columns; ++c) {
        const Cell& depCell = grid.at(depRow, c);
        const Cell& arrCell = grid.at(arrRow, c);
        if (word(depCell) == noStop || word(arrCell) == noStop)
            continue;
        const std::uint64_t key = orderKey(depCell.text());
        if (key < from || key >= last)
            continue;
        const std::u16string_view dep = depCell.text();

        const RunCodeInfo* info = kRunCodeIndex.find(grid.at(0, c));
        std::u16string_view label;
        if (allClasses) {
            if (info)
                label = info->label;
        } else if (info && info->trainClass == form.trainClass) {
            label = info->label;
        } else {
            continue;
        }
        insertResult(form, grid.text(1, c), dep, arrCell.text(), label);
        last = lastKey();
    }
    return ScanOutcome::GoOn;
}

void runSearch(SearchForm& form) {
    form.trainFound = 0;
    form.exchangeIntoFields();
    if (form.departureName.empty()) {
        form.showMessage(message::kNoDeparture, kInfoCaption);
    } else if (form.arrivalName.empty()) {
        form.showMessage(message::kNoArrival, kInfoCaption);
    }
    readTrainClass(form, form.selectedPosition(Combo::TrainClass));
    form.hour = form.selectedPosition(Combo::Hour);
    form.minute = form.selectedPosition(Combo::Minute);
    for (ResultSlot& slot : form.resultSlots)
        slot = ResultSlot{std::u16string(kNoStop), {}, {}};

    resolveLines(form);
    // The codes serve the scans only: the form keeps the names the user chose.
    form.departureCode = form.departureName;
    form.arrivalCode = form.arrivalName;
    namesToCodes(form.departureCode, form.arrivalCode);
    const HeldFolder folder(form.timetableFile, form.timetableFolder);
    for (int n = 0; n < 32; ++n) {
        const std::uint32_t bit = std::uint32_t{1} << n;
        if ((form.upLineMask & bit) != 0 &&
            scanTimetable(form, Direction::Up, n) == ScanOutcome::EndLookup) {
            break;
        }
        if ((form.downLineMask & bit) != 0 &&
            scanTimetable(form, Direction::Down, n) == ScanOutcome::EndLookup) {
            break;
        }
    }

    if (form.trainFound != 0) {
        for (const ResultSlot& slot : form.resultSlots)
            form.appendResultLine(slot.rowText);
    } else {
        form.showMessage(message::kNoTrains, std::nullopt);
    }
}

void initialUpdate(SearchForm& form, int currentHour) {
    form.upLineMask = 0;
    form.downLineMask = 0;
    form.trainFound = 0;
    form.timetableFile.reset();
    form.selectPosition(Combo::TrainClass, 0);
    form.selectPosition(Combo::Hour, currentHour);
    form.selectPosition(Combo::Minute, 0);
    form.appendResultLine(kResultHeader);
    form.appendResultLine(kResultSeparator);
}

}  // namespace tavimo
