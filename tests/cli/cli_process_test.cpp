// tavimo-cli as a process: what its exit status and standard error say when standard output
// cannot be written, and `import-gtfs`, which runs the import program beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/cli_run.h"
#include "tests/support/temp_folder.h"

// POSIX leaves this declaration to the program. runCli hands it to posix_spawn, so the child runs
// with the test's own environment.
extern char** environ;

namespace tavimo {
namespace {

// What a run leaves behind. A status of -1 means that no child ran, because the pipe or the spawn
// failed, and it equals no status expected here.
struct Finished {
    int status = -1;
    std::string err;
};

// Runs tavimo-cli with `args`, its standard output on `outPath`.
Finished runCli(const std::vector<std::string>& args, const char* outPath = "/dev/null") {
    int errPipe[2];
    if (::pipe(errPipe) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath, O_WRONLY, 0);
    // The child carries out these actions in the order they were added. Its standard error becomes
    // the pipe's write end, and it drops the read end, which belongs to the parent.
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    // argv takes char* pointers, hence the casts. They point into `args` and the literal, which
    // outlive the spawn call.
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
    // End of file comes once no write end is open: the parent's is closed above, the child's when
    // it exits. Without that close this loop would never end. Reading before waitpid matters too,
    // since a child that fills the pipe blocks until someone reads.
    for (ssize_t got; (got = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<std::size_t>(got));
    ::close(errPipe[0]);
    // posix_spawn returns its error. Without a child there is nothing to wait for, so the status
    // stays -1.
    if (spawned != 0)
        return run;
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gets the shell's number, 128 plus the signal: SIGSEGV, 11, gives
    // 139.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

struct Command {
    const char* name;
    std::vector<std::string> args;
    int status;  // with standard output writable
};

// The arguments and the status when output can be written. Each case must print something, or
// /dev/full would have no write to refuse.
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
    // The run on a writable device comes first, so that a failure in the second run can come from
    // the output alone.
    const Finished written = runCli(c.args, "/dev/null");
    EXPECT_EQ(written.status, c.status);
    EXPECT_EQ(written.err, "");
    // /dev/full opens like any device but refuses each write with ENOSPC, whose system text ends
    // the message.
    const Finished full = runCli(c.args, "/dev/full");
    EXPECT_EQ(full.status, 3);
    EXPECT_EQ(full.err, "tavimo-cli: write error: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Cli, CliOutput, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& row) {
                             return std::string(row.param.name);
                         });

// The files of a folder by name, with their bytes.
std::vector<std::pair<std::string, std::string>> folderFiles(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.emplace_back(entry.path().filename().string(),
                           testing::TempFolder::readFile(entry.path()));
    // directory_iterator gives no fixed order, and two folders can be compared as lists only once
    // sorted.
    std::sort(files.begin(), files.end());
    return files;
}

// The process runs the import in a program of its own; what it writes, says and exits with is
// what the command gives in this process.
TEST(CliImport, TheProcessImportsAsTheCommandDoes) {
    const testing::TempFolder folder;
    const std::string here = (folder.path() / "here").string();
    const std::string there = (folder.path() / "there").string();
    const std::string report = (folder.path() / "report.json").string();
    // The order counts: the cases share their folders, so the second finds what the first wrote,
    // and the third has --force to write over it.
    const std::vector<std::vector<std::string>> cases = {
        {"import-gtfs", TAVIMO_SAMPLE_GTFS, "--out", "OUT", "--report", report},
        {"import-gtfs", TAVIMO_SAMPLE_GTFS, "--out", "OUT"},  // OUT is not empty now
        {"import-gtfs", TAVIMO_SAMPLE_GTFS, "--out", "OUT", "--force", "--week-of", "2026-03-02"},
        {"import-gtfs", (folder.path() / "no-such-feed").string(), "--out", "OUT"},
        {"import-gtfs", "--out", "OUT"},
        {"import-gtfs", TAVIMO_SAMPLE_GTFS, "--out", "OUT", "--fast"},
    };
    for (const std::vector<std::string>& args : cases) {
        // OUT is a placeholder, replaced where it is a whole argument. The two runs get a folder
        // each, so both start a case from the same state.
        std::vector<std::string> inProcess = args, asProcess = args;
        std::replace(inProcess.begin(), inProcess.end(), std::string("OUT"), here);
        std::replace(asProcess.begin(), asProcess.end(), std::string("OUT"), there);
        const testing::CliOutcome expected = testing::runCli(inProcess);
        // Both runs write to the same report path, so this one's bytes are read before the process
        // can replace them.
        const std::string expectedReport =
            std::filesystem::exists(report) ? testing::TempFolder::readFile(report) : "";
        const Finished got = runCli(asProcess);
        SCOPED_TRACE(args.back());
        EXPECT_EQ(got.status, expected.status);
        std::string err = got.err;
        // Messages may name the output folder, which differs between the runs. Each replacement
        // shortens the text by a byte, so the loop ends.
        for (std::size_t at; (at = err.find(there)) != std::string::npos;)
            err.replace(at, there.size(), here);
        EXPECT_EQ(err, expected.err);
        if (std::filesystem::exists(report)) {
            EXPECT_EQ(testing::TempFolder::readFile(report), expectedReport);
        }
        // A case that fails must leave both folders present or both absent; the contents are
        // compared where there are any.
        EXPECT_EQ(std::filesystem::exists(there), std::filesystem::exists(here));
        if (std::filesystem::exists(here)) {
            EXPECT_EQ(folderFiles(there), folderFiles(here));
        }
    }
    // The feed's own network, written beside its lines' files.
    const auto files = folderFiles(here);
    EXPECT_GT(files.size(), 2u);
    EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                            [](const auto& file) { return file.first == "Network.txt"; }));
}

}  // namespace
}  // namespace tavimo
