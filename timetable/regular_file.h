#pragma once
// Opening a file that the tools only read: a regular file, and nothing else. A pipe would keep
// the open or the reading waiting for ever, a device could be read for ever or change state
// when opened, so neither is ever opened on purpose; and a swap between looking and opening
// is caught on the open descriptor (for a look-up, by its reading: see Confirm::Later).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tavimo {

enum class OpenOutcome {
    Opened,
    Missing,     // nothing at the path
    Folder,      // a folder stands there
    NotRegular,  // a pipe, a device, a socket
    Failed,      // any other failure; `error` says which
};

struct OpenedFile {
    int descriptor = -1;  // owned by the caller when Opened
    OpenOutcome outcome = OpenOutcome::Failed;
    int error = 0;  // the errno of a failure
    // False for a file opened on the word of a listing alone (openListedFileAt when told it
    // may confirm later): the caller confirms it with isRegularFile before it trusts what it read.
    bool confirmed = true;
};

// Looks at `path` without opening it (following symbolic links); opens it read-only and
// non-blocking only when it is a regular file, and confirms that on the descriptor.
OpenedFile openRegularFile(const std::filesystem::path& path);

// The same for `name` in the folder held open as `folder` (a descriptor from openFolder, or
// AT_FDCWD for the working folder): only the name is looked up, not the folder's path again.
OpenedFile openRegularFileAt(int folder, const char* name);

// Reads the open file from where it stands to its end into `bytes`, stopping once it holds
// more than `most` bytes: 0, the errno of a failed read, or EFBIG when the file is larger.
// `expected`, the size the file is thought to have, lets a file of that size be read straight
// into `bytes` with one read and one more that finds its end.
int readToEnd(int descriptor, std::size_t most, std::string& bytes, std::size_t expected = 0);

// A descriptor for the folder at `path` to open files in (it reads nothing itself), or -1.
int openFolder(const std::filesystem::path& path);

// What a listing gives for a name that is not in the folder.
inline constexpr int kNotListed = -1;

// Hands `visit` the name and kind (a DT_ value of <dirent.h>) of each entry of the folder open
// for reading as `folder`, from its start, so that many files of the folder are looked at in a
// few system calls. False when it cannot be listed; `visit` may have had some entries by then.
// The listing is a look without opening: each file opened after it is still confirmed on its
// descriptor.
bool listFolder(int folder, const std::function<void(std::string_view name, int kind)>& visit);

// openRegularFileAt for a name whose kind a listing gave: a regular file is opened without a
// further look; an entry the listing could not say (a symbolic link, or a file system that
// leaves kinds unknown) is looked at by its name; a name not listed is missing.
//
// Given Confirm::Later, a file listed as regular is opened without following a symbolic link
// (one put in its place is looked at by its name instead) and left unconfirmed: a swap since
// the listing is then caught by the caller's isRegularFile. Only a pipe or a folder can take
// a listed file's place that way without privileges (a device node needs them), and neither
// blocks the non-blocking reading nor has anything read from it counted before it is confirmed.
enum class Confirm { Now, Later };
OpenedFile openListedFileAt(int folder, const char* name, int listedKind,
                            Confirm confirm = Confirm::Now);

// Whether the open `descriptor` is a regular file.
bool isRegularFile(int descriptor);

// 0 when `path` is a folder whose files can be opened, else the errno that says why not
// (ENOTDIR for something other than a folder).
int readableFolderError(const std::filesystem::path& path);

// For tests: runs between the look at the path and the open (given the name as opened), so that a
// test can swap the file there. Null (the default) runs nothing.
using BetweenLookAndOpen = void (*)(const std::filesystem::path& path);
void setBetweenLookAndOpen(BetweenLookAndOpen hook);

}  // namespace tavimo
