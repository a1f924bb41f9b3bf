// The program behind `tavimo-cli import-gtfs`, which runs it with the command's arguments.

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/import_command.h"
#include "cli/output.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Skips the program's name; with an argc of 0 the range is empty instead of running backwards.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    tavimo::cli::DescriptorBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    int status = tavimo::cli::runImportGtfs(args, out, std::cerr);
    // Flushed before the check, because an error may show only when buffered bytes reach the
    // descriptor; it then replaces the command's own status.
    out.flush();
    if (buffer.error() != 0) {
        std::cerr << "tavimo-cli: write error: " << std::strerror(buffer.error()) << '\n';
        status = tavimo::cli::kWriteErrorStatus;
    }
    return status;
}
