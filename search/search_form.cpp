/*
 * The default timetable reading opens the file, then fills state.grid from it.
 */
#include "search/search_form.h"

#include "search/set_network.h"

namespace tavimo {

bool FormControls::readTimetable(SearchState& state, int line, Direction direction,
                                 StationRows& rows) {
    // A set with its own network gets LineNaming::Network, otherwise LineNaming::Catalogue.
    openTimetableFile(state.timetableFile, state.timetableFolder, line, direction, *this,
                      networkOf(state).naming());
    return readTimetableFile(state.timetableFile, state.grid, *this, &rows);
}

}  // namespace tavimo
