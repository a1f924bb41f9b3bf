#include "cli/import_command.h"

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
#include "timetable/timetable_file.h"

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
    bool force = false;
    bool strict = false;
    bool outIsUserSet = false;  // --out not given: the user's own set
};

int parseDay(const std::string& option, const std::string& text) {
    int day = 0;
    const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
    if (!shaped || !gtfs::parseDate(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2), day))
        throw ImportUsageError{option + " needs a date YYYY-MM-DD, not '" + text + "'"};
    return day;
}

// The options of import-gtfs, the one list the parser, --help, the man page and the shell
// completion take them from.
const std::vector<OptionHelp>& importOptions() {
    static const std::vector<OptionHelp> options = {
        {"FEED",
         "the GTFS feed: a .zip (its files may sit in a folder inside it) or a folder of "
         "the .txt files"},
        {"--out DIR",
         "the timetable folder to write (default: the user's own set, "
         "$XDG_DATA_HOME/tavimo/TimeData or ~/.local/share/tavimo/TimeData, which both "
         "programs then read first)"},
        {"--date YYYY-MM-DD", "writes the trains of that day, each as running daily"},
        {"--week-of YYYY-MM-DD",
         "reads the running days over the seven days from that date (default: the first "
         "Monday-to-Sunday week the calendar covers whole)"},
        {"--stations FILE",
         "maps stops by hand: a CSV with the header stop_id,station and, per row, a stop and a "
         "station's name or code"},
        {"--report FILE.json", "writes the whole report as JSON"},
        {"--force", "replaces an existing set; the old one stays whole if anything fails"},
        {"--strict", "writes nothing, with exit status 1, when any trip was left out"},
    };
    return options;
}

const OptionHelp* findImportOption(std::string_view name) {
    for (const OptionHelp& option : importOptions()) {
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

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw gtfs::FeedError(path, 0, 0, "cannot be read");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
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

CommandHelp importGtfsHelp() {
    CommandHelp help{"import-gtfs",
                     {},
                     "writes a GTFS feed as a timetable folder",
                     "Reads a published GTFS feed (stops.txt, routes.txt, trips.txt, "
                     "stop_times.txt, calendar.txt and/or calendar_dates.txt) and writes the "
                     "trains it can map as a timetable folder of all 56 files, which tavimo and "
                     "tavimo-cli read unchanged. The set is written as a new folder beside DIR "
                     "and renamed into place only when complete: an existing non-empty DIR is "
                     "refused unless --force; a failed or interrupted import leaves no partial "
                     "folder. The same feed and options always give the same bytes. A report "
                     "of what was mapped and left out goes to standard error.",
                     importOptions(),
                     {{0, "the set was written"},
                      {1, "with --strict, a trip was left out; nothing was written"},
                      {2,
                       "a usage error, a feed that cannot be read (the message names file, "
                       "line and column) or a set that cannot be written"}}};
    for (const OptionHelp& option : importOptions()) {
        std::string word = option.option;
        if (word == "--date YYYY-MM-DD")
            word = "[--date YYYY-MM-DD | --week-of YYYY-MM-DD]";
        else if (word.starts_with("--week-of"))
            continue;
        else if (word != "FEED")
            word = "[" + word + "]";
        help.synopsis.push_back(word);
    }
    return help;
}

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
    } catch (const ImportUsageError& e) {
        err << "tavimo-cli: " << e.message << "\nTry 'tavimo-cli --help'.\n";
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

    if (o.outIsUserSet) {
        // The folders above the user's set may not exist yet on a new account.
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::path(*o.out).parent_path(), made);
        if (made) {
            err << "tavimo-cli: " << std::filesystem::path(*o.out).parent_path().string() << ": "
                << made.message() << '\n';
            return 2;
        }
    }
    gtfs::removeUnfinishedSetOnSignals();
    gtfs::WriteOptions write;
    write.replace = o.force;
    std::string error;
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
