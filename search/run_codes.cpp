/*
 * Compares whole texts row by row, so a code of any length may be asked.
 */
#include "search/run_codes.h"

namespace tavimo {

std::optional<RunCodeInfo> runCodeLabel(std::u16string_view runCode) {
    for (const RunCode& row : kRunCodes) {
        if (row.code == runCode)
            return row.info;
    }
    return std::nullopt;
}

}  // namespace tavimo
