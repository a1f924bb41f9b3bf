/*
 * Runs one tavimo-cli command and gives back its exit status. run() answers help and version
 * requests itself, then hands the remaining arguments to the function of the command named first.
 * The lookup, lines and check functions read their options through OptionReader before they load
 * or print anything, and a bad command line leaves them as a UsageError that run() turns into a
 * message and a status. A lookup works by driving a windowless form: it sets the form up, fills in
 * its fields, searches, pages, and then prints what the form holds. Results go to `out`, while
 * messages and spelling hints go to `err`, so the two can be piped apart.
 */
#include "cli/cli.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "catalogue/line_station_table.h"
#include "catalogue/station_finder.h"
#include "check/check.h"
#include "cli/help.h"
#include "cli/import_command.h"
#include "cli/output.h"
#include "cli/stations.h"
#include "common/text.h"
#include "search/form_items.h"
#include "search/hour_paging.h"
#include "search/line_resolution.h"
#include "search/plain_form.h"
#include "search/search_form.h"
#include "search/set_network.h"
#include "search/train_search.h"
#include "tavimo_version.h"
#include "timetable/messages.h"
#include "timetable/regular_file.h"
#include "timetable/timetable_files.h"

namespace tavimo::cli {
namespace {

// Thrown for a bad command line and caught in run(), which adds the program name and the help
// hint. The message should therefore be a bare phrase without a line end.
struct UsageError {
    std::string message;
};

// "0..4": the class combo's positions.
std::string classPositions() {
    // Positions count from 0, so the last one is the item count less one: five items give "0..4".
    return "0.." + std::to_string(comboItemCount(Combo::TrainClass) - 1);
}

// "전체, KTX, 새마을, 무궁화" and the last class after `lastSeparator`.
std::string classNames(std::string_view lastSeparator) {
    // Position 0 is written with the word for all classes, so the loop over the class texts starts
    // at 1.
    std::string out = toUtf8(kAllClassesWord);
    for (std::size_t i = 1; i < kTrainClassTexts.size(); ++i) {
        // The separator goes before each name, and the last name gets the caller's: with " or "
        // the list ends "A, B or C".
        out += i + 1 == kTrainClassTexts.size() ? lastSeparator : ", ";
        out += toUtf8(kTrainClassTexts[i]);
    }
    return out;
}

// "HH 00..23, MM one of 00 10 20 30 40 50"
std::string timeChoices() {
    std::string out = "HH ";
    out += toUtf8(kHourTexts.front());
    out += "..";
    out += toUtf8(kHourTexts.back());
    out += ", MM one of";
    for (const std::u16string_view minute : kMinuteTexts) {
        out += ' ';
        out += toUtf8(minute);
    }
    return out;
}

// A name as --from or --to give it: a station's name, or the romanization of exactly one
// station of the network.
std::u16string stationName(const std::string& text, const Network* network) {
    const std::u16string typed = fromUtf8(text);
    // With no network there is nothing to match a romanization against, so the text goes on as
    // typed.
    if (network == nullptr)
        return typed;
    // A name that matches no station, or not exactly one, also stays as typed; the search then
    // judges it and the caller can hint at it.
    const std::optional<std::u16string_view> station = stationOfTypedName(typed, *network);
    return station ? std::u16string(*station) : typed;
}

// The windowless form, with every message box printed as it is shown.
class ConsoleForm final : public PlainForm {
  public:
    // The stream is kept by reference and must outlive the form.
    explicit ConsoleForm(std::ostream& err) : err_(err) {}
    // A form told its folder (--data): the default one is never looked for.
    ConsoleForm(std::ostream& err, std::filesystem::path folder)
        : PlainForm(std::move(folder)), err_(err) {}

    void showMessage(std::u16string_view text,
                     std::optional<std::u16string_view> caption) override {
        // The base class has to run first: the next line reads messages.back(), which is this
        // message only once the base has recorded it. The caption is taken from there because the
        // parameter may be empty.
        PlainForm::showMessage(text, caption);
        err_ << plainText(messages.back().caption) << ": " << plainText(text) << '\n';
    }

