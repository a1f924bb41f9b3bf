#pragma once
// Runs a program as a whole process, the way a user starts it, and measures the run: wall
// time from spawn to exit and the peak resident memory the kernel reports for it.

#include <optional>
#include <string>
#include <vector>

namespace tavimo::bench {

struct ProcessRun {
    double wallMs = 0;
    long peakRssKb = 0;
    int exitStatus = -1;    // the status it exited with, or -1 when it did not exit normally
    bool timedOut = false;  // killed after the time limit
};

// Starts `argv` (argv[0] a path) with the current environment plus `extraEnvironment`
// ("NAME=value"), its output discarded, and waits for it, killing it after `timeoutSeconds`.
// Nothing when it cannot be started; `error` then says why.
std::optional<ProcessRun> runProcess(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& extraEnvironment,
                                     double timeoutSeconds, std::string& error);

struct ProcessSummary {
    int runs = 0;
    int failures = 0;  // runs that timed out or did not exit with status 0
    double medianWallMs = 0;
    double q99WallMs = 0;
    long medianPeakRssKb = 0;
    long maxPeakRssKb = 0;
    std::string firstFailure;
};

// Runs each program `runs` times after one unmeasured warm-up run each, taking turns, so that
// all of them meet the same machine. Nothing when one cannot be started at all.
std::optional<std::vector<ProcessSummary>> measureProcesses(
    const std::vector<std::vector<std::string>>& programs,
    const std::vector<std::string>& extraEnvironment, int runs, double timeoutSeconds,
    std::string& error);

// One program alone.
std::optional<ProcessSummary> measureProcess(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& extraEnvironment,
                                             int runs, double timeoutSeconds, std::string& error);

// Runs `argv` to its end with its standard output captured; nothing when it cannot be
// started, killed after `timeoutSeconds`.
std::optional<std::string> captureOutput(const std::vector<std::string>& argv,
                                         double timeoutSeconds, std::string& error);

// The q-quantile (0..1) of `values` by the nearest rank; 0 when empty.
double quantile(std::vector<double> values, double q);

}  // namespace tavimo::bench
