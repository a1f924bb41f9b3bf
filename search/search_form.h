#pragma once
// The main form as the engine works on it: its working state, a plain SearchState, and its
// controls, which the engine reaches only through FormControls. The desktop form, the
// command-line tool and the tests implement the controls.

#include <string>
#include <string_view>

#include "common/message_box.h"
#include "search/form_items.h"
#include "search/search_state.h"
#include "timetable/timetable_file.h"

namespace tavimo {

enum class StationEdit { Departure, Arrival };

class FormControls : public MessageBoxOwner {
  public:
    ~FormControls() override = default;

    // The text in a station edit.
    virtual std::u16string stationText(StationEdit edit) const = 0;
    // The selected position of a combo, or -1 when none is selected.
    virtual int selectedPosition(Combo combo) const = 0;
    // Shows the item at `position`; raises no selection-change event.
    virtual void selectPosition(Combo combo, int position) = 0;
    // Deletes a line of the result list; a position past the end changes nothing.
    virtual void deleteResultLine(int position) = 0;
    virtual void appendResultLine(std::u16string_view line) = 0;
    virtual int resultLineCount() const = 0;
    // Reads the timetable of `line` and `direction` into state.grid as readTimetableFile does,
    // from state.timetableFolder, setting the rows the reading found the two codes in; false,
    // after its messages, when nothing could be read. The fuzzer reads from memory instead.
    virtual bool readTimetable(SearchState& state, int line, Direction direction,
                               StationRows& rows);
};

// One form as the engine's operations take it.
struct SearchForm {
    SearchState& state;
    FormControls& controls;
};

}  // namespace tavimo
