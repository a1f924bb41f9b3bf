#include "gtfs/set_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "common/text.h"
#include "timetable/timetable_file.h"

namespace tavimo::gtfs {
namespace {

// The folder being written, for the signal handler: its descriptor and the names in it. A set
// has at most the two files of each of kMaxLines lines and its own files.
constexpr int kMaxFiles = 2 * kMaxLines + static_cast<int>(kSetOwnFiles.size());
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
    return terminalText(path.string()) + ": " + std::strerror(code);
}

// The files written so far, open until they are on disk, by their index in the set.
struct OpenFiles {
    std::vector<int> fds;
    std::vector<std::size_t> indices;
    bool scarce = false;  // the process ran out of descriptors on the way
};

// Every open file on disk, then closed: the data of each was sent on its way when it was
// written, and each waits for its own in an `fdatasync`. The syncs run side by side on a few
// threads, so that the disk sees their flushes together: one after another each waited for a
// flush of its own, most of a small import's time.
bool syncAndClose(OpenFiles& open, const std::vector<TimetableSetBuilder::File>& files,
                  const std::filesystem::path& shown, std::string& error) {
    const std::size_t count = open.fds.size();
    std::vector<int> failures(count, 0);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            if (fdatasync(open.fds[i]) != 0)
                failures[i] = errno;
        }
    };
    // A process at the end of its descriptors syncs on this thread alone: what a new thread
    // would need of the system (a sanitizer's checks among it) may find none left.
    const std::size_t threadCount = open.scarce ? 1 : std::min<std::size_t>(8, count);
    std::vector<std::thread> threads;
    try {
        for (std::size_t t = 1; t < threadCount; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads, or this one alone.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        const int closed = close(open.fds[i]) != 0 ? errno : 0;
        const int code = failures[i] != 0 ? failures[i] : closed;
        if (code != 0 && ok) {
            error = reason(shown / files[open.indices[i]].name, code);
            ok = false;
        }
    }
    open.fds.clear();
    open.indices.clear();
    return ok;
}

void closeAll(OpenFiles& open) {
    for (const int fd : open.fds)
        close(fd);
    open.fds.clear();
    open.indices.clear();
}

// Writes the file and starts its writing to the disk, alongside the next files', for the sync
// to wait on; the file stays open for it. Should the process run out of descriptors, the files
// open so far are synced and closed first.
bool writeFile(int dir, const std::vector<TimetableSetBuilder::File>& files, std::size_t index,
               OpenFiles& open, const std::filesystem::path& shown, std::string& error) {
    const TimetableSetBuilder::File& file = files[index];
    int fd = openat(dir, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !open.fds.empty()) {
        open.scarce = true;
        if (!syncAndClose(open, files, shown, error))
            return false;
        fd = openat(dir, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        error = reason(shown / file.name, errno);
        return false;
    }
    open.fds.push_back(fd);
    open.indices.push_back(index);
    const char* data = file.bytes.data();
    std::size_t left = file.bytes.size();
    while (left > 0) {
        const ssize_t wrote = write(fd, data, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            error = reason(shown / file.name, wrote < 0 ? errno : ENOSPC);
            return false;
        }
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

// Every file and the folder on disk before the folder is renamed into place. The files' data
// is on its way already, so on a journalling file system the first file's sync commits what
// all of them need found again (blocks, sizes, names) and the others wait only for their own
// data. Only the set's own files are waited for, not the rest of the file system's writes.
bool syncFiles(int dir, OpenFiles& open, const std::vector<TimetableSetBuilder::File>& files,
               const std::filesystem::path& shown, std::string& error) {
    if (!syncAndClose(open, files, shown, error))
        return false;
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

constexpr std::string_view kImportMark = ".import-";

// SIGINT, SIGTERM and SIGHUP held back while the set on disk changes in ways the handler
// cannot undo; those that came in are taken when it ends.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t old_;
};

// The start of the folders written beside `name`: ".NAME.import-", the name cut short at a
// character's start where the whole would not fit a file name.
std::string pendingPrefix(const std::string& name) {
    constexpr std::size_t kRoom = 255 - 1 - kImportMark.size() - 20 - 7;  // pid, -XXXXXX
    std::size_t keep = std::min(name.size(), kRoom);
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    std::string prefix(1, '.');
    prefix.append(name, 0, keep);
    prefix += kImportMark;
    return prefix;
}

// Folders ".NAME.import-PID-XXXXXX" of processes that no longer run: their timetable files
// go, then the folder. Anything else in one is left, and the folder with it.
void removeStaleFolders(const std::filesystem::path& parent, const std::string& prefix) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9 ||
            rest.find_first_not_of("0123456789") != dash) {
            continue;
        }
        const auto pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
        if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(it->path(), ignored)))
            continue;
        for (std::filesystem::directory_iterator file(it->path(), ignored), last;
             !ignored && file != last; file.increment(ignored)) {
            const auto kind = std::filesystem::symlink_status(file->path(), ignored);
            if (std::filesystem::is_regular_file(kind) &&
                isSetFileName(file->path().filename().string())) {
                std::filesystem::remove(file->path(), ignored);
            }
        }
        rmdir(it->path().c_str());
    }
}