  private:
    std::ostream& err_;
};

// An empty optional means the option was not given. A repeated option replaces the earlier value,
// except --then, which adds a step each time.
struct LookupOptions {
    std::optional<std::string> from;
    std::optional<std::string> to;
    int trainClass = 0;
    std::optional<std::pair<int, int>> at;  // hour, minute position
    std::optional<std::string> data;
    std::vector<bool> then;  // true: next, false: prev
    bool json = false;
};

// Takes a position, the word for all classes, or a class text as the combo holds it, tried in that
// order.
int parseClass(const std::string& text) {
    // Just one digit counts as a position; "12" goes on to be looked up as a name and is refused
    // there.
    if (text.size() == 1 && text[0] >= '0' && text[0] - '0' < comboItemCount(Combo::TrainClass))
        return text[0] - '0';
    const std::u16string wanted = fromUtf8(text);
    if (wanted == kAllClassesWord)
        return 0;
    if (const int position = comboPosition(Combo::TrainClass, wanted); position >= 0)
        return position;
    throw UsageError{"unknown train class '" + text + "' (use " + classPositions() + ", " +
                     classNames(" or ") + ")"};
}

// HH:MM with HH an item of the hour combo and MM one of the minute combo; gives the two
// positions.
std::pair<int, int> parseTime(const std::string& text) {
    // The shape is tested before the text is cut, since substr(3, 2) throws on text shorter than
    // three characters. "08:30" looks up "08" and "30"; "8:30" is refused for its length, and
    // "08:35" because 35 is no item of the minute combo.
    const bool shaped = text.size() == 5 && text[2] == ':';
    const int hour = shaped ? comboPosition(Combo::Hour, fromUtf8(text.substr(0, 2))) : -1;
    const int minute = shaped ? comboPosition(Combo::Minute, fromUtf8(text.substr(3, 2))) : -1;
    if (hour < 0 || minute < 0)
        throw UsageError{"bad time '" + text + "' (use HH:MM, " + timeChoices() + ")"};
    return {hour, minute};
}

// The hour is that of the system's time zone, 0 to 23, and the lookup uses it directly as a
// position in the hour combo.
int currentLocalHour() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour;
}

// Walks "--name value" and "--name=value" options.
class OptionReader {
  public:
    // The arguments are viewed, not copied, so they must outlive the reader.
    explicit OptionReader(std::span<const std::string> args) : args_(args) {}

    // Moves to the next option and gives false at the end. After each true the caller must call
    // value() or noValue() once: a value left unread would come up here as an unexpected argument.
    bool next() {
        if (index_ >= args_.size())
            return false;
        const std::string& arg = args_[index_++];
        // The first "--" is skipped and ends the options; whatever follows it, a second "--"
        // included, is then refused below.
        if (arg == "--" && !optionsEnded_) {
            optionsEnded_ = true;
            return next();
        }
        // No command takes operands.
        if (optionsEnded_ || arg.rfind("--", 0) != 0)
            throw UsageError{"unexpected argument '" + arg + "'"};
        // The split is at the first "=", so "--data=/a=b" has the value "/a=b". Without one,
        // substr up to npos keeps the whole argument as the name.
        const std::size_t equals = arg.find('=');
        name_ = arg.substr(0, equals);
        // "--data=" gives an empty value rather than none, so value() returns "" and does not take
        // the next argument.
        inlineValue_ =
            equals == std::string::npos ? std::nullopt : std::optional(arg.substr(equals + 1));
        return true;
    }
    const std::string& name() const { return name_; }
    std::string value() {
        if (inlineValue_)
            return *inlineValue_;
        if (index_ >= args_.size())
            throw UsageError{"option " + name_ + " needs a value"};
        // The next argument is taken whatever it looks like: in "--from --to" the value is "--to".
        // A second call for the same option would use up one argument more.
        return args_[index_++];
    }
    // Refuses "--json=x". A separate word after the flag is not looked at here; next() refuses it.
    void noValue() const {
        if (inlineValue_)
            throw UsageError{"option " + name_ + " takes no value"};
    }

