/*
 * Runs a program as a child process through posix_spawn and turns its exit into numbers. One
 * internal spawn-and-wait routine serves both public paths: a plain run gives it no output
 * descriptor, while captureOutput gives it a pipe and a callback that empties the pipe. The
 * measuring functions repeat plain runs, collect the samples per program and reduce them with
 * quantile. A timeout or a bad exit status is an ordinary result at the lower level;
 * measureProcesses counts it as a failure, and only a child that cannot be started ends the whole
 * measurement.
 */
#include "bench/process_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

extern char** environ;

namespace tavimo::bench {

// Takes a copy because it sorts. With 20 values, q = 0.5 gives rank 10 and so index 9, and q =
// 0.99 gives ceil(19.8) = 20, the largest value.
double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(q * static_cast<double>(values.size()));
    // Rank 0, from q = 0, is raised to 1 first; subtracting 1 from an unsigned 0 would wrap round.
    const auto index = static_cast<std::size_t>(std::max(1.0, rank)) - 1;
    return values[std::min(index, values.size() - 1)];
}

namespace {

// Spawns and waits; the child's standard output goes to `outputFd` when it is not -1, and
// `whileRunning` (when given) is called after the spawn, before the wait.
std::optional<ProcessRun> spawnAndWait(const std::vector<std::string>& argv,
                                       const std::vector<std::string>& extraEnvironment,
                                       double timeoutSeconds, std::string& error, int outputFd,
                                       const std::function<void()>& whileRunning) {
    if (argv.empty()) {
        error = "no program given";
        return std::nullopt;
    }
    if (access(argv[0].c_str(), X_OK) != 0) {
        error = argv[0] + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // These pointers borrow the strings in `argv`, which must stay alive and unchanged until the
    // spawn. The list ends with a null pointer, as exec expects.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    std::vector<std::string> names;
    // The '=' stays in the name, so that an override "A=1" replaces "A=0" but leaves "AB=2" alone.
    for (const std::string& entry : extraEnvironment)
        names.push_back(entry.substr(0, entry.find('=') + 1));
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return entry.substr(0, n.size()) == n;
        });
        // The inherited entry is dropped, not merely followed by the new one, since a look-up may
        // stop at the first match.
        if (!replaced)
            env.push_back(*e);
    }
    for (const std::string& entry : extraEnvironment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        // dup2 gives the child a standard output without the close-on-exec flag, even when
        // `outputFd` itself carries it.
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, outputFd);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number, so strerror takes that and not errno.
    if (spawned != 0) {
        error = argv[0] + ": " + std::strerror(spawned);
        return std::nullopt;
    }

    // A watchdog ends a run that does not finish, so that a hanging program cannot hang us.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool killed = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate is checked before waiting as well, so a child that ends before this thread
        // gets here is not missed, and a spurious wake-up does not count as a timeout.
        if (!finished.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                               [&] { return done; })) {
            kill(pid, SIGKILL);
            killed = true;
        }
    });

    // The time limit is already counting here, so a callback that blocks on the child does so with
    // the watchdog running.
    if (whileRunning)
        whileRunning();

    // Wait without reaping first, so that the watchdog can never signal a reused process id.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    // Taken before the watchdog is stopped and the child reaped, so that neither adds to the wall
    // time.
    const auto end = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    // The join must come before wait4, which frees the process id, and before `killed` is read
    // below without the lock.
    watchdog.join();
    int status = 0;
    rusage usage{};
    pid_t waited;
    do {
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);

    ProcessRun run;
    run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    run.peakRssKb = usage.ru_maxrss;
    // A child ended by a signal, the watchdog's SIGKILL included, has no exit status and keeps -1.
    run.exitStatus = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.timedOut = killed;
    return run;
}

}  // namespace

std::optional<ProcessRun> runProcess(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& extraEnvironment,
                                     double timeoutSeconds, std::string& error) {
    return spawnAndWait(argv, extraEnvironment, timeoutSeconds, error, -1, {});
}

std::optional<std::string> captureOutput(const std::vector<std::string>& argv,
                                         double timeoutSeconds, std::string& error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::string output;
    // The parent's write end has to be closed first, or read would never report the end of the
    // output. Reading while the child runs also keeps it from blocking on a full pipe.
    const auto drain = [&] {
        close(fds[1]);
        fds[1] = -1;
        char buffer[4096];
        ssize_t got;
        while ((got = read(fds[0], buffer, sizeof buffer)) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            output.append(buffer, static_cast<std::size_t>(got));
        }
    };
    const auto run = spawnAndWait(argv, {}, timeoutSeconds, error, fds[1], drain);
    // Still open only when the spawn failed and `drain` was never called; `drain` sets it to -1 to
    // prevent a second close.
    if (fds[1] >= 0)
        close(fds[1]);
    close(fds[0]);
    if (!run)
        return std::nullopt;
    // A non-zero exit status is no error here: the output is returned all the same.
    if (run->exitStatus < 0) {
        error = argv[0] + (run->timedOut ? ": timed out" : ": did not exit normally");
        return std::nullopt;
    }
    return output;
}

std::optional<std::vector<ProcessSummary>> measureProcesses(
    const std::vector<std::vector<std::string>>& programs,
    const std::vector<std::string>& extraEnvironment, int runs, double timeoutSeconds,
    std::string& error) {
    // These runs also find a program that cannot be started before any measuring begins; their
    // timeouts and exit statuses are ignored.
    for (const auto& argv : programs) {
        if (!runProcess(argv, extraEnvironment, timeoutSeconds, error))
            return std::nullopt;
    }
    std::vector<ProcessSummary> summaries(programs.size());
    std::vector<std::vector<double>> walls(programs.size());
    std::vector<std::vector<double>> rss(programs.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::optional<ProcessRun> run =
                runProcess(programs[p], extraEnvironment, timeoutSeconds, error);
            if (!run)
                return std::nullopt;
            ProcessSummary& summary = summaries[p];
            ++summary.runs;
            if (run->timedOut || run->exitStatus != 0) {
                ++summary.failures;
                if (summary.firstFailure.empty()) {
                    summary.firstFailure = run->timedOut
                                               ? "timed out"
                                               : "exit status " + std::to_string(run->exitStatus);
                }
            }
            // Failed runs are sampled too, so a timeout enters the wall times at about the time
            // limit.
            walls[p].push_back(run->wallMs);
            rss[p].push_back(static_cast<double>(run->peakRssKb));
        }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
        summaries[p].medianWallMs = quantile(walls[p], 0.5);
        // Below 100 runs the nearest rank for 0.99 is the last one, so this is the slowest run.
        summaries[p].q99WallMs = quantile(walls[p], 0.99);
        summaries[p].medianPeakRssKb = static_cast<long>(quantile(rss[p], 0.5));
        summaries[p].maxPeakRssKb = static_cast<long>(quantile(rss[p], 1.0));
    }
    return summaries;
}

std::optional<ProcessSummary> measureProcess(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& extraEnvironment,
                                             int runs, double timeoutSeconds, std::string& error) {
    const auto summaries = measureProcesses({argv}, extraEnvironment, runs, timeoutSeconds, error);
    if (!summaries)
        return std::nullopt;
    return summaries->front();
}

}  // namespace tavimo::bench