// What in `folder` is not a file of a timetable set, as a text naming the first few by name
// (a folder with "/"); empty when there is nothing.
std::string notOfASet(const std::filesystem::path& folder, std::error_code& ec) {
    std::vector<std::string> names;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kindError;
        const auto kind = std::filesystem::symlink_status(it->path(), kindError);
        const std::string name = it->path().filename().string();
        if (std::filesystem::is_regular_file(kind) && isSetFileName(name))
            continue;
        ++count;
        names.insert(std::upper_bound(names.begin(), names.end(), name),
                     std::filesystem::is_directory(kind) ? name + "/" : name);
        if (names.size() > 3)
            names.pop_back();
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : ", ") + terminalText(names[i]);
    if (count > names.size())
        text += " and " + std::to_string(count - names.size()) + " more";
    return text;
}

// Whether `inner` is `outer` or lies inside it, both taken to their real paths.
bool within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::weakly_canonical(inner, ec);
    if (ec)
        return false;
    const std::filesystem::path b = std::filesystem::weakly_canonical(outer, ec);
    if (ec)
        return false;
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty())
            continue;  // a trailing separator
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}

}  // namespace

bool isSetFileName(std::string_view name) {
    for (const std::string_view own : kSetOwnFiles) {
        if (name == own)
            return true;
    }
    // Any line 00 to 99, as a set with its own network names its files.
    return timetableFileOfName(name, LineNaming::Network).has_value();
}

namespace {

// The folder's place: the absolute path without a trailing slash, a symbolic link's target
// where it is one (the link stays; the set is put where it leads).
bool placeOf(const std::filesystem::path& target, std::filesystem::path& place,
             std::string& error) {
    const std::string shown = terminalText(target.string());
    std::error_code ec;
    place = std::filesystem::absolute(target, ec).lexically_normal();
    if (place.has_filename() == false)
        place = place.parent_path();
    std::error_code looked;
    if (!ec && std::filesystem::is_symlink(std::filesystem::symlink_status(place, looked))) {
        place = std::filesystem::weakly_canonical(place, ec);
        if (ec) {
            error = shown + ": " + ec.message();
            return false;
        }
    }
    if (ec || place.filename().empty() || !std::filesystem::is_directory(place.parent_path(), ec)) {
        error = shown + ": the folder it would be in does not exist";
        return false;
    }
    return true;
}

}  // namespace

bool checkSetTarget(const std::filesystem::path& target, const WriteOptions& options, bool& full,
                    std::string& error) {
    const std::string shown = terminalText(target.string());
    full = false;
    std::filesystem::path place;
    if (!placeOf(target, place, error))
        return false;
    std::error_code ec;
    if (!options.keep.empty() && within(options.keep, place)) {
        error = shown + ": holds the feed " + terminalText(options.keep.string()) +
                "; the set must go elsewhere";
        return false;
    }
    const auto status = std::filesystem::symlink_status(place, ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status)) {
            error = shown + ": exists and is not a folder";
            return false;
        }
        full = !std::filesystem::is_empty(place, ec);
        if (full && !options.replace) {
            error = shown + ": a folder that is not empty; --force replaces it";
            return false;
        }
        if (full) {
            std::error_code listing;
            const std::string others = notOfASet(place, listing);
            if (listing) {
                error = shown + ": " + listing.message();
                return false;
            }
            if (!others.empty()) {
                error = shown + ": holds " + others +
                        ", not of a timetable set; --force replaces only a folder of "
                        "timetable files";
                return false;
            }
        }
    }
    return true;
}

