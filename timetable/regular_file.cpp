#include "timetable/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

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

namespace {

// The open of a file already looked at and found regular, confirmed on its descriptor.
OpenedFile openLookedAt(int folder, const char* name) {
    if (const BetweenLookAndOpen hook = betweenLookAndOpen.load())
        hook(name);
    // Non-blocking, so that a pipe put in the file's place cannot hold the open up; the flag
    // changes nothing for a regular file.
    const int descriptor = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return failure(errno);
    struct stat info {};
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

}  // namespace

bool isRegularFile(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// A file its folder's listing shows as regular, opened on that word: not following a symbolic
// link, which only a swap since the listing can have put there and which is then looked at by
// name; and, for the rest, confirmed by the caller.
OpenedFile openListedRegular(int folder, const char* name) {
    if (const BetweenLookAndOpen hook = betweenLookAndOpen.load())
        hook(name);
    const int descriptor =
        ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (descriptor < 0)
        return errno == ELOOP ? openRegularFileAt(folder, name) : failure(errno);
    return {descriptor, OpenOutcome::Opened, 0, false};
}

}  // namespace

OpenedFile openRegularFileAt(int folder, const char* name) {
    struct stat info {};
    if (::fstatat(folder, name, &info, 0) != 0)
        return failure(errno);
    if (const OpenOutcome outcome = outcomeOf(info); outcome != OpenOutcome::Opened)
        return {-1, outcome, 0};
    return openLookedAt(folder, name);
}

OpenedFile openListedFileAt(int folder, const char* name, int listedKind, Confirm confirm) {
    switch (listedKind) {
        case kNotListed:
            return failure(ENOENT);
        case DT_REG:
            return confirm == Confirm::Now ? openLookedAt(folder, name)
                                           : openListedRegular(folder, name);
        case DT_DIR:
            return {-1, OpenOutcome::Folder, 0};
        case DT_FIFO:
        case DT_CHR:
        case DT_BLK:
        case DT_SOCK:
            return {-1, OpenOutcome::NotRegular, 0};
        default:  // DT_LNK, DT_UNKNOWN: only a look at the name says what stands there
            return openRegularFileAt(folder, name);
    }
}

bool listFolder(int folder, const std::function<void(std::string_view name, int kind)>& visit) {
    if (::lseek(folder, 0, SEEK_SET) != 0)
        return false;
    alignas(8) std::array<char, 8192> buffer;
    for (;;) {
        const ssize_t got = ::getdents64(folder, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            // The fixed fields only; the name is read where it stands.
            std::memcpy(&entry, buffer.data() + at, offsetof(dirent64, d_name));
            visit(buffer.data() + at + offsetof(dirent64, d_name), entry.d_type);
            if (entry.d_reclen == 0)
                break;
            at += entry.d_reclen;
        }
    }
}

OpenedFile openRegularFile(const std::filesystem::path& path) {
    return openRegularFileAt(AT_FDCWD, path.c_str());
}

int readToEnd(int descriptor, std::size_t most, std::string& bytes, std::size_t expected) {
    constexpr std::size_t kPiece = 64 * 1024;
    // Room for one byte more than expected, so that the read that finds the end has room.
    bytes.resize(std::min(expected, most) + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(std::min(most + 1, std::max(size + kPiece, 2 * size)));
        const ssize_t got = ::read(descriptor, bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            bytes.resize(size);
            return error;
        }
        size += static_cast<std::size_t>(got);
        if (size > most) {
            bytes.resize(size);
            return EFBIG;
        }
    }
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
