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

// The train lines of a look-up's list as lookup prints it: after the two header lines, the
// ones not blank.
inline std::vector<std::string> listedTrains(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (int line = 0; at < out.size(); ++line) {
        const std::size_t end = out.find('\n', at);
        const std::string text = out.substr(at, end - at);
        if (line >= 2 && !text.empty())
            lines.push_back(text);
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

}  // namespace tavimo::testing
