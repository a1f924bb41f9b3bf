/*
 * Keeps the wording of import-gtfs as data: a table of options with their descriptions, and a help
 * record built around it. importGtfsHelp() puts the table into the record as it is, then walks it
 * once more to form the synopsis, so an entry added to the table shows up in both. The synopsis
 * step recognises some entries by their spelling, so rewording an option's first string can change
 * more than its own line.
 */
#include "cli/import_help.h"

namespace tavimo::cli {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Its order is also the order of the synopsis.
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
         "Monday-to-Sunday week in which the feed runs the most trips)"},
        {"--lines own|built-in",
         "own (the default) writes the feed's own network beside the timetable files: its "
         "stations, lines derived from the trips' stop orders and running days of its own; "
         "built-in maps the stops onto the built-in catalogue's stations and lines"},
        {"--stations FILE",
         "maps stops by hand: a CSV with the header stop_id,station and, per row, a stop and a "
         "station's name or code, or - to leave the stop out"},
        {"--report FILE.json", "writes the whole report as JSON"},
        {"--route-types LIST",
         "the route_type values that count as rail, as numbers and ranges (default: "
         "2,100-117)"},
        {"--force",
         "replaces an existing set (a folder of timetable files only); the old one stays whole "
         "if anything fails"},
        {"--strict", "writes nothing, with exit status 1, when any trip was left out"},
        {"--allow-empty",
         "writes the set even when no train would be in it, but never over an existing set"},
    };
    return options;
}

// Each call builds a new record, which the caller owns. The values are given by position, so their
// order matters; the synopsis words are added afterwards by the loop.
CommandHelp importGtfsHelp() {
    CommandHelp help{"import-gtfs",
                     {},
                     "writes a GTFS feed as a timetable folder",
                     "Reads a published GTFS feed (stops.txt, routes.txt, trips.txt, "
                     "stop_times.txt, calendar.txt and/or calendar_dates.txt) and writes its "
                     "trains as a timetable folder, which tavimo and tavimo-cli read unchanged: "
                     "by default with the feed's own network (Network.txt: its stations, lines "
                     "derived from the trips' stop orders, RunCodes of its own for running days "
                     "the built-in ones cannot say) and the two files of each of its lines; with "
                     "--lines built-in the 56 files of the built-in catalogue's lines, for the "
                     "trains whose stops it can map onto its stations. The set is written as a new "
                     "folder beside DIR "
                     "and renamed into place only when complete: an existing non-empty DIR is "
                     "refused unless --force; a failed or interrupted import leaves no partial "
                     "folder. The same feed and options always give the same bytes. A report "
                     "of what was mapped and left out goes to standard error.",
                     importOptions(),
                     {{0, "the set was written"},
                      {1,
                       "no train to write (without --allow-empty), or with --strict a trip was "
                       "left out; nothing was written"},
                      {2,
                       "a usage error, a feed that cannot be read (the message names file, "
                       "line and column), days outside the feed's calendar, a set that cannot "
                       "be written, or any other failure"}}};
    // FEED stays bare because it is required, and other entries are put in brackets as optional:
    // "--force" becomes "[--force]".
    for (const OptionHelp& option : importOptions()) {
        std::string word = option.option;
        // The two date options are shown as alternatives in one bracket, so the entry of --week-of
        // is skipped below. The match is on the whole text: if the --date entry were respelled
        // without changing this line, it would get a bracket of its own and --week-of would vanish
        // from the synopsis.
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

}  // namespace tavimo::cli
