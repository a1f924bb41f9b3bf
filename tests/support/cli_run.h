#pragma once
// tavimo-cli in the test's own process: its exit status and what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace tavimo::testing {

struct CliOutcome {
    int status;
    std::string out;
    std::string err;
};

inline CliOutcome runCli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::run(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace tavimo::testing
