// tavimo-cli's `import-gtfs`: the import program beside the running tavimo-cli, given the
// command's arguments, takes this process's place. Its output, messages and exit status are
// the command's own; only it loads the zip and CSV libraries.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "cli/import_command.h"

namespace tavimo::cli {

int runImportGtfs(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        err << "tavimo-cli: import-gtfs: cannot find the running program: " << error.message()
            << '\n';
        return kUsageErrorStatus;
    }
    const std::string program = (self.parent_path() / TAVIMO_IMPORT_PROGRAM).string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    out.flush();
    err.flush();
    ::execv(program.c_str(), argv.data());
    err << "tavimo-cli: import-gtfs: cannot run " << program << ": " << std::strerror(errno)
        << '\n';
    return kUsageErrorStatus;
}

}  // namespace tavimo::cli