  private:
    std::span<const std::string> args_;
    // Index of the first argument not yet used, moved on by both next() and value().
    std::size_t index_ = 0;
    std::string name_;
    std::optional<std::string> inlineValue_;
    bool optionsEnded_ = false;
};

// The folder of --data: a readable folder, or a usage error that says why not.
std::string dataFolder(const std::string& path) {
    // Tested apart so that "--data=" gets a plain message instead of a system error about an empty
    // path.
    if (path.empty())
        throw UsageError{"--data needs a folder"};
    // The result is an errno value, 0 for a readable folder, which strerror turns into the reason.
    if (const int error = readableFolderError(path); error != 0)
        throw UsageError{"--data " + path + ": " + std::strerror(error)};
    return path;
}

// Writes the form's present state as one line of JSON, so it must be called after the search and
// all paging.
std::string lookupJson(const ConsoleForm& form) {
    std::string out = "{\"list\": [";
    for (std::size_t i = 0; i < form.list.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendJsonString(out, form.list[i]);
    }
    out += "], \"messages\": [";
    for (std::size_t i = 0; i < form.messages.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += "{\"caption\": ";
        appendJsonString(out, form.messages[i].caption);
        out += ", \"text\": ";
        appendJsonString(out, form.messages[i].text);
        out += "}";
    }
    out += "], \"trains\": [";
    // From the cells as stored, where an after-midnight time starts with 3; an arrival that
    // still reads earlier is on a later day.
    constexpr int kMinutesPerHour = 60;
    constexpr int kMinutesPerDay = kHoursPerDay * kMinutesPerHour;
    constexpr int kAfterMidnight = 30;  // a 3HMM cell's hours read as 30 + H
    auto minutesOfDay = [](std::u16string_view cell) {
        // Anything but four digits gives -1, and the train's "minutes" then becomes null.
        if (cell.size() != 4 || std::any_of(cell.begin(), cell.end(),
                                            [](char16_t c) { return c < u'0' || c > u'9'; })) {
            return -1;
        }
        const int hours = (cell[0] - u'0') * 10 + (cell[1] - u'0');
        const int minutes = (cell[2] - u'0') * 10 + (cell[3] - u'0');
        // "3015" is 00:15 after midnight: (30 - 30 + 24) * 60 + 15 = 1455. "2350" is 23 * 60 + 50
        // = 1430, so the two are 25 minutes apart.
        return (cell[0] == u'3' ? hours - kAfterMidnight + kHoursPerDay : hours) * kMinutesPerHour +
               minutes;
    };
    // Slots without a train are skipped, so the comma depends on whether a train has been written,
    // not on the slot's index.
    bool first = true;
    for (const ResultSlot& slot : form.resultSlots) {
        if (!slot.holdsTrain())
            continue;
        if (!first)
            out += ", ";
        first = false;
        out += "{\"number\": ";
        appendJsonString(out, slot.trainNumber);
        out += ", \"departure\": ";
        appendJsonString(out, displayTime(slot.departureKey));
        out += ", \"arrival\": ";
        appendJsonString(out, displayTime(slot.arrival));
        out += ", \"label\": ";
        appendJsonString(out, slot.label);
        out += ", \"departureKey\": ";
        appendJsonString(out, slot.departureKey);
        out += ", \"minutes\": ";
        const int departs = minutesOfDay(slot.departureKey);
        int arrives = minutesOfDay(slot.arrival);
        if (departs >= 0 && arrives >= 0) {
            // From "2350" (1430) to "0010" (10) one day is added: 1450 - 1430 = 20 minutes. It is
            // a loop because a departure of "3015" (1455) with that arrival needs two days. Equal
            // times give 0.
            while (arrives < departs)
                arrives += kMinutesPerDay;
            out += std::to_string(arrives - departs);
        } else {
            out += "null";
        }
        out += "}";
    }
    out += "]}\n";
    return out;
}

// Gives 0 when the form has found a train and 1 when it has not.
int runLookup(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    LookupOptions options;
    OptionReader reader(args);
    while (reader.next()) {
        const std::string& name = reader.name();
        if (name == "--from") {
            options.from = reader.value();
        } else if (name == "--to") {
            options.to = reader.value();
        } else if (name == "--class") {
            options.trainClass = parseClass(reader.value());
        } else if (name == "--at") {
            options.at = parseTime(reader.value());
        } else if (name == "--data") {
            options.data = dataFolder(reader.value());
        } else if (name == "--then") {
            const std::string step = reader.value();
            if (step != "next" && step != "prev") {
                throw UsageError{"--then takes next or prev, not '" + step + "'"};
            }
            options.then.push_back(step == "next");
        } else if (name == "--json") {
            reader.noValue();
            options.json = true;
        } else {
            throw UsageError{"unknown option " + name + " for lookup"};
        }
    }
    // This asks whether the options were given, not whether they hold text: "--from=" passes.
    if (!options.from || !options.to)
        throw UsageError{"lookup needs --from and --to"};

    auto form = options.data
                    ? std::make_unique<ConsoleForm>(err, std::filesystem::path(*options.data))
                    : std::make_unique<ConsoleForm>(err);
    // Without --at the search starts at the current hour and the first minute item.
    const auto [hour, minute] = options.at.value_or(std::pair{currentLocalHour(), 0});
    // The form is set up before the options are written into it, so that its initial state cannot
    // replace them.
    initialUpdate(*form, hour);
    // May be null. The search still runs then, with the names as typed, and the hints at the end
    // are left out.
    const Network* network = networkOf(*form).network();
    form->departureEdit = stationName(*options.from, network);
    form->arrivalEdit = stationName(*options.to, network);
    form->selectPosition(Combo::TrainClass, options.trainClass);
    form->selectPosition(Combo::Hour, hour);
    form->selectPosition(Combo::Minute, minute);

    runSearch(*form);
    // Each step pages from where the one before it ended, so the steps run in the order they were
    // typed.
    for (const bool next : options.then) {
        if (next) {
            pageNext(*form);
        } else {
            pagePrevious(*form);
        }
    }

    if (options.json) {
        // The messages in the JSON have also been printed to `err` already, at the moment the form
        // showed them.
        out << lookupJson(*form);
    } else {
        for (const std::u16string& line : form->list)
            out << plainText(line) << '\n';
    }
    // The hints are given the text as typed, not the name it was resolved to, and go to `err` so
    // that the JSON on `out` stays whole.
    if (network != nullptr) {
        hintUnknownStation(*options.from, err, *network);
        hintUnknownStation(*options.to, err, *network);
    }
    return form->trainFound ? 0 : 1;
}

// Prints one row for each file in the reading plan: direction, two-digit line number and line
// name. Gives 1 when the network did not load or no line is found.
int runLines(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> data;
    OptionReader reader(args);
    while (reader.next()) {
        if (reader.name() == "--from") {
            from = reader.value();
        } else if (reader.name() == "--to") {
            to = reader.value();
        } else if (reader.name() == "--data") {
            data = dataFolder(reader.value());
        } else {
            throw UsageError{"unknown option " + reader.name() + " for lines"};
        }
    }
    if (!from || !to)
        throw UsageError{"lines needs --from and --to"};

    // Kept in a local for the whole function, because the network used below is reached through a
    // pointer obtained from it.
    const SetNetwork set =
        loadSetNetwork(data ? std::filesystem::path(*data) : defaultTimetableFolder());
    const Network* network = set.network();
    if (network == nullptr) {
        err << toUtf8(kInfoCaption) << ": " << plainText(fromUtf8(set.faultText())) << '\n';
        return 1;
    }
    const LineMasks masks =
        findLines(stationName(*from, network), stationName(*to, network), *network);
    // A line found in just one direction is enough to go on; the message is for when both masks
    // are empty.
    if (masks.up == 0 && masks.down == 0) {
        err << toUtf8(kInfoCaption) << ": " << toUtf8(message::kNoLine) << '\n';
        hintUnknownStation(*from, err, *network);
        hintUnknownStation(*to, err, *network);
        return 1;
    }
    for (const TimetableFileId& file : ReadingPlan(masks.up, masks.down)) {
        out << directionName(file.direction) << ' ' << toUtf8(twoDigits(file.line)) << ' '
            << plainText(network->lineName(file.line)) << '\n';
    }
    return 0;
}

// Warnings alone leave the status at 0; a single error makes it 1.
int runCheck(std::span<const std::string> args, std::ostream& out) {
    std::optional<std::string> data;
    OptionReader reader(args);
    while (reader.next()) {
        if (reader.name() == "--data") {
            data = dataFolder(reader.value());
        } else {
            throw UsageError{"unknown option " + reader.name() + " for check"};
        }
    }
    const std::filesystem::path folder =
        data ? std::filesystem::path(*data) : defaultTimetableFolder();
    return check::checkFolder(folder, out).errors > 0 ? 1 : 0;
}

}  // namespace

