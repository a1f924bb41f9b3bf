// tavimo-cli as a process: what its exit status and standard error say when standard output
// cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace tavimo {
namespace {

struct Finished {
    int status = -1;
    std::string err;
};

// Runs tavimo-cli with `args`, its standard output on `outPath`.
Finished runCli(const std::vector<std::string>& args, const char* outPath) {
    int errPipe[2];
    if (::pipe(errPipe) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath, O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<char*> argv = {const_cast<char*>(TAVIMO_CLI)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, TAVIMO_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);
    Finished run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<std::size_t>(got));
    ::close(errPipe[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

struct Command {
    const char* name;
    std::vector<std::string> args;
    int status;  // with standard output writable
};

const Command kCommands[] = {
    {"Help", {"--help"}, 0},
    {"Version", {"--version"}, 0},
    {"Lines", {"lines", "--from", "서울", "--to", "대전"}, 0},
    {"Lookup",
     {"lookup", "--from", "서울", "--to", "대전", "--at", "08:00", "--data",
      TAVIMO_SAMPLE_TIMEDATA},
     0},
    {"LookupJson",
     {"lookup", "--from", "서울", "--to", "대전", "--json", "--data", TAVIMO_SAMPLE_TIMEDATA},
     0},
    {"Check", {"check", "--data", TAVIMO_SAMPLE_TIMEDATA}, 0},
};

// The case's name, so that a test's name reads as the case, not its bytes.
void PrintTo(const Command& c, std::ostream* os) {
    *os << c.name;
}

class CliOutput : public ::testing::TestWithParam<Command> {};

TEST_P(CliOutput, AFullDeviceIsAWriteError) {
    const Command& c = GetParam();
    const Finished written = runCli(c.args, "/dev/null");
    EXPECT_EQ(written.status, c.status);
    EXPECT_EQ(written.err, "");
    const Finished full = runCli(c.args, "/dev/full");
    EXPECT_EQ(full.status, 3);
    EXPECT_EQ(full.err, "tavimo-cli: write error: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Cli, CliOutput, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace tavimo
