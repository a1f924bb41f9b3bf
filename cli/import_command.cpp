/*
 * Runs import-gtfs, which turns a GTFS feed into a timetable folder. Arguments are parsed and
 * converted first, then the target folder and the report path are tested, and only then is the
 * feed read, so that simple mistakes show before the long work. After the import the report goes
 * out before it is decided whether the set is written. Failures travel as exceptions or as a text
 * with a false result and end as a message and a status: 0 for a set written, 1 for a result
 * refused, 2 for other failures.
 */
#include "cli/import_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "catalogue/network_file.h"
#include "cli/import_help.h"
#include "common/text.h"
#include "gtfs/csv_table.h"
#include "gtfs/feed_source.h"
#include "gtfs/importer.h"
#include "gtfs/set_writer.h"
#include "timetable/regular_file.h"
#include "timetable/timetable_file.h"

namespace tavimo::cli {

namespace {

// Not derived from std::exception, so only the first try block of runImportGtfs catches it. Thrown
// from importGtfs, it would pass both handlers there.
struct ImportUsageError {
    std::string message;
};

// Values stay as typed; runImportGtfs converts the dates, the lines and the route types. Once
// parseOptions has returned, `feed` and `out` are set, which is why importGtfs dereferences them
// untested.
struct Options {
    std::optional<std::string> feed;
    std::optional<std::string> out;
    std::optional<std::string> date;
    std::optional<std::string> weekOf;
    std::optional<std::string> stations;
    std::optional<std::string> report;
    std::optional<std::string> routeTypes;
    std::optional<std::string> lines;
    bool force = false;
    bool strict = false;
    bool allowEmpty = false;
    bool outIsUserSet = false;  // --out not given: the user's own set
};

int parseDay(const std::string& option, const std::string& text) {
    int day = 0;
    // The shape is tested first, since substr would throw std::out_of_range on a text that is too
    // short. The hyphens are then dropped to get the form GTFS uses: 2026-12-19 is handed on as
    // 20261219.
    const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
    if (!shaped || !gtfs::parseDate(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2), day))
        throw ImportUsageError{option + " needs a date YYYY-MM-DD, not '" + text + "'"};
    return day;
}

const OptionHelp* findImportOption(std::string_view name) {
    for (const OptionHelp& option : importOptions()) {
        // An operand in the table has an empty optionName, so an empty name is turned away before
        // it can match one.
        if (!name.empty() && optionName(option.option) == name)
            return &option;
    }
    return nullptr;
}

Options parseOptions(std::span<const std::string> args) {
    Options o;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The first -- ends the options and is dropped; a second one is an operand. A lone - is an
        // operand too, because an option needs more than one character.
        if (arg == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            if (o.feed)
                throw ImportUsageError{"unexpected argument '" + arg + "'"};
            o.feed = arg;
            continue;
        }
        // --out=DIR and --out DIR mean the same. The name ends at the first =, and later ones
        // belong to the value. In the second form the next argument is taken whatever it looks
        // like, and ++i keeps the loop from reading it again.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionHelp* option = findImportOption(name);
        if (option == nullptr)
            throw ImportUsageError{"unknown option " + name + " for import-gtfs"};
        std::string value;
        if (optionTakesValue(option->option)) {
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw ImportUsageError{"option " + name + " needs a value"};
        } else if (equals != std::string::npos) {
            throw ImportUsageError{"option " + name + " takes no value"};
        }
        // The table has settled that the name exists and whether it takes a value; this chain
        // stores it. A new option needs an entry in importOptions() and a branch here, as without
        // the branch it would be accepted and have no effect. Of an option given twice, the later
        // value holds.
        if (name == "--out") {
            if (value.empty())
                throw ImportUsageError{"--out needs a folder"};
            o.out = value;
        } else if (name == "--date") {
            o.date = value;
        } else if (name == "--week-of") {
            o.weekOf = value;
        } else if (name == "--stations") {
            o.stations = value;
        } else if (name == "--report") {
            o.report = value;
        } else if (name == "--route-types") {
            o.routeTypes = value;
        } else if (name == "--lines") {
            o.lines = value;
        } else if (name == "--allow-empty") {
            o.allowEmpty = true;
        } else if (name == "--force") {
            o.force = true;
        } else if (name == "--strict") {
            o.strict = true;
        }
    }
    if (!o.feed || o.feed->empty())
        throw ImportUsageError{"import-gtfs needs a FEED (a .zip or a folder)"};
    if (o.date && o.weekOf)
        throw ImportUsageError{"--date and --week-of exclude each other"};
    // The choice is remembered in outIsUserSet because importGtfs creates missing parent folders
    // for this target, but not for one given with --out.
    if (!o.out) {
        const std::filesystem::path user = userTimetableFolder();
        if (user.empty())
            throw ImportUsageError{
                "import-gtfs needs --out DIR (neither XDG_DATA_HOME nor "
                "HOME names a folder for the user's own set)"};
        o.out = user.string();
        o.outIsUserSet = true;
    }
    return o;
}

