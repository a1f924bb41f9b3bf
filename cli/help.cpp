/*
 * Forms the --help texts and the man page out of one list of command descriptions, which is built
 * once and then only read. Plain text goes through a word wrapper that counts display columns, so
 * that Hangul lines up; the man page takes the same strings through roff escaping and leaves the
 * filling of lines to roff. Two small readers of the option strings let a parser learn from these
 * tables what an option is called and whether it takes a value. A changed entry can therefore
 * change what is accepted as well as what is printed.
 */
#include "cli/help.h"

#include <algorithm>

#include "cli/import_help.h"
#include "common/text.h"
#include "search/form_items.h"

namespace tavimo::cli {

// One paragraph without line breaks: wrap() splits at blanks only and would carry a newline along
// as part of a word. The usages wrap it and manPage escapes it for roff, so it holds no roff
// markup. It has external linkage although it is const, because the header declares it extern.
const std::string_view kTimetableFolders =
    "The timetables are read from the first of: the folder given with --data; "
    "$XDG_DATA_HOME/tavimo/TimeData (~/.local/share/tavimo/TimeData where XDG_DATA_HOME is "
    "not set), the user's own set, when it exists; TimeData beside the program, the set "
    "installed with it.";

namespace {

constexpr std::size_t kWidth = 79;
// The column where explanations start. An option shares the line with its text when two blanks
// before it and two after it still fit. That allows 14 characters: --data DIR (10) fits, --then
// next|prev (16) gets a line to itself.
constexpr std::size_t kOptionColumn = 18;

// "전체, KTX, 새마을, 무궁화 or 통일호"
std::string classNames() {
    // The first item is written from kAllClassesWord and the loop starts at 1, so
    // kTrainClassTexts[0] is not read. The last name is joined by " or ", the ones before it by
    // commas.
    std::string out = toUtf8(kAllClassesWord);
    for (std::size_t i = 1; i < kTrainClassTexts.size(); ++i) {
        out += i + 1 == kTrainClassTexts.size() ? " or " : ", ";
        out += toUtf8(kTrainClassTexts[i]);
    }
    return out;
}

std::string minuteSteps() {
    std::string out;
    for (const std::u16string_view minute : kMinuteTexts) {
        if (!out.empty())
            out += ' ';
        out += toUtf8(minute);
    }
    return out;
}

// Shared by the commands that read a folder. Its option string is more than display text:
// commandUsage compares it with "--data DIR" to decide whether to add the paragraph on folders, so
// the two must change together.
const OptionHelp kDataOption{
    "--data DIR",
    "the timetable folder, holding UpData_NN.txt and DownData_NN.txt and, for a set with a "
    "network of its own, Network.txt (default: the user's own set where it exists, else the "
    "set installed with the program; see FILES)"};
const OptionHelp kJsonOption{"--json", "prints one JSON object instead of lines of text"};

// The order here is the order of the usage, of the man page's synopsis and of its sections. The
// texts that name classes, hours and minutes are formed from the form's own item tables, so they
// follow when an item is added there. A blank inside an option string has a meaning:
// optionTakesValue takes it as the sign of a value.
std::vector<CommandHelp> buildCommands() {
    std::vector<CommandHelp> commands;
    // Items are numbered from 0, so the highest number is one less than their count: five items
    // give the range 0..4.
    const std::string lastClass = std::to_string(comboItemCount(Combo::TrainClass) - 1);
    commands.push_back(
        {"lookup",
         {"--from NAME", "--to NAME", "[--class CLASS]", "[--at HH:MM]", "[--data DIR]",
          "[--then next|prev]...", "[--json]"},
         "lists the earliest seven trains from one station to another",
         "Behaves as a freshly started form: types the two names into the station edits, "
         "selects class, hour and minute, runs one look-up as the 조회하기 button does, then "
         "presses 다음 (next) or 이전 (prev) for every --then. The result list goes to standard "
         "output line by line, every message box to standard error as CAPTION: TEXT; bytes of "
         "a timetable that are not printable text are shown as \\xNN. For a name that is no "
         "station, a last line on standard error names the nearest ones.",
         {{"--from NAME",
           "the departure station: its name, or its romanization when that names one station "
           "only (seoul, Dong-daegu; case and hyphens do not matter)"},
          {"--to NAME", "the arrival station, as --from"},
          {"--class CLASS", "the train class: 0.." + lastClass + ", or " + classNames() +
                                " (default " + toUtf8(kAllClassesWord) + ")"},
          {"--at HH:MM", "the start time: HH " + toUtf8(kHourTexts.front()) + ".." +
                             toUtf8(kHourTexts.back()) + ", MM one of " + minuteSteps() +
                             " (default: this hour, :00)"},
          kDataOption,
          {"--then next|prev",
           "afterwards, pages on by the hour (next, 다음) or back (prev, 이전); may be given "
           "again"},
          {kJsonOption.option,
           "prints one JSON object with the list, the messages and the "
           "trains, each with its travel time in minutes"}},
         {{0, "trains were listed"},
          {1, "no train was listed"},
          {2, "a usage error"},
          {3, "the output could not be written"}}});
    commands.push_back({"lines",
                        {"--from NAME", "--to NAME", "[--data DIR]"},
                        "lists the timetable files a look-up would read",
                        "Prints the timetable files a look-up from NAME to NAME reads, in the "
                        "order it reads them, one a line as DIRECTION LINE NAME (Down 16 KTXKB).",
                        {{"--from NAME", "the departure station, as for lookup"},
                         {"--to NAME", "the arrival station, as for lookup"},
                         kDataOption},
                        {{0, "a line serves the pair"},
                         {1, "no line serves it"},
                         {2, "a usage error"},
                         {3, "the output could not be written"}}});
    commands.push_back(
        {"check",
         {"[--data DIR]"},
         "reports the problems of a timetable folder",
         "Reads all 56 timetable files of the folder by the reader's own rules (for a set with "
         "a network of its own, its Network.txt first, then the files of its lines) and prints "
         "each problem as FILE:LINE:COLUMN: error|warning: message, then a summary.",
         {kDataOption},
         {{0, "no error (warnings allowed)"},
          {1, "an error"},
          {2, "a usage error"},
          {3, "the output could not be written"}}});
    commands.push_back(
        {"stations",
         {"[--data DIR]", "[--json]", "[QUERY]"},
         "lists the station names a look-up knows",
         "Lists the station names a look-up knows, each with its code and the lines that stop "
         "there (동대구 0015 00 경부선, 05 대구선, ...). QUERY is a part of the name (대구 "
         "finds 대구 and 동대구), its initial consonants (ㄷㄷㄱ finds 동대구) or a part of its "
         "romanization (busan, Dong-daegu; case and hyphens do not matter); names that begin "
         "with it come first. When nothing matches so, the names within two Hangul letters of "
         "QUERY are listed, the nearest first (서을 finds 서울).",
         {{"QUERY", "what the names are to match; without it, every station"},
          kDataOption,
          kJsonOption},
         {{0, "a station matched"},
          {1, "no station matched"},
          {2, "a usage error"},
          {3, "the output could not be written"}}});
    // This entry comes ready-made from import_help.h; being appended last, it stands at the end of
    // the listings.
    commands.push_back(importGtfsHelp());
    return commands;
}

// Display columns of UTF-8 text: Hangul takes two.
std::size_t columns(std::string_view text) {
    std::size_t width = 0;
    // The three wide ranges are the leading consonants, the single letters as typed in a query
    // such as ㄷㄷㄱ, and whole syllables. Bytes would not do as a measure: 동대구 KTX has 13 bytes in
    // UTF-8 but takes 3 x 2 + 1 + 3 = 10 columns.
    const std::u16string units = fromUtf8(text);
    for (const char16_t c : units) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x3130 && c <= 0x318F) ||
                          (c >= 0xAC00 && c <= 0xD7A3);
        width += wide ? 2 : 1;
    }
    return width;
}

