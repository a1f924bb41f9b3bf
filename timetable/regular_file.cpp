#include "timetable/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tavimo {
namespace {

std::atomic<BetweenLookAndOpen> betweenLookAndOpen{nullptr};

OpenOutcome outcomeOf(const struct stat& info) {
    if (S_ISREG(info.st_mode))
        return OpenOutcome::Opened;
    return S_ISDIR(info.st_mode) ? OpenOutcome::Folder : OpenOutcome::NotRegular;
}

OpenedFile failure(int error) {
    return {-1, error == ENOENT ? OpenOutcome::Missing : OpenOutcome::Failed, error};
}

}  // namespace

void setBetweenLookAndOpen(BetweenLookAndOpen hook) {
    betweenLookAndOpen.store(hook);
}

OpenedFile openRegularFileAt(int folder, const char* name) {
    struct stat info {};
    if (::fstatat(folder, name, &info, 0) != 0)
        return failure(errno);
    if (const OpenOutcome outcome = outcomeOf(info); outcome != OpenOutcome::Opened)
        return {-1, outcome, 0};
    if (const BetweenLookAndOpen hook = betweenLookAndOpen.load())
        hook(name);
    // Non-blocking, so that a pipe put in the file's place cannot hold the open up; the flag
    // changes nothing for a regular file.
    const int descriptor = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return failure(errno);
    if (::fstat(descriptor, &info) != 0) {
        const int error = errno;
        ::close(descriptor);
        return failure(error);
    }
    if (const OpenOutcome outcome = outcomeOf(info); outcome != OpenOutcome::Opened) {
        ::close(descriptor);
        return {-1, outcome, 0};
    }
    return {descriptor, OpenOutcome::Opened, 0};
}

OpenedFile openRegularFile(const std::filesystem::path& path) {
    return openRegularFileAt(AT_FDCWD, path.c_str());
}

int openFolder(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int readableFolderError(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    ::close(descriptor);
    // Listing a folder needs read permission, opening its files search permission.
    return ::access(path.c_str(), R_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace tavimo
