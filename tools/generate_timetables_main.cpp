// tavimo-gen-timetables OUTDIR: writes the bundled sample timetables, every line's Up and Down
// file, into OUTDIR. With --gtfs, writes the same trains as a GTFS feed (a folder of .txt
// files) instead. The same program always writes the same bytes.

#include <iostream>
#include <string>
#include <string_view>

#include "tools/timetable_generator.h"

int main(int argc, char** argv) {
    const bool gtfs = argc == 3 && std::string_view(argv[1]) == "--gtfs";
    const char* out = gtfs ? argv[2] : argc == 2 ? argv[1] : nullptr;
    if (out == nullptr || std::string_view(out).empty() || std::string_view(out) == "--help" ||
        (!gtfs && std::string_view(out).rfind("--", 0) == 0)) {
        std::cerr << "Usage: tavimo-gen-timetables OUTDIR\n"
                     "       tavimo-gen-timetables --gtfs OUTDIR\n"
                     "Writes UpData_NN.txt and DownData_NN.txt of every line into OUTDIR, or\n"
                     "with --gtfs the same trains as a GTFS feed.\n";
        return 2;
    }
    std::string error;
    if (gtfs ? !tavimo::sample::writeFeed(out, error)
             : !tavimo::sample::writeTimetableSet(out, error)) {
        std::cerr << "tavimo-gen-timetables: " << error << '\n';
        return 1;
    }
    std::cout << (gtfs ? "Wrote the sample feed to " : "Wrote 56 timetable files to ") << out
              << '\n';
    return 0;
}
