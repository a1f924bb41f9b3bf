#include "search/train_search.h"

#include <cstdint>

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
    std::u16string text = formatText(hour < 10 ? u"0%d" : u"%d", {std::int64_t{hour}});
    if (minute == 0) {
        text += u"00";
    } else {
        text += formatText(u"%d", {std::int64_t{minute}});
    }
    return text;
}

// The last row whose column 0 equals `code`, or -1.
int stationRow(const TimetableGrid& grid, std::u16string_view code) {
    int found = -1;
    for (int r = 0; r < kGridRows; ++r) {
        if (grid.text(r, 0) == code)
            found = r;
    }
    return found;
}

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
    // The codes serve this file's scan only: the form keeps the names the user chose. The
    // reader fills the rows of the two stations and no other station row.
    std::u16string departureCode = form.departureName;
    std::u16string arrivalCode = form.arrivalName;
    namesToCodes(departureCode, arrivalCode);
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
    for (int c = 1; c < kGridColumns; ++c) {
        const std::u16string_view dep = grid.text(depRow, c);
        const std::u16string_view arr = grid.text(arrRow, c);
        if (!(start <= dep) || dep == kNoStop || arr == kNoStop)
            continue;

        const std::optional<RunCodeInfo> info = runCodeLabel(grid.text(0, c));
        std::u16string_view label;
        if (allClasses) {
            if (info)
                label = info->label;
        } else if (info && info->trainClass == form.trainClass) {
            label = info->label;
        } else {
            continue;
        }
        insertResult(form, grid.text(1, c), dep, arr, label);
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
