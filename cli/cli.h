#pragma once
// tavimo-cli: the look-up of the desktop form, from the command line.

#include <ostream>
#include <span>
#include <string>

namespace tavimo::cli {

// Runs the tool on `args` (without the program name). Returns the exit status: 0 when the
// last look-up listed trains, 1 when it did not, 2 for a usage error. Writing is the caller's:
// a failed write of `out` ends in kWriteErrorStatus.
inline constexpr int kUsageErrorStatus = 2;
inline constexpr int kWriteErrorStatus = 3;
int run(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tavimo::cli
