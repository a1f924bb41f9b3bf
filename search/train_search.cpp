#include "search/train_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/text.h"
#include "search/line_resolution.h"
#include "search/run_codes.h"
#include "search/search_form.h"
#include "search/set_network.h"
#include "timetable/messages.h"
#include "timetable/timetable_files.h"

namespace tavimo {
namespace {

// What one file's scan clears from the list first: a header, a separator and the seven rows.
constexpr int kResultListLines = 2 + kResultSlotCount;
constexpr int kResultHeadLines = 2;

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

// Texts of at most four units in text order as numbers: the units from the most significant
// on, a missing unit as 0, which sorts below every unit as a shorter text sorts before a
// longer one it begins. Longer texts are cut to four.
std::uint64_t orderKey(std::u16string_view text) {
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 4; ++k)
        key = key << 16 | (k < text.size() ? text[k] : 0u);
    return key;
}

// orderKey of a cell's four units, from the cell's word: its units, lowest first, in the
// opposite order.
std::uint64_t cellOrderKey(std::uint64_t cellWord) {
    if constexpr (std::endian::native == std::endian::big)
        return cellWord;
    const std::uint64_t halves = std::rotl(cellWord, 32);
    constexpr std::uint64_t kLow = 0x0000FFFF0000FFFFu;
    return (halves >> 16 & kLow) | (halves & kLow) << 16;
}

// A code of four units as the word of a cell that holds it.
std::uint64_t codeWord(std::u16string_view code) {
    return word(Cell{{code[0], code[1], code[2], code[3]}});
}

// What every file of one look-up is scanned with, worked out once from the form's state.
struct LookUpScan {
    explicit LookUpScan(const SearchState& state, const Network* network = nullptr)
        : rows{state.departureCode, state.arrivalCode},
          hasCodes(rows.departure.size() == 4 && rows.arrival.size() == 4),
          from(orderKey(startTimeText(state.hour, state.minute))),
          allClasses(state.trainClass == kAllClasses) {
        if (hasCodes) {
            departure = codeWord(rows.departure);
            arrival = codeWord(rows.arrival);
        }
        for (std::size_t k = 0; k < kRunCodes.size(); ++k)
            takes[k] = allClasses || kRunCodes[k].info.trainClass == state.trainClass;
        if (network != nullptr && !network->runCodes().empty()) {
            ownCodes = network;
            trainClass = state.trainClass;
        }
    }

    // The RunCode of the set's own network that a row-0 cell holds, if any.
    const NetworkRunCode* ownCode(const Cell& cell) const {
        return ownCodes == nullptr ? nullptr : ownCodes->runCode(cell.text());
    }