// args[0] is the command, not the program's name. Only UsageError is caught here; other exceptions
// pass to the caller.
int run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty())
            throw UsageError{"no command given"};
        const std::string& command = args[0];
        const bool isHelp = command == "--help" || command == "-h" || command == "help";
        const bool isVersion = command == "--version" || command == "-V";
        if (isHelp || isVersion) {
            // --help and --version in any order; help wins, for the command it names if any.
            bool help = isHelp;
            const CommandHelp* named = nullptr;
            // One command name is accepted among the flags: "help lookup" shows that command's
            // help, while in "help lookup lines" the second name is refused.
            for (const std::string& arg : args.subspan(1)) {
                if (arg == "--help" || arg == "-h") {
                    help = true;
                } else if (arg == "--version" || arg == "-V") {
                    continue;
                } else if (named == nullptr && (named = findCommandHelp(arg)) != nullptr) {
                    continue;
                } else {
                    throw UsageError{"unexpected argument '" + arg + "'"};
                }
            }
            // A command name makes sense only with help: "--version lookup" is an error, but
            // "--version lookup --help" prints the usage of lookup.
            if (named != nullptr && !help)
                throw UsageError{"unexpected argument '" + named->name + "'"};
            if (named != nullptr)
                out << commandUsage(*named);
            else if (help)
                out << programUsage();
            else
                out << "tavimo-cli " << TAVIMO_VERSION << '\n';
            return 0;
        }
        const CommandHelp* known = findCommandHelp(command);
        if (known == nullptr)
            throw UsageError{"unknown command '" + command + "'"};
        const auto rest = args.subspan(1);
        // Help is looked for before the command reads its options, so it wins even beside a wrong
        // option, and in "--from --help" it is not taken as a value. "--from=--help" and anything
        // after "--" are left to the command.
        for (const std::string& arg : rest) {
            if (arg == "--")
                break;
            if (arg == "--help" || arg == "-h") {
                out << commandUsage(*known);
                return 0;
            }
        }
        if (command == "lookup")
            return runLookup(rest, out, err);
        if (command == "lines")
            return runLines(rest, out, err);
        if (command == "check")
            return runCheck(rest, out);
        if (command == "stations") {
            // This parser returns its error as a string instead of throwing, so it is turned into
            // a UsageError here to be reported like the others.
            const auto request = readStationsArgs(rest);
            if (const auto* problem = std::get_if<std::string>(&request))
                throw UsageError{*problem};
            // Copied because `request` is const and the folder is replaced by the checked one.
            StationsRequest stations = std::get<StationsRequest>(request);
            if (stations.data)
                stations.data = dataFolder(*stations.data);
            return printStations(stations, out, err);
        }
        // Reached by every known command not tested above, so a command added to the help table
        // needs its own branch before this line or it would run the import.
        return runImportGtfs(rest, out, err);
    } catch (const UsageError& error) {
        err << "tavimo-cli: " << error.message << "\nTry 'tavimo-cli --help'.\n";
        return kUsageErrorStatus;
    }
}

}  // namespace tavimo::cli
