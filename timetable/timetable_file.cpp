#include "timetable/timetable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "timetable/messages.h"
#include "timetable/regular_file.h"
#include "timetable/timetable_parser.h"

namespace tavimo {

std::string_view directionName(Direction direction) {
    return direction == Direction::Up ? "Up" : "Down";
}

namespace {

constexpr std::string_view kFileNameTail = ".txt";

constexpr std::string_view fileNameHead(Direction direction) {
    return direction == Direction::Up ? "UpData_" : "DownData_";
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool hasName(int line, LineNaming naming) {
    return naming == LineNaming::Network ? isNetworkLine(line) : hasTimetableFile(line);
}

}  // namespace

std::optional<std::string> timetableFileName(int line, Direction direction, LineNaming naming) {
    if (!hasName(line, naming))
        return std::nullopt;
    std::string name(fileNameHead(direction));
    name.push_back(static_cast<char>('0' + line / 10));
    name.push_back(static_cast<char>('0' + line % 10));
    name += kFileNameTail;
    return name;
}

std::optional<TimetableFileId> timetableFileOfName(std::string_view name, LineNaming naming) {
    for (const Direction direction : {Direction::Up, Direction::Down}) {
        const std::string_view head = fileNameHead(direction);
        if (name.size() != head.size() + 2 + kFileNameTail.size() || !name.starts_with(head) ||
            !name.ends_with(kFileNameTail))
            continue;
        const char tens = name[head.size()];
        const char ones = name[head.size() + 1];
        const int line = (tens - '0') * 10 + (ones - '0');
        if (!isDigit(tens) || !isDigit(ones) || !hasName(line, naming))
            return std::nullopt;
        return TimetableFileId{line, direction};
    }
    return std::nullopt;
}

std::filesystem::path bundledTimetableFolder() {
    // Looked up once: every new form starts from the default folder, and the running program
    // stays where it was started from.
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path("TimeData") : exe.parent_path() / "TimeData";
    }();
    return folder;
}

std::filesystem::path userTimetableFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return base / "tavimo" / "TimeData";
}

std::filesystem::path defaultTimetableFolder() {
    const std::filesystem::path user = userTimetableFolder();
    std::error_code error;
    if (!user.empty() && std::filesystem::is_directory(user, error))
        return user;
    return bundledTimetableFolder();
}

bool openTimetableFile(TimetableFile& file, const std::filesystem::path& folder, int line,
                       Direction direction, MessageBoxOwner& messages, LineNaming naming) {
    file.reset();
    const std::optional<std::string> name = timetableFileName(line, direction, naming);
    if (!name) {
        messages.showMessage(direction == Direction::Up ? message::kNoUpFile : message::kNoDownFile,
                             kInfoCaption);
        return false;
    }
    const int held = file.heldFolder(folder);
    const TimetableListing* listing = held >= 0 ? file.heldListing() : nullptr;
    // A file the listing shows as regular is confirmed by the reading, and only where the
    // reading leaves room for doubt: most files end within their first piece.
    const OpenedFile opened =
        listing != nullptr
            ? openListedFileAt(held, name->c_str(), listing->kind(line, direction), Confirm::Later)
        : held >= 0 ? openRegularFileAt(held, name->c_str())
                    : openRegularFile(folder / *name);
    if (opened.outcome == OpenOutcome::Opened)
        file.reset(opened.descriptor, opened.confirmed);
    return true;
}

void TimetableFile::reset(int descriptor, bool confirmed) {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = descriptor;
    confirmed_ = confirmed;
}

void TimetableFile::holdFolder(const std::filesystem::path& folder) {
    releaseFolder();
    // Open for reading, so that it can be listed; only to be searched when it cannot be read.
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    listed_ = folder_ >= 0 && listing_.refresh(folder_);
    if (folder_ < 0)
        folder_ = openFolder(folder);
    if (folder_ >= 0)
        folderPath_ = folder;
}

void TimetableFile::releaseFolder() {
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
    folderPath_.clear();
    listed_ = false;
}

bool readTimetableFile(TimetableFile& file, TimetableGrid& grid, MessageBoxOwner& messages,
                       StationRows* only) {
    const auto notRead = [&] {
        file.reset();
        grid.clear();
        messages.showMessage(message::kReadDataFileError, std::nullopt);
        return false;
    };
    if (!file.isOpen())
        return notRead();
    TimetableParser parser(grid, only);
    alignas(kReadBufferAlignment) std::array<char, 64 * 1024> buffer;
    bool confirmed = file.confirmed();
    for (bool first = true;; first = false) {
        const ssize_t got = ::read(file.descriptor(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        // An error part-way through: what was read is not the file, so none of it is kept.
        if (got < 0)
            return notRead();
        const auto size = static_cast<std::size_t>(got);
        const bool ended = size == 0 || parser.feed(std::string_view(buffer.data(), size));
        // A file not yet known to be regular counts only once it is, unless its first piece
        // was short and ended the data: a regular file that ends there, since a pipe or a
        // folder put in its place gives nothing, an error or what its writer may as well have
        // written into the file. Nothing more is read from it before.
        if (!confirmed && !(first && size > 0 && size < buffer.size() && ended)) {
            if (!isRegularFile(file.descriptor()))
                return notRead();
            confirmed = true;
        }
        if (ended)
            break;
    }
    parser.finish();
    file.reset();
    return true;
}

}  // namespace tavimo
