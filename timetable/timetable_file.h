#pragma once
// Naming, opening and reading the timetable files. Each line has an Up and a Down file,
// UpData_NN.txt and DownData_NN.txt, in one folder; the reader fills the grid from one file.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/message_box.h"
#include "timetable/timetable_grid.h"

namespace tavimo {

enum class Direction { Up, Down };

std::string_view directionName(Direction direction);  // "Up", "Down"

// True for the lines that have timetable files: 0..17 and 20..29.
bool hasTimetableFile(int line);

// "UpData_05.txt", "DownData_16.txt"; nothing for a line without files.
std::optional<std::string> timetableFileName(int line, Direction direction);

// The folder TimeData beside the running executable.
std::filesystem::path defaultTimetableFolder();

// The open timetable file of one reading, or none. Closing is automatic.
class TimetableFile {
  public:
    bool isOpen() const { return file_ != nullptr; }
    std::FILE* get() const { return file_.get(); }
    void reset(std::FILE* file = nullptr) { file_.reset(file); }

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

// Sets `file` to none, then opens the file of `line` and `direction` in `folder`. Returns true
// when the line has a file name, whether or not the open succeeded; shows the missing-name
// message and returns false otherwise.
bool openTimetableFile(TimetableFile& file, const std::filesystem::path& folder, int line,
                       Direction direction, MessageBoxOwner& messages);

// Fills `grid` from `file` and closes it. Returns false, after its message, when no file is
// open; the grid is then all "9999".
bool readTimetableFile(TimetableFile& file, TimetableGrid& grid, MessageBoxOwner& messages);

}  // namespace tavimo
