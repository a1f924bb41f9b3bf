// tavimo-startup: runs a program N times under the offscreen platform and reports the wall
// time from spawn to exit and the peak resident memory of each run.
//
//   tavimo-startup [--runs N] [--timeout SECONDS] [--machine] PROGRAM [ARGS...]
//                  [--versus PROGRAM [ARGS...]]...
//
// Programs given with --versus take turns with the first, one run each, so that a comparison
// does not drift with the load of the machine.
// It is itself a small process, so that the peak memory the kernel reports for a child is the
// child's own: a child starts as a copy of its parent, and a big parent would set the floor.
// --machine prints one line of name=value pairs for tavimo_bench instead of the text.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/process_run.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "tavimo-startup: %s\n"
                 "Usage: tavimo-startup [--runs N] [--timeout SECONDS] [--machine] PROGRAM "
                 "[ARGS...] [--versus PROGRAM [ARGS...]]...\n",
                 why);
    return 2;
}

bool parsePositive(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value > 0 && value < 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    double timeout = 30;
    bool machine = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        double value = 0;
        if ((arg == "--runs" || arg == "--timeout") && i + 1 < argc) {
            if (!parsePositive(argv[++i], value))
                return usage("--runs and --timeout take a positive number");
            if (arg == "--runs")
                runs = static_cast<int>(value);
            else
                timeout = value;
        } else if (arg == "--machine") {
            machine = true;
        } else if (arg == "--") {
            ++i;
            break;
        } else if (arg.rfind("--", 0) == 0) {
            return usage(("unknown option " + arg).c_str());
        } else {
            break;
        }
    }
    if (i >= argc)
        return usage("no program given");
    if (runs < 1)
        return usage("--runs needs at least 1");

    std::vector<std::vector<std::string>> programs(1);
    for (; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--versus") {
            if (programs.back().empty())
                return usage("--versus needs a program before and after it");
            programs.emplace_back();
        } else {
            programs.back().push_back(argv[i]);
        }
    }
    if (programs.back().empty())
        return usage("--versus needs a program before and after it");

    std::string error;
    const auto summaries = tavimo::bench::measureProcesses(programs, {"QT_QPA_PLATFORM=offscreen"},
                                                           runs, timeout, error);
    if (!summaries) {
        std::fprintf(stderr, "tavimo-startup: %s\n", error.c_str());
        return 1;
    }
    bool allPassed = true;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const tavimo::bench::ProcessSummary& summary = (*summaries)[p];
        allPassed = allPassed && summary.failures == 0;
        if (machine) {
            std::printf(
                "runs=%d failures=%d median_ms=%.3f q99_ms=%.3f rss_median_kb=%ld "
                "rss_max_kb=%ld first_failure=%s\n",
                summary.runs, summary.failures, summary.medianWallMs, summary.q99WallMs,
                summary.medianPeakRssKb, summary.maxPeakRssKb,
                summary.firstFailure.empty() ? "-" : summary.firstFailure.c_str());
            continue;
        }
        std::printf("%s: %d runs, %d failed%s%s\n", programs[p][0].c_str(), summary.runs,
                    summary.failures, summary.failures > 0 ? ", first: " : "",
                    summary.firstFailure.c_str());
        std::printf("  wall time ms:      median %.2f  q99 %.2f\n", summary.medianWallMs,
                    summary.q99WallMs);
        std::printf("  peak resident KiB: median %ld  max %ld\n", summary.medianPeakRssKb,
                    summary.maxPeakRssKb);
    }
    return machine || allPassed ? 0 : 1;
}