// The --stations file: a regular file (a pipe would wait for ever, a device read for ever),
// of at most kStationsFileBytes.
constexpr std::size_t kStationsFileBytes = 16 << 20;

std::string readWhole(const std::string& path) {
    // O_NONBLOCK makes the open of a pipe return at once, so that the test below can turn it away.
    // That test looks at the descriptor and not at the path, so it is about the very file that is
    // then read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw gtfs::FeedError(path, 0, 0, std::string("cannot be read: ") + std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw gtfs::FeedError(path, 0, 0, "not a regular file");
    }
    std::string bytes;
    // The result is kept until after the close, so the descriptor is released before anything is
    // thrown. EFBIG marks a file beyond the limit and gets a text of its own, in which 16777216 >>
    // 20 prints as 16.
    const int error = readToEnd(fd, kStationsFileBytes, bytes);
    ::close(fd);
    if (error == EFBIG) {
        throw gtfs::FeedError(path, 0, 0,
                              "larger than " + std::to_string(kStationsFileBytes >> 20) +
                                  " MB, more than a stations file holds");
    }
    if (error != 0)
        throw gtfs::FeedError(path, 0, 0, std::string("cannot be read: ") + std::strerror(error));
    return bytes;
}

// Writes the report to `path`, a regular file or a new one; false with the reason otherwise.
bool writeReport(const std::string& path, const std::string& text, std::string& error) {
    // Opened without O_TRUNC: old content goes only with the ftruncate below, once the file is
    // known to be a regular one. O_NONBLOCK lets a pipe without a reader fail with ENXIO instead
    // of waiting, and that is reported as not a regular file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fd < 0 && errno != ENXIO ? std::strerror(errno) : "not a regular file";
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bool ok = ftruncate(fd, 0) == 0;
    const char* data = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        // write may take only a part, so `data` and `left` move on by what it took: of 10000 bytes
        // with 4096 taken, 5904 are left. An interrupted call is repeated; a result of 0 counts as
        // a failure, or the loop might never end.
        const ssize_t wrote = ::write(fd, data, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok) {
            data += wrote;
            left -= static_cast<std::size_t>(wrote);
        }
    }
    if (!ok)
        error = std::strerror(errno != 0 ? errno : ENOSPC);
    // The descriptor is closed in either case. Some file systems report a failed write only at the
    // close, so that counts too, but it does not replace an earlier reason.
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// The report file can be written: a regular file there, or a folder to make it in. Nothing is
// created.
bool reportWritable(const std::string& path, std::string& error) {
    // Tells before the long read what writeReport could run into after it; writeReport still tests
    // for itself, since the file may change meanwhile. The path goes through terminalText here, so
    // importGtfs prints `error` as it stands.
    const std::string shown = terminalText(path) + ": the report cannot be written";
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = shown + ": not a regular file";
            return false;
        }
        if (access(path.c_str(), W_OK) != 0) {
            error = shown + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    // With no file found the report would be a new one, so its folder needs write permission to
    // add an entry and search permission to reach it. A bare report.json has an empty parent path,
    // which means the current folder.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = shown + " there: " + std::strerror(errno);
        return false;
    }
    return true;
}

