#pragma once
// What tavimo-cli says of import-gtfs: its options and its help. Kept apart from the import
// itself, so that tavimo-cli's own help needs none of the import's libraries.

#include <vector>

#include "cli/help.h"

namespace tavimo::cli {

// The options of import-gtfs, FEED first, the one list the parser, --help, the man page and
// the shell completion take them from.
const std::vector<OptionHelp>& importOptions();

// The command's synopsis, options and exit statuses for --help, the man page and the shell
// completion.
CommandHelp importGtfsHelp();

}  // namespace tavimo::cli