// Stands for a blank that wrap() does not break at.
constexpr char kNoBreak = '\x01';

// Words of `text` in lines of at most kWidth columns, each line after the first (and the first
// when `first` is empty) starting with `indent` blanks.
std::string wrap(std::string_view text, std::string first, std::size_t indent) {
    // Greedy: a word joins the current line when the line, a blank and the word stay within
    // kWidth, else it opens the next line. A word too wide for a line is put down whole, as a
    // break is made only after a line has a word. Runs of blanks count as one, and an empty text
    // still yields `first` and a newline.
    std::string out;
    std::string line = std::move(first);
    bool lineHasWord = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // Where no further blank follows, find gives npos and the word ends with the text; `at`
        // then becomes size + 1, which ends the loop.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (lineHasWord && columns(line) + 1 + columns(word) > kWidth) {
            out += line + '\n';
            line.assign(indent, ' ');
            lineHasWord = false;
        }
        // The first word gets no separating blank, so a `first` that is as long as the indent or
        // longer must bring its own gap at its end. A shorter one is padded up to the indent here.
        if (lineHasWord)
            line += ' ';
        else if (line.size() < indent)
            line.resize(indent, ' ');
        line += word;
        lineHasWord = true;
    }
    out += line + '\n';
    std::replace(out.begin(), out.end(), kNoBreak, ' ');
    return out;
}

