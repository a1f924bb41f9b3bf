#include "search/search_form.h"

namespace tavimo {

bool SearchForm::readTimetable(int line, Direction direction, const StationRows& rows) {
    openTimetableFile(timetableFile, timetableFolder, line, direction, *this);
    return readTimetableFile(timetableFile, grid, *this, &rows);
}

}  // namespace tavimo
