#include "search/search_form.h"

namespace tavimo {

bool FormControls::readTimetable(SearchState& state, int line, Direction direction,
                                 StationRows& rows) {
    openTimetableFile(state.timetableFile, state.timetableFolder, line, direction, *this);
    return readTimetableFile(state.timetableFile, state.grid, *this, &rows);
}

}  // namespace tavimo