std::string synopsisLines(const CommandHelp& command) {
    // An option and its value must not be parted at a line end, so the blank inside --from NAME
    // becomes kNoBreak and wrap() sees one word. Further lines begin under the first option: for
    // lookup the head has 2 + 10 + 1 + 6 = 19 characters, which gives an indent of 20.
    std::string head = "  tavimo-cli ";
    head += command.name;
    std::string words;
    for (std::string word : command.synopsis) {
        if (!words.empty())
            words += ' ';
        std::replace(word.begin(), word.end(), ' ', kNoBreak);
        words += word;
    }
    const std::size_t indent = head.size() + 1;
    return wrap(words, head + ' ', indent);
}

std::string optionLines(const std::vector<OptionHelp>& options) {
    std::string out;
    for (const OptionHelp& option : options) {
        std::string first = "  " + option.option;
        // Too long to leave a gap of two: the option goes on a line alone and its text starts on
        // the next. With `first` cleared, the resize below yields 18 blanks, so the text begins at
        // the same column in both cases.
        if (first.size() + 2 > kOptionColumn) {
            out += first + '\n';
            first.clear();
        }
        first.resize(kOptionColumn, ' ');
        out += wrap(option.text, first, kOptionColumn);
    }
    return out;
}

// Held apart from the commands' own tables: programUsage, commandUsage and manPage add these
// themselves, so a command's entry need not repeat them.
const std::vector<OptionHelp> kCommonOptions = {
    {"--help", "prints the help of tavimo-cli, or of the command it follows, and exits"},
    {"--",
     "ends the options: what follows is an operand (a QUERY or FEED), even when it "
     "begins with -"}};

std::string exitLines(const std::vector<std::pair<int, std::string>>& statuses) {
    // The indent of 5 is two blanks, a one-digit status and two blanks. A status of two digits
    // would need a wider indent for its further lines to line up.
    std::string out = "Exit status:\n";
    for (const auto& [status, meaning] : statuses)
        out += wrap(meaning, "  " + std::to_string(status) + "  ", 5);
    return out;
}