// A line on the terminal that rewrites itself, once the import has taken a moment.
class ProgressLine {
  public:
    ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
    // Needed when importFeed throws: unwinding wipes the line before the handler in importGtfs
    // prints its message.
    ~ProgressLine() { clear(); }

    void show(const std::string& file, std::uint64_t done, std::uint64_t total) {
        if (!enabled_)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Silent for the first half second, then redrawn at most ten times a second. Calls at 300,
        // 520, 560 and 630 ms draw at 520 and 630 only.
        if (now - start_ < std::chrono::milliseconds(500) ||
            now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        std::string line = "Reading " + file;
        // A total of 0 shows no percentage, which also avoids the division by it. 3 of 8 shows as
        // 37%, rounded down.
        if (total > 0)
            line += ": " + std::to_string(done * 100 / total) + "%";
        // The carriage return goes back to the start and the escape sequence erases what a longer
        // line left behind. The flush is needed because no newline follows.
        err_ << '\r' << line << "\033[K" << std::flush;
        shown_ = true;
    }
    void clear() {
        if (shown_)
            err_ << "\r\033[K" << std::flush;
        shown_ = false;
    }

  private:
    std::ostream& err_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

namespace {

int importGtfs(const Options& o, gtfs::ImportOptions& options, std::ostream& out, std::ostream& err,
               bool progress) {
    if (o.outIsUserSet) {
        // The folders above the user's set may not exist yet on a new account.
        const std::filesystem::path parent = std::filesystem::path(*o.out).parent_path();
        // With an error_code a failure comes back as a value instead of an exception, and folders
        // that are already there are no failure.
        std::error_code made;
        std::filesystem::create_directories(parent, made);
        if (made) {
            err << "tavimo-cli: " << terminalText(parent.string()) << ": " << made.message()
                << '\n';
            return 2;
        }
    }
    // Everything that can be checked before the feed is read.
    gtfs::WriteOptions write;
    write.replace = o.force;
    write.keep = *o.feed;
    std::string error;
    // Filled in by checkSetTarget and used only near the end: it says that the target holds files,
    // which rules out an empty set there.
    bool full = false;
    if (!gtfs::checkSetTarget(*o.out, write, full, error) ||
        (o.report && !reportWritable(*o.report, error))) {
        err << "tavimo-cli: " << error << '\n';
        return 2;
    }

    gtfs::ImportResult result;
    try {
        // The kind of station names follows options.lines, so the caller must have set that
        // before.
        if (o.stations)
            options.stations = gtfs::readStationsFile(*o.stations, readWhole(*o.stations),
                                                      options.lines == gtfs::LineSource::Own
                                                          ? gtfs::StationNames::Own
                                                          : gtfs::StationNames::Catalogue);
        const std::unique_ptr<gtfs::FeedSource> source = gtfs::openFeed(*o.feed);
        ProgressLine line(err, progress);
        result = gtfs::importFeed(*source, options,
                                  [&](const std::string& file, std::uint64_t done,
                                      std::uint64_t total) { line.show(file, done, total); });
    } catch (const gtfs::FeedError& e) {
        err << "tavimo-cli: " << terminalText(e.what()) << '\n';
        return 2;
    } catch (const gtfs::OutsideCalendar& e) {
        err << "tavimo-cli: " << e.what() << '\n';
        return 2;
    }

    // Summary and report come before the refusals below, so that a run ended by --strict or by an
    // empty result still explains itself. A report that cannot be written ends the run before the
    // set is written.
    err << gtfs::reportSummary(result.report);
    if (o.report) {
        std::string why;
        if (!writeReport(*o.report, gtfs::reportJson(result.report), why)) {
            err << "tavimo-cli: " << terminalText(*o.report)
                << ": the report cannot be written: " << why << '\n';
            return 2;
        }
    }
    if (o.strict && !result.report.leftOut.empty()) {
        err << "tavimo-cli: " << result.report.leftOut.size()
            << " trips left out; --strict writes nothing then\n";
        return 1;
    }
    // An empty set would answer every look-up with no train: never by accident, and never in
    // place of a set that is there.
    if (result.report.tripsWritten == 0) {
        // --allow-empty lifts this first refusal only; the second one, for a target that holds
        // files, stands even with --force.
        if (!o.allowEmpty) {
            err << "tavimo-cli: no train to write: " << result.report.emptyReason
                << "; nothing written (--allow-empty writes the empty set)\n";
            return 1;
        }
        if (full) {
            err << "tavimo-cli: no train to write: " << result.report.emptyReason << "; "
                << terminalText(*o.out) << " holds files and is not replaced by an empty set\n";
            return 1;
        }
    }

    // Has to come before writeTimetableSet, as it concerns a set broken off while it is being
    // written.
    gtfs::removeUnfinishedSetOnSignals();
    if (!gtfs::writeTimetableSet(*o.out, result.files, write, error)) {
        err << "tavimo-cli: " << error << '\n';
        return 2;
    }
    // After a successful write `error` may still carry a remark; it is shown and the status stays
    // 0.
    if (!error.empty())
        err << "tavimo-cli: " << error << '\n';
    // The network file is one of the entries of result.files and is named apart: 13 entries read
    // as 12 timetable files and the network file.
    if (result.report.ownNetwork) {
        out << "Wrote " << result.files.size() - 1 << " timetable files and " << kNetworkFileName
            << " to " << terminalText(*o.out) << '\n';
    } else {
        out << "Wrote " << result.files.size() << " timetable files to " << terminalText(*o.out)
            << '\n';
    }
    return 0;
}

}  // namespace

int runImportGtfs(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // isatty speaks of the process's standard error, so its answer counts only when `err` is that
    // stream. A string stream or a redirected file gets no control sequences.
    const bool progress = &err == &std::cerr && isatty(STDERR_FILENO) == 1;
    Options o;
    gtfs::ImportOptions options;
    try {
        o = parseOptions(args);
        if (o.date)
            options.date = parseDay("--date", *o.date);
        if (o.weekOf)
            options.weekOf = parseDay("--week-of", *o.weekOf);
        // Own lines are the default, so the word own needs no branch. Words other than own and
        // built-in are refused, an empty one included.
        options.lines = gtfs::LineSource::Own;
        if (o.lines && *o.lines == "built-in")
            options.lines = gtfs::LineSource::BuiltIn;
        else if (o.lines && *o.lines != "own")
            throw ImportUsageError{"--lines needs own or built-in, not '" + *o.lines + "'"};
        if (o.routeTypes) {
            const auto types = gtfs::parseRouteTypes(*o.routeTypes);
            if (!types) {
                throw ImportUsageError{
                    "--route-types needs numbers and ranges such as 2,100-117, "
                    "not '" +
                    *o.routeTypes + "'"};
            }
            options.railTypes = *types;
        }
    } catch (const ImportUsageError& e) {
        err << "tavimo-cli: " << terminalText(e.message) << "\nTry 'tavimo-cli --help'.\n";
        return 2;
    }
    // Whatever goes wrong on the way (memory running out on a hostile feed among it) ends the
    // import with a message and status 2, never with an abort.
    try {
        // std::bad_alloc derives from std::exception, so its handler must stand first to be
        // reached. Both handlers go on to the shared return below.
        return importGtfs(o, options, out, err, progress);
    } catch (const std::bad_alloc&) {
        err << "tavimo-cli: out of memory reading the feed\n";
    } catch (const std::exception& e) {
        err << "tavimo-cli: " << terminalText(e.what()) << '\n';
    }
    return 2;
}

}  // namespace tavimo::cli