bool writeTimetableSet(const std::filesystem::path& target,
                       const std::vector<TimetableSetBuilder::File>& files,
                       const WriteOptions& options, std::string& error) {
    const std::string shown = terminalText(target.string());
    bool full = false;
    if (!checkSetTarget(target, options, full, error))
        return false;
    std::filesystem::path place;
    placeOf(target, place, error);
    const std::filesystem::path parent = place.parent_path();
    std::error_code ec;
    if (files.size() > kMaxFiles) {
        error = "too many files for one set";
        return false;
    }

    const std::string prefix = pendingPrefix(place.filename().string());
    removeStaleFolders(parent, prefix);
    std::string pending = (parent / (prefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (pending.size() >= sizeof gPending) {
        error = shown + ": the path is too long";
        return false;
    }
    {
        // Made and armed at once, so that no signal comes between.
        const SignalsHeld held;
        if (mkdtemp(pending.data()) == nullptr) {
            error = reason(parent, errno);
            return false;
        }
        std::memcpy(gPending, pending.c_str(), pending.size() + 1);
        gNameCount.store(0);
        gActive.store(true);
    }
    // mkdtemp makes the folder 0700; the set is to be read as the umask says.
    const mode_t umaskNow = umask(0);
    umask(umaskNow);
    if (chmod(pending.c_str(), 0777 & ~umaskNow) != 0) {
        error = reason(pending, errno);
        const SignalsHeld held;
        std::filesystem::remove(pending, ec);
        gActive.store(false);
        return false;
    }

    auto removePending = [&] {
        const SignalsHeld held;
        std::error_code ignored;
        std::filesystem::remove_all(pending, ignored);
        gActive.store(false);
    };

    const int dir = open(pending.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = reason(pending, errno);
        removePending();
        return false;
    }
    bool ok = true;
    OpenFiles open;
    open.fds.reserve(files.size());
    open.indices.reserve(files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        const auto& file = files[index];
        if (file.name.size() >= sizeof gNames[0]) {
            error = file.name + ": name too long";
            ok = false;
            break;
        }
        std::memcpy(gNames[gNameCount.load()], file.name.c_str(), file.name.size() + 1);
        gNameCount.fetch_add(1);
        if (options.beforeFile && !options.beforeFile(file.name)) {
            error = shown + ": the write was broken off at " + file.name;
            ok = false;
            break;
        }
        if (!writeFile(dir, files, index, open, target, error)) {
            ok = false;
            break;
        }
    }
    ok = ok && syncFiles(dir, open, files, target, error);
    closeAll(open);
    close(dir);
    if (!ok) {
        removePending();
        return false;
    }

    // From the swap until the old set is gone, a signal waits: the handler knows the names of
    // the new set, not those of the old one it would then find in the folder.
    const SignalsHeld held;
    if (full) {
        // One rename swaps the new set in and the old one out; then the old one goes.
        if (renameat2(AT_FDCWD, pending.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) != 0) {
            error = reason(target, errno);
            std::error_code ignored;
            std::filesystem::remove_all(pending, ignored);
            gActive.store(false);
            return false;
        }
        if (options.afterSwap)
            options.afterSwap();
        std::filesystem::remove_all(pending, ec);
        gActive.store(false);
        if (ec) {
            error = "the old set stays in " + terminalText(pending) + ": " + ec.message();
        }
    } else {
        // An empty folder in the way is replaced by the rename itself.
        if (std::rename(pending.c_str(), place.c_str()) != 0) {
            error = reason(target, errno);
            std::error_code ignored;
            std::filesystem::remove_all(pending, ignored);
            gActive.store(false);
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