// roff: a text line, with the characters roff reads as its own escaped.
std::string roffText(std::string_view text) {
    // A backslash starts an escape in roff, and a bare hyphen may be set as a typographic one,
    // which spoils a command copied from the page. Both are therefore written as escapes:
    // --at=08:00 becomes \-\-at=08:00.
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // roff takes a line that begins with a dot or an apostrophe as a request and does not print
    // it; the zero-width \& in front prevents that. Only the very start is looked at, so `text`
    // should be a single line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// A synopsis word or an option in roff: option names in bold, values in italics.
std::string roffWords(std::string_view words) {
    std::string out;
    // There are three kinds of run: hyphens and small letters make a bold one, a capital starts an
    // italic one that lasts until a blank, bracket or bar, and other characters pass singly. [--at
    // HH:MM] gives a plain bracket, bold --at, a blank, italic HH:MM and the closing bracket. In
    // next|prev both words come out bold, as they are typed literally.
    std::size_t i = 0;
    while (i < words.size()) {
        const char c = words[i];
        std::size_t end = i + 1;
        if (c == '-' || (c >= 'a' && c <= 'z')) {
            while (end < words.size() &&
                   (words[end] == '-' || (words[end] >= 'a' && words[end] <= 'z')))
                ++end;
            out += "\\fB" + roffText(words.substr(i, end - i)) + "\\fR";
        } else if (c >= 'A' && c <= 'Z') {
            while (end < words.size() && words[end] != ' ' && words[end] != ']' &&
                   words[end] != '|' && words[end] != '[')
                ++end;
            out += "\\fI" + roffText(words.substr(i, end - i)) + "\\fR";
        } else {
            out += roffText(words.substr(i, 1));
        }
        i = end;
    }
    return out;
}

std::string roffParagraphs(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    // With <= an empty text still passes once and yields one .PP. After the last paragraph `end`
    // is the size and `at` goes two beyond it, which ends the loop.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find("\n\n", at), text.size());
        out += ".PP\n" + roffText(text.substr(at, end - at)) + '\n';
        at = end + 2;
    }
    return out;
}

}  // namespace

std::string optionName(std::string_view option) {
    // An operand such as QUERY has no leading hyphen and gives an empty name, so a caller that
    // searches by name must not search for an empty one. Where there is no blank, find returns
    // npos and substr takes the whole string: --json stays --json.
    if (!option.starts_with("-"))
        return {};
    return std::string(option.substr(0, option.find(' ')));
}

bool optionTakesValue(std::string_view option) {
    // The blank in the table entry is the whole test: --data DIR takes a value, --json does not.
    // An entry with a blank for another reason would make a parser ask for a value.
    return option.starts_with("-") && option.find(' ') != std::string_view::npos;
}

const std::vector<CommandHelp>& commandHelps() {
    // Built at the first call, since buildCommands copies namespace-scope strings that exist only
    // after start-up initialisation; a static initialiser in another source file must not call
    // this. Later calls return the same vector, and pointers into it stay valid until the program
    // ends.
    static const std::vector<CommandHelp> commands = buildCommands();
    return commands;
}

