#pragma once
// The main form as the engine works on it. The form owns all working state of a look-up; the
// engine's operations take the form and reach its controls only through the few virtual
// operations below, which the desktop form, the command-line tool and the tests implement.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/message_box.h"
#include "search/form_items.h"
#include "timetable/timetable_file.h"
#include "timetable/timetable_grid.h"

namespace tavimo {

struct ResultSlot {
    std::u16string departureKey;  // the departure cell as stored ("9999": no train)
    std::u16string rowText;       // the formatted result line
    std::u16string trainNumber;   // the train's number cell
};

inline constexpr int kResultSlotCount = 7;
using ResultSlots = std::array<ResultSlot, kResultSlotCount>;

class SearchForm : public MessageBoxOwner {
  public:
    ~SearchForm() override = default;

    // Reads the two station edits into departureName and arrivalName.
    virtual void exchangeIntoFields() = 0;
    // The selected position of a combo, or -1 when none is selected.
    virtual int selectedPosition(Combo combo) const = 0;
    // Shows the item at `position`; raises no selection-change event.
    virtual void selectPosition(Combo combo, int position) = 0;
    // Deletes a line of the result list; a position past the end changes nothing.
    virtual void deleteResultLine(int position) = 0;
    virtual void appendResultLine(std::u16string_view line) = 0;
    // Reads the timetable of `line` and `direction` into `grid` as readTimetableFile does,
    // from timetableFolder; false, after its messages, when nothing could be read. The fuzzer
    // reads from memory instead.
    virtual bool readTimetable(int line, Direction direction, const StationRows& rows);

    // Working state, in the form's declaration order.
    // The last file read: its RunCodes, train numbers and station codes, and the times of the
    // look-up's two stations ("9999" in the other station rows, which no step reads).
    TimetableGrid grid;
    std::u16string trainClass;
    ResultSlots resultSlots;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::uint32_t upLineMask = 0;
    std::uint32_t downLineMask = 0;
    TimetableFile timetableFile;
    std::int32_t trainFound = 0;
    std::u16string departureName = u"수원";
    std::u16string arrivalName = u"대전";
    // The two names as station codes, set by each look-up for its scans.
    std::u16string departureCode;
    std::u16string arrivalCode;

    // Where the timetable files are read from: TimeData beside the executable, unless a front
    // end is told otherwise.
    std::filesystem::path timetableFolder = defaultTimetableFolder();
};

}  // namespace tavimo