    // The reader fills the rows of the two stations and no other station row, and says which
    // rows they are.
    StationRows rows;
    // A cell holds four units, so a code of another length is in no row.
    bool hasCodes;
    std::uint64_t departure = 0;
    std::uint64_t arrival = 0;
    std::uint64_t from;  // the start time's order key
    bool allClasses;
    std::array<bool, kRunCodes.size()> takes{};  // by RunCode row: the chosen class takes it
    const Network* ownCodes = nullptr;  // the set's network, when it has RunCodes of its own
    std::u16string trainClass;
    // Set once this look-up has cleared the result list and given it its header.
    bool listRenewed = false;
};

// The last row whose column 0 holds `code`, or -1: the row the reading found it in from row 2
// on (`found`), else row 1 or 0. A row never set holds "9999" alone, so for that code the
// whole column is looked at.
int stationRow(const TimetableGrid& grid, int found, std::uint64_t code) {
    if (code == word(kEmptyCell)) {
        for (int r = kGridRows - 1; r >= 0; --r) {
            if (word(grid.at(r, 0)) == code)
                return r;
        }
        return -1;
    }
    if (found >= 0)
        return found;
    for (int r = 1; r >= 0; --r) {
        if (word(grid.at(r, 0)) == code)
            return r;
    }
    return -1;
}

// Every file read replaces the list's first nine lines with the header and the separator.
// Once this look-up has done so and the list holds two lines, they are that header and
// separator and doing it again would leave them as they are; a longer list (a renewed
// document adds lines below) still loses nine lines a file.
void renewResultList(FormControls& controls, LookUpScan& scan) {
    if (scan.listRenewed && controls.resultLineCount() == kResultHeadLines)
        return;
    for (int i = kResultListLines - 1; i >= 0; --i)
        controls.deleteResultLine(i);
    controls.appendResultLine(kResultHeader);
    controls.appendResultLine(kResultSeparator);
    scan.listRenewed = true;
}

ScanOutcome scanFile(SearchForm form, LookUpScan& scan, int line, Direction direction) {
    SearchState& state = form.state;
    FormControls& controls = form.controls;
    if (!controls.readTimetable(state, line, direction, scan.rows)) {
        controls.showMessage(message::kTimetableNotRead, kInfoCaption);
        return ScanOutcome::EndLookup;
    }
    renewResultList(controls, scan);
    if (!scan.hasCodes)
        return ScanOutcome::GoOn;

    const TimetableGrid& grid = state.grid;
    const int depRow = stationRow(grid, scan.rows.departureRow, scan.departure);
    const int arrRow = stationRow(grid, scan.rows.arrivalRow, scan.arrival);
    if (depRow < 0 || arrRow < 0)
        return ScanOutcome::GoOn;  // no train of this file serves the pair

    const std::uint64_t noStop = word(kEmptyCell);
    // A train no earlier than the seventh slot's takes none; most trains end there.
    const auto lastKey = [&state] {
        return orderKey(state.resultSlots[kResultSlotCount - 1].departureKey);
    };
    std::uint64_t last = lastKey();
    const int columns = std::min(grid.filledColumns(depRow), grid.filledColumns(arrRow));
    // The trains that stop at both stations, at the start time or later and before the seventh
    // slot's, are picked out first, without a branch for each column: which trains pass is
    // data, so a branch for it would be mispredicted often.
    std::array<std::uint8_t, kGridColumns> stopping;
    int count = 0;
    for (int c = 1; c < columns; ++c) {
        const std::uint64_t dep = word(grid.at(depRow, c));
        const std::uint64_t key = cellOrderKey(dep);
        stopping[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(c);
        count += (dep != noStop) & (word(grid.at(arrRow, c)) != noStop) & (key >= scan.from) &
                 (key < last);
    }
    for (int k = 0; k < count; ++k) {
        const int c = stopping[static_cast<std::size_t>(k)];
        const Cell& depCell = grid.at(depRow, c);
        if (cellOrderKey(word(depCell)) >= last)
            continue;  // the slots have filled with earlier trains since
        const int row = runCodeRow(grid.at(0, c));
        std::u16string_view label;
        if (row >= 0) {
            if (!scan.takes[static_cast<std::size_t>(row)])
                continue;
            label = kRunCodes[static_cast<std::size_t>(row)].info.label;
        } else if (const NetworkRunCode* own = scan.ownCode(grid.at(0, c))) {
            if (!scan.allClasses && own->trainClass != scan.trainClass)
                continue;
            label = own->label;
        } else if (!scan.allClasses) {
            continue;
        }
        insertResult(state, grid.text(1, c), depCell.text(), grid.text(arrRow, c), label);
        last = lastKey();
    }
    return ScanOutcome::GoOn;
}

}  // namespace

std::u16string displayTime(std::u16string_view cell) {
    // "3000" is 00:00 of the next day, like every other cell of the after-midnight form.
    if (cell >= u"3000") {
        return std::u16string(u"0") + std::u16string(cell.substr(1));
    }
    return std::u16string(cell);
}

void readTrainClass(SearchState& state, int position) {
    if (position >= 0 && position < static_cast<int>(kTrainClassTexts.size())) {
        state.trainClass = kTrainClassTexts[static_cast<std::size_t>(position)];
    }
}

std::u16string resultRowText(const ResultSlot& slot) {
    if (!slot.holdsTrain())
        return {};
    // "%s      : %s   : %s   : %s", spelled out: seven lines a look-up.
    constexpr std::u16string_view kAfterNumber = u"      : ";
    constexpr std::u16string_view kAfterTime = u"   : ";
    std::u16string text;
    text.reserve(slot.trainNumber.size() + kAfterNumber.size() + slot.departureKey.size() +
                 2 * kAfterTime.size() + slot.arrival.size() + slot.label.size());
    text += slot.trainNumber;
    text += kAfterNumber;
    text += displayTime(slot.departureKey);
    text += kAfterTime;
    text += displayTime(slot.arrival);
    text += kAfterTime;
    text += slot.label;
    return text;
}

void insertResult(SearchState& state, std::u16string_view trainNumber, std::u16string_view dep,
                  std::u16string_view arr, std::u16string_view label) {
    ResultSlots& slots = state.resultSlots;
    if (slots[kResultSlotCount - 1].departureKey <= dep)
        return;  // no earlier than the seventh listed train: no slot, and p below stays < 7
    // Equal keys keep the order they were met in, so the new train goes after them; only the
    // same train met again (a through train that stands in two files) is left out.
    int p = 0;
    while (p < kResultSlotCount && slots[p].departureKey <= dep) {
        if (slots[p].departureKey == dep && slots[p].trainNumber == trainNumber)
            return;
        ++p;
    }
    for (int i = kResultSlotCount - 1; i > p; --i)
        slots[i] = std::move(slots[i - 1]);
    slots[p] = ResultSlot{std::u16string(dep), std::u16string(trainNumber), std::u16string(arr),
                          std::u16string(label)};
    state.trainFound = true;
}

ScanOutcome scanTimetable(SearchForm form, int line, Direction direction) {
    LookUpScan scan(form.state, networkOf(form.state).network());
    return scanFile(form, scan, line, direction);
}

void runSearch(SearchForm form) {
    SearchState& state = form.state;
    FormControls& controls = form.controls;
    state.trainFound = false;
    state.departureName = controls.stationText(StationEdit::Departure);
    state.arrivalName = controls.stationText(StationEdit::Arrival);
    if (state.departureName.empty()) {
        controls.showMessage(message::kNoDeparture, kInfoCaption);
    } else if (state.arrivalName.empty()) {
        controls.showMessage(message::kNoArrival, kInfoCaption);
    }
    readTrainClass(state, controls.selectedPosition(Combo::TrainClass));
    state.hour = controls.selectedPosition(Combo::Hour);
    state.minute = controls.selectedPosition(Combo::Minute);
    for (ResultSlot& slot : state.resultSlots)
        slot = ResultSlot{std::u16string(kNoStop), {}, {}, {}};

    // Held from the start: the set's network, when it is read for this look-up, comes from the
    // folder's listing and the folder held, as the timetable files do.
    const HeldFolder folder(state.timetableFile, state.timetableFolder);
    resolveLines(form);
    // The codes serve the scans only: the form keeps the names the user chose.
    state.departureCode = state.departureName;
    state.arrivalCode = state.arrivalName;
    const Network* network = networkOf(state).network();
    if (network != nullptr)
        namesToCodes(state.departureCode, state.arrivalCode, *network);
    LookUpScan scan(state, network);
    workInOrder(ReadingPlan(state.upLineMask, state.downLineMask),
                [&form, &scan](const TimetableFileId& file) {
                    return scanFile(form, scan, file.line, file.direction) == ScanOutcome::GoOn;
                });

    if (state.trainFound) {
        for (const ResultSlot& slot : state.resultSlots)
            controls.appendResultLine(resultRowText(slot));
    } else {
        controls.showMessage(message::kNoTrains, std::nullopt);
    }
}

void initialUpdate(SearchForm form, int currentHour) {
    SearchState& state = form.state;
    FormControls& controls = form.controls;
    state.upLineMask = 0;
    state.downLineMask = 0;
    state.trainFound = false;
    state.timetableFile.reset();
    controls.selectPosition(Combo::TrainClass, 0);
    controls.selectPosition(Combo::Hour, currentHour);
    controls.selectPosition(Combo::Minute, 0);
    controls.appendResultLine(kResultHeader);
    controls.appendResultLine(kResultSeparator);
}

}  // namespace tavimo