const CommandHelp* findCommandHelp(std::string_view name) {
    // The match is exact and case-sensitive. The pointer leads into the static list, so the caller
    // does not own it.
    for (const CommandHelp& command : commandHelps()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

std::string programUsage() {
    std::string out = "Usage:\n";
    for (const CommandHelp& command : commandHelps())
        out += synopsisLines(command);
    out += "  tavimo-cli COMMAND --help\n  tavimo-cli --help | --version | -V\n\n";
    out += "Commands:\n";
    for (const CommandHelp& command : commandHelps()) {
        std::string first = "  " + command.name;
        // A name of up to 15 characters keeps a gap before its summary (2 + 15 + 1 = 18); resize
        // would cut one of more than 16.
        first.resize(kOptionColumn, ' ');
        out += wrap(command.summary, first, kOptionColumn);
    }
    out += "\nOptions:\n";
    out += optionLines(kCommonOptions);
    // The version option belongs to the program and not to a command, so it is added here and kept
    // out of kCommonOptions.
    out += optionLines({{"--version, -V", "prints the version and exits"}});
    out += '\n';
    out += wrap(kTimetableFolders, "", 0);
    out += "\n";
    out += wrap(
        "Each command's options and exit statuses: tavimo-cli COMMAND --help, or man "
        "tavimo-cli.",
        "", 0);
    return out;
}

std::string commandUsage(const CommandHelp& command) {
    std::string out = "Usage:\n" + synopsisLines(command) + '\n';
    // Each paragraph is wrapped by itself, because wrap() does not know line breaks, and a blank
    // line follows it.
    std::size_t at = 0;
    const std::string_view text = command.description;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find("\n\n", at), text.size());
        out += wrap(text.substr(at, end - at), "", 0) + '\n';
        at = end + 2;
    }
    out += "Options:\n" + optionLines(command.options) + optionLines(kCommonOptions) + '\n';
    if (std::any_of(command.options.begin(), command.options.end(),
                    [](const OptionHelp& option) { return option.option == "--data DIR"; })) {
        out += wrap(kTimetableFolders, "", 0) + '\n';
    }
    out += exitLines(command.exitStatus);
    return out;
}

