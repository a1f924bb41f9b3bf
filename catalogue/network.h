#pragma once
// A rail network as the look-up knows it: its stations (code and name), its lines (number,
// name and stops in Down order) and any running-day codes of its own. The built-in catalogue
// is one network; a timetable set may carry another in its network file. Line resolution, the
// station codes, the picker's groups, the station list, the hints and the importer all ask
// the network of the set they work on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_station_table.h"
#include "catalogue/station_index.h"

namespace tavimo {

// A network's line numbers are 0 to kMaxLines - 1: the NN of UpData_NN and DownData_NN.
inline constexpr int kMaxLines = 100;

struct StationSummary {
    std::u16string_view name;
    std::u16string_view code;
    std::vector<std::int32_t> lines;  // ascending LineNumbers of the lines that stop there
};

// A running-day code a network defines beside the built-in RunCodes: four digits in row 0 of
// a timetable file, the label the result list shows (at most seven characters), the train
// class it belongs to (KTX, 새마을, 무궁화 or 통일호) and the days it runs, as the weekday
// syllables 월 화 수 목 금 토 일 in that order.
struct NetworkRunCode {
    std::u16string_view code;
    std::u16string_view label;
    std::u16string_view trainClass;
    std::u16string_view days;
};

// What a network is made of, as plain data: the input of Network's constructor and what the
// network file's reader and writer work on. Stops name stations by code.
struct NetworkData {
    struct Station {
        std::u16string code;
        std::u16string name;
        friend bool operator==(const Station&, const Station&) = default;
    };
    struct Line {
        int number = 0;
        std::u16string name;
        std::vector<std::u16string> stops;  // station codes, in Down order
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct RunCode {
        std::u16string code;
        std::u16string label;
        std::u16string trainClass;
        std::u16string days;
        friend bool operator==(const RunCode&, const RunCode&) = default;
    };
    std::vector<Station> stations;  // in the file's order
    std::vector<Line> lines;        // ascending number
    std::vector<RunCode> runCodes;
    friend bool operator==(const NetworkData&, const NetworkData&) = default;
};

// A network's texts and lists before they are indexed, as the network file's reader leaves
// them: every text in one store, the stops by the place of their station in `stations`.
// Network's constructor takes it over and builds its tables from it.
struct NetworkParts {
    struct Text {
        std::uint32_t at = 0;  // in `text`
        std::uint32_t size = 0;
    };
    struct Station {
        Text code;
        Text name;
    };
    struct Line {
        int number = 0;
        Text name;
        std::uint32_t firstStop = 0;  // in `stops`
        std::uint32_t stopCount = 0;
    };
    struct RunCode {
        Text code;
        Text label;
        Text trainClass;
        Text days;
    };
    std::u16string text;
    std::vector<Station> stations;     // in the file's order
    std::vector<Line> lines;           // ascending number
    std::vector<std::uint32_t> stops;  // places in `stations`, each line's stops together
    std::vector<RunCode> runCodes;
    // The places in `stations` in ascending order of code, where the reader gives them; empty
    // for the network to sort them itself.
    std::vector<std::uint32_t> codeOrder;

    std::u16string_view view(Text t) const {
        return std::u16string_view(text).substr(t.at, t.size);
    }
    // The same network as plain data.
    NetworkData data() const;
};

class Network {
  public:
    // A set's own network. `data` must be consistent, as the network file's reader leaves it:
    // codes and names unique, every stop a station, lines in ascending number below kMaxLines,
    // at most 65,535 stops in all.
    explicit Network(const NetworkData& data);
    // The same from the reader's parts, which must be as consistent: codes and names unique,
    // every stop the place of a station, lines in ascending number below kMaxLines, at most
    // 65,535 stops in all.
    explicit Network(NetworkParts parts);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Whether this is the built-in catalogue.
    bool builtIn() const { return builtIn_; }

    // The stops of every line, each line's in Down order, the lines in ascending number and
    // contiguous. The built-in catalogue's are its line station table, header rows included.
    std::span<const LineStationRow> rows() const { return rows_; }
    // The positions in rows() of the rows named `name`, in table order.
    std::span<const std::uint16_t> rowsNamed(std::u16string_view name) const;

    // Whether line n has timetable files in a set of this network.
    bool hasLine(int line) const;
    // The line's name ("경부선"), or empty when the network has no such line.
    std::u16string_view lineName(int line) const;
    // The line numbers, ascending.
    std::span<const int> lines() const { return lineNumbers_; }

    // The code of the station named `name`: the first row of that name decides. Nothing for
    // a text that names no station.
    std::u16string_view codeOf(std::u16string_view name) const;
    // The name of the station of `code`: the first row with that code decides.
    std::u16string_view nameOf(std::u16string_view code) const;

    // Every station name once, in ascending name order, with its code and lines.
    const std::vector<StationSummary>& stations() const;

    // The picker's group k (0..13: 가 나 다 라 마 바 사 아 자 차 카 타 파 하), in ascending name
    // order; a group without stations holds kNoStationEntry alone.
    std::span<const StationEntry> pickerGroup(std::size_t k) const;
    bool pickerGroupIsEmpty(std::size_t k) const;

    // The network's own running-day codes; none for the built-in catalogue.
    std::span<const NetworkRunCode> runCodes() const { return runCodes_; }
    const NetworkRunCode* runCode(std::u16string_view code) const;

    // The network as plain data, for the writer: the built-in catalogue's stations are its
    // stop rows' codes, each first name of a code once.
    NetworkData data() const;

  private:
    Network();  // the built-in catalogue
    friend const Network& builtInNetwork();

    struct Store;
    std::unique_ptr<Store> store_;  // a set's network: its texts and tables
    bool builtIn_ = false;
    std::span<const LineStationRow> rows_;
    std::vector<int> lineNumbers_;
    std::span<const NetworkRunCode> runCodes_;
};

// The built-in catalogue: the line station table and the picker's station index.
const Network& builtInNetwork();

// The picker group (0..13) of a station name, by the initial consonant of its first syllable,
// a doubled consonant with its single one (까 with 가); -1 for a name that does not begin with
// a Hangul syllable.
int pickerGroupOf(std::u16string_view name);

}  // namespace tavimo
