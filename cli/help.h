#pragma once
// What tavimo-cli says about itself: its commands, their options and exit statuses. The usage
// text of --help, each command's own --help and the man page are all formed from these tables,
// so that they cannot tell different stories.

#include <string>
#include <string_view>
#include <vector>

namespace tavimo::cli {

struct OptionHelp {
    std::string option;  // "--from NAME", "--json"; a FEED or QUERY operand as itself
    std::string text;    // one paragraph, wrapped where it is printed
};

struct CommandHelp {
    std::string name;                   // "lookup"
    std::vector<std::string> synopsis;  // the words after the command, e.g. "--from NAME"
    std::string summary;                // one line: what the command does
    std::string description;            // paragraphs separated by "\n\n"
    std::vector<OptionHelp> options;    // in the order the usage names them
    std::vector<std::pair<int, std::string>> exitStatus;
};

// The option's name alone: "--from" of "--from NAME", "--then" of "--then next|prev"; empty
// for an operand.
std::string optionName(std::string_view option);
// Whether the option takes a value (it names one after a blank).
bool optionTakesValue(std::string_view option);

// Every command, in the order the usage lists them.
const std::vector<CommandHelp>& commandHelps();
// The command of that name, or nullptr.
const CommandHelp* findCommandHelp(std::string_view name);

// tavimo-cli --help: every command's synopsis and summary, and what they share.
std::string programUsage();
// tavimo-cli COMMAND --help: the command's synopsis, description, options and exit statuses.
std::string commandUsage(const CommandHelp& command);
// The manual page tavimo-cli(1) in roff, dated `date` ("2026-12-19").
std::string manPage(std::string_view version, std::string_view date);

// Where the timetables are read from, as --help and the man page say it.
extern const std::string_view kTimetableFolders;

}  // namespace tavimo::cli
