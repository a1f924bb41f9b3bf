#pragma once
// The RunCode table: the four characters in row 0 of a timetable that give a train's class and
// running days, and the label its result line shows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "search/form_items.h"
#include "timetable/timetable_grid.h"

namespace tavimo {

struct RunCodeInfo {
    std::u16string_view label;       // "(무)D", "KTX", ...
    std::u16string_view trainClass;  // one of kTrainClassTexts[1..4]
};

struct RunCode {
    std::u16string_view code;
    RunCodeInfo info;
};

namespace run_codes {
inline constexpr std::u16string_view kKtx = kTrainClassTexts[1];
inline constexpr std::u16string_view kSaemaul = kTrainClassTexts[2];
inline constexpr std::u16string_view kMugunghwa = kTrainClassTexts[3];
inline constexpr std::u16string_view kTongil = kTrainClassTexts[4];
}  // namespace run_codes

// Data, in the order the codes are tested. The last character gives the class, the first three
// the running days: A B C D stand for Friday, Saturday, Sunday and Monday.
inline constexpr std::array<RunCode, 25> kRunCodes = [] {
    using namespace run_codes;
    return std::array<RunCode, 25>{{
        {u"0000", {u"무궁화", kMugunghwa}}, {u"0001", {u"새마을", kSaemaul}},
        {u"0002", {u"KTX", kKtx}},          {u"0003", {u"통일호", kTongil}},
        {u"0020", {u"(무)D", kMugunghwa}},  {u"1000", {u"(무)A", kMugunghwa}},
        {u"0100", {u"(무)B", kMugunghwa}},  {u"0010", {u"(무)C", kMugunghwa}},
        {u"0110", {u"(무)BC", kMugunghwa}}, {u"1110", {u"(무)ABC", kMugunghwa}},
        {u"1010", {u"(무)AC", kMugunghwa}}, {u"0021", {u"(새)D", kSaemaul}},
        {u"1001", {u"(새)A", kSaemaul}},    {u"0101", {u"(새)B", kSaemaul}},
        {u"0011", {u"(새)C", kSaemaul}},    {u"0111", {u"(새)BC", kSaemaul}},
        {u"1111", {u"(새)ABC", kSaemaul}},  {u"1011", {u"(새)AC", kSaemaul}},
        {u"0022", {u"(K)D", kKtx}},         {u"1002", {u"(K)A", kKtx}},
        {u"0102", {u"(K)B", kKtx}},         {u"0012", {u"(K)C", kKtx}},
        {u"0112", {u"(K)BC", kKtx}},        {u"1112", {u"(K)ABC", kKtx}},
        {u"1012", {u"(K)AC", kKtx}},
    }};
}();

// The label and class of a RunCode, or nothing for a code outside the table.
std::optional<RunCodeInfo> runCodeLabel(std::u16string_view runCode);

namespace run_codes {

// Every code of the table is four digits from 0 to 3: such a cell, read as a number in base
// four, indexes the table's row, so a column's class costs one look-up instead of a search.
inline constexpr int kBase = 4;
inline constexpr std::size_t kIndexSize = kBase * kBase * kBase * kBase;

inline constexpr std::array<std::int8_t, kIndexSize> kRowByDigits = [] {
    std::array<std::int8_t, kIndexSize> row{};
    row.fill(-1);
    for (std::size_t k = 0; k < kRunCodes.size(); ++k) {
        std::size_t at = 0;
        for (const char16_t unit : kRunCodes[k].code)
            at = at * kBase + static_cast<std::size_t>(unit - u'0');
        row[at] = static_cast<std::int8_t>(k);
    }
    return row;
}();

}  // namespace run_codes

// The position in kRunCodes of a row-0 cell's code, or -1.
inline int runCodeRow(const Cell& cell) {
    std::size_t at = 0;
    for (const char16_t unit : cell.units) {
        const unsigned digit = static_cast<unsigned>(unit) - u'0';
        if (digit >= run_codes::kBase)
            return -1;
        at = at * run_codes::kBase + digit;
    }
    return run_codes::kRowByDigits[at];
}

// The table's entry for a row-0 cell, or null; the same answer as runCodeLabel.
inline const RunCodeInfo* findRunCode(const Cell& cell) {
    const int k = runCodeRow(cell);
    return k < 0 ? nullptr : &kRunCodes[static_cast<std::size_t>(k)].info;
}

}  // namespace tavimo
