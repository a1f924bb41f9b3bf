#include "search/set_network.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "search/run_codes.h"
#include "search/search_state.h"
#include "timetable/regular_file.h"

namespace tavimo {
namespace {

bool isBuiltInRunCode(std::u16string_view code) {
    return runCodeLabel(code).has_value();
}

SetNetwork fault(SetNetwork set, const std::string& why) {
    set.faults.push_back({0, 0, why});
    set.faultCount = 1;
    return set;
}

}  // namespace

std::string SetNetwork::faultText(std::size_t i) const {
    if (i >= faults.size())
        return {};
    const NetworkFault& f = faults[i];
    return f.line == 0 ? shownPath + ": " + f.message : tavimo::faultText(shownPath, f);
}

SetNetwork loadSetNetwork(const std::filesystem::path& folder) {
    return loadSetNetwork(folder, (folder / kNetworkFileName).string());
}

namespace {

// Non-blocking: a pipe in its place must not keep the reading waiting.
constexpr int kNetworkFileFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The set's network from the network file's open descriptor, or from the failed open's error
// (`descriptor` < 0): no file there is no network of its own.
SetNetwork readOpened(SetNetwork set, int descriptor, int openError) {
    if (descriptor < 0) {
        // No network file, or no folder: the built-in catalogue, as for every set without one.
        if (openError == ENOENT || openError == ENOTDIR)
            return set;
        return fault(std::move(set), std::strerror(openError));
    }
    struct stat info {};
    std::string bytes;
    std::string why;
    const std::string tooLarge =
        "larger than " + std::to_string(kMaxNetworkFileBytes / (1024 * 1024)) + " MiB";
    if (::fstat(descriptor, &info) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > kMaxNetworkFileBytes) {
        why = tooLarge;
    } else if (const int error = readToEnd(descriptor, kMaxNetworkFileBytes, bytes); error != 0) {
        why = error == EFBIG ? tooLarge : std::strerror(error);  // EFBIG: it grew since
    }
    ::close(descriptor);
    if (!why.empty())
        return fault(std::move(set), why);

    NetworkReading reading = readNetwork(bytes, isBuiltInRunCode);
    if (!reading.ok()) {
        set.faults = std::move(reading.faults);
        set.faultCount = reading.faultCount;
        return set;
    }
    set.own = std::make_shared<const Network>(reading.data);
    return set;
}

SetNetwork named(const std::filesystem::path& folder, std::string shownPath) {
    SetNetwork set;
    set.folder = folder;
    set.shownPath = std::move(shownPath);
    return set;
}

}  // namespace

SetNetwork loadSetNetwork(const std::filesystem::path& folder, const std::string& shownPath) {
    SetNetwork set = named(folder, shownPath);
    // Under a folder whose path is near the system's limit, the file is opened by its name in
    // the folder held open, as the timetable files are.
    const std::filesystem::path path = folder / kNetworkFileName;
    int descriptor = ::open(path.c_str(), kNetworkFileFlags);
    if (descriptor < 0 && errno == ENAMETOOLONG) {
        const int held = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        if (held >= 0) {
            descriptor = ::openat(held, std::string(kNetworkFileName).c_str(), kNetworkFileFlags);
            const int error = errno;
            ::close(held);
            errno = error;
        }
    }
    const int error = descriptor < 0 ? errno : 0;
    return readOpened(std::move(set), descriptor, error);
}

SetNetwork loadSetNetwork(const std::filesystem::path& folder, int heldFolder,
                          const TimetableListing* listing) {
    SetNetwork set = named(folder, (folder / kNetworkFileName).string());
    // The folder's listing, when it has one, tells whether there is a network file to open.
    if (listing != nullptr && listing->networkFileKind() == kNotListed)
        return set;
    const int descriptor =
        ::openat(heldFolder, std::string(kNetworkFileName).c_str(), kNetworkFileFlags);
    const int error = descriptor < 0 ? errno : 0;
    return readOpened(std::move(set), descriptor, error);
}

const SetNetwork& networkOf(SearchState& state) {
    if (!state.setNetwork || state.setNetwork->folder.native() != state.timetableFolder.native()) {
        const TimetableFile& file = state.timetableFile;
        const int held = file.heldFolder(state.timetableFolder);
        state.setNetwork = std::make_shared<const SetNetwork>(
            held >= 0 ? loadSetNetwork(state.timetableFolder, held, file.heldListing())
                      : loadSetNetwork(state.timetableFolder));
    }
    return *state.setNetwork;
}

}  // namespace tavimo