std::string manPage(std::string_view version, std::string_view date) {
    // Table strings and prose go through roffText, roffWords or roffParagraphs. Literals with font
    // changes such as \fI are appended as they are, because escaping would print their
    // backslashes. `version` and `date` enter the header unescaped and inside quotes, so neither
    // may hold a quote or a backslash. roff knows a macro only at the start of a line, hence the
    // newline at the end of each piece.
    std::string out = ".TH TAVIMO\\-CLI 1 \"" + std::string(date) + "\" \"tavimo-cli " +
                      std::string(version) + "\" \"User Commands\"\n";
    out +=
        ".SH NAME\ntavimo\\-cli \\- look up intercity trains of the Korean rail network "
        "offline\n";
    out += ".SH SYNOPSIS\n";
    for (const CommandHelp& command : commandHelps()) {
        // The .br starts each synopsis on a new line; without it roff would fill the commands into
        // one running paragraph.
        out += ".br\n\\fBtavimo\\-cli\\fR \\fB" + roffText(command.name) + "\\fR";
        for (const std::string& word : command.synopsis)
            out += ' ' + roffWords(word);
        out += '\n';
    }
    out += ".br\n\\fBtavimo\\-cli\\fR \\fIcommand\\fR \\fB\\-\\-help\\fR\n";
    out += ".br\n\\fBtavimo\\-cli\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR | \\fB\\-V\\fR\n";
    out += ".SH DESCRIPTION\n";
    out += roffParagraphs(
        "tavimo-cli looks up the earliest trains between two stations of the Korean intercity "
        "rail network from a chosen time on, as the desktop program tavimo does, from "
        "timetable files on this computer; nothing goes over the network. It also lists "
        "stations and the timetable files of a pair, checks a timetable folder, and writes a "
        "published GTFS feed as a timetable folder.\n\n"
        "Every command takes --help. An option's value follows it as the next argument or "
        "after =, as in --at=08:00. -- ends the options.");
    out += ".SH COMMANDS\n";
    for (const CommandHelp& command : commandHelps()) {
        out += ".SS \"" + roffText(command.name) + "\"\n";
        out += roffParagraphs(command.description);
        // .TP takes the next line as the tag and what follows as its indented text, so the option
        // must stay on one line and the text on the line after it.
        for (const OptionHelp& option : command.options)
            out += ".TP\n" + roffWords(option.option) + '\n' + roffText(option.text) + '\n';
    }
    out += ".SS \"Options of every command\"\n";
    for (const OptionHelp& option : kCommonOptions)
        out += ".TP\n" + roffWords(option.option) + '\n' + roffText(option.text) + '\n';
    out +=
        ".TP\n\\fB\\-\\-version\\fR, \\fB\\-V\\fR\nprints the version and exits (before any "
        "command)\n";
    out += ".SH \"EXIT STATUS\"\n";
    // Grouped by command because one number has several meanings: 1 is no train for lookup, but an
    // error in the timetables for check.
    for (const CommandHelp& command : commandHelps()) {
        out += ".SS \"" + roffText(command.name) + "\"\n";
        for (const auto& [status, meaning] : command.exitStatus)
            out += ".TP\n.B " + std::to_string(status) + '\n' + roffText(meaning) + '\n';
    }
    out += ".SH \"RUNNING DAYS\"\n";
    out += roffParagraphs(
        "The last column of a result line is the train's class and, for a train that does not "
        "run every day, its running days. A class alone (KTX, 새마을, 무궁화, 통일호) runs "
        "every day. Otherwise the class is shortened in parentheses, (K) for KTX, (새) for "
        "새마을, (무) for 무궁화, and the letters after it are the days it runs: A Friday "
        "(금), B Saturday (토), C Sunday (일), D Monday (월). So (무)B is a 무궁화 that runs on "
        "Saturdays only, (K)BC a KTX at weekends, (새)ABC a 새마을 from Friday to Sunday.\n\n"
        "The class item 전체 (ABCD:금토일월) means every class; its parenthesis recalls what "
        "the letters stand for. --class 전체 or 0 selects it.");
    out += ".SH FILES\n";
    out +=
        ".TP\n\\fI$XDG_DATA_HOME/tavimo/TimeData/\\fR, "
        "\\fI~/.local/share/tavimo/TimeData/\\fR\n"
        "The user's own timetable set. When this folder exists, both programs read it "
        "instead of the installed set; import\\-gtfs without \\fB\\-\\-out\\fR writes "
        "there.\n";
    out +=
        ".TP\n\\fI/usr/lib/tavimo/TimeData\\fR\n"
        "The set installed with the program, beside it (a link to "
        "\\fI/usr/share/tavimo/TimeData/\\fR); for another install prefix, "
        "\\fIPREFIX/lib/tavimo/TimeData\\fR.\n";
    out += ".PP\n" + roffText(kTimetableFolders) + '\n';
    out += ".SH ENVIRONMENT\n";
    out +=
        ".TP\n.B XDG_DATA_HOME\nThe folder of the user's own data; the user's timetables are "
        "in its \\fItavimo/TimeData\\fR. Used only when it is an absolute path.\n";
    out +=
        ".TP\n.B HOME\nWhere XDG_DATA_HOME is not set: the user's timetables are in "
        "\\fI$HOME/.local/share/tavimo/TimeData\\fR.\n";
    out += ".SH EXAMPLES\n";
    const std::pair<std::string_view, std::string_view> examples[] = {
        {"tavimo-cli lookup --from 수원 --to 대전 --at 08:00",
         "the first seven trains from 수원 to 대전 at or after 08:00"},
        {"tavimo-cli lookup --from seoul --to busan --class KTX --then next",
         "KTX trains from 서울 to 부산 from this hour, then the next page"},
        {"tavimo-cli stations ㄷㄷㄱ", "stations whose initial consonants hold ㄷㄷㄱ: 동대구"},
        {"tavimo-cli import-gtfs feed.zip",
         "a GTFS feed as the user's own timetables, which both programs then read"},
        {"tavimo-cli check --data ~/TimeData", "the problems of the timetables in ~/TimeData"},
    };
    // The command is escaped as well, so that the hyphens of its options can be copied from the
    // page into a shell.
    for (const auto& [command, meaning] : examples)
        out += ".TP\n.B " + roffText(command) + '\n' + roffText(meaning) + '\n';
    out += ".SH \"SEE ALSO\"\n\\fBtavimo\\fR(1)\n";
    return out;
}

}  // namespace tavimo::cli
