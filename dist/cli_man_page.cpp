// Writes the man page tavimo-cli(1) from the tables its --help is formed from:
// tavimo-cli-man-page VERSION DATE > tavimo-cli.1
#include <iostream>

#include "cli/help.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tavimo-cli-man-page VERSION YYYY-MM-DD\n";
        return 2;
    }
    std::cout << tavimo::cli::manPage(argv[1], argv[2]);
    std::cout.flush();
    return std::cout ? 0 : 1;
}
