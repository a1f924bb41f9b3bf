#include "gtfs/set_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tavimo::gtfs {
namespace {

// The folder being written, for the signal handler: its descriptor and the names in it.
constexpr int kMaxFiles = 64;
char gPending[4096];
char gNames[kMaxFiles][32];
std::atomic<int> gNameCount{0};
std::atomic<bool> gActive{false};

extern "C" void removePendingAndDie(int signal) {
    if (gActive.load()) {
        const int count = gNameCount.load();
        const int dir = open(gPending, O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            for (int i = 0; i < count; ++i)
                unlinkat(dir, gNames[i], 0);
            close(dir);
        }
        rmdir(gPending);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string reason(const std::filesystem::path& path, int code) {
    return path.string() + ": " + std::strerror(code);
}

bool writeFile(int dir, const TimetableSetBuilder::File& file, const std::filesystem::path& shown,
               std::string& error) {
    const int fd = openat(dir, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = reason(shown / file.name, errno);
        return false;
    }
    const char* data = file.bytes.data();
    std::size_t left = file.bytes.size();
    while (left > 0) {
        const ssize_t wrote = write(fd, data, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            error = reason(shown / file.name, wrote < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    // Its writing to the disk begins now, alongside the next files', for the sync to wait on.
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (close(fd) != 0) {
        error = reason(shown / file.name, errno);
        return false;
    }
    return true;
}

// Every file and the folder on disk before the folder is renamed into place. The files' data
// is on its way already, so on a journalling file system the first file's sync commits what
// all of them need found again (blocks, sizes, names) and the others wait only for their own
// data; a sync of each file straight after its write made it commit once for each, most of a
// small import's time. Only the set's own files are waited for, not the rest of the file
// system's writes.
bool syncFiles(int dir, const std::vector<TimetableSetBuilder::File>& files,
               const std::filesystem::path& shown, std::string& error) {
    for (const auto& file : files) {
        const int fd = openat(dir, file.name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fdatasync(fd) != 0) {
            error = reason(shown / file.name, errno);
            if (fd >= 0)
                close(fd);
            return false;
        }
        close(fd);
    }
    if (fsync(dir) != 0) {
        error = reason(shown, errno);
        return false;
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The folder's place: the absolute path, without a trailing slash.
std::filesystem::path placeOf(const std::filesystem::path& target, std::error_code& ec) {
    std::filesystem::path place = std::filesystem::absolute(target, ec).lexically_normal();
    if (place.has_filename() == false)
        place = place.parent_path();
    return place;
}

}  // namespace

bool checkSetTarget(const std::filesystem::path& target, const WriteOptions& options, bool& full,
                    std::string& error) {
    std::error_code ec;
    const std::filesystem::path place = placeOf(target, ec);
    full = false;
    if (ec || place.filename().empty() || !std::filesystem::is_directory(place.parent_path(), ec)) {
        error = target.string() + ": the folder it would be in does not exist";
        return false;
    }
    const auto status = std::filesystem::symlink_status(place, ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status)) {
            error = target.string() + ": exists and is not a folder";
            return false;
        }
        full = !std::filesystem::is_empty(place, ec);
        if (full && !options.replace) {
            error = target.string() + ": a folder that is not empty; --force replaces it";
            return false;
        }
    }
    return true;
}

bool writeTimetableSet(const std::filesystem::path& target,
                       const std::vector<TimetableSetBuilder::File>& files,
                       const WriteOptions& options, std::string& error) {
    std::error_code ec;
    const std::filesystem::path place = placeOf(target, ec);
    const std::filesystem::path parent = place.parent_path();
    bool full = false;
    if (!checkSetTarget(target, options, full, error))
        return false;
    if (files.size() > kMaxFiles) {
        error = "too many files for one set";
        return false;
    }

    std::string pending = (parent / ("." + place.filename().string() + ".import-XXXXXX")).string();
    if (pending.size() >= sizeof gPending) {
        error = target.string() + ": the path is too long";
        return false;
    }
    if (mkdtemp(pending.data()) == nullptr) {
        error = reason(parent, errno);
        return false;
    }
    // mkdtemp makes the folder 0700; the set is to be read as the umask says.
    const mode_t umaskNow = umask(0);
    umask(umaskNow);
    if (chmod(pending.c_str(), 0777 & ~umaskNow) != 0) {
        error = reason(pending, errno);
        std::filesystem::remove(pending, ec);
        return false;
    }
    std::memcpy(gPending, pending.c_str(), pending.size() + 1);
    gNameCount.store(0);
    gActive.store(true);

    auto removePending = [&] {
        gActive.store(false);
        std::error_code ignored;
        std::filesystem::remove_all(pending, ignored);
    };

    const int dir = open(pending.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = reason(pending, errno);
        removePending();
        return false;
    }
    bool ok = true;
    for (const auto& file : files) {
        if (file.name.size() >= sizeof gNames[0]) {
            error = file.name + ": name too long";
            ok = false;
            break;
        }
        std::memcpy(gNames[gNameCount.load()], file.name.c_str(), file.name.size() + 1);
        gNameCount.fetch_add(1);
        if (options.beforeFile && !options.beforeFile(file.name)) {
            error = target.string() + ": the write was broken off at " + file.name;
            ok = false;
            break;
        }
        if (!writeFile(dir, file, target, error)) {
            ok = false;
            break;
        }
    }
    ok = ok && syncFiles(dir, files, target, error);
    close(dir);
    if (!ok) {
        removePending();
        return false;
    }

    if (full) {
        // One rename swaps the new set in and the old one out; then the old one goes.
        if (renameat2(AT_FDCWD, pending.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) != 0) {
            error = reason(target, errno);
            removePending();
            return false;
        }
        gActive.store(false);
        std::filesystem::remove_all(pending, ec);
        if (ec) {
            error = "the old set stays in " + pending + ": " + ec.message();
        }
    } else {
        // An empty folder in the way is replaced by the rename itself.
        if (std::rename(pending.c_str(), place.c_str()) != 0) {
            error = reason(target, errno);
            removePending();
            return false;
        }
        gActive.store(false);
    }
    syncFolder(parent);
    return true;
}

void removeUnfinishedSetOnSignals() {
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace tavimo::gtfs
