#include "timetable/timetable_file.h"

#include <sys/stat.h>

#include <array>
#include <system_error>

#include "timetable/timetable_parser.h"

namespace tavimo {

std::string_view directionName(Direction direction) {
    return direction == Direction::Up ? "Up" : "Down";
}

bool hasTimetableFile(int line) {
    return (line >= 0 && line <= 17) || (line >= 20 && line <= 29);
}

std::optional<std::string> timetableFileName(int line, Direction direction) {
    if (!hasTimetableFile(line))
        return std::nullopt;
    std::string name = direction == Direction::Up ? "UpData_" : "DownData_";
    name.push_back(static_cast<char>('0' + line / 10));
    name.push_back(static_cast<char>('0' + line % 10));
    name += ".txt";
    return name;
}

std::filesystem::path defaultTimetableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "TimeData";
    return exe.parent_path() / "TimeData";
}

bool openTimetableFile(TimetableFile& file, const std::filesystem::path& folder, int line,
                       Direction direction, MessageBoxOwner& messages) {
    file.reset();
    const std::optional<std::string> name = timetableFileName(line, direction);
    if (!name) {
        messages.showMessage(direction == Direction::Up ? u"[UP] 데이터 파일이 없습니다."
                                                        : u"[DOWN] 데이터 파일이 없습니다.",
                             kInfoCaption);
        return false;
    }
    const std::filesystem::path path = folder / *name;
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (opened != nullptr) {
        // A folder standing where the file should be opens here but cannot be read as one.
        struct stat info {};
        if (fstat(fileno(opened), &info) != 0 || S_ISDIR(info.st_mode)) {
            std::fclose(opened);
            opened = nullptr;
        }
    }
    file.reset(opened);
    return true;
}

bool readTimetableFile(TimetableFile& file, TimetableGrid& grid, MessageBoxOwner& messages) {
    if (!file.isOpen()) {
        grid.fill(kEmptyCell);
        messages.showMessage(u"Read Data File Error", std::nullopt);
        return false;
    }
    // Every cell the file does not fill becomes "9999" when the parser finishes, so the grid
    // ends as if it had been reset first, without writing each filled cell twice.
    TimetableParser parser(grid, UnfilledCells::NoStop);
    std::array<char, 64 * 1024> buffer;
    bool failed = false;
    while (!parser.done()) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (got > 0)
            parser.feed(std::string_view(buffer.data(), got));
        if (got < buffer.size()) {
            failed = std::ferror(file.get()) != 0;
            break;
        }
    }
    parser.finish();
    file.reset();
    if (failed) {
        // An error part-way through: what was read is not the file, so none of it is kept.
        grid.fill(kEmptyCell);
        messages.showMessage(u"Read Data File Error", std::nullopt);
        return false;
    }
    return true;
}

}  // namespace tavimo
