#pragma once
// The built-in catalogue of the lines that have timetable files: for every line its header
// row, then its stops in Down order. Readers scan it in table order; the first match decides.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavimo {

struct LineStationRow {
    std::u16string_view stationName;  // in a header row, the line's name
    std::u16string_view stationCode;
    std::uint32_t position;  // stop index along the line; 100 + line in a header row
    std::int32_t line;
};

inline constexpr std::size_t kLineStationRowCount = 950;
inline constexpr std::uint32_t kHeaderPosition = 100;

std::span<const LineStationRow> lineStationTable();

inline bool isHeaderRow(const LineStationRow& row) {
    return row.position >= kHeaderPosition;
}

// The rows named `name`, header rows included, as positions in lineStationTable(), in table
// order; none for a text that names no row. A look-up, not a scan.
std::span<const std::uint16_t> rowsNamed(std::u16string_view name);

// The header name of line n ("경부선"), or empty when the table has no such line.
std::u16string_view lineName(int line);

}  // namespace tavimo
