#include "cli/import_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "gtfs/csv_table.h"
#include "gtfs/feed_source.h"
#include "gtfs/importer.h"
#include "gtfs/set_writer.h"

namespace tavimo::cli {

namespace {

struct ImportUsageError {
    std::string message;
};

struct Options {
    std::optional<std::string> feed;
    std::optional<std::string> out;
    std::optional<std::string> date;
    std::optional<std::string> weekOf;
    std::optional<std::string> stations;
    std::optional<std::string> report;
    std::optional<std::string> routeTypes;
    bool force = false;
    bool strict = false;
    bool allowEmpty = false;
};

int parseDay(const std::string& option, const std::string& text) {
    int day = 0;
    const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
    if (!shaped || !gtfs::parseDate(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2), day))
        throw ImportUsageError{option + " needs a date YYYY-MM-DD, not '" + text + "'"};
    return day;
}

Options parseOptions(std::span<const std::string> args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t equals = arg.find('=');
        const std::string name = arg.rfind("--", 0) == 0 ? arg.substr(0, equals) : arg;
        auto value = [&]() -> std::string {
            if (arg.rfind("--", 0) == 0 && equals != std::string::npos)
                return arg.substr(equals + 1);
            if (i + 1 >= args.size())
                throw ImportUsageError{"option " + name + " needs a value"};
            return args[++i];
        };
        auto flag = [&](bool& target) {
            if (equals != std::string::npos)
                throw ImportUsageError{"option " + name + " takes no value"};
            target = true;
        };
        if (name == "--out") {
            o.out = value();
        } else if (name == "--date") {
            o.date = value();
        } else if (name == "--week-of") {
            o.weekOf = value();
        } else if (name == "--stations") {
            o.stations = value();
        } else if (name == "--report") {
            o.report = value();
        } else if (name == "--route-types") {
            o.routeTypes = value();
        } else if (name == "--allow-empty") {
            flag(o.allowEmpty);
        } else if (name == "--force") {
            flag(o.force);
        } else if (name == "--strict") {
            flag(o.strict);
        } else if (arg.rfind("--", 0) == 0) {
            throw ImportUsageError{"unknown option " + name + " for import-gtfs"};
        } else if (!o.feed) {
            o.feed = arg;
        } else {
            throw ImportUsageError{"unexpected argument '" + arg + "'"};
        }
    }
    if (!o.feed || o.feed->empty())
        throw ImportUsageError{"import-gtfs needs a FEED (a .zip or a folder)"};
    if (!o.out || o.out->empty())
        throw ImportUsageError{"import-gtfs needs --out DIR"};
    if (o.date && o.weekOf)
        throw ImportUsageError{"--date and --week-of exclude each other"};
    return o;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw gtfs::FeedError(path, 0, 0, "cannot be read");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The report file can be written: a file there, or a folder to make it in. Nothing is created.
bool reportWritable(const std::string& path, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || access(path.c_str(), W_OK) != 0) {
            error = path + ": the report cannot be written there";
            return false;
        }
        return true;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = path + ": the report cannot be written there";
        return false;
    }
    return true;
}

// A line on the terminal that rewrites itself, once the import has taken a moment.
class ProgressLine {
  public:
    ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
    ~ProgressLine() { clear(); }

    void show(const std::string& file, std::uint64_t done, std::uint64_t total) {
        if (!enabled_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::milliseconds(500) ||
            now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        std::string line = "Reading " + file;
        if (total > 0)
            line += ": " + std::to_string(done * 100 / total) + "%";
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

int runImportGtfs(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const bool progress = &err == &std::cerr && isatty(STDERR_FILENO) == 1;
    Options o;
    gtfs::ImportOptions options;
    try {
        o = parseOptions(args);
        if (o.date)
            options.date = parseDay("--date", *o.date);
        if (o.weekOf)
            options.weekOf = parseDay("--week-of", *o.weekOf);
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
        err << "tavimo-cli: " << e.message << "\nTry 'tavimo-cli --help'.\n";
        return 2;
    }

    // Everything that can be checked before the feed is read.
    gtfs::WriteOptions write;
    write.replace = o.force;
    std::string error;
    bool full = false;
    if (!gtfs::checkSetTarget(*o.out, write, full, error) ||
        (o.report && !reportWritable(*o.report, error))) {
        err << "tavimo-cli: " << error << '\n';
        return 2;
    }

    gtfs::ImportResult result;
    try {
        if (o.stations)
            options.stations = gtfs::readStationsFile(*o.stations, readWhole(*o.stations));
        const std::unique_ptr<gtfs::FeedSource> source = gtfs::openFeed(*o.feed);
        ProgressLine line(err, progress);
        result = gtfs::importFeed(*source, options,
                                  [&](const std::string& file, std::uint64_t done,
                                      std::uint64_t total) { line.show(file, done, total); });
    } catch (const gtfs::FeedError& e) {
        err << "tavimo-cli: " << e.what() << '\n';
        return 2;
    } catch (const gtfs::OutsideCalendar& e) {
        err << "tavimo-cli: " << e.what() << '\n';
        return 2;
    }

    err << gtfs::reportSummary(result.report);
    if (o.report) {
        std::ofstream json(*o.report, std::ios::binary | std::ios::trunc);
        json << gtfs::reportJson(result.report);
        json.close();
        if (!json) {
            err << "tavimo-cli: " << *o.report << ": the report cannot be written\n";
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
        if (!o.allowEmpty) {
            err << "tavimo-cli: no train to write: " << result.report.emptyReason
                << "; nothing written (--allow-empty writes the empty set)\n";
            return 1;
        }
        if (full) {
            err << "tavimo-cli: no train to write: " << result.report.emptyReason << "; " << *o.out
                << " holds files and is not replaced by an empty set\n";
            return 1;
        }
    }

    gtfs::removeUnfinishedSetOnSignals();
    if (!gtfs::writeTimetableSet(*o.out, result.files, write, error)) {
        err << "tavimo-cli: " << error << '\n';
        return 2;
    }
    if (!error.empty())
        err << "tavimo-cli: " << error << '\n';
    out << "Wrote " << result.files.size() << " timetable files to " << *o.out << '\n';
    return 0;
}

}  // namespace tavimo::cli
