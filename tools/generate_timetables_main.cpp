// tavimo-gen-timetables OUTDIR: writes the bundled sample timetables, every line's Up and Down
// file, into OUTDIR. The same program always writes the same bytes.

#include <iostream>
#include <string>
#include <string_view>

#include "tools/timetable_generator.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]).empty() || std::string_view(argv[1]) == "--help") {
        std::cerr << "Usage: tavimo-gen-timetables OUTDIR\n"
                     "Writes UpData_NN.txt and DownData_NN.txt of every line into OUTDIR.\n";
        return 2;
    }
    std::string error;
    if (!tavimo::sample::writeTimetableSet(argv[1], error)) {
        std::cerr << "tavimo-gen-timetables: " << error << '\n';
        return 1;
    }
    std::cout << "Wrote 56 timetable files to " << argv[1] << '\n';
    return 0;
}
